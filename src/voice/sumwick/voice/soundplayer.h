#pragma once

#include <QString>

namespace sumwick::voice {

enum class Effect { None, Right, Wrong, Timeout, Sun, Medal, Cup, RoundEnd };

// What the program needs from the sound module, loaded at run time after the first frame.
// Calls come from the window's thread and return at once; playing happens on the module's
// own thread. Without a working sound output everything is silently dropped.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the effect, then says the text (characters; empty: nothing said) at speed per
    // cent of the normal pace. interrupt: what is still playing or waiting stops first;
    // otherwise this follows it.
    virtual void play(Effect effect, const QString &text, int speed, bool interrupt) = 0;
    // Loads the voice ahead of its first sentence, off the window's thread.
    virtual void prepareVoice() = 0;
};

// The one symbol the module exports.
using CreateSoundPlayer = SoundPlayer *(*)();
inline constexpr const char *createSoundPlayerSymbol = "sumwick_create_sound_player";

} // namespace sumwick::voice
