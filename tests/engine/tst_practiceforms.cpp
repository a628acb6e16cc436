/*
 * Tests the newer practice forms (remainder division, two-step expressions with or without
 * brackets, and compare questions) against PracticeSet rules, text rendering, judging, history
 * round-trips, fact extraction, set refusal, the Scheduler and the chooser. A small
 * recursive-descent Reader in the anonymous namespace parses printed sides without the engine's
 * help, so textProblem can check that each drawn answered text holds true on its own. Fixture
 * helpers build questions through makeQuestion and build one set per form. Data slots pass
 * PracticeSet and Question rows through QFETCH, which is why both are registered as metatypes.
 */
#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/round.h"
#include "sumwick/engine/scheduler.h"

#include <QRegularExpression>
#include <QTest>

using namespace sumwick::engine;

// Registering these lets PracticeSet, Question and an optional second box be used as QTest column
// types.
Q_DECLARE_METATYPE(PracticeSet)
Q_DECLARE_METATYPE(Question)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Printed texts use the × and ÷ characters, and the Reader below matches the minus sign U+2212
// rather than ASCII '-'.
const QChar kTimes(0x00D7), kDivide(0x00F7);

// The test's own reading of a printed side ("(15 − 6) × 3"): × and ÷ before + and −,
// brackets first; none for a step that leaves the whole numbers 0 and up.
struct Reader {
    // t holds the tokens and at points to the next one to read. QStringList::value returns an
    // empty string past the end, so peek and take never run off the list, and a missing token
    // simply fails to parse.
    QStringList t;
    int at = 0;
    bool bad = false;
    QString peek() const { return t.value(at); }
    QString take() { return t.value(at++); }
    // A bracket reads a whole sum and must be closed by ")". Any other token must convert to a
    // number, so an operator or an empty token where a number belongs gives nothing.
    std::optional<long> atom()
    {
        if (peek() == QLatin1String("(")) {
            take();
            const auto v = sum();
            if (take() != QLatin1String(")"))
                return std::nullopt;
            return v;
        }
        bool ok = false;
        const long v = take().toLong(&ok);
        return ok ? std::optional(v) : std::nullopt;
    }
    // Reads × and ÷ left to right before any + or −. A division must have a non-zero divisor that
    // leaves no remainder, so 12 ÷ 5 fails the whole side rather than truncating to 2.
    std::optional<long> product()
    {
        auto v = atom();
        while (v && (peek() == QString(kTimes) || peek() == QString(kDivide))) {
            const bool times = take() == QString(kTimes);
            const auto w = atom();
            if (!w || (!times && (*w == 0 || *v % *w != 0)))
                return std::nullopt;
            v = times ? *v * *w : *v / *w;
        }
        return v;
    }
    // Adds or subtracts products left to right, and a subtraction that would go below zero fails.
    // So 20 − 12 ÷ 4 reads as 20 − 3 = 17, while 20 − 21 reads as nothing.
    std::optional<long> sum()
    {
        auto v = product();
        while (v && (peek() == QLatin1String("+") || peek() == QString(QChar(0x2212)))) {
            const bool plus = take() == QLatin1String("+");
            const auto w = product();
            if (!w || (!plus && *w > *v))
                return std::nullopt;
            v = plus ? *v + *w : *v - *w;
        }
        return v;
    }
};

