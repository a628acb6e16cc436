#pragma once

// The answer history: one row per outcome the child saw, kept in an SQLite file
// (inc/data/history.db) beside the other data files. It is derived data: nothing of the
// counter depends on it, and every failure here leaves the game playing.
// QtCore + QtSql only.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/fact.h"
#include "sumwick/engine/missedfacts.h"
#include "sumwick/engine/scheduler.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace sumwick::history {

using engine::Outcome;
using engine::Fact;
using engine::canAsk;
using engine::factText;

// One row: an answer as the child saw it, when it came and who gave it.
struct Entry : engine::Answer {
    QDateTime time;   // local date and time of the outcome
    int child = 1;    // who answered: the child's number in the family, from 1
    QString uuid;     // the row's own id, the same wherever the row is sent; set when recorded
    std::optional<int> assignment; // the teacher's assignment (server id) it was drawn from
};

// The figures of one period (today, the last 7 days, all time).
struct Totals {
    int answered = 0;
    int right = 0;
    std::optional<double> medianSeconds; // none without rows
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

// What the figures and the 错题重练 rule read of one row: its local date, fact, outcome
// and time. Lighter than an Entry, so a report over 100,000 rows stays quick.
struct Brief {
    QDate date;
    Fact fact;
    Outcome outcome = Outcome::Wrong;
    qint64 ms = 0;
    int child = 1;
    qint64 typingMs = -1; // as engine::Answer::typingMs
};
Brief briefOf(const Entry &entry);

// An answer's grade as 智能练习 gives it (engine::grade at the scheduler's fluency time), with
// the typing time stored with it; a row without one is graded with none, as before rows
// stored it. Every figure a parent or teacher reads grades by this.
engine::Grade gradeOf(Outcome outcome, qint64 ms, qint64 typingMs);

// Where one fact stands after the rows, under the 错题重练 rule (engine::MissedFactRule).
struct FactStanding {
    Fact fact;
    engine::MissedFactRule rule;
    int asked = 0;
    int missed = 0;               // wrong answers and time-outs
    QDate lastMissed;
    qsizetype lastMissedRow = -1; // its last miss's place among the rows
    QDate learnt;                 // the day of the right answer that learnt it; invalid while missed
};
// Every fact of the rows (oldest first), in no order.
QList<FactStanding> factStandings(const QList<Brief> &answers);

// The share of answers right as the corner and the class page write it: whole percent, never
// 100% while one was missed nor 0% with one right; "—" without answers.
QString percentText(int right, int answered);

// The last 7 days' figures of each child who answered in them, by the child's number.
QMap<int, Totals> weekByChild(const QList<Brief> &answers, const QDate &today);

// The rows of one child of the family, in their order.
QList<Brief> answersOfChild(const QList<Brief> &answers, int child);
QList<Entry> entriesOfChild(const QList<Entry> &entries, int child);

// The figures of the parents' report from the rows, oldest first, as of a local date.
Report makeReport(const QList<Brief> &answers, const QDate &today);

// The 错题重练 rule. A fact whose last miss (a wrong answer or a time-out) is its last
// outcome is due once 2 other questions of its kind have been answered since; one right
// answer after the miss makes it due again after 5 others; two rights and it is learnt.
// Returns the due facts of a kind that the game could ask at this range (canAsk), the one
// that has waited longest (its last outcome the oldest) first.
QList<Fact> dueFacts(const QList<Brief> &answers, int kind, int range);

// The 错题重练 rule's state, kept per child.
using engine::MissedFacts;

// How a read of a whole file ended. NoFile is a fresh install, not a failure; Damaged is a
// file SQLite reports as corrupt, which the window's store moves aside.
enum class ReadState { Read, NoFile, Failed, Damaged };
template <typename T>
struct ReadResult {
    ReadState state = ReadState::Failed;
    T value{};
    QString error; // why it failed, for a line on stderr
    bool ok() const { return state == ReadState::Read || state == ReadState::NoFile; }
    explicit operator bool() const { return ok(); }
    const T &operator*() const { return value; }
    const T *operator->() const { return &value; }
    T value_or(const T &other) const { return ok() ? value : other; }
};

// The 错题重练 state of a whole file and the last row it holds, read on a worker.
struct MissedFactsRead {
    MissedFacts missedFacts;
    qint64 lastId = 0;
};

// Loads the SQLite driver without touching any file, so that the first answer of a
// session without a history file does not wait for it.
void loadDriver();

// inc/data/history.db below a data root.
QString historyPath(const QString &dataRoot);

// Held by a connection of this program around a short write to the history file (an answer,
// the sender's marks): a merge of pulled rows stands aside between its transactions until the
// write is done, so the write never waits behind a whole term of rows.
class WriteTurn {
public:
    WriteTurn();
    ~WriteTurn();
    WriteTurn(const WriteTurn &) = delete;
    WriteTurn &operator=(const WriteTurn &) = delete;
};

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
    // Adds the rows whose uuid this file does not hold yet (rows another PC of the class
    // recorded, pulled from the school's server), marked as already sent, in short
    // transactions that let a child's answer (record() on another store of this program)
    // in between them. Returns how many were added; -1 when it stopped part-way, with the
    // rows before that kept: merging the same rows again adds the rest.
    int merge(const QList<Entry> &pulled);
    // Every row, oldest first; nothing when a read fails part-way (a damaged file is moved
    // aside and a new one started, as at open).
    QList<Entry> entries() const;
    Report report(const QDate &today) const;
    // The figures of one child of the family.
    Report report(const QDate &today, int child) const;
    // Removes every row, so that none is left in the file's bytes or its journal; the
    // reward counter lives elsewhere and is not touched.
    bool clear();
    // This week's figures of every child (weekByChild).
    QMap<int, Totals> weekByChild(const QDate &today) const;
    // Removes one child's rows, as that child leaves the family; the others' stay.
    bool removeChild(int child);
    // The fact the 错题重练 rule brings back at a question of this kind, if any is due.
    // The first call reads the rows unless adoptMissedFacts came first; later calls read none.
    std::optional<Fact> missedFact(int kind, int range, int child = 1) const;
    bool missedFactsLoaded() const;
    // Takes over a 错题重练 state read elsewhere (readMissedFacts on a worker) and brings it
    // up to date with the rows written since.
    void adoptMissedFacts(const MissedFactsRead &read);

