#pragma once

#include "output.h"
#include "sumwick/voice/soundplayer.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sumwick::voice {

// The samples of a carried effect (16-bit mono at Speech::rate); empty for None.
QByteArray effectSamples(Effect effect);

// Plays effects and speech one after another on a thread of its own. The output opens at
// the first sound and closes after a few idle seconds, so a device is not held while the
// child only thinks. When it cannot open, everything waiting is dropped and warn is told
// once for the player's life.
class Player final : public SoundPlayer {
public:
    explicit Player(std::unique_ptr<AudioOutput> output,
                    std::function<void(const QString &)> warn = {});
    ~Player() override;

    void play(Effect effect, const QString &text, int speed, bool interrupt) override;
    void prepareVoice() override;

    // How long the output stays open with nothing to play.
    static constexpr int idleCloseMs = 3000;

private:
    struct Job {
        Effect effect = Effect::None;
        QString text;
        int speed = 100;
        bool prepareOnly = false;
        int generation = 0;
    };
    void run();
    void perform(const Job &job, bool &open);

    std::unique_ptr<AudioOutput> output_;
    std::function<void(const QString &)> warn_;
    bool warned_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<int> generation_{0};
    bool quit_ = false;
    std::thread thread_;
};

} // namespace sumwick::voice
