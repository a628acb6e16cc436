#pragma once

// 智能练习: chooses each question from the child's own record of answer times.
//
// One Scheduler per child, used on one thread. add() brings it up to date at every answer, so
// choosing costs the same however long the history is; next() changes no state (it keeps only
// a cache of each scope's questions, listed once). Built again from the history at start
// (replay), it equals the one kept live, since add() is the only thing that changes it.
//
// What is tracked is a fact, not a question: 3 × 7, 7 × 3, 21 ÷ 7 and 21 ÷ 3 are one 口诀
// fact; 8 + 5, 5 + 8, 13 − 5 and 13 − 8 are one number family. Past 20 there are too many
// families to learn one by one (every pair up to 999), and a child's time on 47 + 38 is
// mostly its units column, so such sums and differences are tracked by that column's fact and
// whether the question carries or borrows somewhere (Track::Units; products with a factor past
// 20 likewise by their units digits). A three-operand question is two steps whose times cannot
// be told apart, so it is tracked only by its shape: its signs, whether it carries or borrows,
// and the size of its largest number (Track::Shape).
//
// Choosing, at each question, in this order:
// - a fact brought in today, asked back 3 and then 10 questions later (from the start after
//   a miss);
// - a missed fact, after two other questions;
// - the placement: each 口诀 fact or family within 20 once, easiest first (口诀 rows by the
//   larger factor, families by their total); a row's placement stops once two of its facts
//   were not known (wrong, or slower than twice the fluent time), and the facts it left, with
//   those not known, wait;
// - a waiting fact, at most newPerDay a day and one at a time (the last one rehearsed once
//   first), shown with its answer first;
// - otherwise the fact of most gain: how far its time is from fluent, plus the chance it is
//   forgotten by now on the half-life its answers showed, halved for every four answers it
//   had today; never one of the last 10 asked, never one asked maxPerDay times today.
// ×1 (and ×0) facts retire after one fluent answer and come back for a check after a week.
// When every fact was asked lately, had its day or is retired (a small practice set), the one
// asked longest ago comes, those under the day's limit first. Only questions the game could ask at the number range
// (drawOperands' rules), or that obey the practice set, are ever returned; the order or
// inverse of a fact, and the blank where a set allows several, are drawn at random. A scope
// too wide to list (three operands
// past range 20, two past range 100) is chosen from 32 of the game's own draws instead.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/random.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace sumwick::engine {

enum class Grade { Fluent, Slow, Miss };

// Fluent: right within fluencyMs plus the child's own typing time; Slow: right but slower;
// Miss: wrong or timed out.
Grade grade(const Answer &answer, qint64 fluencyMs, qint64 typingMs);

// The knowledge a question practises.
enum class Track : quint8 {
    Fact,  // x ∘ y itself: a 口诀 fact, or a number family whose sum is at most 20
    Units, // a bigger two-operand question by its units digits x ∘ y and `carries`
    Shape, // a three-operand question: x the two signs (first kind × 10 + second kind),
           // y the size of its largest number (0: up to 10, 1: 20, 2: 100, 3: more)
};
enum class FactGroup : quint8 { Sums = 1, Products = 3 }; // +/− share one, ×/÷ the other

struct FactKey {
    FactGroup group = FactGroup::Sums;
    Track track = Track::Fact;
    bool carries = false; // Units, Shape: carries or borrows in some column of some step
    qint16 x = 0;         // Fact, Units: the smaller number, x <= y
    qint16 y = 0;
    bool operator==(const FactKey &) const = default;
};
size_t qHash(const FactKey &key, size_t seed = 0) noexcept;

// The fact a question practises; none for a question no game could show.
std::optional<FactKey> factKeyOf(const Question &question);
// Every fact a question practises: a remainder question its table fact (divisor × quotient),
// a two-step question each step's fact, a compare the fact on its left; any other question
// its one fact, as factKeyOf.
QList<FactKey> practisedFacts(const Question &question);
// Before in 口诀 order (1 × 1, 1 × 2, 2 × 2, 1 × 3 ...); sums by their total.
bool factBefore(const FactKey &a, const FactKey &b);
// "3 × 7", "5 + 8", "个位 7 + 8（进位）", "连加（20以内，进位）": the fact as a parent reads it.
QString factText(const FactKey &key);
// A ×1 or ×0 fact: retired after one fluent answer.
bool isTrivial(const FactKey &key);

