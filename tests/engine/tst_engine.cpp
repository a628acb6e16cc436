/*
 * Checks the engine's number reading, operand drawing, box parsing, answer judging and key
 * filtering through Qt Test data-driven slots, where each _data slot fills a table of named rows
 * and its partner slot fetches one row per run. drawOperands is tested two ways: a FixedRandom
 * with scripted draws pins the exact operands and the number of draws each rule consumes, while a
 * reseeded ClockRandom checks bounds that must hold for any draw. The judging and key rows feed
 * raw texts and key codes, malformed ones included, to show what is refused.
 */
#include "sumwick/engine/integer.h"
#include "sumwick/engine/judge.h"
#include "sumwick/engine/operands.h"
#include "sumwick/engine/random.h"

#include <QTest>

using namespace sumwick::engine;

// Registering Kind lets it serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the accepted range at -32768 to 32767 after halves round to the even neighbour:
    // 2.5 gives 2, 3.5 gives 4, and 32767.5 would become 32768, so it fails. Blanks may surround
    // one number, but any trailing text, second number or separator makes the whole text fail.
    void integerConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "17" << true << 17;
        QTest::newRow("blanks around") << " 41 " << true << 41;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("half down to even") << "2.5" << true << 2;
        QTest::newRow("half up to even") << "3.5" << true << 4;
        QTest::newRow("negative half") << "-2.5" << true << -2;
        QTest::newRow("fraction") << "2.6" << true << 3;
        QTest::newRow("largest") << "32767" << true << 32767;
        QTest::newRow("smallest") << "-32768" << true << -32768;
        QTest::newRow("rounds into range") << "32767.4" << true << 32767;
        QTest::newRow("too large") << "32768" << false << 0;
        QTest::newRow("rounds out of range") << "32767.5" << false << 0;
        QTest::newRow("too small") << "-32769" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank only") << "  " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("number then text") << "12a" << false << 0;
        QTest::newRow("two numbers") << "1 2" << false << 0;
        QTest::newRow("semicolon pair") << "20;30" << false << 0;
    }
    // A failing row compares only has_value. Its value column holds 0 and is never read, because
    // dereferencing an empty optional is undefined.
    void integerConversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto v = toInteger(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(int(*v), value);
    }

    // Dereferencing toInteger here relies on the padded text reading at all. numberText then
    // prints the value without the blanks or leading zeros it arrived with.
    void numberTextHasNoBlanksOrZeros()
    {
        QCOMPARE(numberText(*toInteger(QStringLiteral(" 007 "))), QStringLiteral("7"));
        QCOMPARE(numberText(-5), QStringLiteral("-5"));
        QCOMPARE(numberText(0), QStringLiteral("0"));
    }

    // Fixed random sequences and the operands the rule of each kind must make of them.
    void operandRules_data()
    {
        // draws is the exact sequence the FixedRandom hands out, and used is how many of them the
        // rule consumed, so a rule that takes an extra draw fails even when its operands match.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("range");
        QTest::addColumn<std::vector<float>>("draws");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<int>("used");

        // Each draw is scaled by the range: 0.25 × 10 = 2.5 becomes 2 and 0.75 × 10 = 7.5 becomes
        // 8, both the even neighbour.
        QTest::newRow("addition rounds halves to even")
            << Kind::Addition << 10.0 << std::vector<float>{0.25f, 0.55f, 0.75f}
            << QList<double>{2, 6, 8} << 3;
        // 0.1 × 10 = 1 is below two, so the first operand is drawn again from 0.75 and becomes 8.
        // The expected 4 and 2 equal 0.5 × 8 and 0.5 × (8 − 4), which takes four draws in all.
        QTest::newRow("subtraction re-draws a small first operand")
            << Kind::Subtraction << 10.0 << std::vector<float>{0.1f, 0.75f, 0.5f, 0.5f}
            << QList<double>{8, 4, 2} << 4;
        // The first draw gives 0.5, which rounds to 0 and is drawn again. The second gives 1,
        // which is kept although it is still below two, so only one re-draw happens here.
        QTest::newRow("subtraction keeps a re-draw below two")
            << Kind::Subtraction << 10.0 << std::vector<float>{0.05f, 0.1f, 0.9f, 0.3f}
            << QList<double>{1, 1, 0} << 4;
        // With a first operand of 5 and a second of 0, the third comes from 0.1f × 5. In single
        // precision that product is exactly 0.5, which rounds to the even 0, while the double
        // product lies just above 0.5 and would give 1.
        QTest::newRow("subtraction rounds the third product in single precision")
            << Kind::Subtraction << 10.0 << std::vector<float>{0.5f, 0.0f, 0.1f}
            << QList<double>{5, 0, 0} << 3;
        // 0.04 × 10 = 0.4 rounds to 0 and is lifted to 1, and 0.96 × 10 = 9.6 rounds to 10.
        QTest::newRow("multiplication turns zero into one")
            << Kind::Multiplication << 10.0 << std::vector<float>{0.04f, 0.5f, 0.96f}
            << QList<double>{1, 5, 10} << 3;
        // The expected dividend 6 is 0.5 × 10 + 1. The used count matches 1 + 6 + 3: one draw for
        // the dividend, then as many as the dividend, then as many as the quotient 6 ÷ 2. The
        // range 999 row below fits the same count.
        QTest::newRow("division keeps the last dividing candidate")
            << Kind::Division << 10.0
            << std::vector<float>{0.5f, 0.0f, 0.5f, 0.25f, 0.99f, 0.1f, 0.7f, 0.0f, 0.5f, 0.2f}
            << QList<double>{6, 2, 3} << 10;
        QTest::newRow("division without a dividing candidate gives one")
            << Kind::Division << 0.0 << std::vector<float>{0.3f, 0.9f, 0.9f}
            << QList<double>{1, 1, 1} << 3;
        QTest::newRow("range 0 addition") << Kind::Addition << 0.0
                                          << std::vector<float>{0.9f, 0.5f, 0.1f}
                                          << QList<double>{0, 0, 0} << 3;
        // Four draws are used because the first operand, 0, is below two and is drawn once more.
        QTest::newRow("range 0 subtraction") << Kind::Subtraction << 0.0
                                             << std::vector<float>{0.9f, 0.9f, 0.9f, 0.9f}
                                             << QList<double>{0, 0, 0} << 4;
        QTest::newRow("range 0 multiplication") << Kind::Multiplication << 0.0
                                                << std::vector<float>{0.9f, 0.5f, 0.1f}
                                                << QList<double>{1, 1, 1} << 3;
        // 0.99999994f is the largest float below 1, so 0.99999994 × 999 still rounds to 999 and
        // never past the range.
        QTest::newRow("range 999 largest draws")
            << Kind::Addition << 999.0
            << std::vector<float>{0.99999994f, 0.99999994f, 0.99999994f}
            << QList<double>{999, 999, 999} << 3;
        // The dividend is 999 + 1 = 1000. With a divisor and third operand of 1, the count is 1 +
        // 1000 + 1000 draws.
        QTest::newRow("range 999 dividend exceeds the range by one")
            << Kind::Division << 999.0 << std::vector<float>{0.99999994f, 0.0f}
            << QList<double>{1000, 1, 1} << 1 + 1000 + 1000;
    }
    void operandRules()
    {
        QFETCH(Kind, kind);
        QFETCH(double, range);
        QFETCH(std::vector<float>, draws);
        QFETCH(QList<double>, expected);
        QFETCH(int, used);
        FixedRandom rng(draws);
        const Operands o = drawOperands(kind, range, rng);
        QCOMPARE((QList<double>{o.a, o.b, o.c}), expected);
        QCOMPARE(rng.drawn(), used);
    }

    // Over many clock-seeded questions the rules keep their promises at every range.
    void operandInvariants_data()
    {
        QTest::addColumn<double>("range");
        for (double r : {0.0, 1.0, 2.0, 7.0, 20.0, 100.0, 999.0})
            QTest::newRow(qPrintable(QString::number(r))) << r;
    }
    void operandInvariants()
    {
        QFETCH(double, range);
        ClockRandom rng;
        // Range 999 gets fewer rounds because a single division there can take over two thousand
        // draws, as the scripted range 999 row shows.
        const int rounds = range >= 999 ? 300 : 2000;
        for (int i = 0; i < rounds; ++i) {
            rng.reseed();
            const Operands add = drawOperands(Kind::Addition, range, rng);
            for (double v : {add.a, add.b, add.c})
                QVERIFY(v >= 0 && v <= range && v == std::floor(v));

            const Operands sub = drawOperands(Kind::Subtraction, range, rng);
            QVERIFY(sub.a - sub.b >= 0);
            QVERIFY(sub.a - sub.b - sub.c >= 0);
            QVERIFY(sub.a <= range);

            const Operands mul = drawOperands(Kind::Multiplication, range, rng);
            for (double v : {mul.a, mul.b, mul.c})
                QVERIFY(v >= 1 && v <= std::max(range, 1.0));

            const Operands div = drawOperands(Kind::Division, range, rng);
            // The dividend may reach range + 1, matching the scripted 1000 at range 999, and both
            // divisions must leave whole quotients.
            QVERIFY(div.a >= 1 && div.a <= range + 1);
            QVERIFY(div.b >= 1 && div.c >= 1);
            const double q = div.a / div.b;
            QCOMPARE(q, std::floor(q));
            QCOMPARE(q / div.c, std::floor(q / div.c));
            if (div.a == 1)
                QVERIFY(div.b == 1 && div.c == 1);
        }
    }

    void rangeDrawStaysInRangeAtRangeOne()
    {
        ClockRandom rng;
        QSet<double> seen;
        for (int i = 0; i < 500; ++i)
            seen.insert(drawOperands(Kind::Subtraction, 1.0, rng).a);
        // Over 500 draws at range 1, both 0 and 1 must appear and nothing else, so re-drawing a
        // first operand below two never leaves the range.
        QVERIFY(seen.contains(0) && seen.contains(1));
        QCOMPARE(seen.size(), 2);
    }

    void boxValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("limitMs");
        // questionRange and timeLimitMs read the same box. An empty or non-numeric box falls back
        // to 20 and 20000 ms, and 33 seconds gives 33000 even though that exceeds 32767.
        QTest::newRow("design") << "20" << 20.0 << 20000;
        QTest::newRow("zero") << "0" << 0.0 << 0;
        QTest::newRow("32 seconds") << "32" << 32.0 << 32000;
        QTest::newRow("33 seconds, beyond 16 bits") << "33" << 33.0 << 33000;
        QTest::newRow("largest") << "999" << 999.0 << 999000;
        QTest::newRow("leading zeros") << "007" << 7.0 << 7000;
        QTest::newRow("empty box") << "" << 20.0 << 20000;
        QTest::newRow("pasted text") << "ab" << 20.0 << 20000;
    }
    void boxValues()
    {
        QFETCH(QString, text);
        QFETCH(double, range);
        QFETCH(int, limitMs);
        QCOMPARE(questionRange(text), range);
        QCOMPARE(timeLimitMs(text), limitMs);
    }

    void judging_data()
    {
        // kind 1 to 4 stands for +, −, × and ÷, as the rows show. A third operand of 0 for + and
        // −, or of 1 for × and ÷, leaves the value of the two-operand question unchanged.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("operands");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        QTest::newRow("addition") << 1 << QStringList{"3", "4", "5"} << "12" << true;
        QTest::newRow("two-operand addition") << 1 << QStringList{"3", "4", "0"} << "7" << true;
        QTest::newRow("leading zeros count by value")
            << 1 << QStringList{"3", "4", "0"} << "007" << true;
        QTest::newRow("zero answer") << 2 << QStringList{"5", "5", "0"} << "0" << true;
        QTest::newRow("subtraction wrong") << 2 << QStringList{"9", "4", "1"} << "5" << false;
        QTest::newRow("subtraction") << 2 << QStringList{"9", "4", "1"} << "4" << true;
        QTest::newRow("two-operand product") << 3 << QStringList{"6", "7", "1"} << "42" << true;
        QTest::newRow("product") << 3 << QStringList{"2", "3", "4"} << "24" << true;
        // 999 × 999 = 998001 lies outside 16 bits, so even a product reached by the first two
        // operands is judged wrong. The typed 99999 is itself outside 16 bits.
        QTest::newRow("product beyond 16 bits is never right")
            << 3 << QStringList{"999", "999", "1"} << "99999" << false;
        QTest::newRow("partial product beyond 16 bits")
            << 3 << QStringList{"999", "999", "999"} << "0" << false;
        QTest::newRow("division") << 4 << QStringList{"12", "3", "2"} << "2" << true;
        QTest::newRow("two-operand division") << 4 << QStringList{"12", "3", "1"} << "4" << true;
        QTest::newRow("fractional quotient never matches")
            << 4 << QStringList{"7", "2", "1"} << "3" << false;
        QTest::newRow("largest answer is simply wrong")
            << 1 << QStringList{"1", "1", "1"} << "99999" << false;
        QTest::newRow("pasted text is wrong") << 1 << QStringList{"1", "1", "0"} << "2x" << false;
        QTest::newRow("zero divisor from hand-made captions")
            << 4 << QStringList{"4", "0", "1"} << "0" << false;
    }
    void judging()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, operands);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QCOMPARE(isRight(kind, operands[0], operands[1], operands[2], answer), right);
    }

    void kindIsReadAsANumber()
    {
        QCOMPARE(kindOf(QStringLiteral("3")), std::optional<int>(3));
        QCOMPARE(kindOf(QStringLiteral(" 4 ")), std::optional<int>(4));
        QCOMPARE(kindOf(QStringLiteral("5")), std::nullopt);
        QCOMPARE(kindOf(QString()), std::nullopt);
    }

    void keyFilter_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("passes");
        for (char d = '0'; d <= '9'; ++d)
            QTest::newRow(qPrintable(QStringLiteral("digit %1").arg(d))) << int(d) << true;
        // Only the ten digits and backspace (8) pass. Enter (13), escape (27), ctrl+V (22) and a
        // negative code standing for a double-byte key are all held back.
        QTest::newRow("backspace") << 8 << true;
        QTest::newRow("minus") << int('-') << false;
        QTest::newRow("point") << int('.') << false;
        QTest::newRow("space") << int(' ') << false;
        QTest::newRow("letter") << int('a') << false;
        QTest::newRow("enter") << 13 << false;
        QTest::newRow("escape") << 27 << false;
        QTest::newRow("ctrl+v") << 22 << false;
        QTest::newRow("double-byte") << -12345 << false;
    }
    void keyFilter()
    {
        QFETCH(int, code);
        QFETCH(bool, passes);
        QCOMPARE(keyAllowed(code), passes);
    }
};

QTEST_APPLESS_MAIN(TestEngine)
#include "tst_engine.moc"