std::optional<long> readSide(QString text)
{
    // Padding brackets with blanks makes "(15" split into "(" and "15", and SkipEmptyParts drops
    // the doubled blanks this leaves.
    text.replace(QLatin1Char('('), QLatin1String("( ")).replace(QLatin1Char(')'), QLatin1String(" )"));
    Reader r{text.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
    const auto v = r.sum();
    // A side reads only when every token was used, so tokens left after a complete sum, such as an
    // unmatched ")", make it fail.
    return r.at == r.t.size() ? v : std::nullopt;
}

// What is wrong with the answered text of a question, read by the test alone.
QString textProblem(const Question &q)
{
    const QString text = answeredText(q);
    // Relations are searched together with their surrounding blanks. The first one found splits
    // the text, and at + 3 skips the relation and both blanks.
    for (const QString &rel : {QStringLiteral(" > "), QStringLiteral(" < "), QStringLiteral(" = ")}) {
        const int at = int(text.indexOf(rel));
        if (at < 0)
            continue;
        const auto left = readSide(text.left(at));
        QString rightText = text.mid(at + 3);
        // A remainder answer such as 17 ÷ 5 = 3……2 would not read as a side, so it is checked by
        // hand. Splitting "17 ÷ 5" by blanks gives n = 17 and d = 5, and 3 × 5 + 2 = 17 with 2 <
        // 5.
        if (rightText.contains(QStringLiteral("……"))) {
            const QStringList qr = rightText.split(QStringLiteral("……"));
            const QStringList lr = text.left(at).split(QLatin1Char(' '));
            const long n = lr.value(0).toLong(), d = lr.value(2).toLong();
            if (qr.value(0).toLong() * d + qr.value(1).toLong() != n || qr.value(1).toLong() >= d)
                return QStringLiteral("quotient and remainder do not make the dividend");
            return {};
        }
        const auto right = readSide(rightText);
        if (!left || !right)
            return QStringLiteral("a side does not read");
        // This is the relation the sides really have. For a plain question printed with =, it is
        // also how a wrong result is caught, since the two sides then differ.
        const QChar want = *left > *right ? QLatin1Char('>') : *left < *right ? QLatin1Char('<') : QLatin1Char('=');
        if (rel.trimmed() != QString(want))
            return QStringLiteral("wrong relation");
        // For a plain question with brackets, dropping the brackets and reading again must give a
        // different value. (3 × 4) + 5 and 3 × 4 + 5 both give 17, so that bracket is reported.
        if (q.form == Form::Plain && q.brackets != Brackets::None) {
            QString flat = text.left(at);
            flat.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            if (readSide(flat) == left)
                return QStringLiteral("the bracket changes nothing");
        }
        return {};
    }
    // Reached when no relation with blanks appears anywhere in the text.
    return QStringLiteral("no relation in the text");
}

// Builds a question through the engine's own makeQuestion. qFatal ends the whole run when a
// fixture cannot be built, so no row runs against a missing question.
Question made(Kind kind, QList<int> ops, QList<QChar> signs, Form form = Form::Plain,
              Brackets brackets = Brackets::None, QList<int> right = {}, QList<QChar> rightSigns = {})
{
    const auto q = makeQuestion(kind, ops, signs, 0, form, brackets, right, rightSigns);
    if (!q)
        qFatal("fixture question does not make one");
    return *q;
}

// Takes the set by value, so the caller's set stays unchanged and one base set can yield several
// altered rows.
PracticeSet with(PracticeSet s, const std::function<void(PracticeSet &)> &change)
{
    change(s);
    return s;
}

// A division-only set that asks for remainders. The kinds flags run +, −, ×, ÷, as compareSet's
// {true, true, false, false} accepting + and − questions shows.
PracticeSet remainderSet()
{
    PracticeSet s;
    s.kinds = {false, false, false, true};
    s.tables = {false, false, true, true, true, true, true, true, true, true};
    s.remainder = true;
    return s;
}

// Two-step expressions with operands and results up to 100. Only the bracket rule varies between
// callers.
PracticeSet twoStepSet(BracketRule brackets)
{
    PracticeSet s;
    s.operandMax = 100;
    s.resultMax = 100;
    s.steps = 2;
    s.brackets = brackets;
    return s;
}

PracticeSet compareSet(CompareRule rule)
{
    PracticeSet s;
    s.kinds = {true, true, false, false};
    s.compare = rule;
    return s;
}

// Makes a set of exactly one of × or ÷ whose first operand is limited to lo..hi. Each conditional
// yields a reference to either the multiplicand or the dividend field, so the assignment lands on
// the chosen one.
PracticeSet beyond(bool mul, int lo, int hi, bool wholeBig, bool digitwise)
{
    PracticeSet s;
    s.kinds = {false, false, mul, !mul};
    s.tables = {false, false, true, true, true, true, true, true, true, true};
    (mul ? s.byMultiplicand : s.byDividend) = true;
    (mul ? s.multiplicandMin : s.dividendMin) = lo;
    (mul ? s.multiplicandMax : s.dividendMax) = hi;
    s.wholeBig = wholeBig;
    s.digitwise = digitwise;
    return s;
}

QStringList factTexts(const QList<FactKey> &keys)
{
    QStringList out;
    for (const FactKey &k : keys)
        out << factText(k);
    return out;
}

} // namespace

