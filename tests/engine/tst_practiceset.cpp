#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/round.h"

#include <QSet>
#include <QTest>

using namespace sumwick::engine;

Q_DECLARE_METATYPE(PracticeSet)
Q_DECLARE_METATYPE(Kind)

namespace {

// The test's own reading of a question, kept apart from the engine's: carrying through the
// digit sums (a + b carries exactly when the digit sums of a and b add up to more than the
// digit sum of a + b), and the blank solved back from the rest of the question.
int digitSum(int v)
{
    int s = 0;
    for (; v > 0; v /= 10)
        s += v % 10;
    return s;
}

bool stepCarries(QChar sign, int p, int x)
{
    if (sign == QLatin1Char('+'))
        return digitSum(p) + digitSum(x) != digitSum(p + x);
    return digitSum(p - x) + digitSum(x) != digitSum(p); // p - x + x carries: p - x borrows
}

QString problem(const Question &q, const PracticeSet &s)
{
    const int n = static_cast<int>(q.operands.size());
    if (!s.has(q.kind))
        return QStringLiteral("kind left out");
    if (q.blank < 0 || q.blank > n)
        return QStringLiteral("no such blank");
    if (s.blank == BlankPlace::Result && q.blank != 0)
        return QStringLiteral("blank not the result");
    if (s.blank == BlankPlace::Operand && q.blank == 0)
        return QStringLiteral("blank not an operand");
    const int shown = q.blank == 0 ? q.result : q.operands[q.blank - 1];
    if (q.answer != shown)
        return QStringLiteral("answer is not the missing number");

    if (q.kind == Kind::Multiplication || q.kind == Kind::Division) {
        if (n != 2)
            return QStringLiteral("two operands");
        const bool mul = q.kind == Kind::Multiplication;
        if (q.signs != QList<QChar>{mul ? QChar(0xD7) : QChar(0xF7)})
            return QStringLiteral("sign");
        const int f1 = mul ? q.operands[0] : q.operands[1];
        const int f2 = mul ? q.operands[1] : q.result;
        if ((mul ? q.result : q.operands[0]) != f1 * f2 || (!mul && f1 == 0))
            return QStringLiteral("arithmetic");
        if (s.byRange) {
            if (std::min(f1, f2) < s.factorMin || std::max(f1, f2) > s.factorMax)
                return QStringLiteral("factor out of range");
        } else if (f1 < 1 || f1 > 9 || f2 < 1 || f2 > 9 ||
                   !(s.tables[std::size_t(f1)] || s.tables[std::size_t(f2)])) {
            return QStringLiteral("not a fact of the chosen tables");
        }
        // A blank factor must be fixed by the rest of the question.
        if (mul && q.blank > 0 && q.operands[2 - q.blank] == 0)
            return QStringLiteral("blank factor not fixed");
        if (!mul && q.blank == 2 && q.operands[0] == 0)
            return QStringLiteral("blank divisor not fixed");
        return {};
    }

    if (n != s.terms)
        return QStringLiteral("number of operands");
    const QChar first = q.kind == Kind::Addition ? QLatin1Char('+') : QLatin1Char('-');
    if (q.signs.value(0) != first)
        return QStringLiteral("first sign");
    if (n == 3) {
        const bool same = q.signs[1] == first;
        if ((s.chain == Chain::Same && !same) || (s.chain == Chain::Mixed && same))
            return QStringLiteral("second sign");
    }
    int p = q.operands[0];
    bool carried = false;
    for (int i = 0; i < n; ++i) {
        const int x = q.operands[i];
        if (x < s.operandMin || x > s.operandMax)
            return QStringLiteral("operand out of range");
        if (s.wholeTens && x % 10 != 0)
            return QStringLiteral("not a whole ten");
        if (i == 0)
            continue;
        const QChar sign = q.signs[i - 1];
        if (sign == QLatin1Char('-') && x > p)
            return QStringLiteral("below zero");
        carried = carried || stepCarries(sign, p, x);
        p = sign == QLatin1Char('+') ? p + x : p - x;
        if (p > s.resultMax)
            return QStringLiteral("partial result too large");
    }
    if (p != q.result)
        return QStringLiteral("arithmetic");
    if (p < s.resultMin)
        return QStringLiteral("result too small");
    if (s.carry == Carry::With && !carried)
        return QStringLiteral("no carrying");
    if (s.carry == Carry::Without && carried)
        return QStringLiteral("carrying");
    return {};
}

PracticeSet addSub(int opMin, int opMax, int resMin, int resMax)
{
    PracticeSet s;
    s.kinds = {true, true, false, false};
    s.operandMin = opMin;
    s.operandMax = opMax;
    s.resultMin = resMin;
    s.resultMax = resMax;
    return s;
}

PracticeSet tablesOf(std::initializer_list<int> tables)
{
    PracticeSet s;
    s.kinds = {false, false, true, true};
    s.tables.fill(false);
    for (int t : tables)
        s.tables[std::size_t(t)] = true;
    return s;
}

PracticeSet with(PracticeSet s, const std::function<void(PracticeSet &)> &change)
{
    change(s);
    return s;
}

QString key(const Question &q) { return questionText(q); }

} // namespace

