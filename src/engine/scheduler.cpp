/*
 * Keeps a memory of each arithmetic fact from graded answers and picks the question to ask next.
 * Each answer goes through add, which maps its question to one or more FactKeys with
 * practisedFacts and factKeyOf, grades it, and updates per-fact FSRS memory, half-life, rehearsal
 * slots, placement rows and the missed list in state_. nextStep lists or samples a scope's
 * questions, groups them by fact with Grouper (kept in candidatesOf's cache), and then tries in
 * turn a due rehearsal, a missed fact, the placement, a new fact, the best gain and finally the
 * oldest fact. view, tally and recallChance only read state_. Because add depends on the state
 * before it and on the answer count, replay must feed answers in their original order.
 */
#include "sumwick/engine/scheduler.h"

#include "sumwick/engine/chooser.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace sumwick::engine {

namespace {

// Past this many number tuples a scope is sampled with the game's own draw instead of
// listed: listing is done once per scope, but on the window's thread.
constexpr qint64 kMaxListed = 10201; // 0..100 twice
// A set's tuples are looser (most fail its rules), so more are walked: 20以内连加连减 is listed.
constexpr qint64 kMaxSetTuples = 20000;
// Questions drawn to choose from in a sampled scope.
constexpr int kSamples = 32;
// Tracked one by one up to here; past it by units digits.
constexpr int kFactLimit = 20;

// Converts millisecond gaps into days in priority and view.
constexpr double kSecondsPerDay = 86400.0;

// Gives no kind for a sign that kindOfSign does not map, and callers then reject the question.
std::optional<Kind> kindOf(QChar sign) { return kindOfSign(sign); }

// Order-free key for a two-operand fact: the smaller operand goes to x and the larger to y, so 3+5
// and 5+3 share a key. When big, only the units digits and the carry flag are kept on the Units
// track. Otherwise the track keeps FactKey's default and no carry is recorded.
FactKey pairKey(FactGroup group, int a, int b, bool big, bool carried)
{
    FactKey k;
    k.group = group;
    if (big) {
        k.track = Track::Units;
        a %= 10;
        b %= 10;
        k.carries = carried;
    }
    // The digits are sorted after reduction, so 27+18 and 38+17 both give x=7, y=8.
    k.x = static_cast<qint16>(std::min(a, b));
    k.y = static_cast<qint16>(std::max(a, b));
    return k;
}

// Size band of a Shape key: 0 up to 10, 1 up to 20, 2 up to 100, 3 above. For example, 15 gives 1,
// 100 gives 2 and 101 gives 3. factText indexes its band labels with it.
int band(int largest)
{
    return largest <= 10 ? 0 : largest <= 20 ? 1 : largest <= 100 ? 2 : 3;
}

// Repeated multiplication; an exponent of 0 or less gives 1. Here it is called only with 2 or 3
// terms.
qint64 power(qint64 base, int exponent)
{
    qint64 v = 1;
    for (int i = 0; i < exponent; ++i)
        v *= base;
    return v;
}

// Scales the draw by n and clamps the index into 0..n-1, so a product that reaches n still lands
// on the last item. For example, a draw of 1.0 with n=4 gives 4, which is clamped to 3. n must be
// positive, so callers check for emptiness first.
int pickIndex(qsizetype n, RandomSource &rng)
{
    const auto i = static_cast<qsizetype>(static_cast<double>(rng.next()) * static_cast<double>(n));
    return static_cast<int>(std::clamp<qsizetype>(i, 0, n - 1));
}

// Every question of the game's own draw at this range with this many operands, in the loops'
// order; false (and nothing) when there are too many to list.
using Visit = std::function<void(const Question &)>;

// Estimates the tuple count before walking. Addition has r+1 values per operand, so range 100 with
// two terms costs 101² = 10201, exactly the limit, and is listed. Each tuple becomes a
// result-blank question and is kept only if canAsk accepts it at the range.
bool listPlain(Kind kind, int range, int terms, const Visit &out)
{
    // A negative range is treated as 0.
    const int r = std::max(range, 0);
    const qint64 side = kind == Kind::Multiplication ? std::max(1, r) : r + 1;
    // Division walks dividends 1..r+1 with divisors up to the dividend, which gives (r+1)(r+2)/2
    // pairs; r=10 gives 66. For three terms the pair count is multiplied by 4.
    const qint64 cost = kind == Kind::Division ? (r + 1) * (r + 2) / 2 * (terms == 3 ? 4 : 1)
                                               : power(side, terms);
    if (cost > kMaxListed)
        return false;
    const QList<QChar> signs = kindSigns(kind, terms);
    // Tuples that makeQuestion rejects or that canAsk refuses at the range are silently skipped.
    const auto put = [&](QList<int> ops) {
        if (auto q = makeQuestion(kind, ops, signs, 0); q && canAsk(*q, range))
            out(*q);
    };
    switch (kind) {
    case Kind::Addition:
        for (int a = 0; a <= r; ++a)
            for (int b = 0; b <= r; ++b) {
                if (terms == 2)
                    put({a, b});
                else
                    for (int c = 0; c <= r; ++c)
                        put({a, b, c});
            }
        break;
    case Kind::Subtraction:
        // b ≤ a keeps differences non-negative, and c ≤ a−b keeps the running result of a
        // three-term chain at 0 or above.
        for (int a = 0; a <= r; ++a)
            for (int b = 0; b <= a; ++b) {
                if (terms == 2)
                    put({a, b});
                else
                    for (int c = 0; c <= a - b; ++c)
                        put({a, b, c});
            }
        break;
    case Kind::Multiplication: {
        // At least 1, so a range of 0 still yields 1×1.
        const int hi = std::max(1, r);
        for (int a = 1; a <= hi; ++a)
            for (int b = 1; b <= hi; ++b) {
                if (terms == 2)
                    put({a, b});
                else
                    for (int c = 1; c <= hi; ++c)
                        put({a, b, c});
            }
        break;
    }
    case Kind::Division:
        // Only exact divisors are kept. For three terms, c must also divide the quotient: a=12,
        // b=3 gives 4, so c runs through 1, 2 and 4.
        for (int a = 1; a <= r + 1; ++a)
            for (int b = 1; b <= a; ++b) {
                if (a % b != 0)
                    continue;
                if (terms == 2) {
                    put({a, b});
                    continue;
                }
                for (int c = 1; c <= a / b; ++c)
                    if ((a / b) % c == 0)
                        put({a, b, c});
            }
        break;
    }
    // Returns true even when nothing passed canAsk; the scope is then listed with no groups.
    return true;
}

// The question with its blank moved, if the set allows it there.
bool obeysWithBlank(Question q, int blank, const PracticeSet &set, Question *out = nullptr)
{
    // q is a copy, so the caller's question is unchanged. Blank 0 is the result and blank i is
    // operand i-1. For 3+4=7 with blank 2, the answer becomes 4.
    q.blank = blank;
    q.answer = blank == 0 ? q.result : q.operands.value(blank - 1);
    if (!obeys(q, set))
        return false;
    if (out)
        *out = q;
    return true;
}

// Every question the set allows of this kind (blank on the result where allowed, else the
// first place allowed); false when there are too many to list.
bool listSet(Kind kind, const PracticeSet &set, const Visit &out)
{
    // A set without this kind, or one that is not well formed, counts as listed with nothing in
    // it, so nextStep finds no groups for that scope.
    if (!set.has(kind) || !isWellFormed(set))
        return true;
    // The newer forms and ranges are drawn, not listed.
    if (hasNewForms(set) || set.bySecond || set.secondTens || set.byMultiplicand || set.byDividend)
        return false;
    // Each tuple is shown once, at the first blank the set allows, trying the result first and
    // then the operands in order. Tuples the set allows at no position are dropped.
    const auto put = [&](const QList<int> &ops, const QList<QChar> &signs) {
        auto q = makeQuestion(kind, ops, signs, 0);
        if (!q)
            return;
        for (int b = 0; b <= ops.size(); ++b) {
            Question shown;
            if (obeysWithBlank(*q, b, set, &shown)) {
                out(shown);
                return;
            }
        }
    };
    if (kind == Kind::Multiplication || kind == Kind::Division) {
        // Factors run 1..9 unless the set gives its own range.
        const int lo = set.byRange ? set.factorMin : 1;
        const int hi = set.byRange ? set.factorMax : 9;
        const QList<QChar> signs = kindSigns(kind, 2);
        // Division is built from the product: x*y ÷ x has quotient y. x == 0 is skipped because it
        // cannot be a divisor.
        for (int x = lo; x <= hi; ++x)
            for (int y = lo; y <= hi; ++y) {
                if (kind == Kind::Multiplication)
                    put({x, y}, signs);
                else if (x != 0)
                    put({x * y, x}, signs);
            }
        return true;
    }
    // With wholeTens only multiples of 10 are kept; 0..50 gives 0, 10, … 50.
    const int step = set.wholeTens ? 10 : 1;
    QList<int> values;
    for (int v = set.operandMin; v <= set.operandMax; ++v)
        if (v % step == 0)
            values << v;
    const QChar first = kindSign(kind);
    const QChar other = kind == Kind::Addition ? QLatin1Char('-') : QLatin1Char('+');
    QList<QChar> seconds;
    // Chain::Same allows only the kind's own sign second, and Chain::Mixed only the other sign.
    // Any other chain allows both.
    if (set.chain != Chain::Mixed)
        seconds << first;
    if (set.chain != Chain::Same)
        seconds << other;
    const qint64 n = values.size();
    // Counted before walking. Operands 0..20 give n=21, and three terms with both second signs
    // give 21³×2 = 18522, which is within 20000 and so listed.
    if ((set.terms == 3 ? n * n * n * seconds.size() : n * n) > kMaxSetTuples)
        return false;
    // Two-term questions use only the kind's own sign.
    for (int a : values)
        for (int b : values) {
            if (set.terms == 2) {
                put({a, b}, {first});
                continue;
            }
            for (QChar s2 : seconds)
                for (int c : values)
                    put({a, b, c}, {first, s2});
        }
    return true;
}

// FSRS-6's published default parameters.
constexpr std::array<double, 21> kW{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                    0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                    1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// FSRS difficulty for a rating, without clamping; callers clamp it. With rating 4 it is the target
// that difficulty reverts towards in fsrsNext.
double initialDifficulty(int rating)
{
    return kW[4] - std::exp(kW[5] * (rating - 1)) + 1;
}

} // namespace

// Power forgetting curve with decay −kW[20]. factor is chosen so that days equal to stability give
// exactly 0.9, since (1+factor)^decay = 0.9. Negative days count as 0, which gives 1, and
// stability is floored at 0.001 to keep the division finite.
double fsrsRetrievability(double days, double stability)
{
    const double decay = -kW[20];
    const double factor = std::pow(0.9, 1.0 / decay) - 1;
    return std::pow(1 + factor * std::max(days, 0.0) / std::max(stability, 0.001), decay);
}

// Grades map to ratings 3 (Fluent), 2 (Slow) and 1 (Miss), so rating 4 never occurs here. A first
// answer takes its stability from kW by rating. Later answers use a short-term gain within a day,
// the lapse formula after a miss, and the recall formula otherwise, where Slow is scaled by
// kW[15].
Memory fsrsNext(const std::optional<Memory> &before, double daysSince, Grade grade)
{
    const int rating = grade == Grade::Fluent ? 3 : grade == Grade::Slow ? 2 : 1;
    Memory m;
    if (!before) {
        m.stability = kW[std::size_t(rating - 1)];
        m.difficulty = std::clamp(initialDifficulty(rating), 1.0, 10.0);
        return m;
    }
    const double s = before->stability, d = before->difficulty;
    // The caller passes whole days rounded down, so any answer within 24 hours of the last one
    // takes this branch.
    if (daysSince < 1) {
        // Again the same day.
        double gain = std::exp(kW[17] * (rating - 3 + kW[18])) * std::pow(s, -kW[19]);
        // On the same day a success never shrinks stability.
        if (rating >= 3)
            gain = std::max(gain, 1.0);
        m.stability = s * gain;
    } else {
        const double r = fsrsRetrievability(daysSince, s);
        if (rating == 1) {
            const double longTerm = kW[11] * std::pow(d, -kW[12]) * (std::pow(s + 1, kW[13]) - 1) *
                                    std::exp((1 - r) * kW[14]);
            // After a lapse, the new stability is capped by the old one shrunk by the short-term
            // factor.
            m.stability = std::min(longTerm, s / std::exp(kW[17] * kW[18]));
        } else {
            const double hard = rating == 2 ? kW[15] : 1.0;
            m.stability = s * (1 + std::exp(kW[8]) * (11 - d) * std::pow(s, -kW[9]) *
                                       (std::exp((1 - r) * kW[10]) - 1) * hard);
        }
    }
    // Keeps stability positive for fsrsRetrievability.
    m.stability = std::max(m.stability, 0.001);
    // At rating 3 this leaves d unchanged. A miss (rating 1) raises d in proportion to the room
    // left below 10, and Slow raises it by half as much.
    const double damped = d + (10 - d) * (-kW[6] * (rating - 3)) / 9;
    m.difficulty = std::clamp(kW[7] * initialDifficulty(4) + (1 - kW[7]) * damped, 1.0, 10.0);
    return m;
}

// Any outcome other than Right is a Miss. A right answer is Fluent within fluency plus typing
// time: with 3000 and 1000 ms, 3500 ms is Fluent and 4200 ms is Slow.
Grade grade(const Answer &answer, qint64 fluencyMs, qint64 typingMs)
{
    if (answer.outcome != Outcome::Right)
        return Grade::Miss;
    return answer.ms <= fluencyMs + typingMs ? Grade::Fluent : Grade::Slow;
}

// Packs the fields into separate bit ranges: group from bit 0, track from 8, carries at 16, x from
// 24 and y from 40. x and y go through quint16 so a negative value does not spread sign bits over
// the other fields. Equal keys always pack equally.
size_t qHash(const FactKey &key, size_t seed) noexcept
{
    const quint64 packed = quint64(key.group) | quint64(key.track) << 8 |
                           quint64(key.carries) << 16 | quint64(quint16(key.x)) << 24 |
                           quint64(quint16(key.y)) << 40;
    return ::qHash(packed, seed);
}

// Rejects other operand counts, mismatched signs, negative operands, a failed or negative value,
// and an unknown first sign. The first sign chooses Sums or Products. Three operands give a Shape
// key; two give a pairKey, where subtraction and division are keyed as the addition and
// multiplication they practise.
std::optional<FactKey> factKeyOf(const Question &q)
{
    const qsizetype n = q.operands.size();
    if ((n != 2 && n != 3) || q.signs.size() != n - 1)
        return std::nullopt;
    if (std::any_of(q.operands.cbegin(), q.operands.cend(), [](int v) { return v < 0; }))
        return std::nullopt;
    const auto value = evaluate(q.operands, q.signs);
    if (!value || *value < 0)
        return std::nullopt;
    const auto first = kindOf(q.signs[0]);
    if (!first)
        return std::nullopt;
    const FactGroup family = *first == Kind::Addition || *first == Kind::Subtraction ? FactGroup::Sums
                                                                                 : FactGroup::Products;
    if (n == 3) {
        const auto second = kindOf(q.signs[1]);
        if (!second)
            return std::nullopt;
        const int a = q.operands[0], b = q.operands[1], c = q.operands[2];
        const auto partial = evaluate({a, b}, {q.signs[0]});
        if (!partial)
            return std::nullopt;
        const auto step = [](Kind k, int p, int x) {
            return k == Kind::Addition ? carries(p, x) : k == Kind::Subtraction ? borrows(p, x) : false;
        };
        FactKey k;
        k.group = family;
        k.track = Track::Shape;
        // Both kinds' integer values packed as tens and units digits, which factText splits back
        // with /10 and %10.
        k.x = static_cast<qint16>(static_cast<int>(*first) * 10 + static_cast<int>(*second));
        // The band covers the largest number met anywhere in the chain, including the partial
        // result.
        k.y = static_cast<qint16>(band(std::max({a, b, c, *partial, *value})));
        // Marked if either step carries or borrows; steps of multiplication or division never mark
        // it.
        k.carries = step(*first, a, b) || step(*second, *partial, c);
        return k;
    }
    const int a = q.operands[0], b = q.operands[1];
    switch (*first) {
    case Kind::Addition:
        // A sum above 20 moves to the Units track; 7+6=13 stays a Fact key with x=6, y=7.
        return pairKey(family, a, b, *value > kFactLimit, carries(a, b));
    case Kind::Subtraction: // a − b = d practises b + d = a
        // 13−5=8 is keyed from 5 and 8, the same key as 5+8. Whether it counts as big is judged on
        // the minuend.
        return pairKey(family, b, *value, a > kFactLimit, borrows(a, b));
    case Kind::Multiplication:
        return pairKey(family, a, b, std::max(a, b) > kFactLimit, false);
    case Kind::Division: // a ÷ b = c practises b × c = a
        if (b == 0)
            return std::nullopt;
        // 12÷3=4 gets the key of 3×4; a zero divisor yields no key.
        return pairKey(family, b, *value, std::max(b, *value) > kFactLimit, false);
    }
    return std::nullopt;
}

namespace {

// A question the 8-byte packing cannot rebuild: a newer form, two steps of different
// levels, or a first sign other than its kind's.
bool needsWhole(const Question &q)
{
    // True for non-plain forms, any brackets, a first sign other than the kind's, or two signs of
    // different levels. Grouper stores such questions whole instead of packing them.
    return q.form != Form::Plain || q.brackets != Brackets::None || q.signs.value(0) != kindSign(q.kind) ||
           (q.signs.size() == 2 && signLevel(q.signs[0]) != signLevel(q.signs[1]));
}

} // namespace

// Returns each fact a question practises, without duplicates. A remainder question records its
// exact division: 17 ÷ 5 = 3 r 2 records 15 ÷ 5. A compare question is rebuilt with the blank on
// the result. Mixed-level or bracketed chains record both steps, and the partial result feeds the
// second step. An empty list means add records nothing.
QList<FactKey> practisedFacts(const Question &q)
{
    QList<FactKey> keys;
    const auto put = [&](const std::optional<Question> &one) {
        if (!one)
            return;
        if (const auto k = factKeyOf(*one); k && !keys.contains(*k))
            keys << *k;
    };
    const auto step = [&](QChar sign, int x, int y) {
        if (const auto k = kindOfSign(sign))
            put(makeQuestion(*k, {x, y}, {sign}, 0));
    };
    switch (q.form) {
    case Form::Remainder:
        if (q.operands.size() == 2 && q.operands[1] > 0)
            step(kindSign(Kind::Division), q.operands[1] * q.result, q.operands[1]);
        return keys;
    case Form::Compare:
        put(makeQuestion(q.kind, q.operands, q.signs, 0));
        return keys;
    case Form::Plain:
        break;
    }
    if (q.operands.size() == 3 && q.signs.size() == 2 &&
        (q.brackets != Brackets::None || signLevel(q.signs[0]) != signLevel(q.signs[1]))) {
        const auto &o = q.operands;
        if (laterStepFirst(q.signs, q.brackets)) {
            // If laterStepFirst holds for 2 + 3 × 4, the facts 3×4 and then 2+12 are recorded.
            // When a step fails to evaluate, only the first fact is kept.
            const auto p = evaluate({o[1], o[2]}, {q.signs[1]});
            step(q.signs[1], o[1], o[2]);
            if (p)
                step(q.signs[0], o[0], *p);
        } else {
            const auto p = evaluate({o[0], o[1]}, {q.signs[0]});
            step(q.signs[0], o[0], o[1]);
            if (p)
                step(q.signs[1], *p, o[2]);
        }
        return keys;
    }
    put(q);
    return keys;
}

// Orders keys by group, then track, then a major and a minor value, then the carry flag. Product
// facts go by the larger factor, then the smaller one. Sums go by total, then x, so 2+3 (total 5)
// comes before 1+5, and 1+5 before 2+4. Shape keys go by their kinds code, then band.
bool factBefore(const FactKey &a, const FactKey &b)
{
    const auto order = [](const FactKey &k) {
        const int x = k.x, y = k.y;
        const bool products = k.group == FactGroup::Products && k.track != Track::Shape;
        // 口诀 rows by the larger factor; families by their total.
        const int major = k.track == Track::Shape ? x : products ? y : x + y;
        const int minor = k.track == Track::Shape ? y : x;
        return std::make_tuple(static_cast<int>(k.group), static_cast<int>(k.track), major, minor,
                               k.carries);
    };
    return order(a) < order(b);
}

// Builds the label for a key by track. Units labels add a note when the fact carries. Shape labels
// use the single-kind name when both digits of x are equal and the mixed name otherwise, then the
// band, which is clamped to 0..3. An unlisted track gives an empty string.
QString factText(const FactKey &key)
{
    const QString sign = key.group == FactGroup::Sums ? QStringLiteral("+") : QStringLiteral("×");
    switch (key.track) {
    case Track::Fact:
        return QStringLiteral("%1 %2 %3").arg(key.x).arg(sign).arg(key.y);
    case Track::Units: {
        QString t = QStringLiteral("个位 %1 %2 %3").arg(key.x).arg(sign).arg(key.y);
        if (key.carries)
            t += QStringLiteral("（进位或退位）");
        return t;
    }
    case Track::Shape: {
        const int s1 = key.x / 10, s2 = key.x % 10;
        QString shape;
        // QStringList::value gives an empty string when s1-1 is outside the four labels.
        if (s1 == s2)
            shape = QStringList{QStringLiteral("连加"), QStringLiteral("连减"), QStringLiteral("连乘"),
                                QStringLiteral("连除")}
                        .value(s1 - 1);
        else
            shape = key.group == FactGroup::Sums ? QStringLiteral("加减混合") : QStringLiteral("乘除混合");
        static const QString bands[4] = {QStringLiteral("10以内"), QStringLiteral("20以内"),
                                         QStringLiteral("100以内"), QStringLiteral("100以上")};
        QString t = shape + QStringLiteral("（") + bands[std::clamp<int>(key.y, 0, 3)];
        if (key.carries)
            t += QStringLiteral("，进位或退位");
        return t + QStringLiteral("）");
    }
    }
    return {};
}

// Product facts on the Fact track whose smaller factor is 0 or 1. They are placed even in stopped
// rows, never wait, and can retire.
bool isTrivial(const FactKey &key)
{
    return key.group == FactGroup::Products && key.track == Track::Fact && key.x <= 1;
}

// Only result-blank questions with 2 or 3 operands and matching signs, whose evaluated value
// equals both the stored result and the answer. The range test itself is done by the overload on
// the answer's fact.
bool canAsk(const Question &q, int range)
{
    const auto &o = q.operands;
    if ((o.size() != 2 && o.size() != 3) || q.blank != 0 || q.signs.size() != o.size() - 1)
        return false;
    const auto value = evaluate(o, q.signs);
    if (!value || *value != q.result || q.answer != q.result)
        return false;
    Answer shown = answerOf(q);
    return canAsk(factOf(shown), range);
}

// Set scopes judge by the set's rules; plain scopes judge by canAsk at the range.
bool inScope(const Question &q, const Scope &scope)
{
    if (q.kind != scope.kind)
        return false;
    return scope.set ? obeys(q, *scope.set) : canAsk(q, scope.range);
}

// Builds a fresh scheduler with the given settings and adds the answers in the list's order.
Scheduler Scheduler::replay(const QList<Answered> &answers, SchedulerSettings settings)
{
    Scheduler s(settings);
    for (const Answered &a : answers)
        s.add(a.answer, a.when);
    return s;
}

// Uses the typing time recorded with the answer when it is 0 or more, and the settings' default
// otherwise.
Grade Scheduler::gradeOf(const Answer &answer) const
{
    return grade(answer, settings_.fluencyMs,
                 answer.typingMs >= 0 ? answer.typingMs : settings_.typingMs);
}

// Fluent means seen, last graded Fluent, and a weighted time within fluency plus the allowance
// stored with that answer.
bool Scheduler::isFluent(const FactState &s) const
{
    return s.seen > 0 && s.last == Grade::Fluent &&
           s.weightedMs <= double(settings_.fluencyMs + s.allowanceMs);
}

namespace {

// Facts met one at a time: the 口诀 and the families within 20.
bool learntOneByOne(const FactKey &key)
{
    // Units and Shape keys skip placement and waiting and are introduced on their first answer.
    return key.track == Track::Fact;
}

// A 口诀 row (the larger factor) or a family's total: what the placement walks and stops.
int rowOf(const FactKey &key)
{
    // Products use the larger factor and sums use the total, offset by the group so the two kinds
    // keep separate counters. 3×7 is row 7 of Products, and 4+5 is row 9 of Sums.
    return int(key.group) * 100 + (key.group == FactGroup::Products ? key.y : key.x + key.y);
}

// Within the session a new fact comes back after these many other questions, then joins
// the rest: expanding rehearsal.
constexpr int kRehearsalGaps[] = {3, 10};
constexpr int kRehearsals = int(std::size(kRehearsalGaps));
constexpr double kMinHalfLifeS = 60;
// addFact clamps half-lives to between one minute and 120 days.
constexpr double kMaxHalfLifeS = 120 * 86400.0;

} // namespace

// A row stops once placementStop of its facts were answered but not known during placement.
bool Scheduler::rowStopped(const FactKey &key) const
{
    return state_.rowsNotKnown.value(rowOf(key)) >= settings_.placementStop;
}

// A one-by-one fact never answered yet. Trivial facts are placed even when their row has stopped.
bool Scheduler::toPlace(const FactKey &key) const
{
    if (!learntOneByOne(key))
        return false;
    const auto it = state_.facts.constFind(key);
    if (it != state_.facts.cend() && it->seen > 0)
        return false;
    return isTrivial(key) || !rowStopped(key);
}

// A non-trivial one-by-one fact waits when it is unseen in a stopped row, or seen but not yet
// introduced. nextStep brings these in a few a day.
bool Scheduler::waiting(const FactKey &key) const
{
    if (!learntOneByOne(key) || isTrivial(key))
        return false;
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend() || it->seen == 0)
        return rowStopped(key);
    return !it->introduced;
}

