#pragma once

// The teacher's view of a class, made from the rows the server gave: the roster (who sits
// where, how today goes, who is stuck now), the class's 口诀 map, the assignments' progress
// and the PCs whose clocks are off. Plain functions of those rows: no server, no thread.

#include "sumwick/engine/clock.h"
#include "sumwick/history/history.h"
#include "sumwick/history/mastery.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace sumwick::school {

// ---- what the server gives

struct TeacherClass {
    int id = 0;
    QString name;
    bool operator==(const TeacherClass &) const = default;
};

struct ClassMember {
    int id = 0;
    int classId = 0;
    QString name;
    int picture = 0;
    bool operator==(const ClassMember &) const = default;
};

// One answer on the server. entry.child is the child's server id, entry.time the
// server-corrected time of the answer.
struct ClassRow {
    history::Entry entry;
    QString pc;
    qint64 clockOffsetMs = 0;
    QDateTime received;
};

struct AssignmentInfo {
    int id = 0;
    std::optional<int> childId; // none: the whole class
    QString setText;
    QString setName;
    int roundLength = 0;
    QDateTime created;
};

struct SetAsideRow {
    QString pc;
    int childId = 0;
    QString sqlState;
    QString reason;
    QDateTime reported;
};

// ---- what the page shows, from those rows

// "Stuck now": in the last kStuckMinutes, kStuckMisses misses of one fact, or a median answer
// time over the time limit.
inline constexpr int kStuckMinutes = 10;
inline constexpr int kStuckMisses = 3;
// A child whose last answer is this recent sits at that answer's PC now.
inline constexpr int kHereMinutes = 10;

// Rows by child, each child's oldest first.
using RowsByChild = QHash<int, QList<ClassRow>>;
RowsByChild byChild(const QList<ClassRow> &rows);

struct RosterLine {
    ClassMember child;
    QString pcNow;          // the PC of an answer in the last kHereMinutes
    QString lastPc;
    QDateTime lastAnswer;   // corrected time; invalid before any answer
    int todayAnswered = 0;
    int todayRight = 0;
    bool stuck = false;
    QString stuckWhy;       // "7 × 8 错了 3 次" or "答题太慢：中位 12.5 秒"
};

// One column of the class map: a fact of the 口诀 staircase, or of + or − within 20, where it
// sits in history::MasteryGrid and how the class does at it.
struct MapFact {
    enum Grid { Staircase, Addition, Subtraction };
    history::Fact fact;
    Grid grid = Staircase;
    int index = 0;
    int asked = 0;
    int missed = 0;
    int childrenMissed = 0; // children whose cell is Missed now
    double missRate() const { return asked ? double(missed) / asked : 0.0; }
};

struct ClassMap {
    // The facts, most missed by the class first (by miss rate, then misses; facts no child
    // was asked last, in the grid's order): the 45 口诀, and + / − within 20 apart.
    QList<MapFact> rhymes;
    QList<MapFact> sums;
    // Each child's mastery grid: the cells' states and the records a click shows.
    QHash<int, history::MasteryGrid> grids;
    // The three facts to teach today: those the most children are missing now, more misses
    // in the class first; only facts someone is missing.
    QList<MapFact> teachToday;
    const history::FactRecord *cell(int childId, const MapFact &fact) const;
};

struct AssignmentProgress {
    AssignmentInfo assignment;
    QList<int> children;  // who it is for
    QList<int> started;   // who has answered a question of it
    QList<int> finished;  // who has answered a round of it (roundLength questions)
};

struct ClockOff {
    QString pc;
    qint64 offsetMs = 0;
};

struct ClassView {
    int classId = 0;
    QDateTime now;                 // the server's time the view was made at
    QList<ClassMember> members;
    QList<RosterLine> roster;
    ClassMap map;
    QList<AssignmentProgress> assignments; // newest first
    QList<SetAsideRow> setAside;
    QList<ClockOff> clocksOff;     // PCs of the class's rows whose last offset is off
    RowsByChild rows;              // what printing and export take
    qint64 rowCount = 0;
    // False for the first look at a class: the roster of today only, while every row is read
    // for the map, the assignments' progress, printing and export.
    bool complete = true;
};

QList<RosterLine> makeRoster(const QList<ClassMember> &members, const RowsByChild &rows,
                             const QDateTime &now);
history::MasteryGrid childGrid(const QList<ClassRow> &rows);
ClassMap makeClassMap(const QList<ClassMember> &members, QHash<int, history::MasteryGrid> grids);
// What a refresh keeps up to date from the new rows alone.
struct ClassTally {
    QHash<int, QHash<int, int>> assignmentAnswers;         // assignment -> child -> answers
    QHash<QString, std::pair<QDateTime, qint64>> pcClocks; // PC -> last received, its offset
    void add(const ClassRow &row);
};
ClassTally tallyOf(const RowsByChild &rows);
QList<AssignmentProgress> makeProgress(const QList<AssignmentInfo> &assignments,
                                       const QList<ClassMember> &members, const ClassTally &tally);
QList<ClockOff> clocksOff(const ClassTally &tally);
// The whole view from the class's rows.
ClassView makeView(int classId, const QList<ClassMember> &members, const RowsByChild &rows,
                   const QList<AssignmentInfo> &assignments, const QList<SetAsideRow> &setAside,
                   const QDateTime &now);

// One child's record of one fact (a 口诀 in either order), from their rows.
history::FactRecord factRecord(const QList<ClassRow> &rows, const history::Fact &fact);
// A child's rows as the corner's printing takes them.
QList<history::Entry> entriesOf(const QList<ClassRow> &rows);

} // namespace sumwick::school

Q_DECLARE_METATYPE(sumwick::school::ClassView)
