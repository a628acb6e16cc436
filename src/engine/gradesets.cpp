/*
 * Builds the built-in list of practice sets, grouped by school term, from two local helpers. One
 * helper fills a set for addition and subtraction ranges, the other for chosen multiplication
 * tables. gradeSets keeps a single working set s and appends a copy of it after each adjustment.
 * Before most entries s is overwritten with a fresh helper result, so an entry differs from the
 * defaults only in the fields set after that assignment. The bracketed two-step entry is the
 * exception: it reuses the previous entry and changes only the name and the bracket rule.
 */
#include "sumwick/engine/practiceset.h"

namespace sumwick::engine {

namespace {

// The full-width space teachers put between a term and its topic.
QString named(const char *term, const char *topic)
{
    return QString::fromUtf8(term) + QChar(0x3000) + QString::fromUtf8(topic);
}

// Only the addition and subtraction flags come from the arguments. The minimum, maximum and result
// cap are stored exactly as given, so keeping min ≤ max is the caller's job. Every other field
// keeps its PracticeSet default.
PracticeSet addSub(const char *term, const char *topic, bool add, bool sub, int opMin, int opMax, int resMax)
{
    PracticeSet s;
    s.name = named(term, topic);
    s.kinds = {add, sub, false, false};
    s.operandMin = opMin;
    s.operandMax = opMax;
    s.resultMax = resMax;
    return s;
}

// Sets tables[t] for each t in 1..9: true inside from..to and false outside. For example, from 2
// to 6 marks indices 2 through 6. Index 0 is never written.
PracticeSet tables(const char *term, const char *topic, bool mul, bool div, int from, int to)
{
    PracticeSet s;
    s.name = named(term, topic);
    s.kinds = {false, false, mul, div};
    for (int t = 1; t <= 9; ++t)
        s.tables[std::size_t(t)] = t >= from && t <= to;
    return s;
}

} // namespace

QList<PracticeSet> gradeSets()
{
    QList<PracticeSet> sets;
    const char *g1a = "一年级上", *g1b = "一年级下", *g2a = "二年级上", *g2b = "二年级下", *g3a = "三年级上",
               *g3b = "三年级下";

    sets << addSub(g1a, "10以内加减法", true, true, 0, 10, 10);
    // s is overwritten with a fresh helper result before each later entry, so flags such as terms
    // or carry do not carry over into the next set.
    PracticeSet s = addSub(g1a, "10以内连加连减", true, true, 0, 10, 10);
    s.terms = 3;
    s.chain = Chain::Any;
    sets << s;
    s = addSub(g1a, "20以内不进位加法和不退位减法", true, true, 0, 20, 20);
    s.carry = Carry::Without;
    sets << s;
    // Addends run from 1 to 9 with a sum of at most 20, and carrying is required. Together these
    // leave only sums from 10 to 18.
    s = addSub(g1a, "20以内进位加法", true, false, 1, 9, 20);
    s.carry = Carry::With;
    sets << s;
    s = addSub(g1a, "比大小（20以内）", true, true, 0, 20, 20);
    s.compare = CompareRule::Either;
    sets << s;

    s = addSub(g1b, "20以内退位减法", false, true, 0, 20, 20);
    s.carry = Carry::With;
    sets << s;
    s = addSub(g1b, "整十数加减", true, true, 0, 100, 100);
    s.wholeTens = true;
    sets << s;
    s = addSub(g1b, "两位数加减一位数", true, true, 10, 99, 100);
    s.bySecond = true;
    s.secondMin = 1;
    s.secondMax = 9;
    sets << s;
    s = addSub(g1b, "两位数加减整十数", true, true, 10, 99, 100);
    s.bySecond = true;
    s.secondMin = 10;
    s.secondMax = 90;
    s.secondTens = true;
    sets << s;

    s = addSub(g2a, "100以内进位加法", true, false, 0, 100, 100);
    s.carry = Carry::With;
    sets << s;
    s = addSub(g2a, "100以内退位减法", false, true, 0, 100, 100);
    s.carry = Carry::With;
    sets << s;
    s = addSub(g2a, "100以内连加连减", true, true, 0, 100, 100);
    s.terms = 3;
    s.chain = Chain::Any;
    sets << s;
    sets << tables(g2a, "2-6的乘法口诀", true, false, 2, 6);
    sets << tables(g2a, "7-9的乘法口诀", true, false, 7, 9);
    sets << tables(g2a, "表内乘法", true, false, 1, 9);

    sets << tables(g2b, "表内除法（2-6）", false, true, 2, 6);
    sets << tables(g2b, "表内除法（7-9）", false, true, 7, 9);
    s = tables(g2b, "有余数的除法", false, true, 2, 9);
    s.remainder = true;
    sets << s;
    // Turning on all four kinds after addSub, together with steps = 2, makes this a two-step mixed
    // set, which is routed to the two-step drawing.
    s = addSub(g2b, "两步混合运算", true, true, 0, 100, 100);
    s.kinds = {true, true, true, true};
    s.steps = 2;
    sets << s;
    // s still holds the previous two-step set, so this entry keeps all of its fields and changes
    // only the name and the bracket rule.
    s.name = named(g2b, "带小括号的混合运算");
    s.brackets = BracketRule::Always;
    sets << s;
    s = addSub(g2b, "整百数加减", true, true, 100, 900, 999);
    s.wholeHundreds = true;
    sets << s;

    s = addSub(g3a, "两位数加减两位数", true, true, 10, 99, 198);
    sets << s;
    s = addSub(g3a, "几百几十加减", true, true, 100, 990, 999);
    s.wholeTens = true;
    sets << s;
    // Tables 2..9 supply the one-digit factor. The multiplicand range 10..900 is filtered by
    // wholeBig down to whole tens and hundreds.
    s = tables(g3a, "整十、整百数乘一位数", true, false, 2, 9);
    s.byMultiplicand = true;
    s.multiplicandMin = 10;
    s.multiplicandMax = 900;
    s.wholeBig = true;
    sets << s;
    s = tables(g3a, "两位数乘一位数（不进位）", true, false, 2, 9);
    s.byMultiplicand = true;
    s.multiplicandMin = 11;
    s.multiplicandMax = 99;
    s.digitwise = true;
    sets << s;

    // The division counterpart of the entries above: the dividend comes from its own range, the
    // divisor from tables 2..9, and wholeBig or digitwise narrow the choice.
    s = tables(g3b, "整十、整百数除以一位数", false, true, 2, 9);
    s.byDividend = true;
    s.dividendMin = 10;
    s.dividendMax = 900;
    s.wholeBig = true;
    sets << s;
    s = tables(g3b, "两位数除以一位数（口算）", false, true, 2, 9);
    s.byDividend = true;
    s.dividendMin = 10;
    s.dividendMax = 99;
    s.digitwise = true;
    sets << s;
    return sets;
}

} // namespace sumwick::engine