// Gives 0 for an unknown fact or when the stored count belongs to another day.
int Scheduler::askedToday(const FactKey &key, const QDate &today) const
{
    const auto it = state_.facts.constFind(key);
    return it == state_.facts.cend() || it->countDay != today ? 0 : it->countToday;
}

// Answers without a question, or with no practised fact, change nothing and do not advance the
// answer count. A miss is charged at least missMs, so a quick wrong answer does not look fast. The
// new-fact count resets on a new day before addFact reads or raises it.
void Scheduler::add(const Answer &answer, const QDateTime &when)
{
    const auto q = answer.question();
    if (!q)
        return;
    const QList<FactKey> keys = practisedFacts(*q);
    if (keys.isEmpty())
        return;
    const Grade g = gradeOf(answer);
    // With missMs at 10000, a miss after 2000 ms is recorded as 10000 ms; day progress still adds
    // the real 2000.
    const double ms = static_cast<double>(g == Grade::Miss ? std::max(answer.ms, settings_.missMs)
                                                           : std::max<qint64>(answer.ms, 0));
    const QDate day = when.date();
    if (state_.newDay != day) {
        state_.newDay = day;
        state_.newOnDay = 0;
    }
    // A question of two steps counts for both of its facts.
    for (const FactKey &key : keys)
        addFact(key, *q, answer, g, ms, when);

    if (state_.today.date != day)
        state_.today = DayProgress{day};
    state_.today.practiceMs += std::max<qint64>(answer.ms, 0);
    ++state_.today.answers;
    if (g == Grade::Fluent)
        ++state_.today.fluent;

    // Raised after the facts, so addFact's rehearsal slots, missed entries and lastAnswer all use
    // this answer's index.
    ++state_.answered;
}

