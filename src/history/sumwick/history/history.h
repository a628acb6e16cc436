#pragma once

// The answer history: one row per outcome the child saw, kept in an SQLite file
// (inc/data/history.db) beside the other data files. It is derived data: nothing of the
// counter depends on it, and every failure here leaves the game playing.
// QtCore + QtSql only.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace sumwick::history {

enum class Outcome { Right, Wrong, Timeout };

// One answered question, as the child saw it.
struct Entry {
    QDateTime time;          // local date and time of the outcome
    int kind = 1;            // 1 +, 2 -, 3 x, 4 /
    QList<int> operands;     // two or three, as shown
    std::optional<QString> answer; // the typed text; none at a time-out
    Outcome outcome = Outcome::Wrong;
    qint64 ms = 0;           // from the question appearing to the outcome
    int range = 20;          // the number range the question was drawn with
    int limit = 20;          // the time limit in seconds it was timed with
    bool practice = false;   // brought back as a missed fact
};

// A kind with its operands in order: "7 x 8" is kind 3 with {7, 8}.
struct Fact {
    int kind = 1;
    QList<int> operands;
    bool operator==(const Fact &) const = default;
};

// The figures of one period (today, the last 7 days, all time).
struct Totals {
    int answered = 0;
    int right = 0;
    std::optional<double> medianSeconds; // none without rows
    int stars = 0;                       // right answers: each one is a star
};

struct DayBar {
    QDate date;
    int right = 0;
    int wrong = 0;
    int timeout = 0;
};

struct KindFigures {
    int answered = 0;
    int right = 0;
    std::optional<double> medianSeconds;
};

struct MissedFact {
    Fact fact;
    int missed = 0; // wrong answers and time-outs
    int asked = 0;  // all outcomes of the fact
    QDate lastMissed;
};

struct Report {
    Totals today, week, all;
    QList<DayBar> days;                 // the last 30 days, oldest first, one per day
    std::array<KindFigures, 4> kinds;   // index kind - 1
    QList<MissedFact> mostMissed;       // at most ten, most missed first
    int practising = 0;                 // facts still due to come back
    int learntThisWeek = 0;             // facts learnt in the last 7 days
};

// What the figures and the practice rule read of one row: its local date, fact, outcome
// and time. Lighter than an Entry, so a report over 100,000 rows stays quick.
struct Answer {
    QDate date;
    Fact fact;
    Outcome outcome = Outcome::Wrong;
    qint64 ms = 0;
};
Answer answerOf(const Entry &entry);

// The figures of the parents' report from the rows, oldest first, as of a local date.
Report makeReport(const QList<Answer> &answers, const QDate &today);

// The practice rule. A fact whose last miss (a wrong answer or a time-out) is its last
// outcome is due once 2 other questions of its kind have been answered since; one right
// answer after the miss makes it due again after 5 others; two rights and it is learnt.
// Returns the due facts of a kind whose operands all lie in 0..range, the one that has
// waited longest (its last outcome the oldest) first.
QList<Fact> dueFacts(const QList<Answer> &answers, int kind, int range);

// "7 × 8", "9 − 3 − 2": the fact as the parents' corner writes it.
QString factText(const Fact &fact);

// Loads the SQLite driver without touching any file, so that the first answer of a
// session without a history file does not wait for it.
void loadDriver();

// inc/data/history.db below a data root.
QString historyPath(const QString &dataRoot);

// The history file. Constructing never fails the caller: a file that cannot be used leaves
// a store whose calls do nothing (isOpen() false) after one line on stderr; a corrupt file
// is moved aside under a new name and a fresh one started. A store is used on the thread
// that made it, as its SQL connection must be.
class Store {
public:
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool isOpen() const;
    // Committed before it returns, so a row is on disk before its outcome is painted.
    bool record(const Entry &entry);
    // Many rows in one transaction (imports, generated histories): all of them or none.
    bool recordAll(const QList<Entry> &entries);
    QList<Entry> entries() const; // oldest first
    Report report(const QDate &today) const;
    // Removes every row; the reward counter lives elsewhere and is not touched.
    bool clear();
    // The fact the practice rule brings back at a question of this kind, if any is due.
    std::optional<Fact> practiceFact(int kind, int range) const;

    // Reads an existing file without changing it (no migration, nothing moved aside):
    // nullopt when it cannot be read, no rows when there is no file.
    static std::optional<QList<Entry>> readEntries(const QString &path);

    // The version of the rows' layout that this program writes (PRAGMA user_version).
    static constexpr int schemaVersion = 2;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The CSV of the entries, oldest first: UTF-8 with a byte-order mark, CR LF line ends, the
// header "time,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice"
// (later columns are only ever added at the end).
QByteArray csv(const QList<Entry> &entries);

// The parents' switch "practise missed questions" in inc/data/parents.ini: its line
// practice=1 or practice=0 among the other switches (storage/parentsettings.h); a missing
// or unreadable file or any other value means off. Writing it keeps the other switches.
QString parentsPath(const QString &dataRoot);
bool readPracticeSwitch(const QString &path);
bool writePracticeSwitch(const QString &path, bool on);

} // namespace sumwick::history
