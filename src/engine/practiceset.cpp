/*
 * Decides which questions a PracticeSet allows for one kind, draws one at random, checks a given
 * question against the set, and explains in words when none exists. Plain + and − questions get
 * kTries random attempts and then an exhaustive walk that prunes by range and carrying. × and ÷
 * come from the list of table facts. Compare, big-number, remainder and two-step sets go through
 * the newer-form paths chosen by newFormKind. drawQuestion, obeys and whyNoQuestion branch the
 * same way. whyNoQuestion mostly reruns the drawing searches with no RandomSource, which makes
 * every search start at its first candidate.
 */
#include "sumwick/engine/practiceset.h"

#include "sumwick/engine/answer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace sumwick::engine {

namespace {

// Random tries before walking the candidates; a set whose questions are this rare is
// better served by the walk.
constexpr int kTries = 64;

// Kind values run from 1 to 4; tables indexed by kind subtract 1.
int index(Kind kind) { return static_cast<int>(kind); }


QString kindName(Kind kind)
{
    static const QString names[4] = {QStringLiteral("加法"), QStringLiteral("减法"),
                                     QStringLiteral("乘法"), QStringLiteral("除法")};
    return names[index(kind) - 1];
}

// A uniform whole number lo..hi.
int pick(int lo, int hi, RandomSource &rng)
{
    // The draw is scaled to the span, and the clamp keeps it inside the span even if next()
    // returns exactly 1. For example, pick(3, 5) with r = 0.99 gives 5, and with r = 1.0 also
    // gives 5.
    const int span = hi - lo + 1;
    const int k = static_cast<int>(static_cast<double>(rng.next()) * span);
    return lo + std::clamp(k, 0, span - 1);
}

// The numbers lo, lo + step, ... hi (hi on the grid), or none when lo > hi.
struct Domain {
    int lo = 0;
    int hi = -1;
    int step = 1;
    // For example, lo 10, hi 90, step 10 gives count 9 and at(8) = 90. The default hi of −1 makes
    // an empty domain.
    int count() const { return lo > hi ? 0 : (hi - lo) / step + 1; }
    int at(int i) const { return lo + i * step; }
    // The part of the domain inside x..y.
    Domain within(int x, int y) const
    {
        // After clipping, the ends snap to multiples of step, not to offsets from lo. For example,
        // {0..100 step 10}.within(23, 77) becomes 30..70, with 5 values. A hi below 0 stays −1,
        // which keeps the domain empty.
        Domain d{std::max(lo, x), std::min(hi, y), step};
        if (step > 1) {
            d.lo = (d.lo + step - 1) / step * step; // values are never negative here
            d.hi = d.hi < 0 ? -1 : d.hi / step * step;
        }
        return d;
    }
};

Domain operandDomain(const PracticeSet &s)
{
    // The step is 100 for whole hundreds, 10 for whole tens, otherwise 1. Snapping the ends moves
    // them onto the grid, so operandMin 5 and operandMax 95 with wholeTens give 10..90.
    const int step = s.wholeHundreds ? 100 : s.wholeTens ? 10 : 1;
    return Domain{s.operandMin, s.operandMax, step}.within(s.operandMin, s.operandMax);
}

// The numbers the second operand of + and − may be.
Domain secondDomain(const PracticeSet &s)
{
    // bySecond replaces the limits with secondMin..secondMax. secondTens forces a step of 10 even
    // without wholeTens, so the default 10..90 range of the second operand gives its nine whole
    // tens.
    if (!s.bySecond && !s.secondTens)
        return operandDomain(s);
    const int lo = s.bySecond ? s.secondMin : s.operandMin;
    const int hi = s.bySecond ? s.secondMax : s.operandMax;
    const int step = s.wholeHundreds ? 100 : s.wholeTens || s.secondTens ? 10 : 1;
    return Domain{lo, hi, step}.within(lo, hi);
}

bool inDomain(const Domain &d, int v)
{
    // A value must lie within the ends and on the grid. An empty domain (lo > hi) holds nothing.
    return v >= d.lo && v <= d.hi && (v - d.lo) % d.step == 0;
}

bool stepCarries(QChar sign, int p, int x)
{
    return sign == QLatin1Char('+') ? carries(p, x) : borrows(p, x);
}

int apply(QChar sign, int p, int x) { return sign == QLatin1Char('+') ? p + x : p - x; }

// The operands x that keep p (sign) x within lo..hi.
Domain stepDomain(const Domain &ops, QChar sign, int p, int lo, int hi)
{
    // For +, p + x in lo..hi means x in lo−p..hi−p. For −, p − x in lo..hi means x in p−hi..p−lo.
    // For example, p = 7 with 0..10 gives x ≤ 3 for +, and x ≤ 7 for −, since within clips the
    // negative lower end to the domain.
    if (sign == QLatin1Char('+'))
        return ops.within(lo - p, hi - p);
    return ops.within(p - hi, p - lo);
}

QChar otherSign(QChar sign) { return sign == QLatin1Char('+') ? QLatin1Char('-') : QLatin1Char('+'); }

// The second signs a three-operand question of this kind may have.
QList<QChar> secondSigns(const PracticeSet &s, Kind kind)
{
    const QChar first = kindSign(kind);
    switch (s.chain) {
    case Chain::Same: return {first};
    case Chain::Mixed: return {otherSign(first)};
    case Chain::Any: return {first, otherSign(first)};
    }
    return {first};
}

bool carryOk(Carry carry, bool carried)
{
    // Any accepts both outcomes; With needs a carry or borrow, and Without needs neither.
    return carry == Carry::Any || (carry == Carry::With) == carried;
}

// The places the blank may take in a question: 0 the result, i the i-th operand. An operand
// place whose number the rest does not fix (0 × □ = 0) is left out.
QList<int> blankPlaces(const PracticeSet &s, Kind kind, const QList<int> &ops)
{
    // The result place is offered unless the blank is operand-only, and operand places are added
    // unless it is result-only; a third value gives both.
    QList<int> places;
    if (s.blank != BlankPlace::Operand)
        places << 0;
    if (s.blank == BlankPlace::Result)
        return places;
    for (int i = 0; i < ops.size(); ++i) {
        bool fixed = true;
        // For ×, operand i can be blanked only when the other factor is nonzero: in 0 × 5 = 0,
        // place 1 stays and place 2 goes. For ÷, the divisor place needs a nonzero dividend.
        if (kind == Kind::Multiplication)
            fixed = ops[1 - i] != 0;
        else if (kind == Kind::Division && i == 1)
            fixed = ops[0] != 0;
        if (fixed)
            places << i + 1;
    }
    return places;
}

std::optional<Question> finish(const PracticeSet &s, Kind kind, QList<int> ops, QList<QChar> signs,
                               int result, RandomSource *rng)
{
    const QList<int> places = blankPlaces(s, kind, ops);
    if (places.isEmpty())
        return std::nullopt;
    Question q;
    q.kind = kind;
    q.operands = std::move(ops);
    q.signs = std::move(signs);
    q.result = result;
    // With a RandomSource the blank is drawn evenly among the places; without one it is the first
    // place, so searches without rng are repeatable. The answer is the number hidden by the blank.
    q.blank = rng ? places[pick(0, static_cast<int>(places.size()) - 1, *rng)] : places.first();
    q.answer = q.blank == 0 ? result : q.operands[q.blank - 1];
    return q;
}

// --- addition and subtraction ---

// Tries one random question; nullopt when the draw missed the set.
std::optional<Question> tryAddSub(const PracticeSet &s, Kind kind, RandomSource &rng)
{
    // Draws one candidate: a from the operand domain, then b from the second-operand domain
    // narrowed so the partial result stays in range, then c for three terms. Carrying is judged
    // over all steps, and a miss returns nullopt so the caller can draw again.
    const Domain ops = operandDomain(s);
    if (ops.count() == 0)
        return std::nullopt;
    const QChar s1 = kindSign(kind);
    const QList<QChar> seconds = secondSigns(s, kind);
    const QChar s2 = seconds[pick(0, static_cast<int>(seconds.size()) - 1, rng)];
    const bool three = s.terms == 3;
    const int a = ops.at(pick(0, ops.count() - 1, rng));
    const Domain seconds2 = secondDomain(s);
    // With three terms only the final result must reach resultMin, so the first partial result may
    // lie anywhere in 0..resultMax.
    const Domain bs = three ? stepDomain(seconds2, s1, a, 0, s.resultMax)
                            : stepDomain(seconds2, s1, a, s.resultMin, s.resultMax);
    if (bs.count() == 0)
        return std::nullopt;
    const int b = bs.at(pick(0, bs.count() - 1, rng));
    const int p = apply(s1, a, b);
    bool carried = stepCarries(s1, a, b);
    if (!three) {
        if (!carryOk(s.carry, carried))
            return std::nullopt;
        return finish(s, kind, {a, b}, {s1}, p, &rng);
    }
    // c is taken from the ordinary operand domain, not from secondDomain, and it must bring the
    // final result into resultMin..resultMax.
    const Domain cs = stepDomain(ops, s2, p, s.resultMin, s.resultMax);
    if (cs.count() == 0)
        return std::nullopt;
    const int c = cs.at(pick(0, cs.count() - 1, rng));
    carried = carried || stepCarries(s2, p, c);
    if (!carryOk(s.carry, carried))
        return std::nullopt;
    return finish(s, kind, {a, b, c}, {s1, s2}, apply(s2, p, c), &rng);
}

// Visits d's values from position start, wrapping round, until visit returns true.
bool walk(const Domain &d, int start, const std::function<bool(int)> &visit)
{
    // Each value is visited once, starting at index start and wrapping round. An empty domain
    // visits nothing and returns false.
    const int n = d.count();
    for (int i = 0; i < n; ++i)
        if (visit(d.at((start + i) % n)))
            return true;
    return false;
}

// Walks every addition or subtraction the set allows, from a random place when rng is
// given, and returns the first one found. Each step's range is worked out from the
// partial result, and a step that already settles carrying prunes the rest, so even an
// impossible set of the widest ranges ends quickly.
std::optional<Question> walkAddSub(const PracticeSet &s, Kind kind, RandomSource *rng)
{
    const Domain ops = operandDomain(s);
    // Without rng every walk starts at index 0, so the walk whyNoQuestion makes is deterministic
    // and begins with the lowest values.
    const auto start = [&](const Domain &d) { return rng && d.count() > 0 ? pick(0, d.count() - 1, *rng) : 0; };
    const QChar s1 = kindSign(kind);
    QList<QChar> seconds = secondSigns(s, kind);
    // The order of the two second signs is randomly swapped so the walk does not always prefer the
    // kind's own sign.
    if (rng && seconds.size() == 2 && pick(0, 1, *rng) == 1)
        std::swap(seconds[0], seconds[1]);
    const bool three = s.terms == 3;
    const Domain bops = secondDomain(s);
    std::optional<Question> found;
    for (const QChar s2 : seconds) {
        walk(ops, start(ops), [&](int a) {
            const Domain bs = three ? stepDomain(bops, s1, a, 0, s.resultMax)
                                    : stepDomain(bops, s1, a, s.resultMin, s.resultMax);
            return walk(bs, start(bs), [&](int b) {
                const bool carried = stepCarries(s1, a, b);
                const int p = apply(s1, a, b);
                if (!three) {
                    if (carryOk(s.carry, carried))
                        found = finish(s, kind, {a, b}, {s1}, p, rng);
                    return found.has_value();
                }
                // A first step that carried already breaks a Without set, so this b is dropped
                // before any c is tried.
                if (carried && s.carry == Carry::Without)
                    return false;
                const Domain cs = stepDomain(ops, s2, p, s.resultMin, s.resultMax);
                // Carrying is settled here because either it already happened, or the set does not
                // demand it. One c taken at a random position then usually works.
                if (carried || s.carry != Carry::With) {
                    // Carrying is settled: any c in range will do.
                    if (cs.count() == 0)
                        return false;
                    const int c = cs.at(start(cs));
                    if (!carryOk(s.carry, carried || stepCarries(s2, p, c))) {
                        // Only "without" can still fail here; look for a c that keeps it.
                        return walk(cs, start(cs), [&](int c2) {
                            if (stepCarries(s2, p, c2))
                                return false;
                            found = finish(s, kind, {a, b, c2}, {s1, s2}, apply(s2, p, c2), rng);
                            return found.has_value();
                        });
                    }
                    found = finish(s, kind, {a, b, c}, {s1, s2}, apply(s2, p, c), rng);
                    return found.has_value();
                }
                // The remaining case: the set demands carrying and none has happened yet, so only
                // a c whose step carries or borrows is accepted.
                return walk(cs, start(cs), [&](int c) {
                    if (!stepCarries(s2, p, c))
                        return false;
                    found = finish(s, kind, {a, b, c}, {s1, s2}, apply(s2, p, c), rng);
                    return found.has_value();
                });
            });
        });
        if (found)
            break;
    }
    return found;
}

// --- multiplication and division ---

// Every fact of the set as (factor, factor), in order.
QList<std::pair<int, int>> tableFacts(const PracticeSet &s, Kind kind)
{
    // With byRange both factors come from factorMin..factorMax. Otherwise they come from 1..9, and
    // a pair counts when either factor's table is chosen, so table 2 alone gives 17 pairs. Pairs
    // are listed with x outer and y inner.
    QList<std::pair<int, int>> facts;
    const int lo = s.byRange ? s.factorMin : 1;
    const int hi = s.byRange ? s.factorMax : 9;
    for (int x = lo; x <= hi; ++x) {
        // A zero x can only appear with byRange and factorMin 0.
        if (kind == Kind::Division && x == 0)
            continue; // x is the divisor
        for (int y = lo; y <= hi; ++y) {
            if (s.byRange || s.tables[static_cast<std::size_t>(x)] || s.tables[static_cast<std::size_t>(y)])
                facts.append({x, y});
        }
    }
    return facts;
}

std::optional<Question> tableQuestion(const PracticeSet &s, Kind kind, std::pair<int, int> f,
                                      RandomSource *rng)
{
    if (kind == Kind::Multiplication)
        return finish(s, kind, {f.first, f.second}, {kindSign(Kind::Multiplication)}, f.first * f.second, rng);
    // A division is read from the fact (x, y) as (x·y) ÷ x = y. For example, (3, 4) gives 12 ÷ 3 =
    // 4.
    return finish(s, kind, {f.first * f.second, f.first}, {kindSign(Kind::Division)}, f.second, rng);
}

std::optional<Question> drawTable(const PracticeSet &s, Kind kind, RandomSource *rng)
{
    const QList<std::pair<int, int>> facts = tableFacts(s, kind);
    const int n = static_cast<int>(facts.size());
    // Walks the facts cyclically from a random place, or from the first fact without rng. finish
    // fails only when no blank place is left, as with 0 × 0 and an operand-only blank.
    const int start = rng && n > 0 ? pick(0, n - 1, *rng) : 0;
    for (int i = 0; i < n; ++i) {
        if (auto q = tableQuestion(s, kind, facts[(start + i) % n], rng))
            return q;
    }
    return std::nullopt;
}

QString rangeText(int lo, int hi) { return QStringLiteral("%1 到 %2").arg(lo).arg(hi); }

// --- the newer forms ---

// A walk through two-step questions checks at most this many; a set whose questions are
// rarer than that is refused as too narrow rather than searched without end.
constexpr qint64 kWalkBudget = 1000000;

// The four signs two-step questions may print: +, −, × and ÷.
const QChar kSigns[4] = {QLatin1Char('+'), QLatin1Char('-'), QChar(0x00D7), QChar(0x00F7)};

// Signs kindOfSign does not know fall back to Addition; twoStepValue checks signs against kSigns
// before relying on this.
Kind kindOfPrinted(QChar sign) { return kindOfSign(sign).value_or(Kind::Addition); }

// x × y is one of the set's facts (divisions are facts read backwards).
bool isTableFact(const PracticeSet &s, int x, int y)
{
    // Divisions pass in as (divisor, quotient). For example, 12 ÷ 3 is checked as the fact 3 × 4.
    if (s.byRange)
        return x >= s.factorMin && x <= s.factorMax && y >= s.factorMin && y <= s.factorMax;
    return x >= 1 && x <= 9 && y >= 1 && y <= 9 &&
           (s.tables[std::size_t(x)] || s.tables[std::size_t(y)]);
}

// The factors a fact of the set may have, in order.
QList<int> factorList(const PracticeSet &s)
{
    QList<int> out;
    for (int f = s.byRange ? s.factorMin : 1; f <= (s.byRange ? s.factorMax : 9); ++f)
        out << f;
    return out;
}

// The one-digit factor beside a many-digit number: a chosen table, or the factor range.
QList<int> smallFactors(const PracticeSet &s, bool divisor)
{
    // Without byRange only the chosen tables qualify. A divisor excludes 0, which can only arise
    // from a byRange factorMin of 0.
    QList<int> out;
    for (int f : factorList(s))
        if ((s.byRange || s.tables[std::size_t(f)]) && (!divisor || f > 0))
            out << f;
    return out;
}

QString smallFactorsText(const PracticeSet &s)
{
    if (s.byRange)
        return rangeText(s.factorMin, s.factorMax);
    QStringList t;
    for (int f : smallFactors(s, false))
        t << QString::number(f);
    return t.join(QStringLiteral("、"));
}

// 30, 200: one digit other than 0, then zeros.
bool isWholeBig(int v)
{
    // For example, 30 reduces to 3 and 200 to 2, so both pass. 230 reduces to 23 and fails, and
    // any value below 10 fails.
    if (v < 10)
        return false;
    while (v % 10 == 0)
        v /= 10;
    return v < 10;
}

// a × f with no column reaching ten (23 × 3).
bool multipliesDigitwise(int a, int f)
{
    // For example, 23 × 3 gives columns 9 and 6, so it passes; 25 × 3 has a column of 15, so it
    // fails. a = 0 passes.
    for (; a > 0; a /= 10)
        if ((a % 10) * f >= 10)
            return false;
    return true;
}

// Every digit of n divisible by d (48 ÷ 4).
bool dividesDigitwise(int n, int d)
{
    // A zero digit counts as divisible, so 60 ÷ 3 passes.
    for (; n > 0; n /= 10)
        if ((n % 10) % d != 0)
            return false;
    return true;
}

// The many-digit numbers of × (multiplicands) or ÷ (dividends), as the set narrows them.
QList<int> bigNumbers(const PracticeSet &s, bool dividends)
{
    // Returns every value in the range that passes the wholeBig filter; 10..900 with wholeBig
    // gives 18 values (10–90 and 100–900). A range with lo > hi gives none.
    QList<int> out;
    const int lo = dividends ? s.dividendMin : s.multiplicandMin;
    const int hi = dividends ? s.dividendMax : s.multiplicandMax;
    for (int v = lo; v <= hi; ++v)
        if (!s.wholeBig || isWholeBig(v))
            out << v;
    return out;
}

bool bigProductOk(const PracticeSet &s, int a, int f)
{
    // Repeats every condition drawing uses, so obeysNewForm can check a given product with the
    // same rules. The product is capped by kMaxNew.
    return a >= s.multiplicandMin && a <= s.multiplicandMax && (!s.wholeBig || isWholeBig(a)) &&
           smallFactors(s, false).contains(f) && a * f <= kMaxNew &&
           (!s.digitwise || multipliesDigitwise(a, f));
}

// n ÷ d past the tables: exact, or with a remainder when the set asks for one.
bool bigQuotientOk(const PracticeSet &s, int n, int d)
{
    // Remainder sets need n % d ≠ 0; all other sets need exact division.
    return d > 0 && n >= s.dividendMin && n <= s.dividendMax && (!s.wholeBig || isWholeBig(n)) &&
           smallFactors(s, true).contains(d) && (!s.digitwise || dividesDigitwise(n, d)) &&
           (s.remainder ? n % d != 0 : n % d == 0);
}

Question remainderQuestion(int n, int d)
{
    Question q;
    q.kind = Kind::Division;
    q.operands = {n, d};
    q.signs = {kindSign(Kind::Division)};
    q.form = Form::Remainder;
    // For example, 17 ÷ 5 gives result 3 and remainder 2. The answer is the quotient, and the
    // blank is left at its default.
    q.result = n / d;
    q.remainder = n % d;
    q.answer = q.result;
    return q;
}

// n ÷ d as the set shows it: a remainder question, or the usual one with its blank.
std::optional<Question> divisionQuestion(const PracticeSet &s, int n, int d, RandomSource *rng)
{
    // The remainder form skips finish, so no blank place is chosen for it.
    if (s.remainder)
        return remainderQuestion(n, d);
    return finish(s, Kind::Division, {n, d}, {kindSign(Kind::Division)}, n / d, rng);
}

// n = d × q + r with d × q a fact of the set and 1 <= r < d.
bool tableRemainderOk(const PracticeSet &s, int n, int d)
{
    // The quotient n / d truncates, so 17 ÷ 5 checks the fact 5 × 3. The remainder n % d is then
    // automatically between 1 and d − 1.
    return d >= 2 && n % d != 0 && isTableFact(s, d, n / d);
}

// Tries random pairs from two lists, then walks them all from a random place; the first
// pair ok() accepts, made into a question.
template <typename Ok, typename Make>
std::optional<Question> drawPair(const QList<int> &xs, const QList<int> &ys, Ok ok, Make make,
                                 RandomSource *rng)
{
    // The random phase runs only with rng. The walk then covers all nx·ny pairs in row-major order
    // from a start position, so without rng it begins at (xs[0], ys[0]). A pair must pass ok, and
    // make may still refuse it.
    const qint64 nx = xs.size(), ny = ys.size();
    if (nx == 0 || ny == 0)
        return std::nullopt;
    if (rng)
        for (int i = 0; i < kTries; ++i) {
            const int x = xs[pick(0, int(nx) - 1, *rng)], y = ys[pick(0, int(ny) - 1, *rng)];
            if (ok(x, y))
                if (auto q = make(x, y))
                    return q;
        }
    const qint64 n = nx * ny;
    // The start is taken from at most the first 2^30 positions, so the int passed to pick stays in
    // range even when nx·ny is larger.
    const qint64 start = rng ? qint64(pick(0, int(std::min<qint64>(n, 1 << 30)) - 1, *rng)) : 0;
    for (qint64 i = 0; i < n; ++i) {
        const qint64 at = (start + i) % n;
        // The flat index at is split into a row of xs and a column of ys.
        const int x = xs[at / ny], y = ys[at % ny];
        if (ok(x, y))
            if (auto q = make(x, y))
                return q;
    }
    return std::nullopt;
}

std::optional<Question> drawBigProduct(const PracticeSet &s, RandomSource *rng)
{
    return drawPair(
        bigNumbers(s, false), smallFactors(s, false), [&](int a, int f) { return bigProductOk(s, a, f); },
        [&](int a, int f) { return finish(s, Kind::Multiplication, {a, f}, {kindSign(Kind::Multiplication)}, a * f, rng); },
        rng);
}

std::optional<Question> drawBigQuotient(const PracticeSet &s, RandomSource *rng)
{
    return drawPair(
        bigNumbers(s, true), smallFactors(s, true), [&](int n, int d) { return bigQuotientOk(s, n, d); },
        [&](int n, int d) { return divisionQuestion(s, n, d, rng); }, rng);
}

// 有余数的除法 from the tables: a fact d × q, then a remainder 1..d - 1.
std::optional<Question> drawTableRemainder(const PracticeSet &s, RandomSource *rng)
{
    // Only facts whose divisor is at least 2 are kept, because a remainder in 1..d−1 needs d ≥ 2.
    QList<std::pair<int, int>> facts;
    for (const auto &f : tableFacts(s, Kind::Division))
        if (f.first >= 2)
            facts << f;
    if (facts.isEmpty())
        return std::nullopt;
    const auto &f = facts[rng ? pick(0, int(facts.size()) - 1, *rng) : 0];
    // Without rng the first fact with remainder 1 is used. For example, fact (2, 1) gives 3 ÷ 2 =
    // 1 r 1.
    const int r = rng ? pick(1, f.first - 1, *rng) : 1;
    return remainderQuestion(f.first * f.second + r, f.first);
}

// 比大小: the left side is a question of the set as it would be without compare; the right
// side a number, or a two-number question of the set's + and − kinds.
PracticeSet leftSetOf(const PracticeSet &s)
{
    // Turning compare off makes drawQuestion on this copy take the ordinary paths, and the result
    // blank gives the left side a plain value.
    PracticeSet p = s;
    p.compare = CompareRule::Off;
    p.blank = BlankPlace::Result;
    return p;
}

PracticeSet rightSetOf(const PracticeSet &s)
{
    // The right side is always a two-number question, even when the set itself chains three.
    PracticeSet p = leftSetOf(s);
    p.terms = 2;
    return p;
}

QList<Kind> sumKinds(const PracticeSet &s)
{
    QList<Kind> out;
    for (Kind k : {Kind::Addition, Kind::Subtraction})
        if (s.has(k))
            out << k;
    return out;
}

std::optional<Question> compareQuestion(const Question &left, const QList<int> &right,
                                        const QList<QChar> &rightSigns)
{
    // The compare question has no blank (place 0) and carries the right side's numbers and signs.
    return makeQuestion(left.kind, left.operands, left.signs, 0, Form::Compare, Brackets::None, right,
                        rightSigns);
}

std::optional<Question> drawCompare(const PracticeSet &s, Kind kind, RandomSource &rng)
{
    const auto left = drawQuestion(leftSetOf(s), kind, rng);
    if (!left)
        return std::nullopt;
    const int v = left->result;
    // Sum always tries a sum side, Either tries one on a coin flip, and Number never does.
    bool sum = s.compare == CompareRule::Sum || (s.compare == CompareRule::Either && pick(0, 1, rng) == 1);
    if (sum) {
        // A side close to the left, so the child has to work both out.
        const PracticeSet rs = rightSetOf(s);
        const QList<Kind> kinds = sumKinds(s);
        std::optional<Question> best;
        // Up to 12 right sides are drawn, keeping the one whose result is closest to v. The loop
        // stops early once a result lies within 2 of v.
        for (int i = 0; i < 12; ++i) {
            const auto r = drawQuestion(rs, kinds[pick(0, int(kinds.size()) - 1, rng)], rng);
            if (!r)
                continue;
            if (!best || std::abs(r->result - v) < std::abs(best->result - v))
                best = r;
            if (std::abs(r->result - v) <= 2)
                break;
        }
        if (best)
            return compareQuestion(*left, best->operands, best->signs);
        if (s.compare == CompareRule::Sum)
            return std::nullopt;
    }
    // The number side lies within v ± 3, clipped to the result range. For example, v = 19 with
    // resultMax 20 gives 16..20. When the window and the range do not meet, v itself is used.
    const int lo = std::max(s.resultMin, v - 3), hi = std::min(s.resultMax, v + 3);
    return compareQuestion(*left, {lo > hi ? v : pick(lo, hi, rng)}, {});
}

bool obeysCompare(const Question &q, const PracticeSet &s)
{
    // Only a compare-form question with no blank, bracket or remainder can pass, and only in a set
    // whose compare is on.
    if (q.form != Form::Compare || s.compare == CompareRule::Off || q.blank != 0 ||
        q.brackets != Brackets::None || q.remainder != 0)
        return false;
    // The left side is rebuilt as a plain question answered at its result, and then judged by the
    // same rules that drew it.
    Question left = q;
    left.form = Form::Plain;
    left.right.clear();
    left.rightSigns.clear();
    left.rightValue = 0;
    left.answer = left.result;
    if (!obeys(left, leftSetOf(s)))
        return false;
    const bool numberOk = s.compare == CompareRule::Number || s.compare == CompareRule::Either;
    const bool sumOk = s.compare == CompareRule::Sum || s.compare == CompareRule::Either;
    // A single right number needs Number or Either, no signs, a matching rightValue and the result
    // range. A right question needs Sum or Either, and one of the set's + and − kinds.
    if (q.right.size() == 1) {
        if (!numberOk || !q.rightSigns.isEmpty() || q.rightValue != q.right[0] || q.right[0] < s.resultMin ||
            q.right[0] > s.resultMax)
            return false;
    } else {
        if (!sumOk || q.right.size() != 2 || q.rightSigns.size() != 1)
            return false;
        const auto k = kindOfSign(q.rightSigns[0]);
        if (!k || !sumKinds(s).contains(*k))
            return false;
        const auto r = makeQuestion(*k, q.right, q.rightSigns, 0);
        if (!r || r->result != q.rightValue || !obeys(*r, rightSetOf(s)))
            return false;
    }
    // The answer must hold the Unicode code of the relation sign relationOf gives for the
    // question.
    return q.answer == relationOf(q).unicode();
}

// --- two-step questions ---

struct Shape {
    QChar s1, s2;
    Brackets brackets;
};

// A bracket that leaves the order as × and ÷ first would have it, or that can never change
// the value (a + (b − c), a × (b ÷ c)), is no bracket question.
bool bracketNeeded(QChar s1, QChar s2, Brackets b)
{
    // A first bracket is needed only when s1 ranks below s2 by signLevel. A last bracket is needed
    // when the levels differ and s2 ranks lower. With equal levels it is needed only after − or ÷,
    // since a − (b + c) differs from a − b + c.
    if (b == Brackets::First)
        return signLevel(s1) < signLevel(s2);
    if (b == Brackets::Last) {
        if (signLevel(s2) != signLevel(s1))
            return signLevel(s2) < signLevel(s1);
        const Kind k = kindOfPrinted(s1);
        return k == Kind::Subtraction || k == Kind::Division;
    }
    return true;
}

// ... and one whose numbers come out the same without it ((2 + 3) × 1) does not test it.
bool bracketMatters(const QList<int> &o, const QList<QChar> &sg, Brackets b)
{
    if (b == Brackets::None)
        return true;
    if (!bracketNeeded(sg[0], sg[1], b))
        return false;
    // The two evaluations are compared as optionals. A question that cannot be evaluated without
    // the bracket counts as one where the bracket matters.
    const auto plain = evaluate(o, sg, Brackets::None);
    return !plain || plain != evaluate(o, sg, b);
}

bool otherAllowed(const PracticeSet &s, QChar sign)
{
    // others holds one flag per kind, indexed by kind − 1 of the sign.
    return s.others[std::size_t(kindOfPrinted(sign)) - 1];
}

QList<Brackets> bracketChoices(const PracticeSet &s)
{
    // Always offers only the two bracket positions and never the plain form.
    switch (s.brackets) {
    case BracketRule::Never: return {Brackets::None};
    case BracketRule::Always: return {Brackets::First, Brackets::Last};
    case BracketRule::Either: return {Brackets::None, Brackets::First, Brackets::Last};
    }
    return {Brackets::None};
}

QList<Shape> twoStepShapes(const PracticeSet &s, Kind kind)
{
    QList<Shape> out;
    const QChar own = kindSign(kind);
    for (QChar s1 : kSigns)
        for (QChar s2 : kSigns) {
            // One sign must be the kind's own and the other allowed by others. For kind + with
            // others only ×, (+,×) and (×,+) remain, and (+,+) is dropped.
            if (!((s1 == own && otherAllowed(s, s2)) || (s2 == own && otherAllowed(s, s1))))
                continue;
            for (Brackets b : bracketChoices(s))
                if (bracketNeeded(s1, s2, b))
                    out << Shape{s1, s2, b};
        }
    return out;
}

// One step x sign y of a two-step question: its value within 0..cap, × and ÷ facts of the set.
std::optional<int> setStep(const PracticeSet &s, QChar sign, int x, int y, int cap, bool &carried)
{
    // carried is ORed across both steps through the reference, so a carry in either step counts
    // for the whole question.
    int v = 0;
    switch (kindOfPrinted(sign)) {
    case Kind::Addition:
        v = x + y;
        carried = carried || carries(x, y);
        break;
    case Kind::Subtraction:
        if (y > x)
            return std::nullopt;
        v = x - y;
        carried = carried || borrows(x, y);
        break;
    case Kind::Multiplication:
        if (!isTableFact(s, x, y))
            return std::nullopt;
        v = x * y;
        break;
    case Kind::Division:
        if (y == 0 || x % y != 0 || !isTableFact(s, y, x / y))
            return std::nullopt;
        v = x / y;
        break;
    }
    // Every step's value must lie in 0..cap. Subtraction already refused a negative result above,
    // so only the cap can fail for it.
    if (v < 0 || v > cap)
        return std::nullopt;
    return v;
}

// Intermediate and final values are capped at the smaller of resultMax and kMaxNew.
int twoStepCap(const PracticeSet &s) { return std::min(s.resultMax, kMaxNew); }

// The value of a two-step question of this kind when it obeys the set.
std::optional<int> twoStepValue(const PracticeSet &s, Kind kind, const QList<int> &o, const QList<QChar> &sg,
                                Brackets b)
{
    if (o.size() != 3 || sg.size() != 2)
        return std::nullopt;
    const QChar own = kindSign(kind);
    for (QChar c : sg)
        if (std::find(std::begin(kSigns), std::end(kSigns), c) == std::end(kSigns))
            return std::nullopt;
    // The shape is checked with the same rule twoStepShapes uses, so a given question must have a
    // shape the drawing could produce.
    if (!((sg[0] == own && otherAllowed(s, sg[1])) || (sg[1] == own && otherAllowed(s, sg[0]))))
        return std::nullopt;
    if (!bracketChoices(s).contains(b) || !bracketMatters(o, sg, b))
        return std::nullopt;
    const Domain ops = operandDomain(s);
    for (int v : o)
        if (!inDomain(ops, v))
            return std::nullopt;
    const int cap = twoStepCap(s);
    bool carried = false;
    std::optional<int> v;
    // When laterStepFirst holds, o[1] sg[1] o[2] is worked first and o[0] sg[0] that value second;
    // otherwise the question is worked left to right.
    if (laterStepFirst(sg, b)) {
        if (const auto p = setStep(s, sg[1], o[1], o[2], cap, carried))
            v = setStep(s, sg[0], o[0], *p, cap, carried);
    } else if (const auto p = setStep(s, sg[0], o[0], o[1], cap, carried)) {
        v = setStep(s, sg[1], *p, o[2], cap, carried);
    }
    // The final value must reach resultMin, and the carry rule applies to both steps together.
    if (!v || *v < s.resultMin || !carryOk(s.carry, carried))
        return std::nullopt;
    return v;
}

std::optional<Question> twoStepQuestion(const PracticeSet &s, Kind kind, const QList<int> &o, const Shape &sh)
{
    const QList<QChar> sg{sh.s1, sh.s2};
    if (!twoStepValue(s, kind, o, sg, sh.brackets))
        return std::nullopt;
    return makeQuestion(kind, o, sg, 0, Form::Plain, sh.brackets);
}

// The numbers x may be at one end of a step whose other side is p (which stands at
// `pLeft` of the sign): the step's value within 0..cap, × and ÷ facts. Candidates only; the
// whole question is checked at the end.
QList<int> partners(const PracticeSet &s, const Domain &ops, QChar sign, int p, bool pLeft, int cap)
{
    QList<int> out;
    const auto range = [&](int lo, int hi) {
        const Domain d = ops.within(lo, hi);
        for (int i = 0; i < d.count(); ++i)
            out << d.at(i);
    };
    switch (kindOfPrinted(sign)) {
    // For +, x may be 0..cap−p. For −, x is at most p when p stands left, or in p..cap when p is
    // subtracted, so the difference stays non-negative.
    case Kind::Addition: range(0, cap - p); break;
    case Kind::Subtraction: pLeft ? range(0, p) : range(p, cap); break;
    case Kind::Multiplication:
        for (int f : factorList(s))
            if (inDomain(ops, f) && isTableFact(s, p, f) && p * f <= cap)
                out << f;
        break;
    case Kind::Division:
        for (int f : factorList(s)) {
            // When p is the dividend, divisors f qualify if f·(p/f) is a fact. For example, p = 12
            // with all tables gives 2, 3, 4 and 6, but not 1, since 12 is no factor. Otherwise p
            // is the divisor, and p·f is offered as the dividend.
            if (pLeft) {
                if (f > 0 && p % f == 0 && inDomain(ops, f) && isTableFact(s, f, p / f))
                    out << f;
            } else if (p > 0 && inDomain(ops, p * f) && isTableFact(s, p, f)) {
                out << p * f;
            }
        }
        break;
    }
    return out;
}

// The first operand of a step: anything the operand domain holds within 0..cap (a dividend
// a product of the set's facts).
QList<int> firsts(const PracticeSet &s, const Domain &ops, QChar sign, int cap)
{
    QList<int> out;
    const Kind k = kindOfPrinted(sign);
    // Subtraction may start anywhere up to the domain's top, since its value only shrinks; other
    // signs start within the cap.
    const Domain d = ops.within(0, k == Kind::Subtraction ? ops.hi : cap);
    for (int i = 0; i < d.count(); ++i) {
        const int v = d.at(i);
        // A first factor of × must lie in the factor range. Dividends are not filtered here;
        // partners gives no divisor for an x that is no product of a fact.
        if (k == Kind::Multiplication && !(v >= (s.byRange ? s.factorMin : 1) && v <= (s.byRange ? s.factorMax : 9)))
            continue;
        out << v;
    }
    return out;
}

std::optional<Question> tryTwoStep(const PracticeSet &s, Kind kind, const Shape &sh, RandomSource &rng)
{
    const Domain ops = operandDomain(s);
    const int cap = twoStepCap(s);
    const bool later = laterStepFirst({sh.s1, sh.s2}, sh.brackets);
    // The inner step first, then the outer one around its value.
    const QChar inner = later ? sh.s2 : sh.s1, outer = later ? sh.s1 : sh.s2;
    int x = 0, y = 0;
    const Kind ik = kindOfPrinted(inner);
    // Inner × and ÷ take two factors from the list: ÷ is built as f1·f2 ÷ f1. For example, f1 = 3
    // and f2 = 4 give 12 ÷ 3. The numbers are checked against the operand domain only by
    // twoStepValue.
    if (ik == Kind::Multiplication || ik == Kind::Division) {
        const QList<int> fs = factorList(s);
        const int f1 = fs[pick(0, int(fs.size()) - 1, rng)], f2 = fs[pick(0, int(fs.size()) - 1, rng)];
        if (ik == Kind::Multiplication)
            x = f1, y = f2;
        else
            x = f1 * f2, y = f1;
    } else {
        const Domain xs = ops.within(0, ik == Kind::Subtraction ? ops.hi : cap);
        if (xs.count() == 0)
            return std::nullopt;
        x = xs.at(pick(0, xs.count() - 1, rng));
        const Domain ys = ik == Kind::Addition ? ops.within(0, cap - x) : ops.within(0, x);
        if (ys.count() == 0)
            return std::nullopt;
        y = ys.at(pick(0, ys.count() - 1, rng));
    }
    bool carried = false;
    const auto p = setStep(s, inner, x, y, cap, carried);
    if (!p)
        return std::nullopt;
    // The outer step takes p as its left side unless the later step goes first, in which case z
    // stands left of p.
    const QList<int> zs = partners(s, ops, outer, *p, !later, cap);
    if (zs.isEmpty())
        return std::nullopt;
    const int z = zs[pick(0, int(zs.size()) - 1, rng)];
    // Operands are placed in printed order: z sg[0] (x sg[1] y) when the later step goes first,
    // otherwise (x sg[0] y) sg[1] z. twoStepQuestion then checks the whole question.
    return twoStepQuestion(s, kind, later ? QList<int>{z, x, y} : QList<int>{x, y, z}, sh);
}

// Every two-step question of the kind, from a random place when rng is given, up to the
// walk's budget; `exhausted` tells a search cut short from one that found nothing.
std::optional<Question> walkTwoStep(const PracticeSet &s, Kind kind, RandomSource *rng, bool *exhausted)
{
    const QList<Shape> shapes = twoStepShapes(s, kind);
    const Domain ops = operandDomain(s);
    const int cap = twoStepCap(s);
    // The budget counts whole candidates (x, y, z) checked, across all shapes together.
    qint64 budget = kWalkBudget;
    const auto start = [&](qsizetype n) { return rng && n > 0 ? pick(0, int(n) - 1, *rng) : 0; };
    const int first = start(shapes.size());
    for (int si = 0; si < shapes.size(); ++si) {
        const Shape &sh = shapes[(first + si) % shapes.size()];
        const bool later = laterStepFirst({sh.s1, sh.s2}, sh.brackets);
        const QChar inner = later ? sh.s2 : sh.s1, outer = later ? sh.s1 : sh.s2;
        const QList<int> xs = firsts(s, ops, inner, cap);
        const int x0 = start(xs.size());
        for (int xi = 0; xi < xs.size(); ++xi) {
            const int x = xs[(x0 + xi) % xs.size()];
            const QList<int> ys = partners(s, ops, inner, x, true, cap);
            for (int y : ys) {
                bool carried = false;
                const auto p = setStep(s, inner, x, y, cap, carried);
                if (!p)
                    continue;
                for (int z : partners(s, ops, outer, *p, !later, cap)) {
                    // Running out of budget is reported through exhausted, which tells a cut-short
                    // search from one that found nothing.
                    if (--budget < 0) {
                        if (exhausted)
                            *exhausted = true;
                        return std::nullopt;
                    }
                    if (auto q = twoStepQuestion(s, kind, later ? QList<int>{z, x, y} : QList<int>{x, y, z}, sh))
                        return q;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<Question> drawTwoStep(const PracticeSet &s, Kind kind, RandomSource *rng)
{
    const QList<Shape> shapes = twoStepShapes(s, kind);
    if (shapes.isEmpty())
        return std::nullopt;
    // 256 random tries (4 × kTries) come first, each with a random shape.
    if (rng)
        for (int i = 0; i < 4 * kTries; ++i)
            if (auto q = tryTwoStep(s, kind, shapes[pick(0, int(shapes.size()) - 1, *rng)], *rng))
                return q;
    // A walk from a random place can use up its budget where the fixed walk would not, so without
    // a find it falls back to the walk from the start.
    if (auto q = walkTwoStep(s, kind, rng, nullptr))
        return q;
    // Cut short from a random place: the walk from the start is the one whyNoQuestion made.
    return rng ? walkTwoStep(s, kind, nullptr, nullptr) : std::nullopt;
}

// The set draws this kind by one of the newer forms.
bool newFormKind(const PracticeSet &s, Kind kind)
{
    // Two steps override the kind-by-kind forms for every kind.
    if (s.steps == 2)
        return true;
    switch (kind) {
    case Kind::Addition:
    case Kind::Subtraction: return s.compare != CompareRule::Off;
    case Kind::Multiplication: return s.byMultiplicand;
    case Kind::Division: return s.remainder || s.byDividend;
    }
    return false;
}

std::optional<Question> drawNewForm(const PracticeSet &s, Kind kind, RandomSource *rng)
{
    if (s.steps == 2)
        return drawTwoStep(s, kind, rng);
    switch (kind) {
    case Kind::Addition:
    case Kind::Subtraction:
        if (rng)
            return drawCompare(s, kind, *rng);
        return std::nullopt; // compare is decided side by side in whyNewForm
    case Kind::Multiplication: return drawBigProduct(s, rng);
    case Kind::Division:
        if (s.byDividend)
            return drawBigQuotient(s, rng);
        return drawTableRemainder(s, rng);
    }
    return std::nullopt;
}

bool obeysNewForm(const Question &q, const PracticeSet &s)
{
    // A plain shape has no compare side, no remainder and no right value.
    const bool plainShape = q.form == Form::Plain && q.right.isEmpty() && q.rightSigns.isEmpty() &&
                            q.remainder == 0 && q.rightValue == 0;
    if (s.steps == 2) {
        // Two-step questions are only ever drawn with the result blank, so any other blank is
        // refused.
        if (!plainShape || q.blank != 0)
            return false;
        const auto v = twoStepValue(s, q.kind, q.operands, q.signs, q.brackets);
        return v && *v == q.result && q.answer == q.result;
    }
    switch (q.kind) {
    case Kind::Addition:
    case Kind::Subtraction: return obeysCompare(q, s);
    case Kind::Multiplication:
        return plainShape && q.brackets == Brackets::None && q.operands.size() == 2 &&
               q.signs == QList<QChar>{kindSign(Kind::Multiplication)} &&
               bigProductOk(s, q.operands[0], q.operands[1]) && q.result == q.operands[0] * q.operands[1] &&
               blankPlaces(s, q.kind, q.operands).contains(q.blank) &&
               q.answer == (q.blank == 0 ? q.result : q.operands[q.blank - 1]);
    case Kind::Division: {
        if (q.operands.size() != 2 || q.signs != QList<QChar>{kindSign(Kind::Division)} ||
            q.brackets != Brackets::None || !q.right.isEmpty() || q.operands[1] <= 0)
            return false;
        const int n = q.operands[0], d = q.operands[1];
        // The Division branch is reached only when byDividend or remainder is set, so without
        // byDividend this is a remainder set from the tables.
        const bool numbersOk = s.byDividend ? bigQuotientOk(s, n, d) : tableRemainderOk(s, n, d);
        if (!numbersOk)
            return false;
        // The whole question must equal the one remainderQuestion builds, including result,
        // remainder, answer and default blank.
        if (s.remainder)
            return q == remainderQuestion(n, d);
        return plainShape && q.result == n / d && blankPlaces(s, q.kind, q.operands).contains(q.blank) &&
               q.answer == (q.blank == 0 ? q.result : q.operands[q.blank - 1]);
    }
    }
    return false;
}

std::optional<QString> whyNewForm(const PracticeSet &s, Kind kind)
{
    if (s.steps == 2) {
        bool exhausted = false;
        // With no shapes the walk is skipped and exhausted stays false, so the reply lists the
        // set's conditions instead of calling them too narrow.
        if (!twoStepShapes(s, kind).isEmpty() && walkTwoStep(s, kind, nullptr, &exhausted))
            return std::nullopt;
        if (exhausted)
            return QStringLiteral("这样的两步计算题太少了，找不到可出的题：请放宽数的范围，或减少条件。");
        QStringList terms;
        terms << QStringLiteral("三个数都在 %1 之间").arg(rangeText(s.operandMin, s.operandMax));
        if (s.wholeHundreds)
            terms << QStringLiteral("都是整百数");
        else if (s.wholeTens)
            terms << QStringLiteral("都是整十数");
        terms << QStringLiteral("每一步的得数都在 0 到 %1 之间").arg(twoStepCap(s));
        if (s.resultMin > 0)
            terms << QStringLiteral("得数至少是 %1").arg(s.resultMin);
        terms << QStringLiteral("乘除用%1的口诀").arg(smallFactorsText(s));
        if (s.brackets == BracketRule::Always)
            terms << QStringLiteral("还要带小括号");
        if (s.carry == Carry::With)
            terms << QStringLiteral("并且要进位或退位");
        else if (s.carry == Carry::Without)
            terms << QStringLiteral("并且不进位、不退位");
        return QStringLiteral("没有这样的%1两步计算题：%2。").arg(kindName(kind), terms.join(QStringLiteral("，")));
    }
    switch (kind) {
    case Kind::Addition:
    case Kind::Subtraction:
        // Every compare question needs a left side from the plain set.
        if (auto why = whyNoQuestion(leftSetOf(s), kind))
            return why;
        // Only Sum must have a right-side question; Number and Either can always fall back to a
        // number.
        if (s.compare == CompareRule::Sum) {
            const PracticeSet rs = rightSetOf(s);
            for (Kind k : sumKinds(s))
                if (!whyNoQuestion(rs, k))
                    return std::nullopt;
            return QStringLiteral("比大小的右边要一道两个数的加法或减法题，这个练习单里没有这样的题。");
        }
        return std::nullopt;
    case Kind::Multiplication:
        // Without rng drawBigProduct tries every pair from the start, so nullopt means no pair
        // exists at all.
        if (drawBigProduct(s, nullptr))
            return std::nullopt;
        return QStringLiteral("没有这样的乘法题：多位数在 %1 之间%2%3，另一个因数是 %4，积不超过 %5。")
            .arg(rangeText(s.multiplicandMin, s.multiplicandMax),
                 s.wholeBig ? QStringLiteral("，是整十、整百数") : QString(),
                 s.digitwise ? QStringLiteral("，乘的时候不进位") : QString(), smallFactorsText(s))
            .arg(kMaxNew);
    case Kind::Division:
        if (s.byDividend) {
            if (drawBigQuotient(s, nullptr))
                return std::nullopt;
            return QStringLiteral("没有这样的除法题：被除数在 %1 之间%2%3，除数是 %4，%5。")
                .arg(rangeText(s.dividendMin, s.dividendMax),
                     s.wholeBig ? QStringLiteral("，是整十、整百数") : QString(),
                     s.digitwise ? QStringLiteral("，每一位都能被除数整除") : QString(), smallFactorsText(s),
                     s.remainder ? QStringLiteral("还要有余数") : QStringLiteral("要能整除"));
        }
        if (drawTableRemainder(s, nullptr))
            return std::nullopt;
        return QStringLiteral("有余数的除法，除数至少要是 2：所选的口诀里没有这样的除法。");
    }
    return std::nullopt;
}


} // namespace

// Any column of p + x whose digits make ten or more.
bool carries(int p, int x)
{
    // Columns are compared while both numbers still have digits. For example, 27 + 15 carries (7 +
    // 5), 20 + 15 does not, and 95 + 5 carries in the units.
    for (; p > 0 && x > 0; p /= 10, x /= 10)
        if (p % 10 + x % 10 >= 10)
            return true;
    return false;
}

// Any column of p - x (p >= x) whose digit of p is smaller than that of x: the first such
// column borrows, and a borrow only makes later columns smaller still.
bool borrows(int p, int x)
{
    // For example, 32 − 15 borrows (2 < 5) and 35 − 12 does not. The loop stops when x runs out of
    // digits.
    for (; x > 0; p /= 10, x /= 10)
        if (p % 10 < x % 10)
            return true;
    return false;
}


bool isWellFormed(const PracticeSet &s)
{
    const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    bool anyTable = false;
    for (int t = 1; t <= 9; ++t)
        anyTable = anyTable || s.tables[static_cast<std::size_t>(t)];
    // Each minimum must lie in 0..its cap and each maximum in minimum..cap. terms must be 2 or 3
    // and steps 1 or 2. tables[0] must be false, and at least one table (or byRange) and one
    // others flag must be set.
    return in(s.operandMin, 0, kMaxOperand) && in(s.operandMax, s.operandMin, kMaxOperand) &&
           in(s.resultMin, 0, kMaxResult) && in(s.resultMax, s.resultMin, kMaxResult) &&
           (s.terms == 2 || s.terms == 3) && !s.tables[0] && (anyTable || s.byRange) &&
           in(s.factorMin, 0, kMaxFactor) && in(s.factorMax, s.factorMin, kMaxFactor) &&
           in(s.roundLength, 0, kMaxRound) && in(s.secondMin, 0, kMaxOperand) &&
           in(s.secondMax, s.secondMin, kMaxOperand) && (s.steps == 1 || s.steps == 2) &&
           std::any_of(s.others.begin(), s.others.end(), [](bool b) { return b; }) &&
           in(s.multiplicandMin, 0, kMaxNew) && in(s.multiplicandMax, s.multiplicandMin, kMaxNew) &&
           in(s.dividendMin, 0, kMaxNew) && in(s.dividendMax, s.dividendMin, kMaxNew);
}

std::optional<QString> whyNoQuestion(const PracticeSet &s, Kind kind)
{
    // Checks run in this order: the kind is missing, the set is malformed, a newer form applies,
    // then the plain add/sub or table case.
    if (!s.has(kind))
        return QStringLiteral("这个练习单里没有%1。").arg(kindName(kind));
    if (!isWellFormed(s))
        return QStringLiteral("练习单里有不对的设置：最小的数不能大于最大的数，数也不能超出允许的范围。");
    if (newFormKind(s, kind))
        return whyNewForm(s, kind);
    if (kind == Kind::Addition || kind == Kind::Subtraction) {
        // isWellFormed already ensured operandMin ≤ operandMax, so the domain can be empty only
        // when snapping to tens or hundreds leaves nothing. That is why the message names those.
        if (operandDomain(s).count() == 0)
            return QStringLiteral("在 %1 之间没有%2。")
                .arg(rangeText(s.operandMin, s.operandMax),
                     s.wholeHundreds ? QStringLiteral("整百数") : QStringLiteral("整十数"));
        if (secondDomain(s).count() == 0)
            return QStringLiteral("第二个数的范围里没有可用的数。");
        if (walkAddSub(s, kind, nullptr))
            return std::nullopt;
        QStringList terms;
        terms << QStringLiteral("%1个数都在 %2 之间").arg(s.terms == 3 ? QStringLiteral("三") : QStringLiteral("两"),
                                                      rangeText(s.operandMin, s.operandMax));
        if (s.bySecond)
            terms << QStringLiteral("第二个数在 %1 之间").arg(rangeText(s.secondMin, s.secondMax));
        if (s.wholeHundreds)
            terms << QStringLiteral("都是整百数");
        else if (s.wholeTens)
            terms << QStringLiteral("都是整十数");
        else if (s.secondTens)
            terms << QStringLiteral("第二个数是整十数");
        terms << QStringLiteral("得数在 %1 之间").arg(rangeText(s.resultMin, s.resultMax));
        if (s.terms == 3)
            terms << QStringLiteral("每一步的得数都不超过 %1").arg(s.resultMax);
        const QString carryWord = kind == Kind::Addition ? QStringLiteral("进位") : QStringLiteral("退位");
        if (s.carry == Carry::With)
            terms << QStringLiteral("并且要%1").arg(carryWord);
        else if (s.carry == Carry::Without)
            terms << QStringLiteral("并且不%1").arg(carryWord);
        return QStringLiteral("没有这样的%1题：%2。").arg(kindName(kind), terms.join(QStringLiteral("，")));
    }
    if (tableFacts(s, kind).isEmpty())
        return QStringLiteral("%1的范围里没有可出的题。").arg(kindName(kind));
    // The facts exist, so drawTable can fail only when none of them leaves a blank place, as when
    // every fact is 0 × 0.
    if (!drawTable(s, kind, nullptr))
        return QStringLiteral("%1都是 0，空格在%2上的题没有唯一的答案。")
            .arg(kind == Kind::Multiplication ? QStringLiteral("因数") : QStringLiteral("被除数"),
                 kind == Kind::Multiplication ? QStringLiteral("因数") : QStringLiteral("除数"));
    return std::nullopt;
}

std::optional<QString> whyRefused(const PracticeSet &s)
{
    // Reports the first reason found for kinds 1–4 in order, after checking that at least one kind
    // is chosen.
    if (std::none_of(s.kinds.begin(), s.kinds.end(), [](bool b) { return b; }))
        return QStringLiteral("练习单里至少要选一种算法（加、减、乘、除）。");
    for (int k = 1; k <= 4; ++k) {
        const auto kind = static_cast<Kind>(k);
        if (s.has(kind))
            if (auto why = whyNoQuestion(s, kind))
                return why;
    }
    return std::nullopt;
}

std::optional<Question> drawQuestion(const PracticeSet &s, Kind kind, RandomSource &rng)
{
    // A malformed set draws nothing, so callers are expected to run whyRefused first.
    if (!s.has(kind) || !isWellFormed(s))
        return std::nullopt;
    if (newFormKind(s, kind))
        return drawNewForm(s, kind, &rng);
    if (kind == Kind::Multiplication || kind == Kind::Division)
        return drawTable(s, kind, &rng);
    // Random tries come before the walk because they spread questions evenly; the walk starts at a
    // random place, but nearby finds cluster.
    for (int i = 0; i < kTries; ++i)
        if (auto q = tryAddSub(s, kind, rng))
            return q;
    return walkAddSub(s, kind, &rng);
}

bool obeys(const Question &q, const PracticeSet &s)
{
    // Each operand after the first needs its own sign.
    if (!s.has(q.kind) || !isWellFormed(s) || q.operands.size() != q.signs.size() + 1)
        return false;
    if (newFormKind(s, q.kind))
        return obeysNewForm(q, s);
    if (q.form != Form::Plain || q.brackets != Brackets::None || q.remainder != 0 || !q.right.isEmpty() ||
        !q.rightSigns.isEmpty() || q.rightValue != 0)
        return false;
    if (q.signs.value(0) != kindSign(q.kind))
        return false;
    // The blank, and the answer that fills it.
    if (q.blank < 0 || q.blank > q.operands.size())
        return false;
    // The blank must be one of the places drawing could choose for these operands, and the answer
    // must be the number it hides.
    const QList<int> places = blankPlaces(s, q.kind, q.operands);
    if (!places.contains(q.blank) || q.answer != (q.blank == 0 ? q.result : q.operands[q.blank - 1]))
        return false;

    if (q.kind == Kind::Multiplication || q.kind == Kind::Division) {
        if (q.operands.size() != 2)
            return false;
        std::pair<int, int> fact;
        if (q.kind == Kind::Multiplication) {
            fact = {q.operands[0], q.operands[1]};
            if (q.result != fact.first * fact.second)
                return false;
        } else {
            // A division is checked as the fact (divisor, quotient), which matches tableFacts
            // listing the divisor first.
            fact = {q.operands[1], q.result};
            if (fact.first == 0 || q.operands[0] != fact.first * fact.second)
                return false;
        }
        return tableFacts(s, q.kind).contains(fact);
    }

    if (q.operands.size() != s.terms)
        return false;
    // With three terms, the second sign must be one that secondSigns allows for the set's chain
    // rule.
    if (s.terms == 3 && !secondSigns(s, q.kind).contains(q.signs[1]))
        return false;
    const Domain ops = operandDomain(s);
    int p = q.operands[0];
    bool carried = false;
    const Domain bops = secondDomain(s);
    // Operand 1 is judged by the second-operand domain and all others by the operand domain, as in
    // the drawing.
    for (int i = 0; i < q.operands.size(); ++i) {
        const int x = q.operands[i];
        if (!inDomain(i == 1 ? bops : ops, x))
            return false;
        if (i == 0)
            continue;
        const QChar sign = q.signs[i - 1];
        if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
            return false;
        if (sign == QLatin1Char('-') && x > p)
            return false;
        carried = carried || stepCarries(sign, p, x);
        p = apply(sign, p, x);
        // Each partial result must stay within 0..resultMax, which matches the 0..resultMax limit
        // used for the first step when drawing three terms.
        if (p < 0 || p > s.resultMax)
            return false;
    }
    // Only the final result needs to reach resultMin, and carrying is judged over all steps.
    return p == q.result && p >= s.resultMin && carryOk(s.carry, carried);
}

QList<PracticeSet> readyMadeSets()
{
    // These lambdas leave operandMin at the PracticeSet default, so only sets that assign it, like
    // the carry-addition one, raise it.
    const auto addSub = [](const QString &name, bool add, bool sub, int opMax, int resMax) {
        PracticeSet s;
        s.name = name;
        s.kinds = {add, sub, false, false};
        s.operandMax = opMax;
        s.resultMax = resMax;
        return s;
    };
    const auto tables = [](const QString &name, bool mul, bool div, int from, int to) {
        PracticeSet s;
        s.name = name;
        s.kinds = {false, false, mul, div};
        for (int t = 1; t <= 9; ++t)
            s.tables[static_cast<std::size_t>(t)] = t >= from && t <= to;
        return s;
    };

    QList<PracticeSet> sets;
    sets << addSub(QStringLiteral("10以内加减法"), true, true, 10, 10);
    sets << addSub(QStringLiteral("20以内加减法"), true, true, 20, 20);

    PracticeSet s = addSub(QStringLiteral("20以内进位加法"), true, false, 9, 20);
    // Addends 1..9 with sums up to 20 and a required carry give only sums from 10 to 18.
    s.operandMin = 1;
    s.carry = Carry::With;
    sets << s;

    s = addSub(QStringLiteral("20以内退位减法"), false, true, 20, 20);
    s.carry = Carry::With;
    sets << s;

    s = addSub(QStringLiteral("20以内连加连减"), true, true, 20, 20);
    s.terms = 3;
    s.chain = Chain::Any;
    sets << s;

    s = addSub(QStringLiteral("20以内加减法填空"), true, true, 20, 20);
    s.blank = BlankPlace::Operand;
    sets << s;

    s = addSub(QStringLiteral("整十数加减"), true, true, 100, 100);
    s.wholeTens = true;
    sets << s;

    sets << addSub(QStringLiteral("100以内加减法"), true, true, 100, 100);

    s = addSub(QStringLiteral("100以内进位加法"), true, false, 100, 100);
    s.carry = Carry::With;
    sets << s;

    s = addSub(QStringLiteral("100以内退位减法"), false, true, 100, 100);
    s.carry = Carry::With;
    sets << s;

    sets << tables(QStringLiteral("2-5的乘法口诀"), true, false, 2, 5);
    sets << tables(QStringLiteral("6-9的乘法口诀"), true, false, 6, 9);
    sets << tables(QStringLiteral("表内乘法"), true, false, 1, 9);
    sets << tables(QStringLiteral("表内除法"), false, true, 1, 9);
    sets << tables(QStringLiteral("表内乘除法"), true, true, 1, 9);
    return sets;
}

} // namespace sumwick::engine