void Scheduler::addFact(const FactKey &fact, const Question &question, const Answer &answer, Grade g,
                        double ms, const QDateTime &when)
{
    const FactKey *key = &fact;
    const Question *q = &question;
    const QDate day = when.date();
    // Read before this answer changes it.
    const bool placing = toPlace(*key);
    const bool bringsIn = waiting(*key);
    FactState &s = state_.facts[*key];
    // Whole days since, as FSRS counts them.
    const double days = s.seen == 0 ? 0 : std::floor(double(s.lastSeen.msecsTo(when)) / 86400000.0);
    const double sinceS = s.seen == 0 ? 0 : std::max(0.0, double(s.lastSeen.msecsTo(when)) / 1000.0);
    // A first answer passes no previous memory, so fsrsNext starts the fact from its rating.
    s.memory = fsrsNext(s.seen == 0 ? std::nullopt : std::optional(s.memory), days, g);
    if (s.seen == 0) {
        s.weightedMs = ms;
        s.firstSeen = day;
    } else {
        // Moving average of times: with weight 0.3, an old 4000 ms and a new 2000 ms give 3400.
        s.weightedMs = settings_.weight * ms + (1.0 - settings_.weight) * s.weightedMs;
    }
    // Kept so that isFluent and view later judge this fact with the typing time of its last
    // answer.
    s.allowanceMs = std::max<qint64>(answer.typingMs >= 0 ? answer.typingMs : settings_.typingMs, 0);

    if (!learntOneByOne(*key)) {
        s.introduced = true;
    } else if (placing && !isTrivial(*key)) {
        // Known means fluent, or right within twice the time: counted out, but not far.
        const bool known = g == Grade::Fluent ||
                           (g == Grade::Slow && ms <= 2.0 * double(settings_.fluencyMs + s.allowanceMs));
        if (known)
            s.introduced = true;
        else
            ++state_.rowsNotKnown[rowOf(*key)];
    } else if (bringsIn) {
        s.introduced = true;
        s.introducedOn = day;
        s.rehearsal = 0;
        s.halfLifeS = kMinHalfLifeS;
        ++state_.newOnDay;
    } else {
        s.introduced = true;
    }

    // How long it stays recalled: a success after a longer gap shows a longer memory.
    if (s.seen == 0 || s.halfLifeS <= 0)
        s.halfLifeS = g == Grade::Fluent ? 86400.0 : kMinHalfLifeS;
    else if (g == Grade::Fluent)
        s.halfLifeS = std::max(s.halfLifeS, sinceS) * 2.0;
    else if (g == Grade::Slow)
        s.halfLifeS = std::max(s.halfLifeS, sinceS * 0.5) * 1.2;
    else
        s.halfLifeS = s.halfLifeS / 4;
    s.halfLifeS = std::clamp(s.halfLifeS, kMinHalfLifeS, kMaxHalfLifeS);

    // The day it came in: asked back at widening gaps, from the start after a miss.
    if (s.introducedOn == day && s.rehearsal <= kRehearsals && (bringsIn || s.rehearseAt >= 0)) {
        if (bringsIn)
            s.rehearsal = 0;
        else if (g == Grade::Miss)
            s.rehearsal = 0;
        else
            ++s.rehearsal;
        s.rehearseAt = s.rehearsal < kRehearsals
                           ? state_.answered + 1 + kRehearsalGaps[s.rehearsal]
                           : -1;
    } else {
        s.rehearseAt = -1;
    }

    ++s.seen;
    s.lastSeen = when;
    s.lastAnswer = state_.answered;
    s.last = g;
    s.everFluent = s.everFluent || g == Grade::Fluent;
    if (s.countDay != day) {
        s.countDay = day;
        s.countToday = 0;
    }
    ++s.countToday;

    // Any older missed entry for this fact is dropped, whatever the new grade.
    state_.missed.removeIf([&](const Missed &m) { return m.key == *key; });
    // A fact not known at the placement, or being rehearsed, comes back by its own rule.
    if (g == Grade::Miss && s.introduced && s.rehearseAt < 0)
        state_.missed.append({*key, *q, state_.answered});

    // nextStep's gain pass skips facts in this window; a negative window keeps nothing.
    state_.recent.append(*key);
    while (state_.recent.size() > std::max(settings_.window, 0))
        state_.recent.removeFirst();
}