class TestPracticeSet : public QObject {
    Q_OBJECT

private slots:
    // Each switch and the combinations that interact, drawn thousands of times.
    void drawsObeyTheSet_data()
    {
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<Kind>("kind");
        for (const PracticeSet &s : readyMadeSets())
            for (int k = 1; k <= 4; ++k)
                if (s.has(Kind(k)))
                    QTest::addRow("%s %d", qPrintable(s.name), k) << s << Kind(k);

        const PracticeSet base = addSub(0, 100, 0, 100);
        for (auto carry : {Carry::Any, Carry::Without, Carry::With}) {
            for (int terms : {2, 3}) {
                for (auto chain : {Chain::Same, Chain::Mixed, Chain::Any}) {
                    if (terms == 2 && chain != Chain::Same)
                        continue;
                    for (auto blank : {BlankPlace::Result, BlankPlace::Operand, BlankPlace::Mixed}) {
                        const PracticeSet s = with(base, [&](PracticeSet &p) {
                            p.carry = carry;
                            p.terms = terms;
                            p.chain = chain;
                            p.blank = blank;
                        });
                        for (Kind k : {Kind::Addition, Kind::Subtraction})
                            QTest::addRow("c%d t%d ch%d b%d k%d", int(carry), terms, int(chain),
                                          int(blank), int(k))
                                << s << k;
                    }
                }
            }
        }
        QTest::newRow("results 10 to 100") << addSub(0, 100, 10, 100) << Kind::Addition;
        QTest::newRow("operands 10 to 100, borrow") << with(addSub(10, 100, 0, 100), [](PracticeSet &p) { p.carry = Carry::With; }) << Kind::Subtraction;
        QTest::newRow("whole tens within 1000, carry") << with(addSub(0, 999, 0, 9999), [](PracticeSet &p) {
            p.wholeTens = true;
            p.carry = Carry::With;
            p.terms = 3;
        }) << Kind::Addition;
        QTest::newRow("three digits without borrow") << with(addSub(100, 999, 0, 999), [](PracticeSet &p) {
            p.carry = Carry::Without;
            p.terms = 3;
        }) << Kind::Subtraction;
        QTest::newRow("sevens, blank mixed") << with(tablesOf({7}), [](PracticeSet &p) { p.blank = BlankPlace::Mixed; }) << Kind::Multiplication;
        QTest::newRow("sevens division, blank operand") << with(tablesOf({7}), [](PracticeSet &p) { p.blank = BlankPlace::Operand; }) << Kind::Division;
        QTest::newRow("factors 0 to 12, blank operand") << with(tablesOf({}), [](PracticeSet &p) {
            p.byRange = true;
            p.factorMin = 0;
            p.factorMax = 12;
            p.blank = BlankPlace::Operand;
        }) << Kind::Multiplication;
        QTest::newRow("division 0 to 12, blank mixed") << with(tablesOf({}), [](PracticeSet &p) {
            p.byRange = true;
            p.factorMin = 0;
            p.factorMax = 12;
            p.blank = BlankPlace::Mixed;
        }) << Kind::Division;
    }
    void drawsObeyTheSet()
    {
        QFETCH(PracticeSet, set);
        QFETCH(Kind, kind);
        QVERIFY2(!whyNoQuestion(set, kind), qPrintable(whyNoQuestion(set, kind).value_or(QString())));
        SeededRandom rng(20261213);
        QSet<int> blanks;
        for (int i = 0; i < 3000; ++i) {
            const auto q = drawQuestion(set, kind, rng);
            QVERIFY(q);
            QCOMPARE(q->kind, kind);
            const QString why = problem(*q, set);
            QVERIFY2(why.isEmpty(), qPrintable(questionText(*q) + QStringLiteral(": ") + why));
            QVERIFY2(obeys(*q, set), qPrintable(questionText(*q)));
            blanks.insert(q->blank);
        }
        // Every allowed place of the blank comes up.
        const bool table = kind == Kind::Multiplication || kind == Kind::Division;
        const int n = table ? 2 : set.terms;
        QSet<int> places;
        if (set.blank != BlankPlace::Operand)
            places << 0;
        if (set.blank != BlankPlace::Result)
            for (int i = 1; i <= n; ++i)
                places << i;
        QCOMPARE(blanks, places);
    }

