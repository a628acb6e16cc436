/*
 * Tests reading, keeping and scoring homework files. parseHomework turns UTF-8 key=value bytes
 * into a Homework or a reason, and homeworkBytes writes one back in a form that parses equal.
 * openHomework reads a picked file into a child's folder. On success it replaces the kept homework
 * and clears the day records; on refusal it leaves both files byte for byte as they were and
 * returns a one-line reason, and it returns an empty string on success. Day records are written,
 * read back, and scored day by day against the homework's daily amount and dates.
 */
#include "sumwick/storage/homeworkfile.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using storage::Homework;
using storage::HomeworkDay;

namespace {

// A valid homework with CR LF line ends and Chinese values. It runs from the 14th to the 18th: 5
// days at 30 questions, multiplication and division only, tables 2 to 5.
const QByteArray kGood = "sumwick-homework=1\r\n"
                         "class=二年级（1）班\r\n"
                         "teacher=王老师\r\n"
                         "from=2026-12-14\r\n"
                         "to=2026-12-18\r\n"
                         "questions=30\r\n"
                         "name=表内乘法\r\n"
                         "kinds=x /\r\n"
                         "tables=2-5\r\n";

// QVERIFY inside a void helper only returns from the helper. A failed open is still recorded by
// the test framework.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestHomeworkFile : public QObject {
    Q_OBJECT
private slots:
    void good()
    {
        const auto read = storage::parseHomework(kGood);
        QVERIFY2(read.homework, qPrintable(read.why));
        const Homework &hw = *read.homework;
        QCOMPARE(hw.title(), QStringLiteral("表内乘法"));
        QCOMPARE(hw.className, QStringLiteral("二年级（1）班"));
        QCOMPARE(hw.teacher, QStringLiteral("王老师"));
        QCOMPARE(hw.from, QDate(2026, 12, 14));
        QCOMPARE(hw.to, QDate(2026, 12, 18));
        QCOMPARE(hw.measure, Homework::Measure::Questions);
        QCOMPARE(hw.amount, 30);
        QVERIFY(!hw.set.has(engine::Kind::Addition));
        QVERIFY(hw.set.has(engine::Kind::Multiplication));
        // tables is indexed by the table number itself. "2-5" sets 2 through 5 and leaves 1 and 6
        // clear.
        QVERIFY(!hw.set.tables[1] && hw.set.tables[2] && hw.set.tables[5] && !hw.set.tables[6]);
        // Both dates count: 14 to 18 inclusive is 5 days.
        QCOMPARE(storage::homeworkDayCount(hw), 5);

        // What is kept for the child reads back to the same homework.
        const auto again = storage::parseHomework(storage::homeworkBytes(hw));
        QVERIFY(again.homework);
        QCOMPARE(*again.homework, hw);
    }

    // Each file is opened over a child's homework already kept: a refused one names why and
    // leaves the child's files as they were; a good one takes the place of the old.
    void open_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An empty reason means the file must open. A failing row's text only has to start the
        // returned message, so a reason may be followed by details.
        QTest::addColumn<QString>("why"); // empty: it opens