// Questions that need to stay whole are stored under every fact they practise, so one question can
// sit in several groups. Others are packed under their single key as operand count, up to three
// operands, the second sign as ASCII and the blank. at maps each key to its group's index in
// first-seen order.
void Scheduler::Grouper::add(const Question &q)
{
    if (needsWhole(q)) {
        for (const FactKey &key : practisedFacts(q)) {
            auto it = at.find(key);
            if (it == at.end()) {
                it = at.insert(key, static_cast<int>(groups.size()));
                groups.append({key, {}, {}});
            }
            groups[*it].whole << q;
        }
        return;
    }
    const auto key = factKeyOf(q);
    if (!key)
        return;
    auto it = at.find(*key);
    if (it == at.end()) {
        it = at.insert(*key, static_cast<int>(groups.size()));
        groups.append({*key, {}, {}});
    }
    Packed p;
    p.count = static_cast<quint8>(q.operands.size());
    for (int i = 0; i < q.operands.size(); ++i)
        p.operands[std::size_t(i)] = static_cast<qint16>(q.operands[i]);
    p.second = q.signs.size() > 1 ? asciiSign(q.signs[1]) : 0;
    p.blank = static_cast<quint8>(q.blank);
    groups[*it].questions << p;
}

// Sorts the groups into factBefore order and moves them out, so call it once after all add calls.
QList<Scheduler::Group> Scheduler::Grouper::finish()
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return factBefore(a.key, b.key); });
    return std::move(groups);
}

