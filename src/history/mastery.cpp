/*
 * Builds three mastery grids: kind 3's staircase of pairs from 1 to 9, addition with sums up to
 * 20, and subtraction within 20. Each grid is a flat array of tallies, and an index function maps
 * an operand pair to its own cell. MasteryTally::add sends each two-operand answer to its cell,
 * and grid() walks the same pairs in index order, turning each tally into a FactRecord whose state
 * is NotAsked, Missed, Quick or Slow.
 */
#include "sumwick/history/mastery.h"

#include <algorithm>
#include <cmath>

namespace sumwick::history {

namespace {

constexpr int kWithin = 20;

using Tally = MasteryTally::Cell;

// The median of a few times; the list is not empty.
double median(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    const qsizetype n = ms.size();
    return n % 2 ? double(ms[n / 2]) : (double(ms[n / 2 - 1]) + double(ms[n / 2])) / 2;
}

void add(Tally &t, const Brief &a)
{
    ++t.asked;
    if (a.outcome == Outcome::Right) {
        ++t.right;
        t.rightMs << a.ms;
        // The time beyond typing is kept so the grade can take typing 0 later.
        t.overMs << a.ms - std::max<qint64>(a.typingMs, 0);
        // Only the last kRecent right times are kept, with both lists trimmed together.
        if (t.rightMs.size() > kRecent) {
            t.rightMs.removeFirst();
            t.overMs.removeFirst();
        }
    } else {
        ++t.missed;
    }
    // lastAsked is the latest date whatever order the answers come in.
    if (!t.lastAsked.isValid() || a.date > t.lastAsked)
        t.lastAsked = a.date;
    t.recent << a.outcome;
    if (t.recent.size() > kRecent)
        t.recent.removeFirst();
}

FactRecord recordOf(const Fact &fact, const Tally &t)
{
    FactRecord r;
    r.fact = fact;
    r.asked = t.asked;
    r.right = t.right;
    r.missed = t.missed;
    r.lastAsked = t.lastAsked;
    r.recent = t.recent;
    if (!t.rightMs.isEmpty())
        r.recentSeconds = median(t.rightMs) / 1000.0;
    if (t.asked == 0)
        r.state = Mastery::NotAsked;
    else if (std::any_of(t.recent.begin(), t.recent.end(), [](Outcome o) { return o != Outcome::Right; }))
        r.state = Mastery::Missed;
    else
        // The typical recent right answer, graded as the game grades one: each answer keeps
        // the typing time it was given, which may differ from day to day.
        r.state = gradeOf(Outcome::Right, qint64(std::ceil(median(t.overMs))), 0) ==
                          engine::Grade::Fluent
                      ? Mastery::Quick
                      : Mastery::Slow;
    return r;
}

} // namespace

int staircaseIndex(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    if (a < 1 || b > 9)
        return -1;
    // Row b starts at (b-1)b/2 and holds b cells. (3,2) is swapped to (2,3), giving 3 + 1 = 4.
    // Pairs up to 9 fill 0..44, hence 45 cells.
    return (b - 1) * b / 2 + (a - 1);
}

int additionIndex(int a, int b)
{
    if (a < 0 || b < 0 || a + b > kWithin)
        return -1;
    // Row a holds kWithin + 1 - a cells.
    int start = 0;
    // For a = 2, start is 21 + 20 = 41. Pair (20,0) lands at 230, so the array has 231 cells.
    for (int r = 0; r < a; ++r)
        start += kWithin + 1 - r;
    return start + b;
}

int subtractionIndex(int a, int b)
{
    if (b < 0 || b > a || a > kWithin)
        return -1;
    // Row a starts at a(a+1)/2 and holds a+1 cells. (20,20) gives 210 + 20 = 230, so 231 cells.
    return a * (a + 1) / 2 + b;
}

MasteryTally::MasteryTally()
    : stairs_(45), adds_(additionIndex(kWithin, 0) + 1), subs_(subtractionIndex(kWithin, kWithin) + 1)
{
}

void MasteryTally::add(const Brief &a)
{
    const QList<int> &ops = a.fact.operands;
    // Three-operand facts have no cell and are skipped.
    if (ops.size() != 2)
        return;
    int i = -1;
    switch (a.fact.kind) {
    case 1:
        if ((i = additionIndex(ops[0], ops[1])) >= 0)
            history::add(adds_[i], a);
        break;
    case 2:
        if ((i = subtractionIndex(ops[0], ops[1])) >= 0)
            history::add(subs_[i], a);
        break;
    case 3:
        if ((i = staircaseIndex(ops[0], ops[1])) >= 0)
            history::add(stairs_[i], a);
        break;
    default:
        break;
    }
}

MasteryGrid MasteryTally::grid() const
{
    MasteryGrid g;
    g.staircase.reserve(stairs_.size());
    g.addition.reserve(adds_.size());
    g.subtraction.reserve(subs_.size());
    // Each pair of loops visits cells in index order, so list position matches cell index.
    for (int b = 1; b <= 9; ++b)
        for (int a = 1; a <= b; ++a)
            g.staircase << recordOf(Fact{3, {a, b}}, stairs_[staircaseIndex(a, b)]);
    for (int a = 0; a <= kWithin; ++a)
        for (int b = 0; a + b <= kWithin; ++b)
            g.addition << recordOf(Fact{1, {a, b}}, adds_[additionIndex(a, b)]);
    for (int a = 0; a <= kWithin; ++a)
        for (int b = 0; b <= a; ++b)
            g.subtraction << recordOf(Fact{2, {a, b}}, subs_[subtractionIndex(a, b)]);
    return g;
}

MasteryGrid makeMastery(const QList<Brief> &answers)
{
    MasteryTally t;
    for (const Brief &a : answers)
        t.add(a);
    return t.grid();
}

} // namespace sumwick::history
