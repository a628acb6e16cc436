#include "sumwick/teacher/classprint.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/worksheet.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using engine::PracticeSet;
using engine::Question;
using teacher::ClassChild;

Q_DECLARE_METATYPE(ClassChild)

namespace {

const QDate kToday(2026, 12, 13);
const QDateTime kNow(kToday, QTime(18, 0));

// One answered product a × b: right or wrong, days before today.
history::Entry product(int a, int b, bool right, int daysAgo, int minute = 0, qint64 ms = 900)
{
    const auto q = engine::makeQuestion(engine::Kind::Multiplication, {a, b},
                                        engine::kindSigns(engine::Kind::Multiplication, 2));
    history::Entry e;
    static_cast<engine::Answer &>(e) = engine::answerOf(*q);
    e.outcome = right ? engine::Outcome::Right : engine::Outcome::Wrong;
    e.answer = QString::number(right ? a * b : a * b + 1);
    e.ms = ms;
    e.time = QDateTime(kToday.addDays(-daysAgo), QTime(8, minute));
    return e;
}

// × only, tables 2 to 5, the result asked: each fact a × b has the forms a × b and b × a.
PracticeSet tablesTwoToFive()
{
    PracticeSet s;
    s.name = QStringLiteral("2-5的乘法口诀");
    s.kinds = {false, false, true, false};
    s.tables = {false, false, true, true, true, true, false, false, false, false};
    return s;
}

// Two children with different misses, each also missing a fact outside the set (8 × 9, 9 × 7).
ClassChild childA()
{
    return {11, QStringLiteral("王小明"), QStringLiteral("二年级一班"), 1,
            {product(3, 7, false, 2, 1), product(3, 7, false, 2, 2), product(4, 6, false, 2, 3),
             product(8, 9, false, 2, 4), product(2, 2, true, 2, 5)}};
}
ClassChild childB()
{
    // Rows out of time order: the functions sort them.
    return {12, QStringLiteral("李华"), QStringLiteral("二年级一班"), 2,
            {product(5, 5, false, 1, 9), product(2, 8, false, 1, 1), product(9, 7, false, 1, 2),
             product(3, 7, true, 1, 3)}};
}

// A child who has answered most of the 口诀 this week, some slow, some wrong, as a class has them.
ClassChild pupil(int i)
{
    ClassChild c{100 + i, QStringLiteral("学生%1").arg(i), QStringLiteral("二年级一班"), 0, {}};
    int minute = 0;
    for (int b = 1; b <= 9; ++b)
        for (int a = 1; a <= b; ++a) {
            if ((a + b + i) % 4 == 0)
                continue;
            const int kind = (a * b + i) % 5;
            c.rows << product(a, b, kind != 0, (a + i) % 6, minute++ % 60, kind == 1 ? 5000 : 1500);
        }
    return c;
}

QString productText(int a, int b) { return QStringLiteral("%1 × %2").arg(a).arg(b); }

QSet<QString> texts(const QList<Question> &qs)
{
    QSet<QString> out;
    for (const Question &q : qs)
        out << engine::questionText(q, QString()).trimmed().chopped(2); // "3 × 7 = " less " ="
    return out;
}

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pages(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A page's text without spaces: "3×7=" whatever the layout's gaps.
QString pageText(const QString &pdf, int page)
{
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), pdf, QStringLiteral("-")})
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

