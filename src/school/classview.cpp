/*
 * Turns a class's answer rows into the ClassView a teacher sees. byChild groups the rows per child
 * in time order, which makeRoster relies on: it reads each child's newest rows for today's counts
 * and flags a child as stuck. childGrid builds a mastery grid per child, and makeClassMap sums
 * those grids per fact into class-wide columns and up to three facts to teach today. tallyOf
 * counts assignment answers and keeps each PC's latest clock offset for makeProgress and
 * clocksOff. makeView calls these in turn.
 */
#include "sumwick/school/classview.h"

#include "sumwick/school/connection.h"

#include <algorithm>

namespace sumwick::school {

namespace {

// Takes a copy so it can sort it. An even count averages the two middle values with integer
// division: {2000, 3000, 4000, 5000} gives 3500. An empty list gives nullopt.
std::optional<qint64> median(QList<qint64> values) {
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// One decimal in seconds: 1234 ms gives "1.2".
QString secondsText(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

// ---- the view

RowsByChild byChild(const QList<ClassRow> &rows) {
    // stable_sort keeps the arrival order of rows with equal times, and every list ends with its
    // newest row.
    RowsByChild out;
    for (const ClassRow &r : rows)
        out[r.entry.child] << r;
    for (QList<ClassRow> &list : out)
        std::stable_sort(list.begin(), list.end(),
                         [](const ClassRow &a, const ClassRow &b) { return a.entry.time < b.entry.time; });
    return out;
}

QList<RosterLine> makeRoster(const QList<ClassMember> &members, const RowsByChild &rows,
                             const QDateTime &now) {
    const QDateTime stuckFrom = now.addSecs(-kStuckMinutes * 60);
    const QDateTime hereFrom = now.addSecs(-kHereMinutes * 60);
    const QDate today = now.date();
    QList<RosterLine> out;
    for (const ClassMember &m : members) {
        RosterLine line;
        line.child = m;
        // A child with no rows gets an empty list and keeps the line's defaults.
        const QList<ClassRow> list = rows.value(m.id);
        if (!list.isEmpty()) {
            line.lastAnswer = list.last().entry.time;
            line.lastPc = list.last().pc;
            // pcNow is set only if the last answer falls within the last kHereMinutes.
            if (line.lastAnswer > hereFrom)
                line.pcNow = line.lastPc;
        }
        QHash<history::Fact, int> misses;
        QList<qint64> ms;
        int limit = 0;
        // Newest first: the rows of today and of the last minutes are at the end.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            const history::Entry &e = it->entry;
            // The list is in time order, so once a row is both before today and older than the
            // stuck window, every earlier row is too. Today's rows older than the window still
            // count toward today's totals. Rows from before midnight but inside the window still
            // count toward being stuck.
            if (e.time.date() < today && e.time <= stuckFrom)
                break;
            if (e.time.date() == today) {
                ++line.todayAnswered;
                line.todayRight += e.outcome == engine::Outcome::Right;
            }
            if (e.time > stuckFrom) {
                if (engine::isMiss(e.outcome)) {
                    history::Fact f = engine::factOf(e);
                    // 7 × 8 and 8 × 7 are one rhyme.
                    if (f.kind == 3 && f.operands.size() == 2 && f.operands[0] > f.operands[1])
                        std::swap(f.operands[0], f.operands[1]);
                    ++misses[f];
                }
                ms << e.ms;
                // Going newest first, the first row in the window sets the limit.
                if (limit == 0)
                    limit = e.limit; // the newest row's, the limit the child plays with now
            }
        }
        std::optional<std::pair<history::Fact, int>> worst;
        // The comparison is strict, so among facts with equal misses the first met in QHash's
        // order wins. Fewer than kStuckMisses misses never flags a child.
        for (auto it = misses.cbegin(); it != misses.cend(); ++it)
            if (it.value() >= kStuckMisses && (!worst || it.value() > worst->second))
                worst = std::pair{it.key(), it.value()};
        if (worst) {
            line.stuck = true;
            line.stuckWhy = QStringLiteral("%1 错了 %2 次").arg(history::factText(worst->first)).arg(worst->second);
        } else if (const auto med = median(ms); med && limit > 0 && *med > qint64(limit) * 1000) {
            line.stuck = true;
            line.stuckWhy = QStringLiteral("答题太慢：中位 %1 秒").arg(secondsText(*med));
        }
        out << line;
    }
    return out;
}

history::MasteryGrid childGrid(const QList<ClassRow> &rows) {
    QList<history::Brief> briefs;
    briefs.reserve(rows.size());
    for (const ClassRow &r : rows)
        briefs << history::briefOf(r.entry);
    return history::makeMastery(briefs);
}

// Null for a child with no grid or an index outside the chosen grid's list.
const history::FactRecord *ClassMap::cell(int childId, const MapFact &fact) const {
    const auto it = grids.constFind(childId);
    if (it == grids.cend())
        return nullptr;
    const QList<history::FactRecord> &list = fact.grid == MapFact::Staircase  ? it->staircase
                                             : fact.grid == MapFact::Addition ? it->addition
                                                                              : it->subtraction;
    return fact.index >= 0 && fact.index < list.size() ? &list.at(fact.index) : nullptr;
}

namespace {

// The class's order of facts: asked before never asked, then by miss rate, then by misses.
bool missedMore(const MapFact &a, const MapFact &b) {
    if ((a.asked > 0) != (b.asked > 0))
        return a.asked > 0;
    if (a.missRate() != b.missRate())
        return a.missRate() > b.missRate();
    return a.missed > b.missed;
}

} // namespace

ClassMap makeClassMap(const QList<ClassMember> &members, QHash<int, history::MasteryGrid> grids) {
    ClassMap map;
    map.grids = std::move(grids);
    // The empty grid lists every fact once, at the index cell() then reads from each child's grid.
    const history::MasteryGrid empty = history::makeMastery({});
    const auto column = [&](MapFact::Grid grid, const QList<history::FactRecord> &records) {
        QList<MapFact> out;
        for (int i = 0; i < records.size(); ++i) {
            MapFact f;
            f.fact = records.at(i).fact;
            f.grid = grid;
            f.index = i;
            for (const ClassMember &m : members)
                if (const history::FactRecord *r = map.cell(m.id, f)) {
                    f.asked += r->asked;
                    f.missed += r->missed;
                    f.childrenMissed += r->state == history::Mastery::Missed;
                }
            out << f;
        }
        std::stable_sort(out.begin(), out.end(), missedMore);
        return out;
    };
    map.rhymes = column(MapFact::Staircase, empty.staircase);
    QList<MapFact> sums = column(MapFact::Addition, empty.addition);
    sums += column(MapFact::Subtraction, empty.subtraction);
    // Addition and subtraction were sorted apart, so the merged list is sorted again.
    std::stable_sort(sums.begin(), sums.end(), missedMore);
    map.sums = sums;
    // Rhymes before sums where the counts tie: the 口诀 is what a class learns by heart.
    QList<MapFact> candidates;
    for (const QList<MapFact> *list : {&map.rhymes, &map.sums})
        for (const MapFact &f : *list)
            if (f.childrenMissed > 0)
                candidates << f;
    std::stable_sort(candidates.begin(), candidates.end(), [](const MapFact &a, const MapFact &b) {
        if (a.childrenMissed != b.childrenMissed)
            return a.childrenMissed > b.childrenMissed;
        return a.missed > b.missed;
    });
    // Up to three facts, fewer when fewer facts were missed by any child.
    map.teachToday = candidates.mid(0, 3);
    return map;
}

// Counts answers per assignment and child. For each PC, only the offset from its most recently
// received row is kept.
void ClassTally::add(const ClassRow &r) {
    if (r.entry.assignment)
        ++assignmentAnswers[*r.entry.assignment][r.entry.child];
    auto it = pcClocks.find(r.pc);
    if (it == pcClocks.end() || r.received > it->first)
        pcClocks.insert(r.pc, {r.received, r.clockOffsetMs});
}

ClassTally tallyOf(const RowsByChild &rows) {
    ClassTally t;
    for (const QList<ClassRow> &list : rows)
        for (const ClassRow &r : list)
            t.add(r);
    return t;
}

QList<AssignmentProgress> makeProgress(const QList<AssignmentInfo> &assignments,
                                       const QList<ClassMember> &members, const ClassTally &tally) {
    QList<AssignmentProgress> out;
    for (const AssignmentInfo &a : assignments) {
        AssignmentProgress p;
        p.assignment = a;
        const QHash<int, int> answers = tally.assignmentAnswers.value(a.id);
        for (const ClassMember &m : members) {
            if (a.childId && *a.childId != m.id)
                continue;
            p.children << m.id;
            const int answered = answers.value(m.id);
            if (answered > 0)
                p.started << m.id;
            // A round length of 0 never marks anyone finished. An assignment with childId counts
            // only that child.
            if (answered > 0 && a.roundLength > 0 && answered >= a.roundLength)
                p.finished << m.id;
        }
        out << p;
    }
    return out;
}

QList<ClockOff> clocksOff(const ClassTally &tally) {
    QList<ClockOff> out;
    // Only offsets beyond kClockFlagMs in either direction are listed, sorted by PC.
    for (auto it = tally.pcClocks.cbegin(); it != tally.pcClocks.cend(); ++it)
        if (std::llabs(it->second) > kClockFlagMs)
            out << ClockOff{it.key(), it->second};
    std::sort(out.begin(), out.end(), [](const ClockOff &a, const ClockOff &b) { return a.pc < b.pc; });
    return out;
}

ClassView makeView(int classId, const QList<ClassMember> &members, const RowsByChild &rows,
                   const QList<AssignmentInfo> &assignments, const QList<SetAsideRow> &setAside,
                   const QDateTime &now) {
    ClassView v;
    v.classId = classId;
    v.now = now;
    v.members = members;
    v.roster = makeRoster(members, rows, now);
    QHash<int, history::MasteryGrid> grids;
    for (const ClassMember &m : members)
        grids.insert(m.id, childGrid(rows.value(m.id)));
    v.map = makeClassMap(members, std::move(grids));
    const ClassTally tally = tallyOf(rows);
    v.assignments = makeProgress(assignments, members, tally);
    v.setAside = setAside;
    v.clocksOff = clocksOff(tally);
    v.rows = rows;
    // The total of all rows, across every child in `rows`, including children not in `members`.
    for (const QList<ClassRow> &list : rows)
        v.rowCount += list.size();
    return v;
}

history::FactRecord factRecord(const QList<ClassRow> &rows, const history::Fact &fact) {
    const history::MasteryGrid g = childGrid(rows);
    const QList<int> &ops = fact.operands;
    int i = -1;
    // Kinds 1, 2 and 3 read the addition, subtraction and staircase grids. A negative index or any
    // other fact gives a record holding only the fact, with default counts.
    if (ops.size() == 2) {
        if (fact.kind == 3 && (i = history::staircaseIndex(ops[0], ops[1])) >= 0)
            return g.staircase.at(i);
        if (fact.kind == 1 && (i = history::additionIndex(ops[0], ops[1])) >= 0)
            return g.addition.at(i);
        if (fact.kind == 2 && (i = history::subtractionIndex(ops[0], ops[1])) >= 0)
            return g.subtraction.at(i);
    }
    history::FactRecord r;
    r.fact = fact;
    return r;
}

QList<history::Entry> entriesOf(const QList<ClassRow> &rows) {
    QList<history::Entry> out;
    out.reserve(rows.size());
    for (const ClassRow &r : rows)
        out << r.entry;
    return out;
}

} // namespace sumwick::school