        QTest::newRow("good, by minutes, BOM and LF")
            << QByteArray("\xEF\xBB\xBFsumwick-homework=1\nfrom=2026-12-01\nto=2026-12-01\nminutes=10\nkinds=+ -\n")
            << QString();
        QTest::newRow("empty") << QByteArray() << QStringLiteral("这不是作业文件（少了 sumwick-homework=1 这一行）");
        // Without the sumwick-homework=1 line, a file is refused even when its set lines are
        // valid.
        QTest::newRow("a practice set, not homework")
            << QByteArray("name=加法\r\nkinds=+\r\n") << QStringLiteral("这不是作业文件（少了 sumwick-homework=1 这一行）");
        QTest::newRow("not UTF-8") << QByteArray("sumwick-homework=1\nclass=\xB6\xFE\xC4\xEA\n")
                                   << QStringLiteral("作业文件不是 UTF-8 文字，读不出来");
        QTest::newRow("no from") << QByteArray("sumwick-homework=1\nto=2026-12-01\nquestions=5\n")
                                 << QStringLiteral("作业的开始日期 from 读不出来（应写成 2026-09-01）");
        QTest::newRow("bad to") << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-13-01\nquestions=5\n")
                                << QStringLiteral("作业的结束日期 to 读不出来（应写成 2026-09-07）");
        QTest::newRow("to before from")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-05\nto=2026-12-01\nquestions=5\n")
            << QStringLiteral("作业的结束日期早于开始日期");
        // From 2026-01-01 to 2027-01-02 runs one day past a whole year, and the file is refused.
        QTest::newRow("over a year")
            << QByteArray("sumwick-homework=1\nfrom=2026-01-01\nto=2027-01-02\nquestions=5\n")
            << QStringLiteral("作业的日期超过一年");
        QTest::newRow("no amount") << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\n")
                                   << QStringLiteral("作业要写每天做多少：questions=题数 或 minutes=分钟，只写一个");
        QTest::newRow("both amounts")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\nquestions=5\nminutes=5\n")
            << QStringLiteral("作业要写每天做多少：questions=题数 或 minutes=分钟，只写一个");
        QTest::newRow("no questions")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\nquestions=0\n")
            << QStringLiteral("每天的题数 questions 应在 1 到 500 之间");
        // A value that is not digits gets the same range message as an out-of-range number.
        QTest::newRow("minutes not a number")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\nminutes=十\n")
            << QStringLiteral("每天的分钟数 minutes 应在 1 到 120 之间");
        QTest::newRow("set value that does not read")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\nquestions=5\nkinds=+ %\n")
            << QStringLiteral("作业里的练习单有读不懂的值：kinds=+ %");
        QTest::newRow("set that allows no question")
            << QByteArray("sumwick-homework=1\nfrom=2026-12-01\nto=2026-12-02\nquestions=5\nkinds=+\n"
                          "operands=0-5\nresults=15-20\n")
            << QStringLiteral("这份作业出不了题：");
    }
    void open()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString child = dir.filePath(QStringLiteral("child"));
        QVERIFY(QDir().mkpath(child));
        const auto old = storage::parseHomework(kGood);
        QVERIFY(old.homework);
        QVERIFY(storage::keepHomework(child, *old.homework));
        // A day record is kept before the open, so a successful open can be seen to clear it.
        QVERIFY(storage::writeHomeworkDays(child, {{QDate(2026, 12, 14), HomeworkDay{30, 28, 400'000}}}));
        const QByteArray keptBefore = testsupport::readFile(storage::homeworkPath(child));
        const QByteArray daysBefore = testsupport::readFile(storage::homeworkDaysPath(child));

        const QString picked = dir.filePath(QStringLiteral("周作业.sumwick-homework"));
        writeBytes(picked, bytes);
        const QString got = storage::openHomework(picked, child);
        if (why.isEmpty()) {
            QCOMPARE(got, QString());
            // Compares optionals, so a failed readHomework would not match a parsed value.
            QCOMPARE(storage::readHomework(child), storage::parseHomework(bytes).homework);
            QVERIFY(storage::readHomeworkDays(child).isEmpty()); // the old homework's days went
            return;
        }
        QVERIFY2(got.startsWith(why), qPrintable(got));
        // The reason must fit on one line.
        QVERIFY(!got.contains(QLatin1Char('\n')));
        QCOMPARE(testsupport::readFile(storage::homeworkPath(child)), keptBefore);
        QCOMPARE(testsupport::readFile(storage::homeworkDaysPath(child)), daysBefore);
    }

    void childFolderMadeWhenMissing()
    {
        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("a.sumwick-homework"));
        writeBytes(picked, kGood);
        const QString child = dir.filePath(QStringLiteral("inc/children/2"));
        // The child folder is created along the way when it does not exist.
        QCOMPARE(storage::openHomework(picked, child), QString());
        QCOMPARE(storage::readHomework(child), storage::parseHomework(kGood).homework);
    }

    void missingFileNamesIt()
    {
        QTemporaryDir dir;
        QCOMPARE(storage::openHomework(dir.filePath(QStringLiteral("没有.sumwick-homework")), dir.path()),
                 QStringLiteral("作业文件打不开：没有.sumwick-homework"));
        // A file that cannot be opened must not leave a homework behind in the child's folder.
        QVERIFY(!QFileInfo::exists(storage::homeworkPath(dir.path())));
    }

    // The day's amount and the days done, by questions and by minutes; days outside the
    // homework's dates do not count.
    void daysDone()
    {
        Homework hw = *storage::parseHomework(kGood).homework;
        QTemporaryDir dir;
        const storage::HomeworkDays days{{QDate(2026, 12, 13), {40, 40, 900'000}},
                                         {QDate(2026, 12, 14), {30, 20, 300'000}},
                                         {QDate(2026, 12, 15), {29, 29, 700'000}},
                                         {QDate(2026, 12, 16), {31, 30, 100'000}}};
        QVERIFY(storage::writeHomeworkDays(dir.path(), days));
        const storage::HomeworkDays read = storage::readHomeworkDays(dir.path());
        QCOMPARE(read, days);
        // With 30 questions a day, the 14th (30) and 16th (31) reach the amount by the first
        // number, and the 15th (29) falls short. The 13th lies before from and is not counted.
        QCOMPARE(storage::homeworkDaysDone(hw, read), 2);
        QCOMPARE(storage::homeworkShare(hw, read[QDate(2026, 12, 15)]), 29.0 / 30);

        hw.measure = Homework::Measure::Minutes;
        hw.amount = 10;
        QCOMPARE(storage::homeworkDaysDone(hw, read), 1); // only the 15th has ten minutes
        // The 14th's 300'000 against ten minutes gives 0.5, which matches a count in milliseconds
        // (600'000). The 13th's 900'000 would be enough but lies outside the dates.
        QCOMPARE(storage::homeworkShare(hw, read[QDate(2026, 12, 14)]), 0.5);
    }
};

QTEST_GUILESS_MAIN(TestHomeworkFile)
#include "tst_homeworkfile.moc"
