/*
 * Tests printable worksheets: how worksheetQuestions chooses questions and what the pages written
 * by worksheetPdf say, read back through poppler's pdftotext, pdfinfo and pdffonts run as child
 * processes. Helpers turn pdftotext's text back into data. items() splits each numbered item into
 * operands, signs and result, value() works the sum out again, segments() cuts layout lines into
 * text per item number, and bare() strips drawn marks and spaces so texts can be compared. Each
 * PDF is saved into the test object's temporary folder, and its pages are compared with the
 * questions regenerated from the same set and sheet number. initTestCase skips the whole case when
 * pdftotext is missing.
 */
#include "sumwick/parents/worksheet.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using engine::BlankPlace;
using engine::PracticeSet;
using engine::Question;

// Registered so QFETCH can carry a PracticeSet in a data table; likewise the list of answers
// below.
Q_DECLARE_METATYPE(PracticeSet)
using WeakAnswer = std::tuple<int, int, bool, int>;
Q_DECLARE_METATYPE(QList<WeakAnswer>)

namespace {

// One numbered item of a page as pdftotext gives it: "12. 7 + (    ) = 12" or "3. 8 × 7 =".
struct Item {
    int number = 0;
    // operands[k] and operands[k+1] are joined by signs[k], so signs has one entry fewer than
    // operands.
    QList<std::optional<int>> operands; // none for a blank
    QList<QChar> signs;
    // Empty when nothing but spaces follows the '=' on that line.
    std::optional<int> result;
};

// The regex takes a number and '.', then numbers or empty brackets joined by +, − (U+2212), × or
// ÷, then '=' and an optional result on the same line. The result must not be followed by a digit
// or '.', so in "3. 8 × 7 =   4. …" the next item's label is not read as a result. "12. 7 + (    )
// = 12" gives number 12, operands {7, none}, signs {+}, result 12. Compare and remainder items do
// not match this pattern.
QList<Item> items(const QString &page)
{
    static const QRegularExpression re(QStringLiteral(
        R"((\d+)\.\s+((?:\d+|\(\s*\))(?:\s*[+\x{2212}\x{00D7}\x{00F7}]\s*(?:\d+|\(\s*\)))+)\s*=(?:[ \t]*(\d+)(?![\d.]))?)"));
    // Splits the matched chain into tokens: a number becomes an operand, empty brackets become a
    // blank, and anything else becomes a sign.
    static const QRegularExpression term(QStringLiteral(R"(\d+|\(\s*\)|[+\x{2212}\x{00D7}\x{00F7}])"));
    QList<Item> out;
    for (auto m = re.globalMatch(page); m.hasNext();) {
        const auto match = m.next();
        Item it;
        it.number = match.captured(1).toInt();
        for (auto t = term.globalMatch(match.captured(2)); t.hasNext();) {
            const QString s = t.next().captured(0);
            if (s.at(0).isDigit())
                it.operands << s.toInt();
            else if (s.startsWith(QLatin1Char('(')))
                it.operands << std::nullopt;
            else
                it.signs << s.at(0);
        }
        if (!match.captured(3).isEmpty())
            it.result = match.captured(3).toInt();
        out << it;
    }
    return out;
}

// -layout keeps items side by side on one line as printed, which segments() relies on; the text is
// whatever pdftotext wrote within 60 s.
QString pdfText(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of a fully shown item, worked out by the test itself.
std::optional<int> value(const Item &it)
{
    // Works strictly left to right with no precedence, e.g. 2 + 3 × 4 gives 20; it gives none for
    // any blank, an unknown sign, or a division by zero or with a remainder.
    if (it.operands.isEmpty() || !it.operands.first())
        return std::nullopt;
    int v = *it.operands.first();
    for (int i = 1; i < it.operands.size(); ++i) {
        if (!it.operands[i])
            return std::nullopt;
        const int x = *it.operands[i];
        switch (it.signs.value(i - 1).unicode()) {
        case '+': v += x; break;
        case 0x2212: v -= x; break;
        case 0x00D7: v *= x; break;
        case 0x00F7:
            if (x == 0 || v % x != 0)
                return std::nullopt;
            v /= x;
            break;
        default: return std::nullopt;
        }
    }
    return v;
}

// The child's record after these answers to products (a, b, right, ms), a day later.
QList<engine::FactView> recordOf(const QList<std::tuple<int, int, bool, int>> &answers)
{
    // Every answer becomes a two-operand multiplication marked right or wrong with its time in ms,
    // all added at the same moment; the record is then read one day later.
    engine::Scheduler s;
    const QDateTime when(QDate(2026, 12, 10), QTime(17, 0));
    for (const auto &[a, b, right, ms] : answers) {
        const auto q = engine::makeQuestion(engine::Kind::Multiplication, {a, b},
                                            engine::kindSigns(engine::Kind::Multiplication, 2));
        engine::Answer answer = engine::answerOf(*q);
        answer.outcome = right ? engine::Outcome::Right : engine::Outcome::Wrong;
        answer.answer = QStringLiteral("1");
        answer.ms = ms;
        s.add(answer, when);
    }
    return s.facts(when.addDays(1));
}

QString productText(int a, int b)
{
    // The smaller factor comes first so both orders name one fact: productText(7, 3) gives "3 ×
    // 7".
    return QStringLiteral("%1 × %2").arg(std::min(a, b)).arg(std::max(a, b));
}

// A three-term set up to 100 with the blank in mixed places; sheetQuestions expects it to give all
// four kinds.
PracticeSet everyKindMixedBlank()
{
    PracticeSet s;
    s.name = QStringLiteral("100以内加减乘除"); // characters the carried face has
    s.terms = 3;
    s.chain = engine::Chain::Any;
    s.operandMax = 100;
    s.resultMax = 100;
    s.blank = BlankPlace::Mixed;
    return s;
}

// The numbered items of a page as pdftotext lays them out, by number: "3. 17 ÷ 5 = 3  2".
QMap<int, QString> segments(const QString &page)
{
    // A label is a number, '.' and whitespace, at line start or after whitespace; each item's text
    // runs to the next label on the same line or to the line's end, simplified. "1. 3 + 4 = 7   2.
    // 9 − 5 = 4" gives {1: "3 + 4 = 7", 2: "9 − 5 = 4"}, and a later label with the same number
    // replaces an earlier one.
    static const QRegularExpression label(QStringLiteral(R"((?:^|(?<=\s))(\d+)\.\s)"));
    QMap<int, QString> out;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        QList<QRegularExpressionMatch> found;
        for (auto m = label.globalMatch(line); m.hasNext();)
            found << m.next();
        for (qsizetype i = 0; i < found.size(); ++i) {
            const qsizetype from = found[i].capturedEnd(0);
            const qsizetype to = i + 1 < found.size() ? found[i + 1].capturedStart(0) : line.size();
            out.insert(found[i].captured(1).toInt(), line.mid(from, to - from).simplified());
        }
    }
    return out;
}

// Text without what the sheet draws as lines (□ ○ ……) and without spaces.
QString bare(QString text)
{
    // Removes whitespace, □ (U+25A1), ○ (U+25CB) and … (U+2026).
    static const QRegularExpression drawn(QStringLiteral("[\\s\\x{25A1}\\x{25CB}\\x{2026}]"));
    return text.remove(drawn);
}

} // namespace

