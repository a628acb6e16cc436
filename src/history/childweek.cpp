#include "sumwick/history/childweek.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace sumwick::history {

using engine::FactKey;

namespace {

constexpr int kWeekDays = 7;

QList<Entry> oldestFirst(QList<Entry> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Entry &a, const Entry &b) { return a.time < b.time; });
    return rows;
}

QList<Brief> briefsOf(const QList<Entry> &rows)
{
    QList<Brief> briefs;
    briefs.reserve(rows.size());
    for (const Entry &e : rows)
        briefs << briefOf(e);
    return briefs;
}

bool numbersBefore(const Fact &a, const Fact &b)
{
    return std::tie(a.kind, a.operands, a.signs) < std::tie(b.kind, b.operands, b.signs);
}

// The facts still missed among the rows (oldest first): most missed first, then the latest
// miss; the numbers settle ties.
QList<FactStanding> stillMissed(const QList<Entry> &rows, const QList<Brief> &briefs)
{
    QList<FactStanding> out;
    for (const FactStanding &s : factStandings(briefs))
        if (s.rule.practising())
            out << s;
    std::sort(out.begin(), out.end(), [&rows](const FactStanding &a, const FactStanding &b) {
        if (a.missed != b.missed)
            return a.missed > b.missed;
        const QDateTime &at = rows[a.lastMissedRow].time, &bt = rows[b.lastMissedRow].time;
        if (at != bt)
            return at > bt;
        return numbersBefore(a.fact, b.fact);
    });
    return out;
}

} // namespace

QList<FactKey> ownFacts(const QList<Entry> &childRows, const QDateTime &now,
                        const std::function<bool(const FactKey &)> &within)
{
    const QList<Entry> rows = oldestFirst(childRows);
    QList<FactKey> out;
    QSet<FactKey> taken;
    const auto take = [&](const FactKey &key) {
        if (within(key) && !taken.contains(key)) {
            taken.insert(key);
            out << key;
        }
    };
    for (const FactStanding &s : stillMissed(rows, briefsOf(rows)))
        if (const auto q = engine::factQuestion(s.fact))
            if (const auto key = engine::factKeyOf(*q))
                take(*key);

    engine::Scheduler s;
    for (const Entry &e : rows)
        s.add(e, e.time);
    QList<std::pair<double, FactKey>> due;
    for (const engine::FactView &v : s.facts(now))
        if (v.due && v.state.seen > 0 && within(v.key))
            due << std::pair{s.priority(v.key, now), v.key};
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &d : std::as_const(due))
        take(d.second);
    return out;
}

WeekFigures weekFigures(const QList<Entry> &childRows, const QDate &today)
{
    const QList<Entry> rows = oldestFirst(childRows);
    const QList<Brief> briefs = briefsOf(rows);
    WeekFigures w;
    w.week = makeReport(briefs, today).week;
    const QDate weekStart = today.addDays(-(kWeekDays - 1));
    for (const FactStanding &f : factStandings(briefs))
        if (!f.rule.practising() && f.learnt.isValid() && f.learnt >= weekStart && f.learnt <= today)
            w.learnt << f.fact;
    std::sort(w.learnt.begin(), w.learnt.end(), numbersBefore);
    for (const FactStanding &f : stillMissed(rows, briefs))
        w.stillMissed << MissedFact{f.fact, f.missed, f.asked, f.lastMissed};
    for (const FactRecord &r : makeMastery(briefs).staircase)
        w.rhymes << r.state;
    return w;
}

} // namespace sumwick::history