// Linear lookup in a cache of up to six scopes, dropping the oldest. The returned reference points
// into cache_, so hold it only until the next call here. Sampled scopes store no groups and are
// drawn afresh by nextStep.
const Scheduler::Candidates &Scheduler::candidatesOf(const Scope &scope) const
{
    for (const Candidates &c : cache_)
        if (c.scope == scope)
            return c;
    Grouper grouper;
    const Visit add = [&](const Question &q) { grouper.add(q); };
    const bool listed = scope.set ? listSet(scope.kind, *scope.set, add)
                                  : listPlain(scope.kind, scope.range, std::clamp(scope.terms, 2, 3), add);
    Candidates c;
    c.scope = scope;
    c.sampled = !listed;
    if (listed)
        c.groups = grouper.finish();
    if (cache_.size() >= 6)
        cache_.removeFirst();
    cache_.append(std::move(c));
    return cache_.last();
}

// Sampled scopes give an empty list.
QList<FactKey> Scheduler::factsOf(const Scope &scope) const
{
    QList<FactKey> keys;
    for (const Group &g : candidatesOf(scope).groups)
        keys << g.key;
    return keys;
}

// Picks uniformly among packed and whole questions, and returns whole ones as stored. A packed one
// is rebuilt with the scope kind's signs, taking its second sign from the stored ASCII. A plain
// scope keeps the packed blank; a set scope collects every blank the set allows and draws one.
std::optional<Question> Scheduler::realize(const Group &g, const Scope &scope,
                                           RandomSource &rng) const
{
    const qsizetype n = g.questions.size() + g.whole.size();
    if (n == 0)
        return std::nullopt;
    const int i = g.whole.isEmpty() ? pickIndex(g.questions.size(), rng) : pickIndex(n, rng);
    if (i >= g.questions.size())
        return g.whole[i - g.questions.size()]; // drawn by the scope's set and in it
    const Packed &p = g.questions[i];
    QList<int> operands;
    for (int i = 0; i < p.count; ++i)
        operands << p.operands[std::size_t(i)];
    QList<QChar> signs = kindSigns(scope.kind, p.count);
    if (p.count == 3)
        signs[1] = kindSign(*kindOfSign(QLatin1Char(p.second)));
    const auto made = makeQuestion(scope.kind, operands, signs, p.blank);
    if (!made)
        return std::nullopt;
    const Question &q = *made;
    if (!scope.set)
        return q;
    QList<Question> shown;
    for (int b = 0; b <= q.operands.size(); ++b) {
        Question one;
        if (obeysWithBlank(q, b, *scope.set, &one))
            shown << one;
    }
    if (shown.isEmpty())
        return std::nullopt;
    return shown[pickIndex(shown.size(), rng)];
}