    // Every fact of a small set comes up, and nothing else: the draws against the test's own
    // enumeration of the set.
    void everyFactReached_data()
    {
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("within 5") << addSub(0, 5, 0, 5) << Kind::Addition;
        QTest::newRow("carry within 12") << with(addSub(0, 9, 0, 12), [](PracticeSet &p) { p.carry = Carry::With; }) << Kind::Addition;
        QTest::newRow("borrow, 11 to 18") << with(addSub(2, 18, 0, 9), [](PracticeSet &p) { p.carry = Carry::With; }) << Kind::Subtraction;
        QTest::newRow("mixed chain within 6") << with(addSub(0, 6, 0, 6), [](PracticeSet &p) {
            p.terms = 3;
            p.chain = Chain::Any;
        }) << Kind::Subtraction;
        QTest::newRow("chain without carry within 9") << with(addSub(1, 9, 0, 9), [](PracticeSet &p) {
            p.terms = 3;
            p.carry = Carry::Without;
        }) << Kind::Addition;
        QTest::newRow("only the 7s") << tablesOf({7}) << Kind::Multiplication;
        QTest::newRow("2 to 5, division") << tablesOf({2, 3, 4, 5}) << Kind::Division;
    }
    void everyFactReached()
    {
        QFETCH(PracticeSet, set);
        QFETCH(Kind, kind);
        QSet<QString> all;
        const bool table = kind == Kind::Multiplication || kind == Kind::Division;
        const QChar first = table ? (kind == Kind::Multiplication ? QChar(0xD7) : QChar(0xF7))
                                  : (kind == Kind::Addition ? QLatin1Char('+') : QLatin1Char('-'));
        for (int a = 0; a <= 90; ++a) {
            for (int b = 0; b <= 30; ++b) {
                for (int c = 0; c <= (set.terms == 3 && !table ? 30 : 0); ++c) {
                    for (QChar second : {QChar(QLatin1Char('+')), QChar(QLatin1Char('-'))}) {
                        Question q;
                        q.kind = kind;
                        q.operands = {a, b};
                        q.signs = {first};
                        if (set.terms == 3 && !table) {
                            q.operands << c;
                            q.signs << second;
                        } else if (second == QLatin1Char('-')) {
                            continue;
                        }
                        int p = a;
                        bool ok = true;
                        for (int i = 1; i < q.operands.size(); ++i) {
                            const QChar s = q.signs[i - 1];
                            const int x = q.operands[i];
                            if (s == QLatin1Char('+')) p += x;
                            else if (s == QLatin1Char('-')) p -= x;
                            else if (s == QChar(0xD7)) p *= x;
                            else if (x == 0 || p % x != 0) ok = false;
                            else p /= x;
                        }
                        q.result = p;
                        q.answer = p;
                        if (ok && problem(q, set).isEmpty())
                            all.insert(key(q));
                    }
                }
            }
        }
        QVERIFY(!all.isEmpty());
        SeededRandom rng(7);
        QSet<QString> drawn;
        for (int i = 0; i < 40 * int(all.size()) + 2000; ++i)
            drawn.insert(key(*drawQuestion(set, kind, rng)));
        QCOMPARE(drawn, all);
    }

