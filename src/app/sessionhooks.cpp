/*
 * Passes the window's hooks on to the session. Shown answers are recorded, and questions come from
 * engine::choose over the session's sources, with the chosen one noted back. Light, warm-up and
 * typing time also go to the session. Sound cues are dropped when no sound hooks were given.
 */
#include "sessionhooks.h"

#include "checkin.h"
#include "session.h"
#include "soundhooks.h"

namespace sumwick::app {

void SessionHooks::outcomeShown(const engine::Answer &answer)
{
    session_.record(answer);
}

engine::Choice SessionHooks::choose(engine::Kind kind, int range, int second,
                                    engine::RandomSource &rng)
{
    engine::Choice choice = engine::choose(kind, range, second, rng, session_.choiceSources());
    session_.noteChoice(choice);
    return choice;
}

QList<int> SessionHooks::kindsLeftOut()
{
    // Only the practice set matters here; the adaptive and missed-fact sources are left empty.
    return engine::ChoiceSources{session_.practiceSet(), {}, {}}.kindsLeftOut();
}

std::optional<form::DayLight> SessionHooks::dayLight()
{
    return session_.dayLight();
}

bool SessionHooks::warmUpDue()
{
    return session_.warmUpDue();
}

void SessionHooks::typingMeasured(qint64 ms)
{
    session_.setTypingMs(ms);
}

void SessionHooks::checkIn(QWidget *window)
{
    offerCheckIn(session_, window);
}

void SessionHooks::sound(const voice::SoundCue &cue)
{
    if (sound_)
        sound_->cue(cue);
}

} // namespace sumwick::app