// Weighted seconds plus growthPerDay for each day since last seen; an unseen fact gives 0. For
// example, 2.5 s, a growth of 0.5 and 3 days give 4.0.
double Scheduler::priority(const FactKey &key, const QDateTime &now) const
{
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend() || it->seen == 0)
        return 0;
    const double days = std::max(0.0, static_cast<double>(it->lastSeen.msecsTo(now)) / 1000.0 / kSecondsPerDay);
    return it->weightedMs / 1000.0 + settings_.growthPerDay * days;
}

// Only trivial facts whose last answer was Fluent and lies within trivialCheckDays.
bool Scheduler::isRetired(const FactKey &key, const QDateTime &now) const
{
    if (!isTrivial(key))
        return false;
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend() || it->last != Grade::Fluent)
        return false;
    return it->lastSeen.msecsTo(now) < qint64(settings_.trivialCheckDays) * 86400 * 1000;
}

// A sampled scope draws kSamples questions on each call and groups only those inside the scope, so
// its groups can differ from call to call.
std::optional<Step> Scheduler::nextStep(const Scope &scope, const QDateTime &now,
                                        RandomSource &rng) const
{
    const Candidates &listed = candidatesOf(scope);
    QList<Group> sampled;
    if (listed.sampled) {
        Grouper drawn;
        for (int i = 0; i < kSamples; ++i) {
            std::optional<Question> q;
            if (scope.set) {
                q = drawQuestion(*scope.set, scope.kind, rng);
            } else {
                const Operands o = drawOperands(scope.kind, scope.range, rng);
                QList<int> ops{int(o.a), int(o.b)};
                if (scope.terms == 3)
                    ops << int(o.c);
                q = makeQuestion(scope.kind, ops, kindSigns(scope.kind, int(ops.size())), 0);
            }
            if (q && inScope(*q, scope))
                drawn.add(*q);
        }
        sampled = drawn.finish();
    }
    const QList<Group> &groups = listed.sampled ? sampled : listed.groups;
    if (groups.isEmpty())
        return std::nullopt;

    const QDate today = now.date();
    const auto under = [&](const FactKey &key) {
        // A maxPerDay below 1 still lets a fact be asked once a day.
        return askedToday(key, today) < std::max(settings_.maxPerDay, 1);
    };
    const auto ask = [&](const Group &g, bool showFirst) -> std::optional<Step> {
        if (auto q = realize(g, scope, rng))
            return Step{*q, showFirst};
        return std::nullopt;
    };

    // A new fact's rehearsal, the most overdue first.
    const Group *rehearse = nullptr;
    qint64 rehearseAt = 0;
    // Takes a fact introduced today whose slot has come (at or below the answer count) and that is
    // under today's cap. The earliest slot wins.
    for (const Group &g : groups) {
        const auto it = state_.facts.constFind(g.key);
        if (it == state_.facts.cend() || it->rehearseAt < 0 || it->introducedOn != today ||
            it->rehearseAt > state_.answered || !under(g.key))
            continue;
        if (!rehearse || it->rehearseAt < rehearseAt) {
            rehearse = &g;
            rehearseAt = it->rehearseAt;
        }
    }
    if (rehearse)
        if (auto step = ask(*rehearse, false))
            return step;

    // A missed fact, once two other questions have come between.
    for (const Missed &m : state_.missed) {
        // With missedGap 2, a miss at index 10 becomes due at count 13, after answers 11 and 12.
        // The question is asked again as it was if it is in scope, and otherwise as another
        // question of its group.
        if (state_.answered - m.at - 1 < settings_.missedGap || !under(m.key))
            continue;
        if (inScope(m.question, scope))
            return Step{m.question};
        for (const Group &g : groups)
            if (g.key == m.key)
                if (auto step = ask(g, false))
                    return step;
    }

    // The placement: every fact once, easiest first, a row left where the child does not
    // know it yet.
    for (const Group &g : groups)
        if (toPlace(g.key))
            if (auto step = ask(g, false))
                return step;

    // A fact not known yet, a few a day, one at a time: the last one rehearsed twice first.
    const int newToday = state_.newDay == today ? state_.newOnDay : 0;
    // Any fact introduced today that is still in its first two rehearsal steps holds back the next
    // new fact.
    bool settling = false;
    for (const auto &f : std::as_const(state_.facts))
        if (f.introducedOn == today && f.rehearseAt >= 0 && f.rehearsal < 2)
            settling = true;
    if (newToday < settings_.newPerDay && !settling)
        for (const Group &g : groups)
            if (waiting(g.key))
                if (auto step = ask(g, true))
                    return step;

    // The rest by what practice gains now.
    const Group *best = nullptr;
    // Unseen facts score 1 and take the place only while the best gain is below 1; seen facts win
    // with any gain above the current best.
    double bestGain = -1;
    for (const Group &g : groups) {
        if (isRetired(g.key, now) || state_.recent.contains(g.key) || waiting(g.key) || !under(g.key))
            continue;
        const auto it = state_.facts.constFind(g.key);
        if (it == state_.facts.cend() || it->seen == 0) {
            // Met for the first time past the facts learnt one by one (sums past 20).
            if (!best || bestGain < 1) {
                best = &g;
                bestGain = 1;
            }
            continue;
        }
        const double v = gain(*it, now);
        if (v > bestGain) {
            bestGain = v;
            best = &g;
        }
    }
    if (best)
        if (auto step = ask(*best, false))
            return step;

    // Everything was asked lately, is retired, waits or had its day: the one asked longest
    // ago, retired and waiting ones last.
    const auto rank = [&](const Group &g) {
        const auto it = state_.facts.constFind(g.key);
        return std::make_tuple(!under(g.key), waiting(g.key), isRetired(g.key, now),
                               it == state_.facts.cend() ? -1 : it->lastAnswer);
    };
    // Tuples compare false before true, so facts under today's cap, not waiting and not retired
    // come first, then the smallest lastAnswer, with never-answered facts (−1) ahead. groups is
    // non-empty here, so the element exists.
    const Group &oldest = *std::min_element(groups.cbegin(), groups.cend(),
                                            [&](const Group &a, const Group &b) { return rank(a) < rank(b); });
    // A waiting fact found here is shown first, as in the new-fact step.
    return ask(oldest, waiting(oldest.key));
}