class TestClassPrint : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString save(const QByteArray &bytes, const QString &name)
    {
        QFile f(dir_.filePath(name));
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
    }

    // Each child's sheet: first the child's own facts of the set (still missed first, most
    // missed first), in every form; nothing of another child's misses, nothing outside the
    // set; a longer sheet filled from the set's usual draw.
    void ownSheets_data()
    {
        QTest::addColumn<ClassChild>("child");
        QTest::addColumn<QStringList>("own");   // the facts, most pressing first
        QTest::addColumn<QStringList>("forms"); // what a sheet of just those forms holds
        // 2 × 2, right but two days ago, is due again after the missed ones.
        QTest::newRow("A") << childA() << QStringList{productText(3, 7), productText(4, 6), productText(2, 2)}
                           << QStringList{productText(3, 7), productText(7, 3), productText(4, 6), productText(6, 4),
                                          productText(2, 2)};
        // Equal misses: the latest first.
        QTest::newRow("B") << childB() << QStringList{productText(5, 5), productText(2, 8)}
                           << QStringList{productText(5, 5), productText(2, 8), productText(8, 2)};
        ClassChild outside{13, QStringLiteral("张三"), {}, 0, {product(8, 9, false, 1), product(9, 7, false, 1, 1)}};
        QTest::newRow("only misses outside the set") << outside << QStringList{} << QStringList{};
    }
    void ownSheets()
    {
        QFETCH(ClassChild, child);
        QFETCH(QStringList, own);
        QFETCH(QStringList, forms);
        const PracticeSet set = tablesTwoToFive();
        QStringList facts;
        for (const engine::FactKey &k : teacher::ownFacts(set, child, kNow))
            facts << engine::factText(k);
        QCOMPARE(facts, own);

        const unsigned number = 4711;
        if (!forms.isEmpty()) {
            const QList<Question> just = teacher::childSheetQuestions(set, child, number, int(forms.size()), kNow);
            QCOMPARE(texts(just), QSet<QString>(forms.cbegin(), forms.cend()));
        }
        // 50 questions: the own forms, the rest as the set's usual sheet of that number.
        const QList<Question> sheet = teacher::childSheetQuestions(set, child, number, 50, kNow);
        QCOMPARE(sheet.size(), 50);
        const QSet<QString> usual = texts(parents::worksheetQuestions(set, number, 50));
        QSet<QString> onSheet;
        for (const Question &q : sheet) {
            QVERIFY2(engine::obeys(q, set), qPrintable(engine::questionText(q)));
            const QString t = *texts({q}).cbegin();
            QVERIFY2(forms.contains(t) || usual.contains(t), qPrintable(t));
            onSheet << t;
        }
        for (const QString &f : forms)
            QVERIFY2(onSheet.contains(f), qPrintable(f));
        if (forms.isEmpty()) // nothing of its own: the usual sheet, mixed
            QCOMPARE(onSheet, usual);
    }

    // The class PDF: per child in order, the sheet with the name written in and the class
    // beside its number, then its answer page; the child's own facts on its own sheet.
    void classSheetsPdf()
    {
        const PracticeSet set = tablesTwoToFive();
        const QList<ClassChild> children{childA(), childB()};
        const QString pdf =
            save(teacher::classWorksheetPdf(children, {set, 50, 999999, kNow}), QStringLiteral("class-sheets.pdf"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pages(pdf), 4);
        const QList<unsigned> numbers{999999, 1};
        for (int i = 0; i < 2; ++i) {
            const QString sheet = pageText(pdf, 2 * i + 1);
            const QString answers = pageText(pdf, 2 * i + 2);
            QVERIFY2(sheet.contains(QStringLiteral("姓名：") + children[i].name), qPrintable(sheet));
            QVERIFY(sheet.contains(QStringLiteral("二年级一班题卡编号%1").arg(numbers[i])));
            QVERIFY(sheet.contains(set.name));
            QVERIFY(answers.contains(QStringLiteral("口算题卡答案") + children[i].name));
            const QList<Question> qs = teacher::childSheetQuestions(set, children[i], numbers[i], 50, kNow);
            for (const Question &q : qs) {
                QVERIFY(sheet.contains(parents::sheetText(q).remove(QLatin1Char(' '))));
                QVERIFY(answers.contains(engine::answeredText(q).remove(QLatin1Char(' '))));
            }
        }
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("3×7=")));
        QVERIFY(pageText(pdf, 3).contains(QStringLiteral("5×5=")));

        // No child, or a set that allows nothing: no PDF.
        QVERIFY(teacher::classWorksheetPdf({}, {set, 50, 1, kNow}).isEmpty());
        PracticeSet none = set;
        none.tables.fill(false);
        QVERIFY(teacher::classWorksheetPdf(children, {none, 50, 1, kNow}).isEmpty());
    }

    // One child's week: learnt (two rights after the last miss, within the 7 days) and still
    // missed, agreeing with the parents' report's counts.
    void childWeek()
    {
        ClassChild c = childA();
        c.rows << product(2, 9, false, 3, 10) << product(2, 9, true, 3, 11) << product(2, 9, true, 1, 12) // learnt
               << product(5, 6, false, 12) << product(5, 6, true, 11) << product(5, 6, true, 10)        // before
               << product(4, 6, true, 0, 20)                                                              // 1 right
               << product(2, 3, true, 9); // answered before the week only
        const teacher::ChildWeek w = teacher::childWeek(c, kToday);
        QCOMPARE(w.learnt, QList<history::Fact>{history::Fact(3, {2, 9})});
        QStringList missed;
        for (const history::MissedFact &m : w.stillMissed)
            missed << QStringLiteral("%1:%2/%3").arg(history::factText(m.fact)).arg(m.missed).arg(m.asked);
        QCOMPARE(missed, (QStringList{"3 × 7:2/2", "8 × 9:1/1", "4 × 6:1/2"}));
        QCOMPARE(w.week.answered, 5 + 3 + 1);
        QCOMPARE(w.week.right, 1 + 2 + 1);
        QList<history::Brief> briefs;
        for (const history::Entry &e : c.rows)
            briefs << history::briefOf(e);
        std::sort(briefs.begin(), briefs.end(), [](const auto &a, const auto &b) { return a.date < b.date; });
        const history::Report r = history::makeReport(briefs, kToday);
        QCOMPARE(w.learnt.size(), r.learntThisWeek);
        QCOMPARE(w.stillMissed.size(), r.practising);
        QCOMPARE(w.rhymes.size(), 45);
        QCOMPARE(w.rhymes[history::staircaseIndex(3, 7)], history::Mastery::Missed);
        QCOMPARE(w.rhymes[history::staircaseIndex(2, 2)], history::Mastery::Quick);
        QCOMPARE(w.rhymes[history::staircaseIndex(9, 9)], history::Mastery::NotAsked);
    }

    // The weekly report: the class page(s), then a page per child with its own lists.
    void classReport_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("classPages");
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("four") << 4 << 1;
        QTest::newRow("45 on one page") << 45 << 1;
        QTest::newRow("60 go on") << 60 << 2;
    }
    void classReport()
    {
        QFETCH(int, size);
        QFETCH(int, classPages);
        QList<ClassChild> children{childA(), childB()};
        for (int i = 2; i < size; ++i)
            children << pupil(i);
        const QString pdf = save(teacher::classReportPdf(children, QStringLiteral("二年级一班"), kToday),
                                 QStringLiteral("report-%1.pdf").arg(size));
        QVERIFY(!pdf.isEmpty());
        const QString shots = qEnvironmentVariable("SUMWICK_SHOTS");
        if (!shots.isEmpty() && size == 45)
            QFile::copy(pdf, shots + QStringLiteral("/classprint-report-45.pdf"));
        if (!shots.isEmpty() && size == 4) {
            QFile::copy(pdf, shots + QStringLiteral("/classprint-report.pdf"));
            QVERIFY(save(teacher::classWorksheetPdf(children, {engine::readyMadeSets().at(14), 50, 1001, kNow}),
                         QStringLiteral("sheets-4.pdf")).size());
            QFile::copy(dir_.filePath(QStringLiteral("sheets-4.pdf")), shots + QStringLiteral("/classprint-sheets.pdf"));
        }
        QCOMPARE(pages(pdf), classPages + size);
        const QString first = pageText(pdf, 1);
        QVERIFY(first.contains(QStringLiteral("二年级一班本周学习情况")));
        QVERIFY(first.contains(QStringLiteral("王小明")) && first.contains(QStringLiteral("李华")));
        QVERIFY(pageText(pdf, classPages).contains(QStringLiteral("全班")));
        const QString a = pageText(pdf, classPages + 1);
        QVERIFY(a.contains(QStringLiteral("王小明本周学习情况")));
        QVERIFY2(a.contains(QStringLiteral("还在错的题（3道）")) && a.contains(QStringLiteral("3×7错2次，共答2次")),
                 qPrintable(a));
        QVERIFY(a.contains(QStringLiteral("本周没有新学会的题")));
        QVERIFY(pageText(pdf, classPages + 2).contains(QStringLiteral("李华本周学习情况")));
        QVERIFY(pageText(pdf, classPages + size).contains(children.last().name));
        QVERIFY(teacher::classReportPdf({}, QStringLiteral("二年级一班"), kToday).isEmpty());
    }

    // The key under the class's map on paper: 还没练过's pale swatch has an edge that stands
    // out from the white page. The row through the key's first swatch (the only green left of
    // the map) is followed to the pale swatch.
    void keySwatchOnPaper()
    {
        const QString pdf = save(teacher::classReportPdf({childA(), childB()}, QStringLiteral("二年级一班"), kToday),
                                 QStringLiteral("key.pdf"));
        QVERIFY(!pdf.isEmpty());
        const QString prefix = dir_.filePath(QStringLiteral("key"));
        tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY2(!page.isNull(), "pdftoppm made no picture");
        const auto near = [](QRgb p, QColor c, int tolerance) {
            return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance &&
                   std::abs(qBlue(p) - c.blue()) <= tolerance;
        };
        const QColor quick = parents::MasteryView::colour(history::Mastery::Quick);
        const QColor pale = parents::MasteryView::colour(history::Mastery::NotAsked);
        QPoint green(page.width(), 0);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < green.x(); ++x)
                if (near(page.pixel(x, y), quick, 6))
                    green = QPoint(x, y);
        QVERIFY2(green.x() < page.width() / 4, "no key swatch at the left of the page");
        const int y = green.y() + 8; // inside the 4 mm swatch, whose top left this is
        // The first run of the pale grey of 2 mm or more on that row: the swatch's inside.
        int start = -1;
        for (int x = green.x(), run = 0; x < page.width() && start < 0; ++x) {
            run = near(page.pixel(x, y), pale, 3) ? run + 1 : 0;
            if (run >= 12)
                start = x - run + 1;
        }
        QVERIFY2(start > 0, "no 还没练过 swatch on the key's row");
        int darkest = 255;
        for (int x = start - 4; x < start; ++x)
            darkest = std::min(darkest, QColor(page.pixel(x, y)).lightness());
        QVERIFY2(QColor(page.pixel(start - 12, y)).lightness() > 245, "the key does not stand on white");
        QVERIFY2(darkest <= 170, qPrintable(QStringLiteral("the swatch's edge is only as dark as %1").arg(darkest)));
    }

    // The class CSV to the byte: the history CSV's columns up to typing, then name and class,
    // quoted as a spreadsheet needs, then the newer forms' columns; the children in order,
    // each child's rows oldest first.
    void classCsv()
    {
        ClassChild a{1, QStringLiteral("王, \"小明\""), QStringLiteral("二(1)班"), 0,
                     {product(3, 7, true, 1, 5, 2500), product(3, 7, false, 2, 0, 4200)}};
        ClassChild b{2, QStringLiteral("Tom"), QStringLiteral("=1+1"), 0, {product(2, 5, true, 0, 1, 1000)}};
        b.rows[0].answer = QStringLiteral("10");
        history::Entry remainder = product(2, 5, true, 0, 2, 3000);
        static_cast<engine::Answer &>(remainder) = engine::answerOf(
            *engine::makeQuestion(engine::Kind::Division, {17, 5}, {QChar(0x00F7)}, 0, engine::Form::Remainder,
                                  engine::Brackets::None));
        remainder.answer = QStringLiteral("3");
        remainder.answer2 = QStringLiteral("2");
        remainder.outcome = engine::Outcome::Right;
        b.rows << remainder;
        const QByteArray expected =
            "\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice,blank,signs,"
            "typing,name,class,answer2,form,brackets,right\r\n"
            "2026-12-11 08:00:00,3,3,7,,22,wrong,4200,20,20,0,0,x,,\"王, \"\"小明\"\"\",二(1)班,,,,\r\n"
            "2026-12-12 08:05:00,3,3,7,,21,right,2500,20,20,0,0,x,,\"王, \"\"小明\"\"\",二(1)班,,,,\r\n"
            "2026-12-13 08:01:00,3,2,5,,10,right,1000,20,20,0,0,x,,Tom,'=1+1,,,,\r\n"
            "2026-12-13 08:02:00,4,17,5,,3,right,0,20,20,0,0,/,,Tom,'=1+1,2,remainder,,\r\n";
        QCOMPARE(teacher::classCsv({a, b}), expected);
        QCOMPARE(teacher::classCsv({}), QByteArray("\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,"
                                                   "ms,range,limit,practice,blank,signs,typing,name,class,"
                                                   "answer2,form,brackets,right\r\n"));
    }
};

QTEST_MAIN(TestClassPrint)
#include "tst_classprint.moc"