struct SchedulerSettings {
    qint64 fluencyMs = 3000;  // right within this (plus typingMs) is fluent
    qint64 typingMs = 0;      // the child's typing time, for answers that carry none
    qint64 missMs = 10000;    // the time a miss counts as in the weighted time
    double weight = 0.5;      // the weight of the newest answer in the weighted time
    double growthPerDay = 1.0; // seconds of priority added per day since a fact was seen
    int window = 10;          // a fact never comes back within this many questions
    int missedGap = 2;        // a missed fact comes back after this many other questions
    int newPerDay = 4;        // facts the child does not know yet, brought in a day
    int trivialCheckDays = 7; // a retired ×1 fact is checked again after this many days
    int maxPerDay = 12;       // no fact is asked more often in a day
    int placementStop = 2;    // a row's placement stops after this many facts not known
    bool operator==(const SchedulerSettings &) const = default;
};

// The FSRS-6 memory of a fact (difficulty 1..10, stability in days), with its published
// default parameters. It gives dates and forecasts shown to parents only: choosing a question
// never reads it, so no fact is ever skipped on a forecast. Grades map to its ratings as
// Miss = again, Slow = hard, Fluent = good.
struct Memory {
    double stability = 0;
    double difficulty = 0;
    bool operator==(const Memory &) const = default;
};
// The chance of recall after this many days at this stability.
double fsrsRetrievability(double days, double stability);
// The memory after an answer of this grade, given the days since the last one (none for a
// fact's first answer).
Memory fsrsNext(const std::optional<Memory> &before, double daysSince, Grade grade);

struct FactState {
    double weightedMs = 0;   // exponentially weighted answer time, a miss as missMs
    QDateTime lastSeen;
    QDate firstSeen;
    int seen = 0;
    qint64 lastAnswer = -1;  // the number of the answer (from 0) that last practised it
    Grade last = Grade::Miss;
    bool everFluent = false;
    Memory memory;
    qint64 allowanceMs = 0;  // the typing time the last answer was graded with
    // In practice: known at the placement, or brought in since. A fact answered but not
    // known at the placement waits, as does one its row's placement never reached.
    bool introduced = false;
    QDate introducedOn;
    int rehearsal = 0;       // rehearsals done on the day it came in
    qint64 rehearseAt = -1;  // the answer number its next rehearsal is due at; -1 none
    double halfLifeS = 0;    // how long it stays recalled, as its answers show so far
    QDate countDay;          // the day of `countToday`
    int countToday = 0;
    bool operator==(const FactState &) const = default;
};

// What a mastery view shows of one fact.
struct FactView {
    FactKey key;
    FactState state;
    bool fluent = false;
    bool due = false;
    QDate nextReview; // the day it is due, today or later
};

struct Tally {
    int fluent = 0;
    int total = 0;
    bool operator==(const Tally &) const = default;
};

// Today's practice, for a progress light.
struct DayProgress {
    QDate date;
    qint64 practiceMs = 0; // time spent answering
    int answers = 0;
    int fluent = 0;
    bool operator==(const DayProgress &) const = default;
};

struct DailyGoal {
    enum class Measure { Minutes, FluentAnswers };
    Measure measure = Measure::Minutes;
    int target = 10;
};

// The day's goal as the parents set it (parents.ini's goalanswers): that many fluent answers;
// 0 or less, ten minutes of practice.
DailyGoal dailyGoal(int goalAnswers);
// The share of the goal the day's practice has done, 0..1.
double goalShare(const DailyGoal &goal, const DayProgress &day);

// The typing warm-up before a question with 智能练习 on: due at a session's first question,
// then after every warmUpEvery answers. measuredAt: how many answers the child's record held
// when the typing time was last measured, none while it was not measured yet.
inline constexpr qint64 warmUpEvery = 100;
bool warmUpDue(std::optional<qint64> measuredAt, qint64 answered);

// Where questions may come from: the game's own draw at a number range with two or three
// operands, or a practice set's rules.
struct Scope {
    Kind kind = Kind::Addition;
    int range = 20;
    int terms = 2;
    std::optional<PracticeSet> set;
    bool operator==(const Scope &) const = default;

    static Scope plain(Kind kind, int range, int terms = 2) { return {kind, range, terms, {}}; }
    static Scope ofSet(Kind kind, const PracticeSet &set) { return {kind, 0, set.terms, set}; }
};

// True when the game could show this question at this range with the result asked for: its
// fact passes canAsk(const Fact &, int) of chooser.h (drawOperands' rules), the same rule that
// brings a missed fact back.
bool canAsk(const Question &question, int range);
// True when the question may come from the scope.
bool inScope(const Question &question, const Scope &scope);

struct Answered {
    Answer answer;
    QDateTime when;
};

class Scheduler {
public:
    explicit Scheduler(SchedulerSettings settings = {}) : settings_(settings) {}