class TestWorksheet : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns an empty name if the file cannot be opened or is written short, so each caller's
    // isEmpty check catches it; files stay in dir_ until the test object is gone.
    QString save(const QByteArray &bytes, const QString &name)
    {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

private slots:
    // Runs once before every other slot, so skipping here skips the whole case.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
    }

    void sheetQuestions()
    {
        const PracticeSet s = everyKindMixedBlank();
        // The sheet number seeds the choice: the same number gives the same list, and the next
        // number a different one.
        const QList<Question> a = parents::worksheetQuestions(s, 123456, 100);
        QCOMPARE(a.size(), 100);
        QCOMPARE(parents::worksheetQuestions(s, 123456, 100), a); // the number makes the sheet
        QVERIFY(parents::worksheetQuestions(s, 123457, 100) != a);
        QSet<QString> texts;
        QSet<int> kinds;
        for (const Question &q : a) {
            QVERIFY2(engine::obeys(q, s), qPrintable(engine::questionText(q)));
            texts << engine::questionText(q);
            kinds << int(q.kind);
        }
        QCOMPARE(texts.size(), 100); // no repeats while the set has more to give
        // Question kinds as ints, where 1 to 4 must all occur among the 100 questions.
        QCOMPARE(kinds, (QSet<int>{1, 2, 3, 4}));

        // A set of four facts still fills the sheet.
        PracticeSet small;
        // Addition only, with operands up to 1 and results up to 2; once its few facts are used
        // up, questions must repeat to reach 50.
        small.kinds = {true, false, false, false};
        small.operandMax = 1;
        small.resultMax = 2;
        QCOMPARE(parents::worksheetQuestions(small, 5, 50).size(), 50);

        PracticeSet impossible = small;
        // Requiring a carry makes the set empty, so there are no questions and no PDF; the request
        // fields are set, questions, sheets, first number and record.
        impossible.carry = engine::Carry::With;
        QVERIFY(parents::worksheetQuestions(impossible, 5, 50).isEmpty());
        QVERIFY(parents::worksheetPdf({impossible, 50, 1, 5, {}}).isEmpty());
    }

    // What the printed pages say: the header to fill in, the sheet's number, every question in
    // order, and an answer page whose items are the questions with the blank filled in right.
    void printedSheets_data()
    {
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("pagesPerSheet");
        // 50 and 100 questions fit one question page and one answer page; 150 need two of each, so
        // 4 pages per sheet.
        QTest::newRow("50, every kind, mixed blank") << everyKindMixedBlank() << 50 << 3 << 2;
        QTest::newRow("100 tables with operand blank") << [] {
            PracticeSet s = engine::readyMadeSets().at(14);
            s.blank = BlankPlace::Operand;
            return s;
        }() << 100 << 1 << 2;
        QTest::newRow("150 over two pages") << engine::readyMadeSets().at(7) << 150 << 1 << 4;
    }
    void printedSheets()
    {
        QFETCH(PracticeSet, set);
        QFETCH(int, questions);
        QFETCH(int, sheets);
        QFETCH(int, pagesPerSheet);
        // Sheet numbers come from sheetNumber(first, s), so the row with three sheets passes the
        // wrap.
        const unsigned first = 999998; // the third sheet wraps round to 1
        const QString pdf = save(parents::worksheetPdf({set, questions, sheets, first, {}}),
                                 QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(!pdf.isEmpty());
        // The page count must be sheets × pagesPerSheet.
        QVERIFY(tool(QStringLiteral("pdfinfo"), {pdf}).contains(
            QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(sheets * pagesPerSheet))));
        // Only the carried faces, embedded: the sheet prints the same without a Chinese font.
        const QString fonts = tool(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("SumwickCJK")) && fonts.contains(QStringLiteral("SumwickDigits")),
                 qPrintable(fonts));
        // mid(2) skips pdffonts' two header lines; every font line must name a Sumwick face and
        // contain " yes ".
        for (const QString &line : fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2))
            QVERIFY2(line.contains(QStringLiteral("Sumwick")) && line.contains(QStringLiteral(" yes ")), qPrintable(fonts));

        // A sheet's first half of pages are questions and the second half answers: with 150
        // questions, half is 2, sheet 0 asks on pages 1–2 and answers on 3–4.
        const int half = pagesPerSheet / 2;
        for (int s = 0; s < sheets; ++s) {
            const unsigned number = parents::sheetNumber(first, s);
            const QList<Question> expected = parents::worksheetQuestions(set, number, questions);
            QList<Item> asked, answered;
            for (int p = 0; p < half; ++p) {
                const QString page = pdfText(pdf, s * pagesPerSheet + p + 1);
                QVERIFY(page.contains(QStringLiteral("题卡编号 %1").arg(number)));
                if (p == 0) {
                    for (const char *field : {"姓名", "日期", "用时", "答对"})
                        QVERIFY2(page.contains(QString::fromUtf8(field)), field);
                    QVERIFY(page.contains(QStringLiteral("/ %1").arg(questions)));
                    if (!set.name.isEmpty())
                        QVERIFY(page.contains(set.name));
                }
                asked << items(page);
                const QString answers = pdfText(pdf, s * pagesPerSheet + half + p + 1);
                QVERIFY(answers.contains(QStringLiteral("口算题卡答案")));
                QVERIFY(answers.contains(QStringLiteral("题卡编号 %1").arg(number)));
                answered << items(answers);
            }
            QCOMPARE(asked.size(), questions);
            QCOMPARE(answered.size(), questions);
            // pdftotext's order across columns need not follow question numbers, so both lists are
            // sorted before being paired.
            std::sort(asked.begin(), asked.end(), [](const Item &a, const Item &b) { return a.number < b.number; });
            std::sort(answered.begin(), answered.end(), [](const Item &a, const Item &b) { return a.number < b.number; });
            for (int i = 0; i < questions; ++i) {
                const Item &q = asked[i];
                const Item &a = answered[i];
                QCOMPARE(q.number, i + 1);
                QCOMPARE(a.number, i + 1);
                // The printed question, rebuilt from its parsed item with blanks as "()", must
                // equal sheetText of the regenerated question with spaces removed.
                QCOMPARE(parents::sheetText(expected[i]).remove(QLatin1Char(' ')),
                         [&] {
                             QString t;
                             for (int k = 0; k < q.operands.size(); ++k) {
                                 if (k)
                                     t += q.signs[k - 1];
                                 t += q.operands[k] ? QString::number(*q.operands[k]) : QStringLiteral("()");
                             }
                             return t + QLatin1Char('=') + (q.result ? QString::number(*q.result) : QString());
                         }());
                // The answer page fills every blank, and its sums are right.
                QVERIFY(a.result);
                QCOMPARE(value(a), a.result);
                // Same signs, each shown operand kept, and a shown result kept: only the blanks
                // may differ.
                QCOMPARE(a.signs, q.signs);
                for (int k = 0; k < q.operands.size(); ++k)
                    if (q.operands[k])
                        QCOMPARE(a.operands[k], q.operands[k]);
                if (q.result)
                    QCOMPARE(a.result, q.result);
            }
        }
    }


    // The newer forms on paper: each question as asked (brackets, the remainder's boxes, the
    // compare's circle), and an answer page whose filled-in answers are right for every one.
    void newFormSheets_data()
    {
        QTest::addColumn<PracticeSet>("set");
        PracticeSet remainder;
        remainder.kinds = {false, false, false, true};
        remainder.remainder = true;
        PracticeSet compare;
        compare.kinds = {true, true, false, false};
        compare.operandMax = 50;
        compare.resultMax = 50;
        compare.compare = engine::CompareRule::Either;
        PracticeSet steps;
        steps.kinds = {true, true, true, true};
        steps.steps = 2;
        steps.brackets = engine::BracketRule::Either;
        QTest::newRow("remainder") << remainder;
        QTest::newRow("compare") << compare;
        QTest::newRow("two steps, brackets") << steps;
        // Adds every grade set with remainder to the three hand-made rows.
        for (const PracticeSet &g : engine::gradeSets())
            if (g.remainder)
                QTest::newRow(qPrintable(g.name)) << g;
    }
    void newFormSheets()
    {
        QFETCH(PracticeSet, set);
        // Each row must be a set the engine accepts.
        QCOMPARE(engine::whyRefused(set), std::nullopt);
        const int questions = 60;
        const unsigned number = 31415;
        const QString pdf = save(parents::worksheetPdf({set, questions, 1, number, {}}),
                                 QStringLiteral("forms-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(!pdf.isEmpty());
        const QList<Question> expected = parents::worksheetQuestions(set, number, questions);
        const QMap<int, QString> asked = segments(pdfText(pdf, 1));
        const QMap<int, QString> answered = segments(pdfText(pdf, 2));
        QCOMPARE(asked.size(), questions);
        QCOMPARE(answered.size(), questions);
        bool bracketsSeen = false;
        for (int i = 0; i < questions; ++i) {
            const Question &q = expected[i];
            bracketsSeen = bracketsSeen || q.brackets != engine::Brackets::None;
            QCOMPARE(bare(asked.value(i + 1)), bare(parents::sheetText(q)));
            const QString a = answered.value(i + 1);
            QCOMPARE(bare(a), bare(engine::answeredText(q)));
            // What the answer page writes in, typed as the child would, is judged right.
            QString typed;
            std::optional<QString> second;
            // For a compare, the first <, > or = in the answer line is what the child types, and
            // it must have something before it; otherwise the words after the last '=' are typed,
            // two of them (quotient and remainder) for a remainder item.
            if (q.form == engine::Form::Compare) {
                const qsizetype at = a.indexOf(QRegularExpression(QStringLiteral("[<>=]")));
                QVERIFY2(at > 0, qPrintable(a));
                typed = a.at(at);
            } else {
                const QStringList after = a.mid(a.lastIndexOf(QLatin1Char('=')) + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                QCOMPARE(after.size(), q.form == engine::Form::Remainder ? 2 : 1);
                typed = after[0];
                if (q.form == engine::Form::Remainder)
                    second = after[1];
            }
            // The engine's judge must accept what the answer page wrote in.
            QVERIFY2(engine::judgeAnswer(q, typed, second), qPrintable(a));
        }
        // With brackets allowed either way, at least one of the 60 questions must carry them.
        if (set.brackets == engine::BracketRule::Either)
            QVERIFY(bracketsSeen);
    }

    // 按孩子的薄弱题: every question of the printed sheet practises one of the child's slow or
    // missed facts of the set (or, when there are few, one seen nearest to slow), and the sheet
    // still has its number of questions.
    void weakSheet_data()
    {
        using A = std::tuple<int, int, bool, int>;
        QTest::addColumn<QList<A>>("answers");
        QTest::addColumn<QStringList>("allowed"); // the facts the sheet may hold
        QTest::addColumn<QStringList>("weak");    // the facts it must hold
        QList<A> many;
        QStringList manyWeak;
        // Twelve weak facts of ×2..×5, slow or missed; 2 × 2 fast; 9 × 9 slow but not in the set.
        for (const auto &[a, b] : {std::pair{2, 3}, {2, 7}, {3, 4}, {3, 8}, {4, 6}, {4, 9}, {5, 5}, {5, 8}, {2, 9},
                                   {3, 7}, {4, 7}, {5, 9}}) {
            many << A{a, b, (a + b) % 2 == 0, 6000};
            manyWeak << productText(a, b);
        }
        many << A{2, 2, true, 900} << A{9, 9, true, 8000};
        QTest::newRow("many weak facts") << many << manyWeak << manyWeak;
        // Two weak facts, three fluent ones seen: those fill, nothing unseen comes.
        const QList<A> few{{3, 7, false, 4000}, {4, 8, true, 7000}, {2, 2, true, 900},
                           {5, 6, true, 2000}, {2, 6, true, 1200}, {9, 9, false, 4000}};
        QTest::newRow("few weak facts")
            << few
            << QStringList{productText(3, 7), productText(4, 8), productText(2, 2), productText(5, 6), productText(2, 6)}
            << QStringList{productText(3, 7), productText(4, 8)};
    }
    void weakSheet()
    {
        using A = std::tuple<int, int, bool, int>;
        QFETCH(QList<A>, answers);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, weak);
        PracticeSet set;
        // Picks the set by name; the next check fails if it was not found.
        for (const PracticeSet &s : engine::readyMadeSets())
            if (s.name == QStringLiteral("2-5的乘法口诀"))
                set = s;
        QVERIFY(set.has(engine::Kind::Multiplication));
        const int questions = 50;
        parents::WorksheetRequest request{set, questions, 1, 4242, recordOf(answers)};
        const QString pdf = save(parents::worksheetPdf(request), QStringLiteral("weak-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(!pdf.isEmpty());
        const QString first = pdfText(pdf, 1);
        // The first page marks the sheet as one of weak facts.
        QVERIFY(first.contains(QStringLiteral("薄弱题")));
        // The answer page shows every number of each question.
        const QList<Item> answered = items(pdfText(pdf, 2));
        QCOMPARE(answered.size(), questions);
        QSet<QString> found;
        for (const Item &it : answered) {
            QCOMPARE(it.operands.size(), 2);
            QCOMPARE(value(it), it.result);
            // A product or its division: the fact is the two factors.
            const bool product = it.signs.value(0) == QChar(0x00D7);
            const int a = *it.operands[0], b = *it.operands[1];
            const QString fact = product ? productText(a, b) : productText(b, *it.result);
            QVERIFY2(allowed.contains(fact), qPrintable(fact));
            found.insert(fact);
        }
        for (const QString &f : weak)
            QVERIFY2(found.contains(f), qPrintable(f));

        // A child with no answer in the set gets no sheet (the dialog says why).
        QVERIFY(parents::worksheetPdf({set, questions, 1, 4242, recordOf({{9, 9, false, 5000}})}).isEmpty());
    }
};

// Runs every private slot in order, each data-driven slot once per row of its _data table.
QTEST_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
