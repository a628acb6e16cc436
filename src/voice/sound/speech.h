#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace sumwick::voice {

// The espeak-ng voice cmn-latn-pinyin, in this process. espeak-ng keeps global state: use
// one thread at a time (the player's own thread in the program).
class Speech {
public:
    static constexpr int rate = 22050;
    // The pace in words a minute at speed 100 (per cent).
    static constexpr int normalWordsPerMinute = 160;

    // Loads the library's data and the voice on first use; false when that failed (then
    // every later call fails at once).
    static bool ready();
    // Speaks text, handing the samples (16-bit mono at rate) to chunk as they are made;
    // chunk returns false to stop. false when nothing could be made.
    static bool say(const QString &text, int speed,
                    const std::function<bool(const short *, int)> &chunk);
    // The whole sentence as one buffer of 16-bit little-endian samples.
    static QByteArray synthesise(const QString &text, int speed);
    // The voice's phonemes for text, as espeak-ng's -x prints them.
    static QString phonemes(const QString &text);
};

} // namespace sumwick::voice