    // Sets that allow nothing are found with a reason, and drawing gives up at once.
    void impossibleSetsFound_data()
    {
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("carry within 0 to 4") << with(addSub(0, 4, 0, 4), [](PracticeSet &p) { p.carry = Carry::With; })
                                             << Kind::Addition << QStringLiteral("没有这样的加法题：两个数都在 0 到 4 之间，得数在 0 到 4 之间，并且要进位。");
        QTest::newRow("borrow within 0 to 9") << with(addSub(0, 9, 0, 9), [](PracticeSet &p) { p.carry = Carry::With; })
                                              << Kind::Subtraction << QStringLiteral("并且要退位");
        QTest::newRow("no whole ten") << with(addSub(11, 19, 0, 40), [](PracticeSet &p) { p.wholeTens = true; })
                                      << Kind::Addition << QStringLiteral("11 到 19 之间没有整十数");
        QTest::newRow("three large without carry") << with(addSub(500, 999, 0, 9999), [](PracticeSet &p) {
            p.terms = 3;
            p.carry = Carry::Without;
        }) << Kind::Addition << QStringLiteral("三个数都在 500 到 999 之间");
        QTest::newRow("results out of reach") << addSub(0, 10, 30, 40) << Kind::Addition << QStringLiteral("得数在 30 到 40 之间");
        QTest::newRow("mixed chain without borrow, wide") << with(addSub(0, 999, 9999, 9999), [](PracticeSet &p) {
            p.terms = 3;
            p.chain = Chain::Mixed;
        }) << Kind::Subtraction << QStringLiteral("每一步的得数都不超过 9999");
        QTest::newRow("kind left out") << addSub(0, 10, 0, 10) << Kind::Multiplication << QStringLiteral("这个练习单里没有乘法。");
        QTest::newRow("zero factors, operand blank") << with(tablesOf({}), [](PracticeSet &p) {
            p.byRange = true;
            p.factorMin = 0;
            p.factorMax = 0;
            p.blank = BlankPlace::Operand;
        }) << Kind::Multiplication << QStringLiteral("没有唯一的答案");
        QTest::newRow("range upside down") << addSub(9, 3, 0, 20) << Kind::Addition << QStringLiteral("最小的数不能大于最大的数");
    }
    void impossibleSetsFound()
    {
        QFETCH(PracticeSet, set);
        QFETCH(Kind, kind);
        QFETCH(QString, reason);
        const auto why = whyNoQuestion(set, kind);
        QVERIFY(why);
        QVERIFY2(why->contains(reason), qPrintable(*why));
        // The corner refuses such a set; a kind it leaves out is no reason to.
        QCOMPARE(whyRefused(set).has_value(), set.has(kind));
        SeededRandom rng(1);
        QVERIFY(!drawQuestion(set, kind, rng));
    }

    void refusedSets()
    {
        PracticeSet none;
        none.kinds.fill(false);
        QCOMPARE(whyRefused(none), std::optional<QString>(QStringLiteral("练习单里至少要选一种算法（加、减、乘、除）。")));
        // A kind that allows nothing refuses the whole set, even when others are fine.
        PracticeSet s = addSub(0, 4, 0, 4);
        s.kinds = {true, true, true, false};
        s.carry = Carry::With;
        QVERIFY(whyRefused(s)->contains(QStringLiteral("加法")));
        for (const PracticeSet &ready : readyMadeSets())
            QVERIFY2(!whyRefused(ready), qPrintable(ready.name));
    }

