#include "sumwick/engine/chooser.h"

#include "sumwick/engine/integer.h"

#include <algorithm>

namespace sumwick::engine {

namespace {

bool validKind(int kind) { return kind >= 1 && kind <= 4; }

bool isMiss(Outcome o) { return o != Outcome::Right; }

} // namespace

size_t qHash(const Fact &fact, size_t seed)
{
    return qHashMulti(seed, fact.kind, fact.operands, fact.signs);
}

Fact factOf(const Answer &answer)
{
    Fact f{answer.kind, answer.operands, {}};
    if (validKind(answer.kind)) {
        const QString own = asciiSigns(kindSigns(static_cast<Kind>(answer.kind),
                                                 static_cast<int>(answer.operands.size())));
        const QString shown = asciiSigns(answer.printedSigns());
        if (shown != own)
            f.signs = shown;
    }
    return f;
}

QList<QChar> factSigns(const Fact &fact)
{
    const Kind k = static_cast<Kind>(qBound(1, fact.kind, 4));
    return signsFromAscii(fact.signs, k, static_cast<int>(fact.operands.size()));
}

QString factText(const Fact &fact)
{
    if (!validKind(fact.kind))
        return QStringLiteral("?");
    const QList<QChar> signs = factSigns(fact);
    QString text;
    for (int i = 0; i < fact.operands.size(); ++i) {
        if (i > 0) {
            const QChar s = signs.value(i - 1);
            text += QLatin1Char(' ') + (s == QLatin1Char('-') ? QChar(0x2212) : s) +
                    QLatin1Char(' ');
        }
        text += QString::number(fact.operands.at(i));
    }
    return text;
}

std::optional<Question> factQuestion(const Fact &fact)
{
    if (!validKind(fact.kind))
        return std::nullopt;
    return makeQuestion(static_cast<Kind>(fact.kind), fact.operands, factSigns(fact));
}

bool canAsk(const Fact &fact, int range)
{
    const QList<int> &o = fact.operands;
    if (o.size() != 2 && o.size() != 3)
        return false;
    const bool three = o.size() == 3;
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!fact.signs.isEmpty()) {
        // Mixed signs come from a practice set: only + and − mix.
        const QList<QChar> signs = factSigns(fact);
        int value = o[0];
        for (int i = 0; i < o.size(); ++i) {
            if (!within(o[i], 0, range))
                return false;
            if (i == 0)
                continue;
            const QChar s = signs.at(i - 1);
            if (s != QLatin1Char('+') && s != QLatin1Char('-'))
                return false;
            value += s == QLatin1Char('+') ? o[i] : -o[i];
            if (value < 0 || value > 32767)
                return false;
        }
        return true;
    }
    switch (fact.kind) {
    case 1: // each operand drawn from 0..range
        return std::all_of(o.cbegin(), o.cend(), [&](int v) { return within(v, 0, range); });
    case 2: // each one taken from what is left of the one before
        return within(o[0], 0, range) && within(o[1], 0, o[0]) &&
               (!three || within(o[2], 0, o[0] - o[1]));
    case 3: // a drawn 0 becomes 1
        return std::all_of(o.cbegin(), o.cend(),
                           [&](int v) { return within(v, 1, std::max(1, range)); });
    case 4: // a dividend up to range + 1, each divisor dividing what is left
        return within(o[0], 1, range + 1) && o[1] >= 1 && o[0] % o[1] == 0 &&
               (!three || (o[2] >= 1 && (o[0] / o[1]) % o[2] == 0));
    }
    return false;
}

void MissedFacts::add(const Fact &fact, Outcome outcome, int child)
{
    if (!validKind(fact.kind))
        return;
    Child &c = children_[child];
    const std::size_t k = static_cast<std::size_t>(fact.kind - 1);
    const qint64 order = ++c.answered;
    const qint64 count = ++c.answeredOfKind[k];
    QHash<Fact, State> &facts = c.practising[k];
    if (isMiss(outcome)) {
        State &s = facts[fact];
        s.fact = fact;
        s.order = order;
        s.kindCount = count;
        s.rightsSinceMiss = 0;
        return;
    }
    const auto it = facts.find(fact);
    if (it == facts.end())
        return;
    if (++it->rightsSinceMiss >= 2) {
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
        if (answered - s.kindCount < (s.rightsSinceMiss == 0 ? 2 : 5))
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

QList<int> ChoiceSources::kindsLeftOut() const
{
    QList<int> out;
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
        if (!set->has(kind)) {
            c.leftOut = true;
            return c;
        }
    }
    rng.reseed();
    if (sources.adaptive) {
        if (const auto q = sources.adaptive(kind, range, set, rng)) {
            c.source = Choice::Adaptive;
            c.question = *q;
            c.underSet = set != nullptr;
            return c;
        }
    }
    if (sources.missedFact) {
        if (const auto fact = sources.missedFact(static_cast<int>(kind), range)) {
            // Inside a set, only as a question the set allows.
            if (const auto q = factQuestion(*fact); q && (!set || obeys(*q, *set))) {
                c.source = Choice::Missed;
                c.question = *q;
                c.underSet = set != nullptr;
                return c;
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
    if (second % 2 != 0)
        c.question.operands << int(o.c);
    c.question.signs = kindSigns(kind, static_cast<int>(c.question.operands.size()));
    c.question.result = evaluate(c.question.operands, c.question.signs).value_or(0);
    c.question.answer = c.question.result;
    return c;
}

} // namespace sumwick::engine
