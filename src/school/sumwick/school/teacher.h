#pragma once

// The teacher's side of class mode: a teacher's own login to the school's server and what the
// class page reads and changes there. The server's rights decide what a teacher sees (only
// their classes) and may change (their classes' rosters, assignments); nothing here widens
// them. Every value reaches SQL as a bound parameter.
//
// The plain functions take an open connection and run on the caller's thread. TeacherDesk
// runs them on a worker with a connection of its own, so the window never waits for the
// network, and keeps the open class's rows in memory between refreshes: a refresh fetches
// only the rows received since the last one.

#include "sumwick/history/history.h"
#include "sumwick/history/mastery.h"
#include "sumwick/school/config.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <optional>

class QThread;

namespace sumwick::school {

// ---- logging in

// The teacher's libpq password file: $PGPASSFILE, else ~/.pgpass.
QString teacherPasswordFile();

// The server of school.ini with the teacher's login; the password comes from `passwordFile`
// (checked as the PC's is) or, when that is empty, from the password typed in.
Config teacherConfig(const Config &school, const QString &login, const QString &passwordFile);

// Opens connection `name` for the teacher. A typed password goes to libpq with the
// connection and is kept nowhere else. Checks that the login is a teacher's and that the
// server's schema is this program's; on failure the connection is removed and *line says
// why in Chinese.
bool openTeacherConnection(const Config &config, const QString &password, const QString &name,
                           QSqlError *error, QString *line);

// ---- what the page reads

struct TeacherClass {
    int id = 0;
    QString name;
    bool operator==(const TeacherClass &) const = default;
};
// The classes the login may read, by name.
std::optional<QList<TeacherClass>> readClasses(QSqlDatabase db, QSqlError *error);

struct ClassMember {
    int id = 0;
    int classId = 0;
    QString name;
    int picture = 0;
    bool operator==(const ClassMember &) const = default;
};
// The class's roster, by picture.
std::optional<QList<ClassMember>> readMembers(QSqlDatabase db, int classId, QSqlError *error);

// One answer on the server. entry.child is the child's server id, entry.time the
// server-corrected time of the answer.
struct ClassRow {
    history::Entry entry;
    QString pc;
    qint64 clockOffsetMs = 0;
    QDateTime received;
};
// The class's rows received at or after `since` (all of them without), in no order. Each row
// has its id when received at or after `idsFrom` (always without).
std::optional<QList<ClassRow>> readRows(QSqlDatabase db, int classId,
                                        const std::optional<QDateTime> &since, QSqlError *error,
                                        const std::optional<QDateTime> &idsFrom = std::nullopt);
// When the class's newest row came; the epoch for a class without rows.
std::optional<QDateTime> newestReceived(QSqlDatabase db, int classId, QSqlError *error);

// Each child's last answer (time and PC only), from the index: what the roster shows of a
// child who has not played today, before every row is in.
std::optional<QList<ClassRow>> readLastAnswers(QSqlDatabase db, int classId, QSqlError *error);

struct AssignmentInfo {
    int id = 0;
    std::optional<int> childId; // none: the whole class
    QString setText;
    QString setName;
    int roundLength = 0;
    QDateTime created;
};
std::optional<QList<AssignmentInfo>> readAssignments(QSqlDatabase db, int classId, QSqlError *error);

struct SetAsideRow {
    QString pc;
    int childId = 0;
    QString sqlState;
    QString reason;
    QDateTime reported;
};
std::optional<QList<SetAsideRow>> readSetAside(QSqlDatabase db, int classId, QSqlError *error);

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

// ---- what the page changes

// Gives the set to the class (no children) or to each child chosen; one transaction.
std::optional<QList<int>> assignSet(QSqlDatabase db, int classId, const QList<int> &children,
                                    const QString &setText, QSqlError *error);

// A given name the server takes: 1 to 8 characters, not blank. Empty when fine.
QString nameProblem(const QString &name);
std::optional<int> addChild(QSqlDatabase db, int classId, const QString &name, int picture,
                            QSqlError *error);
bool renameChild(QSqlDatabase db, int childId, const QString &name, QSqlError *error);
bool moveChild(QSqlDatabase db, int childId, int toClassId, QSqlError *error);
// How many answers of the child are on the server: what the confirmation names.
std::optional<qint64> answersOf(QSqlDatabase db, int childId, QSqlError *error);
// Removes the child and their rows when they still have `expected` answers; the number removed.
std::optional<qint64> removeChild(QSqlDatabase db, int childId, qint64 expected, QSqlError *error);

// The page's line for a failed change or read, in Chinese.
QString teacherLine(const QSqlError &error);

// ---- the worker

class TeacherDesk : public QObject {
    Q_OBJECT
public:
    explicit TeacherDesk(QObject *parent = nullptr);
    ~TeacherDesk() override;

    // Connects on the worker; loggedIn or loginFailed follows. The password is handed to the
    // worker's connection and dropped here.
    void logIn(const Config &config, const QString &password);
    void logOut();
    bool isLoggedIn() const { return loggedIn_; }
    QList<TeacherClass> classes() const { return classes_; }

    // Reads the class now and every `refreshMs` after, until another class is opened.
    void openClass(int classId, int refreshMs = 3000);
    void refresh();
    int openClassId() const { return classId_; }
    const ClassView &view() const { return view_; }

    // Changes, each followed by done(ok, line) and a refresh. The answer count for removal
    // comes first through counted().
    void assign(const QList<int> &children, const QString &setText);
    void addChild(const QString &name, int picture);
    void renameChild(int childId, const QString &name);
    void moveChild(int childId, int toClassId);
    void countAnswers(int childId);
    void removeChild(int childId, qint64 expected);

signals:
    void loggedIn(const QList<sumwick::school::TeacherClass> &classes);
    void loginFailed(const QString &line);
    void viewChanged(const sumwick::school::ClassView &view);
    // A read failed: the line says why; the last view stays.
    void readFailed(const QString &line);
    void done(bool ok, const QString &line);
    void counted(int childId, qint64 answers);

private:
    class Worker;
    QThread *thread_ = nullptr;
    Worker *worker_ = nullptr;
    bool loggedIn_ = false;
    QList<TeacherClass> classes_;
    int classId_ = 0;
    ClassView view_;
};

} // namespace sumwick::school

Q_DECLARE_METATYPE(sumwick::school::ClassView)