class TestPracticeForms : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a set with a hand-made question and states whether obeys accepts it.
    void obeys_data()
    {
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<Question>("question");
        QTest::addColumn<bool>("allowed");
        const auto P = Kind::Addition, M = Kind::Subtraction, T = Kind::Multiplication, D = Kind::Division;
        const QChar p('+'), m('-');

        const PracticeSet rem = remainderSet();
        // The remainder set wants only remainders. A remainder of 0, a plain division, divisor 1,
        // and 53 ÷ 5 with its quotient of 10 are each refused, while 89 ÷ 9 = 9……8 is accepted.
        QTest::newRow("17 ÷ 5 = 3……2") << rem << made(D, {17, 5}, {kDivide}, Form::Remainder) << true;
        QTest::newRow("89 ÷ 9 = 9……8, the largest") << rem << made(D, {89, 9}, {kDivide}, Form::Remainder) << true;
        QTest::newRow("remainder 0 refused") << rem << made(D, {15, 5}, {kDivide}, Form::Remainder) << false;
        QTest::newRow("plain division refused") << rem << made(D, {15, 5}, {kDivide}) << false;
        QTest::newRow("divisor 1 refused") << rem << made(D, {7, 1}, {kDivide}, Form::Remainder) << false;
        QTest::newRow("quotient past the tables") << rem << made(D, {53, 5}, {kDivide}, Form::Remainder) << false;

        const PracticeSet two = twoStepSet(BracketRule::Either);
        // A two-step question's kind must be the sign of one of its steps: 3 × 4 + 5 counts as +
        // or × but not as ÷.
        QTest::newRow("3 × 4 + 5 as +") << two << made(P, {3, 4, 5}, {kTimes, p}) << true;
        QTest::newRow("3 × 4 + 5 as ×") << two << made(T, {3, 4, 5}, {kTimes, p}) << true;
        QTest::newRow("3 × 4 + 5 as ÷: no ÷ in it") << two << made(D, {3, 4, 5}, {kTimes, p}) << false;
        QTest::newRow("20 − 12 ÷ 4") << two << made(M, {20, 12, 4}, {m, kDivide}) << true;
        QTest::newRow("(15 − 6) × 3") << two << made(T, {15, 6, 3}, {m, kTimes}, Form::Plain, Brackets::First) << true;
        QTest::newRow("36 ÷ (2 + 4)") << two << made(D, {36, 2, 4}, {kDivide, p}, Form::Plain, Brackets::Last) << true;
        QTest::newRow("20 − (8 + 5)") << two << made(M, {20, 8, 5}, {m, p}, Form::Plain, Brackets::Last) << true;
        // Brackets must change the value. (2 + 3) × 1 gives 5, the same as 2 + 3 × 1, so it is
        // refused like the two rows before it.
        QTest::newRow("(3 × 4) + 5 changes nothing") << two << made(P, {3, 4, 5}, {kTimes, p}, Form::Plain, Brackets::First) << false;
        QTest::newRow("10 + (8 − 3) changes nothing") << two << made(P, {10, 8, 3}, {p, m}, Form::Plain, Brackets::Last) << false;
        QTest::newRow("(2 + 3) × 1 comes out the same") << two << made(T, {2, 3, 1}, {p, kTimes}, Form::Plain, Brackets::First) << false;
        // resultMax 100 bounds the final result: 3 × 4 − 12 = 0 passes, 9 × 9 + 19 = 100 passes,
        // and 9 × 9 + 20 = 101 fails.
        QTest::newRow("result 0: 3 × 4 − 12") << two << made(M, {3, 4, 12}, {kTimes, m}) << true;
        QTest::newRow("result at the top: 9 × 9 + 19") << two << made(P, {9, 9, 19}, {kTimes, p}) << true;
        QTest::newRow("result past the top: 9 × 9 + 20") << two << made(P, {9, 9, 20}, {kTimes, p}) << false;
        // 13 + 8 = 21 is more than 20, so the outer step would go below zero.
        QTest::newRow("a step below 0: 20 − (13 + 8)") << two << made(M, {20, 13, 8}, {m, p}, Form::Plain, Brackets::Last) << false;
        QTest::newRow("× step past the tables: 12 × 3 + 1") << two << made(P, {12, 3, 1}, {kTimes, p}) << false;
        // BracketRule::Never refuses brackets, Always refuses a question without them, and others
        // limits which further signs may appear.
        QTest::newRow("brackets=0 refuses (15 − 6) × 3")
            << twoStepSet(BracketRule::Never) << made(T, {15, 6, 3}, {m, kTimes}, Form::Plain, Brackets::First) << false;
        QTest::newRow("brackets=1 refuses 3 × 4 + 5") << twoStepSet(BracketRule::Always) << made(P, {3, 4, 5}, {kTimes, p}) << false;
        QTest::newRow("others=+ - refuses 3 × 4 ÷ 2")
            << with(two, [](PracticeSet &s) { s.others = {true, true, false, false}; })
            << made(T, {3, 4, 2}, {kTimes, kDivide}) << false;

        const PracticeSet cmp = compareSet(CompareRule::Either);
        // In the compare rows the left side 8 + 5 = 13 is set against a number or a sum. Either
        // side past the set's results, such as 21 or 18 + 5 = 23, is refused.
        QTest::newRow("8 + 5 ○ 12") << cmp << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {12}) << true;
        QTest::newRow("both sides equal") << cmp << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {13}) << true;
        QTest::newRow("8 + 5 ○ 9 + 4") << cmp << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {9, 4}, {p}) << true;
        QTest::newRow("17 − 9 ○ 0") << cmp << made(M, {17, 9}, {m}, Form::Compare, Brackets::None, {0}) << true;
        QTest::newRow("right number past the results") << cmp << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {21}) << false;
        QTest::newRow("left past the results") << cmp << made(P, {18, 5}, {p}, Form::Compare, Brackets::None, {20}) << false;
        // CompareRule::Number allows only a number on the right and Sum only a sum. A compare set
        // also refuses a plain question.
        QTest::newRow("compare=1 refuses a sum on the right")
            << compareSet(CompareRule::Number) << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {9, 4}, {p}) << false;
        QTest::newRow("compare=2 refuses a number on the right")
            << compareSet(CompareRule::Sum) << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {12}) << false;
        QTest::newRow("compare set refuses 8 + 5 = □") << cmp << made(P, {8, 5}, {p}) << false;

        // The ready-made set keeps its old meaning: it still takes 8 + 5 but refuses the compare
        // and, even with three terms allowed, the two-step form.
        const PracticeSet old = readyMadeSets().at(1); // 20以内加减法
        QTest::newRow("old set refuses a compare") << old << made(P, {8, 5}, {p}, Form::Compare, Brackets::None, {12}) << false;
        QTest::newRow("old set refuses two steps") << with(old, [](PracticeSet &s) { s.terms = 3; s.chain = Chain::Any; })
                                                   << made(P, {8, 5, 2}, {p, kTimes}) << false;
        QTest::newRow("old set still takes 8 + 5") << old << made(P, {8, 5}, {p}) << true;

        // wholeBig accepts only whole tens or hundreds with a product within 999. 30 × 4 and 200 ×
        // 3 pass, 35 × 4 fails, and 300 × 4 = 1200 is too large.
        QTest::newRow("30 × 4") << beyond(true, 10, 900, true, false) << made(T, {30, 4}, {kTimes}) << true;
        QTest::newRow("200 × 3") << beyond(true, 10, 900, true, false) << made(T, {200, 3}, {kTimes}) << true;
        QTest::newRow("35 × 4 is no whole ten") << beyond(true, 10, 900, true, false) << made(T, {35, 4}, {kTimes}) << false;
        QTest::newRow("300 × 4 past 999") << beyond(true, 10, 900, true, false) << made(T, {300, 4}, {kTimes}) << false;
        // digitwise wants each digit worked without carrying: 23 × 3 gives 6 and 9, while 26 × 4
        // has 6 × 4 = 24.
        QTest::newRow("23 × 3 without carrying") << beyond(true, 10, 99, false, true) << made(T, {23, 3}, {kTimes}) << true;
        QTest::newRow("26 × 4 carries") << beyond(true, 10, 99, false, true) << made(T, {26, 4}, {kTimes}) << false;
        QTest::newRow("60 ÷ 3") << beyond(false, 10, 900, true, false) << made(D, {60, 3}, {kDivide}) << true;
        QTest::newRow("800 ÷ 4") << beyond(false, 10, 900, true, false) << made(D, {800, 4}, {kDivide}) << true;
        // For ÷, every digit must divide on its own: 4 and 8 by 4 pass, but 5 by 4 does not.
        QTest::newRow("48 ÷ 4 each digit divides") << beyond(false, 10, 99, false, true) << made(D, {48, 4}, {kDivide}) << true;
        QTest::newRow("52 ÷ 4 does not") << beyond(false, 10, 99, false, true) << made(D, {52, 4}, {kDivide}) << false;

        // wholeHundreds limits both operands, which lie in 100..900, to whole hundreds, so 350
        // fails.
        PracticeSet hundreds;
        hundreds.kinds = {true, true, false, false};
        hundreds.operandMin = 100;
        hundreds.operandMax = 900;
        hundreds.resultMax = 999;
        hundreds.wholeHundreds = true;
        QTest::newRow("300 + 400") << hundreds << made(P, {300, 400}, {p}) << true;
        QTest::newRow("350 + 100 is no whole hundred") << hundreds << made(P, {350, 100}, {p}) << false;
        // gradeSets entries 7 and 8 limit the second operand to one digit and to whole tens
        // respectively, as the rows show.
        const PracticeSet second = gradeSets().at(7); // 两位数加减一位数
        QTest::newRow("35 + 7") << second << made(P, {35, 7}, {p}) << true;
        QTest::newRow("35 + 17: second past 9") << second << made(P, {35, 17}, {p}) << false;
        const PracticeSet tens = gradeSets().at(8); // 两位数加减整十数
        QTest::newRow("35 + 20") << tens << made(P, {35, 20}, {p}) << true;
        QTest::newRow("35 + 21 is no whole ten") << tens << made(P, {35, 21}, {p}) << false;
    }
    void obeys()
    {
        QFETCH(PracticeSet, set);
        QFETCH(Question, question);
        QFETCH(bool, allowed);
        // The engine function is named in full because the slot obeys would hide it inside this
        // class. The same holds for practisedFacts and hasNewForms below.
        QCOMPARE(sumwick::engine::obeys(question, set), allowed);
    }

    // Every grade set is accepted, and what it draws obeys it and reads right.
    void gradeSetsDraw_data()
    {
        QTest::addColumn<PracticeSet>("set");
        for (const PracticeSet &s : gradeSets())
            QTest::newRow(qPrintable(s.name)) << s;
    }
    void gradeSetsDraw()
    {
        QFETCH(PracticeSet, set);
        // An empty whyRefused means the set is accepted; otherwise its reason becomes the failure
        // message.
        QVERIFY2(!whyRefused(set), qPrintable(whyRefused(set).value_or(QString())));
        SeededRandom rng(7);
        for (int k = 1; k <= 4; ++k) {
            if (!set.has(Kind(k)))
                continue;
            for (int i = 0; i < 200; ++i) {
                const auto q = drawQuestion(set, Kind(k), rng);
                QVERIFY(q);
                const QString text = answeredText(*q);
                QVERIFY2(sumwick::engine::obeys(*q, set), qPrintable(text));
                QVERIFY2(textProblem(*q).isEmpty(), qPrintable(text + QStringLiteral(": ") + textProblem(*q)));
                // answerText of a remainder splits into quotient and remainder at "……". Without
                // "……", parts.value(1) is an empty string passed as the second box.
                const QStringList parts = answerText(*q).split(QStringLiteral("……"));
                QVERIFY2(judgeAnswer(*q, parts[0], parts.value(1)), qPrintable(text));
                QVERIFY(q->form != Form::Remainder || q->remainder > 0);
                // Splitting on every run of non-digits leaves each printed number, and each must
                // be at most 999.
                for (const QString &n : text.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts))
                    QVERIFY2(n.toInt() <= 999, qPrintable(text));
            }
        }
    }

    void judge_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("second");
        QTest::addColumn<bool>("right");
        const Question rem = made(Kind::Division, {17, 5}, {kDivide}, Form::Remainder);
        const std::optional<QString> none;
        // A remainder needs both boxes right. A missing or empty second box, or the remainder
        // typed into the quotient's box as 32, is wrong.
        QTest::newRow("3……2") << rem << "3" << std::optional<QString>("2") << true;
        QTest::newRow("wrong quotient") << rem << "2" << std::optional<QString>("2") << false;
        QTest::newRow("wrong remainder") << rem << "3" << std::optional<QString>("1") << false;
        QTest::newRow("empty second box") << rem << "3" << std::optional<QString>("") << false;
        QTest::newRow("no second box") << rem << "3" << none << false;
        QTest::newRow("remainder as the quotient's box") << rem << "32" << none << false;
        const Question gt = made(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare, Brackets::None, {12});
        const Question lt = made(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare, Brackets::None, {14});
        const Question eq = made(Kind::Subtraction, {13, 5}, {QLatin1Char('-')}, Form::Compare, Brackets::None, {3, 5},
                                 {QLatin1Char('+')});
        QTest::newRow(">") << gt << ">" << none << true;
        // Relations may be typed as period for > and comma for <, or as full-width signs. A number
        // is never a relation.
        QTest::newRow(". for >") << gt << "." << none << true;
        QTest::newRow("full-width >") << gt << "＞" << none << true;
        QTest::newRow("< for >") << gt << "<" << none << false;
        QTest::newRow(", for <") << lt << "," << none << true;
        QTest::newRow("= for <") << lt << "=" << none << false;
        // 13 − 5 = 8 and 3 + 5 = 8, so only = is right.
        QTest::newRow("= when equal") << eq << "=" << none << true;
        QTest::newRow("> when equal") << eq << ">" << none << false;
        QTest::newRow("a number is no relation") << gt << "13" << none << false;
        const Question two = made(Kind::Multiplication, {15, 6, 3}, {QLatin1Char('-'), kTimes}, Form::Plain, Brackets::First);
        QTest::newRow("(15 − 6) × 3 = 27") << two << "27" << none << true;
        // -3 is 15 − 6 × 3 read without the brackets, so it must be refused.
        QTest::newRow("(15 − 6) × 3 is not 15 − 18") << two << "-3" << none << false;
        QTest::newRow("empty") << two << "" << none << false;
    }
    void judge()
    {
        QFETCH(Question, question);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, second);
        QFETCH(bool, right);
        QCOMPARE(judgeAnswer(question, typed, second), right);
    }

    void relationKeys()
    {
        // relationOfKey maps Qt key codes, so Key_Period and Key_Greater both give >, while a
        // digit or Return gives nothing.
        QCOMPARE(relationOfKey(int(Qt::Key_Period)), std::optional(QLatin1Char('>')));
        QCOMPARE(relationOfKey(int(Qt::Key_Comma)), std::optional(QLatin1Char('<')));
        QCOMPARE(relationOfKey(int(Qt::Key_Equal)), std::optional(QLatin1Char('=')));
        QCOMPARE(relationOfKey(int(Qt::Key_Greater)), std::optional(QLatin1Char('>')));
        QCOMPARE(relationOfKey(int(Qt::Key_5)), std::nullopt);
        QCOMPARE(relationOfKey(int(Qt::Key_Return)), std::nullopt);
    }

    void texts_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("answer");
        const QChar p('+'), m('-');
        // Each row gives the text asked with □ boxes or a ○ circle, the same text filled in, and
        // what the child types. The ASCII '-' passed as a sign prints as −.
        QTest::newRow("remainder") << made(Kind::Division, {17, 5}, {kDivide}, Form::Remainder)
                                   << "17 ÷ 5 = □……□" << "17 ÷ 5 = 3……2" << "3……2";
        QTest::newRow("bracket first") << made(Kind::Multiplication, {15, 6, 3}, {m, kTimes}, Form::Plain, Brackets::First)
                                       << "(15 − 6) × 3 = □" << "(15 − 6) × 3 = 27" << "27";
        QTest::newRow("bracket last") << made(Kind::Division, {36, 2, 4}, {kDivide, p}, Form::Plain, Brackets::Last)
                                      << "36 ÷ (2 + 4) = □" << "36 ÷ (2 + 4) = 6" << "6";
        QTest::newRow("precedence") << made(Kind::Subtraction, {20, 12, 4}, {m, kDivide})
                                    << "20 − 12 ÷ 4 = □" << "20 − 12 ÷ 4 = 17" << "17";
        QTest::newRow("compare") << made(Kind::Addition, {8, 5}, {p}, Form::Compare, Brackets::None, {12})
                                 << "8 + 5 ○ 12" << "8 + 5 > 12" << ">";
        QTest::newRow("compare two sides") << made(Kind::Subtraction, {13, 5}, {m}, Form::Compare, Brackets::None, {3, 6}, {p})
                                           << "13 − 5 ○ 3 + 6" << "13 − 5 < 3 + 6" << "<";
        // Today's questions read as they always did.
        Question old = made(Kind::Addition, {7, 5}, {p});
        // Setting blank to 2 and answer to 5 by hand moves the box onto the second operand of 7 +
        // 5 = 12.
        old.blank = 2;
        old.answer = 5;
        QTest::newRow("blank operand, unchanged") << old << "7 + □ = 12" << "7 + 5 = 12" << "5";
        QTest::newRow("chain, unchanged") << made(Kind::Addition, {7, 5, 3}, {p, m}) << "7 + 5 − 3 = □" << "7 + 5 − 3 = 9" << "9";
    }
    void texts()
    {
        QFETCH(Question, question);
        QFETCH(QString, asked);
        QFETCH(QString, answered);
        QFETCH(QString, answer);
        QCOMPARE(questionText(question), asked);
        QCOMPARE(answeredText(question), answered);
        QCOMPARE(answerText(question), answer);
        // A round's summary lists a miss with the whole right answer.
        Round round(1);
        round.record({question, false, 1000});
        QCOMPARE(roundSummary(round).last(), asked + QStringLiteral("，正确答案是 ") + answer);
        // answersBlank is checked only for single-box forms, since a remainder's answer 3……2 spans
        // two boxes.
        if (question.form != Form::Remainder)
            QVERIFY(answersBlank(question, answer));
    }

    // A worksheet's own box replaces both boxes of a remainder and the compare's circle.
    void textsWithOwnBox()
    {
        QCOMPARE(questionText(made(Kind::Division, {17, 5}, {kDivide}, Form::Remainder), QStringLiteral("( )")),
                 QStringLiteral("17 ÷ 5 = ( )……( )"));
        QCOMPARE(questionText(made(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare, Brackets::None, {12}),
                              QStringLiteral("( )")),
                 QStringLiteral("8 + 5 ( ) 12"));
    }

    // What the history keeps of an answer rebuilds the question the child saw.
    void answerRoundTrip_data() { texts_data(); }
    void answerRoundTrip()
    {
        QFETCH(Question, question);
        // For question() to rebuild an equal Question, every field must survive answerOf,
        // including form, brackets and the right side.
        const Answer a = answerOf(question);
        QCOMPARE(a.question(), std::optional(question));
    }

    void oldAnswerUnchanged()
    {
        // An Answer filled in with only kind 2, operands and signs reads as the plain question 15
        // − 7 = 8 and rebuilds itself.
        Answer a;
        a.kind = 2;
        a.operands = {15, 7};
        a.signs = QStringLiteral("-");
        const auto q = a.question();
        QVERIFY(q);
        QCOMPARE(q->form, Form::Plain);
        QCOMPARE(q->result, 8);
        QCOMPARE(answerOf(*q).question(), q);
        // A hand-made row whose right side does not fit is no question.
        a.form = Form::Compare;
        a.right = {3, 4};
        a.rightSigns = QStringLiteral("+-");
        QVERIFY(!a.question());
    }

    void practisedFacts_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QStringList>("facts");
        const QChar p('+'), m('-');
        // Facts are written smaller number first, with − and ÷ steps shown as their + and × facts.
        // 17 ÷ 5 = 3……2 practises 3 × 5, and 20 − 12 ÷ 4 practises 12 ÷ 4 as 3 × 4, then 20 − 3 as
        // 3 + 17.
        QTest::newRow("remainder: its table fact") << made(Kind::Division, {17, 5}, {kDivide}, Form::Remainder)
                                                   << QStringList{"3 × 5"};
        QTest::newRow("two steps: both") << made(Kind::Addition, {3, 4, 5}, {kTimes, p}) << QStringList{"3 × 4", "5 + 12"};
        QTest::newRow("later step first") << made(Kind::Subtraction, {20, 12, 4}, {m, kDivide})
                                          << QStringList{"3 × 4", "3 + 17"};
        // (15 − 6) × 3 practises 15 − 6 as 6 + 9 and then 9 × 3 as 3 × 9. A compare practises only
        // its left side.
        QTest::newRow("bracket") << made(Kind::Multiplication, {15, 6, 3}, {m, kTimes}, Form::Plain, Brackets::First)
                                 << QStringList{"6 + 9", "3 × 9"};
        QTest::newRow("compare: its left") << made(Kind::Addition, {8, 5}, {p}, Form::Compare, Brackets::None, {9, 4}, {p})
                                           << QStringList{"5 + 8"};
        QTest::newRow("plain, as before") << made(Kind::Division, {56, 7}, {kDivide}) << QStringList{"7 × 8"};
        // A chain gives a label for its whole kind of practice rather than single facts.
        QTest::newRow("chain, as before") << made(Kind::Addition, {7, 5, 3}, {p, m}) << QStringList{"加减混合（20以内，进位或退位）"};
    }
    void practisedFacts()
    {
        QFETCH(Question, question);
        QFETCH(QStringList, facts);
        QCOMPARE(factTexts(sumwick::engine::practisedFacts(question)), facts);
    }

    void hasNewForms()
    {
        // No ready-made set uses the newer forms, while each fixture above does.
        for (const PracticeSet &s : readyMadeSets())
            QVERIFY(!sumwick::engine::hasNewForms(s));
        QVERIFY(sumwick::engine::hasNewForms(remainderSet()));
        QVERIFY(sumwick::engine::hasNewForms(twoStepSet(BracketRule::Never)));
        QVERIFY(sumwick::engine::hasNewForms(compareSet(CompareRule::Number)));
    }

    // A set that allows nothing is refused with a reason a parent can act on.
    void refused_data()
    {
        // reason is a substring of the refusal text and is checked with contains.
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<QString>("reason");
        QTest::newRow("remainders with divisors of 0 and 1 only")
            << with(remainderSet(), [](PracticeSet &s) { s.byRange = true; s.factorMin = 0; s.factorMax = 1; })
            << "除数至少要是 2";
        // Each of these sets allows nothing. The rows expect a digitwise product of 50 to 59 to
        // carry, and whole tens divided digit by digit to leave no remainder.
        QTest::newRow("digitwise products that all carry") << beyond(true, 50, 59, false, true) << "乘的时候不进位";
        QTest::newRow("whole tens ÷ with a remainder") << with(beyond(false, 10, 90, true, true), [](PracticeSet &s) { s.remainder = true; })
                                                       << "还要有余数";
        // Within 0 to 1, the rows expect no bracketed two-step question whose bracket changes the
        // value.
        QTest::newRow("two steps within 0 to 1 with brackets")
            << with(twoStepSet(BracketRule::Always), [](PracticeSet &s) { s.operandMax = 1; s.resultMax = 1; })
            << "两步计算题";
        QTest::newRow("compare, a sum on the right, none allowed")
            << with(compareSet(CompareRule::Sum), [](PracticeSet &s) {
                   // 7 − 7 + 7 on the left; the only difference of two, 7 − 7, is below the results.
                   s.kinds = {false, true, false, false};
                   s.terms = 3;
                   s.chain = Chain::Mixed;
                   s.operandMin = 7;
                   s.operandMax = 7;
                   s.resultMin = 7;
               })
            << "比大小的右边";
    }
    void refused()
    {
        QFETCH(PracticeSet, set);
        QFETCH(QString, reason);
        const auto why = whyRefused(set);
        QVERIFY(why);
        QVERIFY2(why->contains(reason), qPrintable(*why));
        SeededRandom rng(3);
        // The kind refused draws nothing, so the game never shows a question outside the set.
        for (int k = 1; k <= 4; ++k)
            if (set.has(Kind(k)) && whyNoQuestion(set, Kind(k)))
                QVERIFY(!drawQuestion(set, Kind(k), rng));
    }

    // 智能练习 over a set of the newer forms: its questions obey the set, and an answer counts
    // for the facts the question practises.
    void schedulerOverNewForms()
    {
        // The Scheduler draws 20 division questions restricted to the remainder set. Each is
        // recorded as right in 2000 ms, one second apart from a fixed time, so nothing depends on
        // the clock.
        const PracticeSet set = remainderSet();
        Scheduler s;
        SeededRandom rng(11);
        const QDateTime now(QDate(2026, 3, 2), QTime(17, 0));
        for (int i = 0; i < 20; ++i) {
            const auto q = s.next(Scope::ofSet(Kind::Division, set), now, rng);
            QVERIFY(q);
            QVERIFY2(sumwick::engine::obeys(*q, set), qPrintable(questionText(*q)));
            Answer a = answerOf(*q);
            a.outcome = Outcome::Right;
            a.ms = 2000;
            s.add(a, now.addSecs(i));
        }
        QCOMPARE(s.answered(), 20);
        Answer a = answerOf(made(Kind::Division, {17, 5}, {kDivide}, Form::Remainder));
        a.outcome = Outcome::Wrong;
        // A fresh Scheduler holds only the missed 17 ÷ 5, so the state of its first practised
        // fact, 3 × 5, shows one sighting graded Miss.
        Scheduler fresh;
        fresh.add(a, now);
        const auto state = fresh.state(sumwick::engine::practisedFacts(*a.question()).value(0));
        QVERIFY(state);
        QCOMPARE(state->seen, 1);
        QCOMPARE(state->last, Grade::Miss);
    }

    // A missed 8 + 5 comes back inside a compare set as a compare that practises it.
    void missedFactInsideNewForms()
    {
        ChoiceSources sources;
        sources.set = compareSet(CompareRule::Either);
        // The callback offers 8 + 5 as a missed fact for kind 1 only and nothing for other kinds.
        sources.missedFact = [](int kind, int) -> std::optional<Fact> {
            if (kind == 1)
                return Fact{1, {8, 5}};
            return std::nullopt;
        };
        SeededRandom rng(5);
        // choose must return that missed fact reshaped into a compare question the set allows,
        // still practising 5 + 8.
        const Choice c = choose(Kind::Addition, 20, 0, rng, sources);
        QCOMPARE(c.source, Choice::Missed);
        QCOMPARE(c.question.form, Form::Compare);
        QVERIFY(sumwick::engine::obeys(c.question, *sources.set));
        QVERIFY(factTexts(sumwick::engine::practisedFacts(c.question)).contains(QStringLiteral("5 + 8")));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication before running the slots. The moc include supplies
// the meta-object code for this file's Q_OBJECT class.
QTEST_GUILESS_MAIN(TestPracticeForms)
#include "tst_practiceforms.moc"