// Example: 6000 ms weighted against 4000 ms gives slowness 1.5; a gap equal to the half-life gives
// 0.5 forgotten; four answers today halve the sum, which gives 1.0.
double Scheduler::gain(const FactState &s, const QDateTime &now) const
{
    // How far from fluent (a fact being learnt, or nearly there) plus the chance it is
    // forgotten by now, on the half-life its answers showed (a fact about to be forgotten).
    const double slowness = s.weightedMs / double(settings_.fluencyMs + s.allowanceMs);
    const double since = std::max(0.0, double(s.lastSeen.msecsTo(now)) / 1000.0);
    const double forgotten = 1.0 - std::exp2(-since / std::max(s.halfLifeS, kMinHalfLifeS));
    // Massed practice gains little: every four answers today halve what the next one adds.
    const int today = s.countDay == now.date() ? s.countToday : 0;
    return (slowness + forgotten) * std::exp2(-today / 4.0);
}

// Gives a copy of the state, or nothing when the fact was never recorded.
std::optional<FactState> Scheduler::state(const FactKey &key) const
{
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend())
        return std::nullopt;
    return *it;
}

// An unknown fact is due today. A retired one is reviewed trivialCheckDays after it was last seen.
// Facts that are not fluent, or whose priority reached the threshold, are due. Otherwise the
// review falls when priority would reach the threshold: 4 s against 3 s with a growth of 0.5 gives
// two days after last seen, never before today.
FactView Scheduler::view(const FactKey &key, const QDateTime &now) const
{
    FactView v;
    v.key = key;
    const QDate today = now.date();
    v.nextReview = today;
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend()) {
        v.due = true;
        return v;
    }
    v.state = *it;
    v.fluent = isFluent(*it);
    if (isRetired(key, now)) {
        v.nextReview = it->lastSeen.date().addDays(settings_.trivialCheckDays);
        return v;
    }
    // The typing time its last answer was graded with, not today's: one grade, live or replayed.
    const double threshold = double(settings_.fluencyMs + it->allowanceMs) / 1000.0;
    if (!v.fluent || priority(key, now) >= threshold) {
        v.due = true;
        return v;
    }
    if (settings_.growthPerDay <= 0) {
        // A null date stands for no review date.
        v.nextReview = QDate(); // a fluent fact never falls due without growth
        return v;
    }
    const double days = (threshold - it->weightedMs / 1000.0) / settings_.growthPerDay;
    v.nextReview = std::max(today, it->lastSeen.addSecs(qint64(std::ceil(days * kSecondsPerDay))).date());
    return v;
}

