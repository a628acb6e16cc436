/*
 * Tracks, per child and per kind, the facts a child has missed until enough right answers mark
 * them learnt. add counts every answer, and every answer of the fact's kind, before it looks at
 * the outcome. A miss records the fact with those counts. Any later outcome for a tracked fact
 * goes to that fact's MissedFactRule. due lists the facts of one kind whose wait has passed,
 * oldest first.
 */
#include "sumwick/engine/missedfacts.h"

#include <algorithm>

namespace sumwick::engine {

MissedFactRule::Step MissedFactRule::add(Outcome outcome)
{
    if (isMiss(outcome)) {
        missed_ = true;
        rights_ = 0;
        return Step::Missed;
    }
    if (!practising())
        return Step::Right;
    // A miss resets rights_ to 0, so rightsToLearn right answers must follow the last miss; the
    // fact is learnt on exactly that count.
    return ++rights_ == rightsToLearn ? Step::Learnt : Step::Right;
}

void MissedFacts::add(const Fact &fact, Outcome outcome, int child)
{
    if (!validKind(fact.kind))
        return;
    Child &c = children_[child];
    const std::size_t k = static_cast<std::size_t>(fact.kind - 1);
    // The counters grow even when the fact is not tracked, so answers to other facts still count
    // towards the waits of tracked facts.
    const qint64 order = ++c.answered;
    const qint64 count = ++c.answeredOfKind[k];
    QHash<Fact, State> &facts = c.practising[k];
    if (isMiss(outcome)) {
        State &s = facts[fact];
        s.fact = fact;
        s.order = order;
        s.kindCount = count;
        s.rule.add(outcome);
        return;
    }
    const auto it = facts.find(fact);
    if (it == facts.end())
        return;
    if (it->rule.add(outcome) == MissedFactRule::Step::Learnt) {
        facts.erase(it);
        return;
    }
    it->order = order;
    it->kindCount = count;
}

QList<Fact> MissedFacts::due(int kind, int range, int child) const
{
    const auto c = children_.constFind(child);
    if (!validKind(kind) || c == children_.cend())
        return {};
    const std::size_t k = static_cast<std::size_t>(kind - 1);
    const qint64 answered = c->answeredOfKind[k];
    QList<const State *> due;
    for (const State &s : c->practising[k]) {
        // The wait is counted in answers of this kind since the fact was last recorded. For
        // example, kindCount 10, answered 13 and a wait of 3 make the fact due.
        if (answered - s.kindCount < s.rule.wait())
            continue;
        if (canAsk(s.fact, range))
            due << &s;
    }
    std::sort(due.begin(), due.end(),
              [](const State *a, const State *b) { return a->order < b->order; });
    QList<Fact> facts;
    for (const State *s : due)
        facts << s->fact;
    return facts;
}

int MissedFacts::practising(int child) const
{
    const auto c = children_.constFind(child);
    if (c == children_.cend())
        return 0;
    qsizetype n = 0;
    for (const auto &facts : c->practising)
        n += facts.size();
    return int(n);
}

} // namespace sumwick::engine