    // The state the answers build, oldest first: equal to one kept live through add().
    static Scheduler replay(const QList<Answered> &answers, SchedulerSettings settings = {});

    const SchedulerSettings &settings() const { return settings_; }
    // New settings (the child's typing time, measured again) grade the answers from now on.
    void setSettings(const SchedulerSettings &settings) { settings_ = settings; }

    // An answer's grade: with the typing time stored with it, or the settings' where none was.
    Grade gradeOf(const Answer &answer) const;
    void add(const Answer &answer, const QDateTime &when);

    // The next question of the scope, or none when the scope allows no question; a fact
    // brought in new comes with its answer shown first.
    std::optional<Step> nextStep(const Scope &scope, const QDateTime &now,
                                 RandomSource &rng) const;
    std::optional<Question> next(const Scope &scope, const QDateTime &now,
                                 RandomSource &rng) const
    {
        const auto step = nextStep(scope, now, rng);
        return step ? std::optional(step->question) : std::nullopt;
    }

    // The facts this scope can ask, in 口诀 order (for a mastery view of a practice set).
    // Empty for a scope too large to list, whose questions next() samples instead.
    QList<FactKey> factsOf(const Scope &scope) const;

    std::optional<FactState> state(const FactKey &key) const;
    // Every fact seen so far, in 口诀 order.
    QList<FactView> facts(const QDateTime &now) const;
    FactView view(const FactKey &key, const QDateTime &now) const;
    double priority(const FactKey &key, const QDateTime &now) const; // seconds
    bool isRetired(const FactKey &key, const QDateTime &now) const;

    // Fluent facts of the 45 口诀 facts, of one table (the 9 facts with that factor), and of
    // the 121 number families within 20.
    Tally rhymeTally() const;
    Tally tableTally(int table) const;
    Tally familyTally() const;

    // FSRS-6's chance that the fact is recalled at a time (0 for a fact never seen), and how
    // many of the 45 口诀 facts fluent now it expects to stay so after `days` without practice.
    double recallChance(const FactKey &key, const QDateTime &at) const;
    double rhymesKept(const QDateTime &now, int days) const;

    DayProgress progress(const QDate &day) const;
    bool goalReached(const DailyGoal &goal, const QDate &day) const;

    qint64 answered() const { return state_.answered; }

    bool operator==(const Scheduler &other) const
    {
        return settings_ == other.settings_ && state_ == other.state_;
    }

private:
    struct Missed {
        FactKey key;
        Question question;
        qint64 at = 0; // the number of the missed answer
        bool operator==(const Missed &) const = default;
    };
    struct State {
        QHash<FactKey, FactState> facts;
        qint64 answered = 0;
        QList<FactKey> recent; // the last `window` facts answered, oldest first
        QList<Missed> missed;  // oldest first, one per fact
        QDate newDay;
        int newOnDay = 0;      // facts brought in on newDay
        QHash<int, int> rowsNotKnown; // per 口诀 row or family total: placement answers not known
        DayProgress today;
        bool operator==(const State &) const = default;
    };
    // A listed question in 8 bytes: a wide scope lists tens of thousands.
    struct Packed {
        std::array<qint16, 3> operands{};
        quint8 count = 2;
        char second = 0; // the second sign of three operands, ASCII
        quint8 blank = 0;
    };
    struct Group {
        FactKey key;
        QList<Packed> questions;
        QList<Question> whole; // questions the packing cannot hold (the newer forms)
    };
    struct Grouper {
        QHash<FactKey, int> at;
        QList<Group> groups;
        void add(const Question &question);
        QList<Group> finish(); // in 口诀 order
    };
    struct Candidates {
        Scope scope;
        bool sampled = false;
        QList<Group> groups; // in 口诀 order
    };

    const Candidates &candidatesOf(const Scope &scope) const;

    void addFact(const FactKey &key, const Question &question, const Answer &answer, Grade g, double ms,
                 const QDateTime &when);
    std::optional<Question> realize(const Group &group, const Scope &scope,
                                    RandomSource &rng) const;
    bool isFluent(const FactState &s) const;
    // Placement and bringing in: only facts learnt one by one.
    bool rowStopped(const FactKey &key) const;
    bool toPlace(const FactKey &key) const;
    bool waiting(const FactKey &key) const;
    int askedToday(const FactKey &key, const QDate &today) const;
    double gain(const FactState &s, const QDateTime &now) const;
    Tally tally(bool (*member)(const FactKey &, int), int arg) const;

    SchedulerSettings settings_;
    State state_;
    mutable QList<Candidates> cache_; // a few scopes' candidates; never part of the state
};

} // namespace sumwick::engine