// Only recorded facts, in factBefore order.
QList<FactView> Scheduler::facts(const QDateTime &now) const
{
    QList<FactKey> keys = state_.facts.keys();
    std::sort(keys.begin(), keys.end(), factBefore);
    QList<FactView> views;
    for (const FactKey &k : keys)
        views << view(k, now);
    return views;
}

// Walks a fixed set of Fact-track keys without carry: 45 products with 1 ≤ x ≤ y ≤ 9 and 121 sums
// with x ≤ y and x+y ≤ 20. It counts the keys member accepts, and those that are fluent.
Tally Scheduler::tally(bool (*member)(const FactKey &, int), int arg) const
{
    Tally t;
    const auto count = [&](FactGroup family, int x, int y) {
        // Members are given in the order group, track, carries, x, y, matching pairKey's keys for
        // small facts so the lookup finds them.
        const FactKey k{family, Track::Fact, false, qint16(x), qint16(y)};
        if (!member(k, arg))
            return;
        ++t.total;
        const auto it = state_.facts.constFind(k);
        if (it != state_.facts.cend() && isFluent(*it))
            ++t.fluent;
    };
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= y; ++x)
            count(FactGroup::Products, x, y);
    for (int x = 0; x <= 10; ++x)
        for (int y = x; x + y <= 20; ++y)
            count(FactGroup::Sums, x, y);
    return t;
}

Tally Scheduler::rhymeTally() const
{
    return tally([](const FactKey &k, int) { return k.group == FactGroup::Products; }, 0);
}

// A key counts when either factor is the table. Table 3 counts 9 keys: 1×3 to 3×3, then 3×4 to
// 3×9.
Tally Scheduler::tableTally(int table) const
{
    return tally([](const FactKey &k, int t) {
        return k.group == FactGroup::Products && (k.x == t || k.y == t);
    }, table);
}

Tally Scheduler::familyTally() const
{
    return tally([](const FactKey &k, int) { return k.group == FactGroup::Sums; }, 0);
}

// FSRS retrievability after the whole days from last seen to at. An unseen fact gives 0.
double Scheduler::recallChance(const FactKey &key, const QDateTime &at) const
{
    const auto it = state_.facts.constFind(key);
    if (it == state_.facts.cend() || it->seen == 0)
        return 0;
    return fsrsRetrievability(std::floor(double(it->lastSeen.msecsTo(at)) / 86400000.0),
                              it->memory.stability);
}

// Expected number of fluent product facts still recalled after days more, adding their chances;
// the sum is at most 45.
double Scheduler::rhymesKept(const QDateTime &now, int days) const
{
    double kept = 0;
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= y; ++x) {
            const FactKey k{FactGroup::Products, Track::Fact, false, qint16(x), qint16(y)};
            const auto it = state_.facts.constFind(k);
            if (it != state_.facts.cend() && isFluent(*it))
                kept += recallChance(k, now.addDays(days));
        }
    return kept;
}

DayProgress Scheduler::progress(const QDate &day) const
{
    // Only the latest answered day is stored; any other day reads as empty progress.
    return state_.today.date == day ? state_.today : DayProgress{day};
}

DailyGoal dailyGoal(int goalAnswers)
{
    // A target of 0 or less gives the default goal.
    if (goalAnswers <= 0)
        return {};
    return {DailyGoal::Measure::FluentAnswers, goalAnswers};
}

// A target of 0 or less counts as done. Minutes compare practice time: 300000 ms against 10
// minutes gives 0.5. The result is clamped to 0..1.
double goalShare(const DailyGoal &goal, const DayProgress &day)
{
    if (goal.target <= 0)
        return 1.0;
    const double done = goal.measure == DailyGoal::Measure::Minutes
                            ? double(day.practiceMs) / (goal.target * 60000.0)
                            : double(day.fluent) / goal.target;
    return std::clamp(done, 0.0, 1.0);
}

bool warmUpDue(std::optional<qint64> measuredAt, qint64 answered)
{
    // Due when never measured, or once warmUpEvery answers have passed since the last measurement.
    return !measuredAt || answered - *measuredAt >= warmUpEvery;
}

// Compares without clamping, so a target of 0 is met at once.
bool Scheduler::goalReached(const DailyGoal &goal, const QDate &day) const
{
    const DayProgress p = progress(day);
    if (goal.measure == DailyGoal::Measure::Minutes)
        return p.practiceMs >= qint64(goal.target) * 60000;
    return p.fluent >= goal.target;
}

} // namespace sumwick::engine