    // A read elsewhere found the file damaged: once this store finds it so too (a read of
    // every row), it is moved aside under a new name (never deleted) and a new one started.
    // Returns the new name of the damaged file, or nothing when none was moved.
    QString moveAsideDamaged();
    // The name under which this store last moved a damaged file aside; empty if never.
    QString movedAside() const;

    // Read an existing file without changing it: opened read-only, nothing migrated or
    // moved. NoFile when there is none; Failed or Damaged when any part could not be read.
    static ReadResult<QList<Entry>> readEntries(const QString &path);
    static ReadResult<Report> readReport(const QString &path, const QDate &today,
                                         std::optional<int> child = {});
    static ReadResult<MissedFactsRead> readMissedFacts(const QString &path);

    // The version of the rows' layout that this program writes (PRAGMA user_version).
    static constexpr int schemaVersion = 8;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The CSV of the entries, oldest first: UTF-8 with a byte-order mark, CR LF line ends, the
// header "time,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice,blank,
// signs,typing,answer2,form,brackets,right" (later columns are only ever added at the end).
// signs is the question's signs in order, ASCII + - x /: "+-" for 7 + 5 - 3; typing the stored
// typing time, empty for none; answer2 the second box's text; form, brackets and right as the
// history keeps them (formName, bracketsName, rightSideText), all four empty for today's
// questions.
QByteArray csv(const QList<Entry> &entries);
// The CSV of a family of two or more children: a column "child" before "blank" holds the name
// of the child who answered (childNames by number; 孩子N for a number not in it).
QByteArray csv(const QList<Entry> &entries, const QMap<int, QString> &childNames);

// The words the history file and the CSV keep for the newer forms: "remainder", "compare"
// and "first", "last"; empty for a plain question and for none. A word not known reads as
// the default.
QString formName(engine::Form form);
engine::Form formFromName(QStringView name);
QString bracketsName(engine::Brackets brackets);
engine::Brackets bracketsFromName(QStringView name);
// A compare's right side in ASCII: "12", "9+3"; empty without one. Read back into the numbers
// and the sign; false for text that is no such side.
QString rightSideText(const QList<int> &right, const QString &rightSigns);
bool rightSideFromText(QStringView text, QList<int> *right, QString *rightSigns);

// One row of csv() in two parts, without its line end: the columns up to typing (with the
// child's name before blank when one is given), and the newer ones from answer2 on; and the
// header's two parts (a single child's). For a CSV that adds its own columns after typing,
// as the teacher's does, and keeps the newer ones last.
struct CsvRow {
    QByteArray first;
    QByteArray newer;
};
CsvRow csvRow(const Entry &entry, const std::optional<QString> &childName = std::nullopt);
using CsvHeader = CsvRow;
CsvHeader csvHeader();

// One field as csv() writes it: quoted where it holds a comma, a quote or a line break; text a
// spreadsheet would run as a formula gets a leading '.
QByteArray csvField(const QString &text);

// What the corner and --export-history write: the CSV of the history file's rows, every
// child's or one child's; with two or more children named (csv with childNames), else as one
// child's. A read that fails gives its state and no bytes: a cut table would pass for the
// whole history.
struct CsvExport {
    QByteArray bytes;
    qsizetype rows = 0;
};
ReadResult<CsvExport> exportCsv(const QString &historyFile, const QMap<int, QString> &childNames,
                                std::optional<int> child);

// The parents' switch "practise missed questions" in parents.ini, one per child (child 1's
// in inc/data): its line practice=1 or practice=0 among the other switches
// (storage/parentsettings.h); a missing or unreadable file or any other value means off.
// Writing it keeps the other switches.
QString parentsPath(const QString &dataRoot, int child = 1);
bool readMissedFactsSwitch(const QString &path);
bool writeMissedFactsSwitch(const QString &path, bool on);
// The old name, while the form's tests still call it.
inline bool writePracticeSwitch(const QString &path, bool on) { return writeMissedFactsSwitch(path, on); }

} // namespace sumwick::history
