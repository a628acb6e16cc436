#pragma once

// A child's own record as a teacher's print-outs read it: the week's figures and the facts a
// sheet of theirs should bring back. Plain functions of the child's rows, safe on a worker.

#include "sumwick/engine/scheduler.h"
#include "sumwick/history/history.h"
#include "sumwick/history/mastery.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <functional>

namespace sumwick::history {

// One child's week, as the class report prints it. The week is the 7 days ending today.
struct WeekFigures {
    Totals week;                  // answers, right, median time of the week
    QList<Fact> learnt;           // learnt this week (错题重练's rule), by kind, then numbers
    QList<MissedFact> stillMissed; // missed and not yet learnt, most missed (then latest) first
    QList<Mastery> rhymes;        // the 45 口诀 facts in the staircase's order
};
// From the child's rows, in any order.
WeekFigures weekFigures(const QList<Entry> &rows, const QDate &today);

// The child's own facts among those `within` takes, the most pressing first: the facts still
// missed (错题重练's rule; most missed, then latest miss, first), then the facts 智能练习 has
// due (highest priority first). From the child's rows, in any order.
QList<engine::FactKey> ownFacts(const QList<Entry> &rows, const QDateTime &now,
                                const std::function<bool(const engine::FactKey &)> &within);

} // namespace sumwick::history
