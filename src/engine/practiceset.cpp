#include "sumwick/engine/practiceset.h"

#include "sumwick/engine/answer.h"

#include <algorithm>
#include <functional>

namespace sumwick::engine {

namespace {

// Random tries before walking the candidates; a set whose questions are this rare is
// better served by the walk.
constexpr int kTries = 64;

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
    const int span = hi - lo + 1;
    const int k = static_cast<int>(static_cast<double>(rng.next()) * span);
    return lo + std::clamp(k, 0, span - 1);
}

// The numbers lo, lo + step, ... hi (hi on the grid), or none when lo > hi.
struct Domain {
    int lo = 0;
    int hi = -1;
    int step = 1;
    int count() const { return lo > hi ? 0 : (hi - lo) / step + 1; }
    int at(int i) const { return lo + i * step; }
    // The part of the domain inside x..y.
    Domain within(int x, int y) const
    {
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
    const Domain all{s.operandMin, s.operandMax, 1};
    return s.wholeTens ? Domain{s.operandMin, s.operandMax, 10}.within(s.operandMin, s.operandMax) : all;
}

bool stepCarries(QChar sign, int p, int x)
{
    return sign == QLatin1Char('+') ? carries(p, x) : borrows(p, x);
}

int apply(QChar sign, int p, int x) { return sign == QLatin1Char('+') ? p + x : p - x; }

// The operands x that keep p (sign) x within lo..hi.
Domain stepDomain(const Domain &ops, QChar sign, int p, int lo, int hi)
{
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
    return carry == Carry::Any || (carry == Carry::With) == carried;
}

// The places the blank may take in a question: 0 the result, i the i-th operand. An operand
// place whose number the rest does not fix (0 × □ = 0) is left out.
QList<int> blankPlaces(const PracticeSet &s, Kind kind, const QList<int> &ops)
{
    QList<int> places;
    if (s.blank != BlankPlace::Operand)
        places << 0;
    if (s.blank == BlankPlace::Result)
        return places;
    for (int i = 0; i < ops.size(); ++i) {
        bool fixed = true;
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
    q.blank = rng ? places[pick(0, static_cast<int>(places.size()) - 1, *rng)] : places.first();
    q.answer = q.blank == 0 ? result : q.operands[q.blank - 1];
    return q;
}

// --- addition and subtraction ---

// Tries one random question; nullopt when the draw missed the set.
std::optional<Question> tryAddSub(const PracticeSet &s, Kind kind, RandomSource &rng)
{
    const Domain ops = operandDomain(s);
    if (ops.count() == 0)
        return std::nullopt;
    const QChar s1 = kindSign(kind);
    const QList<QChar> seconds = secondSigns(s, kind);
    const QChar s2 = seconds[pick(0, static_cast<int>(seconds.size()) - 1, rng)];
    const bool three = s.terms == 3;
    const int a = ops.at(pick(0, ops.count() - 1, rng));
    const Domain bs = three ? stepDomain(ops, s1, a, 0, s.resultMax)
                            : stepDomain(ops, s1, a, s.resultMin, s.resultMax);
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
    const auto start = [&](const Domain &d) { return rng && d.count() > 0 ? pick(0, d.count() - 1, *rng) : 0; };
    const QChar s1 = kindSign(kind);
    QList<QChar> seconds = secondSigns(s, kind);
    if (rng && seconds.size() == 2 && pick(0, 1, *rng) == 1)
        std::swap(seconds[0], seconds[1]);
    const bool three = s.terms == 3;
    std::optional<Question> found;
    for (const QChar s2 : seconds) {
        walk(ops, start(ops), [&](int a) {
            const Domain bs = three ? stepDomain(ops, s1, a, 0, s.resultMax)
                                    : stepDomain(ops, s1, a, s.resultMin, s.resultMax);
            return walk(bs, start(bs), [&](int b) {
                const bool carried = stepCarries(s1, a, b);
                const int p = apply(s1, a, b);
                if (!three) {
                    if (carryOk(s.carry, carried))
                        found = finish(s, kind, {a, b}, {s1}, p, rng);
                    return found.has_value();
                }
                if (carried && s.carry == Carry::Without)
                    return false;
                const Domain cs = stepDomain(ops, s2, p, s.resultMin, s.resultMax);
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
    QList<std::pair<int, int>> facts;
    const int lo = s.byRange ? s.factorMin : 1;
    const int hi = s.byRange ? s.factorMax : 9;
    for (int x = lo; x <= hi; ++x) {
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
    return finish(s, kind, {f.first * f.second, f.first}, {kindSign(Kind::Division)}, f.second, rng);
}

std::optional<Question> drawTable(const PracticeSet &s, Kind kind, RandomSource *rng)
{
    const QList<std::pair<int, int>> facts = tableFacts(s, kind);
    const int n = static_cast<int>(facts.size());
    const int start = rng && n > 0 ? pick(0, n - 1, *rng) : 0;
    for (int i = 0; i < n; ++i) {
        if (auto q = tableQuestion(s, kind, facts[(start + i) % n], rng))
            return q;
    }
    return std::nullopt;
}

QString rangeText(int lo, int hi) { return QStringLiteral("%1 到 %2").arg(lo).arg(hi); }

} // namespace

// Any column of p + x whose digits make ten or more.
bool carries(int p, int x)
{
    for (; p > 0 && x > 0; p /= 10, x /= 10)
        if (p % 10 + x % 10 >= 10)
            return true;
    return false;
}

// Any column of p - x (p >= x) whose digit of p is smaller than that of x: the first such
// column borrows, and a borrow only makes later columns smaller still.
bool borrows(int p, int x)
{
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
    return in(s.operandMin, 0, kMaxOperand) && in(s.operandMax, s.operandMin, kMaxOperand) &&
           in(s.resultMin, 0, kMaxResult) && in(s.resultMax, s.resultMin, kMaxResult) &&
           (s.terms == 2 || s.terms == 3) && !s.tables[0] && (anyTable || s.byRange) &&
           in(s.factorMin, 0, kMaxFactor) && in(s.factorMax, s.factorMin, kMaxFactor) &&
           in(s.roundLength, 0, kMaxRound);
}

QString questionText(const Question &q, const QString &box)
{
    QStringList parts;
    for (int i = 0; i < q.operands.size(); ++i) {
        if (i > 0)
            parts << QString(q.signs.value(i - 1) == QLatin1Char('-') ? QChar(0x2212) : q.signs.value(i - 1));
        parts << (q.blank == i + 1 ? box : QString::number(q.operands[i]));
    }
    parts << QStringLiteral("=") << (q.blank == 0 ? box : QString::number(q.result));
    return parts.join(QLatin1Char(' '));
}

QString answeredText(const Question &q)
{
    Question full = q;
    full.blank = -1;
    return questionText(full);
}

std::optional<QString> whyNoQuestion(const PracticeSet &s, Kind kind)
{
    if (!s.has(kind))
        return QStringLiteral("这个练习单里没有%1。").arg(kindName(kind));
    if (!isWellFormed(s))
        return QStringLiteral("练习单里有不对的设置：最小的数不能大于最大的数，数也不能超出允许的范围。");
    if (kind == Kind::Addition || kind == Kind::Subtraction) {
        if (operandDomain(s).count() == 0)
            return QStringLiteral("在 %1 之间没有整十数。").arg(rangeText(s.operandMin, s.operandMax));
        if (walkAddSub(s, kind, nullptr))
            return std::nullopt;
        QStringList terms;
        terms << QStringLiteral("%1个数都在 %2 之间").arg(s.terms == 3 ? QStringLiteral("三") : QStringLiteral("两"),
                                                      rangeText(s.operandMin, s.operandMax));
        if (s.wholeTens)
            terms << QStringLiteral("都是整十数");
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
    if (!drawTable(s, kind, nullptr))
        return QStringLiteral("%1都是 0，空格在%2上的题没有唯一的答案。")
            .arg(kind == Kind::Multiplication ? QStringLiteral("因数") : QStringLiteral("被除数"),
                 kind == Kind::Multiplication ? QStringLiteral("因数") : QStringLiteral("除数"));
    return std::nullopt;
}

std::optional<QString> whyRefused(const PracticeSet &s)
{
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
    if (!s.has(kind) || !isWellFormed(s))
        return std::nullopt;
    if (kind == Kind::Multiplication || kind == Kind::Division)
        return drawTable(s, kind, &rng);
    for (int i = 0; i < kTries; ++i)
        if (auto q = tryAddSub(s, kind, rng))
            return q;
    return walkAddSub(s, kind, &rng);
}

bool obeys(const Question &q, const PracticeSet &s)
{
    if (!s.has(q.kind) || !isWellFormed(s) || q.operands.size() != q.signs.size() + 1)
        return false;
    if (q.signs.value(0) != kindSign(q.kind))
        return false;
    // The blank, and the answer that fills it.
    if (q.blank < 0 || q.blank > q.operands.size())
        return false;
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
            fact = {q.operands[1], q.result};
            if (fact.first == 0 || q.operands[0] != fact.first * fact.second)
                return false;
        }
        return tableFacts(s, q.kind).contains(fact);
    }

    if (q.operands.size() != s.terms)
        return false;
    if (s.terms == 3 && !secondSigns(s, q.kind).contains(q.signs[1]))
        return false;
    const Domain ops = operandDomain(s);
    int p = q.operands[0];
    bool carried = false;
    for (int i = 0; i < q.operands.size(); ++i) {
        const int x = q.operands[i];
        if (x < ops.lo || x > ops.hi || (x - ops.lo) % ops.step != 0)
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
        if (p < 0 || p > s.resultMax)
            return false;
    }
    return p == q.result && p >= s.resultMin && carryOk(s.carry, carried);
}

QList<PracticeSet> readyMadeSets()
{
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
