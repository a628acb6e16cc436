#pragma once

// What the child has mastered (掌握情况), fact by fact, from the answer history: the 45
// facts of the multiplication rhymes as the staircase parents know (1 × 1 up to 9 × 9, each
// rhyme covering both orders), and every addition and subtraction within 20. Computed here,
// only drawn in the parents' corner.

#include "sumwick/history/history.h"

#include <QDate>
#include <QList>
#include <optional>

namespace sumwick::history {

enum class Mastery {
    NotAsked, // no outcome yet
    Quick,    // right lately and fluent as gradeOf has it (the median of the last rights, each
              // less its stored typing time)
    Slow,     // right lately, but slower
    Missed,   // one of the last kRecent outcomes was wrong or ran out of time
};

// A right answer in this time or less (plus the child's typing time) counts as quick: the
// fluency time of 智能练习's grade.
inline constexpr qint64 kQuickMs = engine::SchedulerSettings{}.fluencyMs;
// "Lately": the last outcomes of a fact that decide its colour.
inline constexpr int kRecent = 3;

// One cell and the record a click on it shows.
struct FactRecord {
    Fact fact;                 // the cell's fact, "3 × 7" for the rhyme 三七二十一
    Mastery state = Mastery::NotAsked;
    int asked = 0;
    int right = 0;
    int missed = 0;            // wrong answers and time-outs
    QDate lastAsked;
    std::optional<double> recentSeconds; // median time of the last kRecent right answers
    QList<Outcome> recent;     // the last kRecent outcomes, oldest first
};

struct MasteryGrid {
    // The staircase: row r (1..9) holds c × r for c = 1..r, rows in order, so 1 × 1 first,
    // then 1 × 2, 2 × 2, and 9 × 9 last. Both orders of a product count for its rhyme.
    QList<FactRecord> staircase;
    // a + b with a, b >= 0 and a + b <= 20, by a then b; a - b with 0 <= b <= a <= 20, by a
    // then b. Each order is its own fact.
    QList<FactRecord> addition;
    QList<FactRecord> subtraction;
};

// The grid's counts, grown a row at a time, oldest first: a page that refreshes adds only
// the rows that came since. Questions of three numbers and facts outside the grid are left
// out.
class MasteryTally {
public:
    MasteryTally();
    void add(const Brief &answer);
    MasteryGrid grid() const;

    struct Cell {
        int asked = 0, right = 0, missed = 0;
        QDate lastAsked;
        QList<Outcome> recent; // at most kRecent
        QList<qint64> rightMs; // the last kRecent right answers
        QList<qint64> overMs;  // the same, less each one's stored typing time
    };

private:
    QList<Cell> stairs_, adds_, subs_;
};

// The grid from the rows, oldest first.
MasteryGrid makeMastery(const QList<Brief> &answers);

// Where a fact of the staircase sits in MasteryGrid::staircase for factors a and b (either
// order), or -1 when it is not one of the 45 rhymes.
int staircaseIndex(int a, int b);
int additionIndex(int a, int b);
int subtractionIndex(int a, int b);

} // namespace sumwick::history