    void questionTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("operands");
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("result") << 1 << QList<int>{7, 5} << "+" << 0 << 12 << QStringLiteral("7 + 5 = □");
        QTest::newRow("second operand") << 1 << QList<int>{7, 5} << "+" << 2 << 12 << QStringLiteral("7 + □ = 12");
        QTest::newRow("chain, first operand") << 2 << QList<int>{9, 3, 2} << "-+" << 1 << 8 << QStringLiteral("□ − 3 + 2 = 8");
        QTest::newRow("times") << 3 << QList<int>{8, 7} << QStringLiteral("×") << 0 << 56 << QStringLiteral("8 × 7 = □");
        QTest::newRow("divisor") << 4 << QList<int>{56, 7} << QStringLiteral("÷") << 2 << 8 << QStringLiteral("56 ÷ □ = 8");
    }
    void questionTexts()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, operands);
        QFETCH(QString, signs);
        QFETCH(int, blank);
        QFETCH(int, result);
        QFETCH(QString, text);
        Question q;
        q.kind = Kind(kind);
        q.operands = operands;
        for (QChar c : signs)
            q.signs << c;
        q.blank = blank;
        q.result = result;
        QCOMPARE(questionText(q), text);
        QVERIFY(!answeredText(q).contains(QStringLiteral("□")));
    }

    // The seeded stream is the standard Mersenne Twister, so a sheet's number makes the same
    // sheet on any machine; the 10000th output of the default seed is fixed by the standard.
    void seededStreamIsStandard()
    {
        SeededRandom rng(5489);
        float last = 0;
        for (int i = 0; i < 10000; ++i)
            last = rng.next();
        QCOMPARE(last, float(4123659995u >> 8) / 16777216.0f);

        const PracticeSet s = readyMadeSets().at(4);
        SeededRandom one(42), two(42);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(drawQuestion(s, Kind::Addition, one), drawQuestion(s, Kind::Addition, two));
    }

    // The answer is judged against the missing number, wherever the blank is.
    void blankJudged_data()
    {
        QTest::addColumn<int>("blank");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::newRow("result right") << 0 << "12" << true;
        QTest::newRow("result given for an operand") << 2 << "12" << false;
        QTest::newRow("second operand") << 2 << "5" << true;
        QTest::newRow("first operand") << 1 << "7" << true;
        QTest::newRow("first operand wrong") << 1 << "5" << false;
        QTest::newRow("blanks around") << 2 << " 5 " << true;
        QTest::newRow("leading zero") << 2 << "05" << true;
        QTest::newRow("empty") << 2 << "" << false;
        QTest::newRow("not a number") << 0 << "1 2" << false;
    }
    void blankJudged()
    {
        QFETCH(int, blank);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        Question q;
        q.operands = {7, 5};
        q.signs = {QLatin1Char('+')};
        q.result = 12;
        q.blank = blank;
        q.answer = blank == 0 ? 12 : q.operands[blank - 1];
        QCOMPARE(answersBlank(q, typed), right);
    }

    void roundsEndAndSum()
    {
        const auto question = [](int a, int b, int blank) {
            Question q;
            q.operands = {a, b};
            q.signs = {QLatin1Char('+')};
            q.result = a + b;
            q.blank = blank;
            q.answer = blank == 0 ? q.result : q.operands[blank - 1];
            return q;
        };
        Round round(3);
        QVERIFY(!round.record({question(7, 5, 0), true, 2000}));
        QVERIFY(!round.record({question(8, 6, 2), false, 20000}));
        QVERIFY(round.record({question(9, 9, 0), true, 45600}));
        QCOMPARE(roundSummary(round), (QStringList{QStringLiteral("这一轮答对 2 题，共 3 题。"),
                                                   QStringLiteral("用时 1 分 8 秒。"),
                                                   QStringLiteral("得到 2 颗星星。"),
                                                   QStringLiteral("做错的题："),
                                                   QStringLiteral("8 + □ = 14，正确答案是 6")}));
        // The next outcome starts a new round.
        QVERIFY(!round.record({question(1, 1, 0), true, 900}));
        QCOMPARE(round.asked(), 1);
        QCOMPARE(roundSummary(round), (QStringList{QStringLiteral("这一轮答对 1 题，共 1 题。"),
                                                   QStringLiteral("用时 1 秒。"), QStringLiteral("得到 1 颗星星。")}));
        // Without rounds nothing ever ends.
        Round none;
        for (int i = 0; i < 100; ++i)
            QVERIFY(!none.record({question(1, 2, 0), true, 10}));
    }
};

QTEST_GUILESS_MAIN(TestPracticeSet)
#include "tst_practiceset.moc"
