#pragma once

// The window's hooks over the session: its answers go to the history, its questions are
// chosen from what the session offers, 智能练习's light and warm-up come from the child's
// record, and (with sound) its cues reach the sound module. The program adds the corner and
// the start-up's data root (application.cpp); tests use this as it is.

#include "sumwick/form/gamehooks.h"

namespace sumwick::app {

class Session;
class SoundHooks;

class SessionHooks : public form::GameHooks {
public:
    explicit SessionHooks(Session &session, SoundHooks *sound = nullptr)
        : session_(session), sound_(sound)
    {
    }

    void outcomeShown(const engine::Answer &answer) override;
    engine::Choice choose(engine::Kind kind, int range, int second,
                          engine::RandomSource &rng) override;
    QList<int> kindsLeftOut() override;
    std::optional<form::DayLight> dayLight() override;
    bool warmUpDue() override;
    void typingMeasured(qint64 ms) override;
    void checkIn(QWidget *window) override;
    void sound(const voice::SoundCue &cue) override;

protected:
    Session &session_;
    SoundHooks *sound_;
};

} // namespace sumwick::app
