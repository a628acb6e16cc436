#pragma once

// The session: who plays and where their things are. It owns the data root, the child, that
// child's files (storage::DataPaths), the answer history and the child's practice set, and
// offers the window what it needs for the next question. The window's hooks
// (sessionhooks.h) and the parents' corner take it. The window knows nothing of SQL or files;
// the history knows nothing of widgets.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/clock.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/scheduler.h"
#include "sumwick/form/daylight.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/homeworkfile.h"
#include "sumwick/storage/parentsettings.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sumwick::app {

class Session {
public:
    // Every time the session reads (an answer's, the day's for the goal and the light, 智能练习's
    // choice) comes from this clock, which outlives the session.
    explicit Session(const engine::Clock &clock = engine::systemClock()) : clock_(clock) {}
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The data tree below this root. An existing history opens once the event loop is idle
    // (the data tree is made by then), a new one at the first answer: start-up never waits
    // for it.
    void setDataRoot(const QString &root);
    QString dataRoot() const { return root_; }
    // Who plays, and whether others share the history; rows, switches and set are that
    // child's.
    void setChild(int child, bool family);
    int child() const { return child_; }
    bool family() const { return family_; }
    // The child's files; empty paths until the data root is known.
    storage::DataPaths files() const { return {root_, child_}; }
    // The child's parents' switches, read now (a parent may have changed them a moment ago).
    storage::ParentSettings switches() const;

    // nullptr until the data root is known.
    history::Store *store();
    // True once the 错题重练 state is in: until then no missed fact comes back, so a
    // question click never waits for the rows to be read.
    bool practiceReady() const;

    // The child's practice set, read again only when its file changed; none without a file.
    // A set the teacher assigned (class mode) takes its place.
    std::optional<engine::PracticeSet> practiceSet();
    // Class mode: the set the teacher assigned to the child now, with its id on the server;
    // none puts the child's own set back. Applies from the next question.
    struct AssignedSet {
        int id = 0;
        engine::PracticeSet set;
    };
    void setAssignedSet(std::optional<AssignedSet> set);
    // The child's homework (homework.ini), read again only when its file changed; none
    // without a file. While today is one of its days, its set takes the place of the child's
    // own (a set the teacher assigned in class still comes first), its day's amount fills the
    // light, and each answer counts in homework-days.ini.
    std::optional<storage::Homework> homework();
    std::optional<storage::Homework> homeworkToday();
    storage::HomeworkDay homeworkDay();
    // Today, as the session's clock has it.
    QDate date() const { return clock_.today(); }
    std::optional<int> assignmentInForce() const { return assigned_ ? std::optional(assigned_->id) : std::nullopt; }
    // The question on screen was drawn under the set in force (what record() notes with it).
    void noteChoice(const engine::Choice &choice);
    // Rows came into the history from elsewhere (another PC of the class): what was read
    // from it is read again.
    void historyChanged();
    // Called after each row is recorded (class mode sends it soon).
    std::function<void()> recorded;
    // What the child's record and settings offer the next question.
    engine::ChoiceSources choiceSources();
    // A row for an answer the child saw, committed before it returns; 智能练习's record
    // follows it.
    void record(const engine::Answer &answer);

    // 智能练习's record of the child, once read (on a worker, when the switch is on);
    // nullptr until then.
    const engine::Scheduler *scheduler() const;
    bool schedulerReady() const { return scheduler_.has_value(); }
    // The day's practice and whether its goal (engine::dailyGoal of the parents' goalanswers)
    // is reached; the light the child sees with 智能练习 on.
    engine::DayProgress today() const;
    bool goalReached() const;
    // The day's light: none while 智能练习 is off or its record not read yet.
    std::optional<form::DayLight> dayLight();
    // The child's typing time, measured by the warm-up, added to the time a fluent answer
    // may take.
    void setTypingMs(qint64 ms);
    // A warm-up is due with 智能练习 on, as engine::warmUpDue says.
    bool warmUpDue() const;

private:
    // Reads the practice state on a worker and hands it to the store.
    void readPracticeAhead();
    void adoptPractice(int generation, const history::ReadResult<history::MissedFactsRead> &r);
    std::optional<history::Fact> missedFact(int kind, int range);
    // newPerDay: the parents' pace, as read with the other switches for this question.
    std::optional<engine::Step> adaptiveQuestion(engine::Kind kind, int range,
                                                 const engine::PracticeSet *set,
                                                 engine::RandomSource &rng, int newPerDay);
    // Builds 智能练习's record from the child's rows on a worker.
    void readSchedulerAhead();
    QFuture<void> replaying_;
    bool schedulerReading_ = false;
    std::optional<engine::Scheduler> scheduler_;
    qint64 typingMs_ = 0;
    std::optional<qint64> typingMeasuredAt_; // the answers the record held at the last warm-up
    QFuture<void> reading_;

    enum class Practice { NotRead, Reading, Ready };
    Practice practice_ = Practice::NotRead;
    int generation_ = 0;
    const engine::Clock &clock_;
    QObject guard_; // ends a pending open with this object
    QString root_;
    int child_ = 1;
    bool family_ = false;
    std::unique_ptr<history::Store> store_;

    // The practice set as last read, and the file it came from.
    QString setPath_;
    QDateTime setTime_;
    qint64 setSize_ = -1;
    std::optional<engine::PracticeSet> set_;
    std::optional<AssignedSet> assigned_;
    QString homeworkPath_;
    QDateTime homeworkTime_;
    qint64 homeworkSize_ = -1;
    std::optional<storage::Homework> homework_;
    std::optional<int> choiceAssignment_;
};

} // namespace sumwick::app
