/*
 * Picks the next question from sources tried in a fixed order. A practice set that leaves the kind
 * out ends the choice at once. Otherwise the adaptive source goes first, then a missed fact, then
 * a draw from the set, and last random operands for the kind and range. The Choice records which
 * source won and whether a set was in force.
 */
#include "sumwick/engine/chooser.h"

#include "sumwick/engine/integer.h"
#include "sumwick/engine/scheduler.h"

#include <algorithm>

namespace sumwick::engine {

namespace {

// Tries at finding a question of a set that practises a missed fact.
constexpr int kPractisingTries = 2000;

// A question of the set's newer forms that practises one of the facts of q (a missed 8 + 5
// comes back as 8 + 5 ○ 12, a missed 3 × 4 as 3 × 4 + 5).
std::optional<Question> practising(const PracticeSet &set, Kind kind, const Question &q, RandomSource &rng)
{
    const QList<FactKey> keys = practisedFacts(q);
    // A question that practises no fact can't be matched, so nothing is drawn.
    if (keys.isEmpty())
        return std::nullopt;
    for (int i = 0; i < kPractisingTries; ++i) {
        const auto drawn = drawQuestion(set, kind, rng);
        // A draw the set can't make ends the search at once instead of using up the remaining
        // tries.
        if (!drawn)
            return std::nullopt;
        for (const FactKey &k : practisedFacts(*drawn))
            if (keys.contains(k))
                return drawn;
    }
    return std::nullopt;
}

} // namespace

QList<int> ChoiceSources::kindsLeftOut() const
{
    QList<int> out;
    // With no set, no kind is left out.
    if (set)
        for (int kind = 1; kind <= 4; ++kind)
            if (!set->has(static_cast<Kind>(kind)))
                out << kind;
    return out;
}

Choice choose(Kind kind, int range, int second, RandomSource &rng, const ChoiceSources &sources)
{
    Choice c;
    const PracticeSet *set = sources.set ? &*sources.set : nullptr;
    if (set) {
        c.roundLength = set->roundLength;
        // roundLength is set even when the kind is left out, and the random source is untouched
        // then.
        if (!set->has(kind)) {
            c.leftOut = true;
            return c;
        }
    }
    rng.reseed();
    if (sources.adaptive) {
        if (const auto step = sources.adaptive(kind, range, set, rng)) {
            c.source = Choice::Adaptive;
            c.question = step->question;
            c.showAnswerFirst = step->showAnswerFirst;
            c.underSet = set != nullptr;
            return c;
        }
    }
    if (sources.missedFact) {
        if (const auto fact = sources.missedFact(static_cast<int>(kind), range)) {
            // Inside a set, only as a question the set allows.
            const auto q = factQuestion(*fact);
            if (q && (!set || obeys(*q, *set))) {
                c.source = Choice::Missed;
                c.question = *q;
                c.underSet = set != nullptr;
                return c;
            }
            // A missed fact the set forbids as it stands may still come back inside one of the
            // set's newer forms that shares a fact with it.
            if (q && set && hasNewForms(*set)) {
                if (const auto other = practising(*set, kind, *q, rng)) {
                    c.source = Choice::Missed;
                    c.question = *other;
                    c.underSet = true;
                    return c;
                }
            }
        }
    }
    if (set) {
        if (const auto q = drawQuestion(*set, kind, rng)) {
            c.source = Choice::Set;
            c.question = *q;
            c.underSet = true;
            return c;
        }
    }
    const Operands o = drawOperands(kind, range, rng);
    c.question.kind = kind;
    c.question.operands = {int(o.a), int(o.b)};
    // An odd second adds a third operand; if evaluation fails (say an inexact division), the
    // result and answer stay at 0.
    if (second % 2 != 0)
        c.question.operands << int(o.c);
    c.question.signs = kindSigns(kind, static_cast<int>(c.question.operands.size()));
    c.question.result = evaluate(c.question.operands, c.question.signs).value_or(0);
    c.question.answer = c.question.result;
    return c;
}

} // namespace sumwick::engine
