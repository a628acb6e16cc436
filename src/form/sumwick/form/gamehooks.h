#pragma once

// What goes beyond the window's own rules reaches the window through one narrow interface:
// the answer history, the choice of questions, 智能练习's light and warm-up, sound, the
// parents' corner, where the data is. The program's application object hands the window its
// implementation; each default changes nothing, so the window alone plays as it always did
// and a test overrides only what it watches.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/random.h"
#include "sumwick/form/daylight.h"
#include "sumwick/voice/soundcue.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace sumwick::form {

class GameHooks {
public:
    virtual ~GameHooks() = default;

    // Start-up: the data root, found when the window reads its files (default: the one the
    // window was given), and whether they are read right after the first frame, so the
    // window never waits for the disk (default: at once, in Form_Load).
    virtual QString locateData(const QString &given) { return given; }
    virtual bool readDataAfterFirstFrame() const { return false; }

    // An outcome shows, before it is painted: the answer as the child saw it.
    virtual void outcomeShown(const engine::Answer &) {}
    // What a click on a kind's button starts (default: the plain draw).
    virtual engine::Choice choose(engine::Kind kind, int range, int second,
                                  engine::RandomSource &rng);
    // The kinds (1..4) the practice set leaves out, so their buttons grey out.
    virtual QList<int> kindsLeftOut() { return {}; }

    // 智能练习 on: the day's practice for the light the child sees; none: no light.
    virtual std::optional<DayLight> dayLight() { return std::nullopt; }
    // 智能练习 on: a short typing warm-up is due before the next question; the child's typing
    // time it measured (median ms to type a number shown) comes back to typingMeasured.
    virtual bool warmUpDue() { return false; }
    virtual void typingMeasured(qint64 /*ms*/) {}
    // The day's homework done: 打卡 on the outcome makes the day's card over the window.
    virtual void checkIn(QWidget * /*window*/) {}

    // A question appears, an outcome shows (with it, never before), the counter gains a sun,
    // medal or cup: what the sound module plays. Must return at once.
    virtual void sound(const voice::SoundCue &) {}

    // The parents' corner, behind its gate, over the window; without it, no parents' doors.
    virtual bool hasParents() const { return false; }
    virtual void openParents(QWidget * /*window*/, const QString & /*dataRoot*/) {}
};

} // namespace sumwick::form
