// 智能练习 in the corner: the switch in a child's parents.ini, the 熟练程度 figures a parent
// reads from a history, and the due dots of the mastery grid.

#include "sumwick/engine/clock.h"
#include "sumwick/parents/adaptiveswitch.h"
#include "sumwick/parents/corner.h"
#include "sumwick/parents/fluency.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/practiceseteditor.h"
#include "sumwick/parents/worksheetdialog.h"
#include "sumwick/storage/parentsettings.h"
#include "files.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using engine::Outcome;
using history::Entry;
using history::Fact;
using parents::FluencyFigures;
using parents::MasteryView;
using testsupport::readFile;

namespace {

// The corner's day, at noon.
const sumwick::engine::ManualClock kClock{QDateTime(QDate(2026, 12, 11), QTime(12, 0))};

const QDateTime answered(QDate(2026, 12, 10), QTime(17, 0));

Entry row(int kind, QList<int> ops, Outcome o, qint64 ms, QDateTime when = answered, int child = 1)
{
    Entry e;
    e.kind = kind;
    e.operands = std::move(ops);
    e.outcome = o;
    e.answer = o == Outcome::Timeout ? std::nullopt : std::optional(QStringLiteral("1"));
    e.ms = ms;
    e.time = when;
    e.child = child;
    return e;
}

// Two 口诀 facts fast and right (2 × 3, 3 × 3), one slow (3 × 7 as 21 ÷ 7), one missed
// (9 × 9), one fast then missed (3 × 4), a family fast (5 + 8 as 13 − 5), a two-digit
// subtraction (its units fact 8 + 9, borrowing, slow), and another child's fast 4 × 4.
QList<Entry> fixture()
{
    return {
        row(3, {2, 3}, Outcome::Right, 1000),
        row(3, {3, 3}, Outcome::Right, 1200),
        row(4, {21, 7}, Outcome::Right, 6000),
        row(3, {9, 9}, Outcome::Wrong, 4000),
        row(3, {4, 3}, Outcome::Right, 900),
        row(3, {3, 4}, Outcome::Timeout, 10000),
        row(2, {13, 5}, Outcome::Right, 1100),
        row(2, {47, 38}, Outcome::Right, 7000),
        row(3, {4, 4}, Outcome::Right, 800, answered, 2),
    };
}

// A click on the box itself, not on the empty width of its row.
void click(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString parentsFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("parents.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace

class TestFluency : public QObject {
    Q_OBJECT

private slots:
    // Off by default; a click writes adaptive=1 or adaptive=0 and keeps every other line.
    void switchStoresItsKey()
    {
        QTemporaryDir dir;
        const QString path = parentsFile(dir, "practice=1\r\nvoice=1\r\n");
        QStringList failures;
        parents::AdaptiveSwitch s(path, [&](const QString &t) { failures << t; });
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QVERIFY(!s.isOn());
        QVERIFY(!s.box()->toolTip().isEmpty());
        QCOMPARE(readFile(path), QByteArray("practice=1\r\nvoice=1\r\n"));

        click(s.box());
        QCOMPARE(readFile(path), QByteArray("practice=1\r\nvoice=1\r\nadaptive=1\r\n"));
        click(s.box());
        QCOMPARE(readFile(path), QByteArray("practice=1\r\nvoice=1\r\nadaptive=0\r\n"));
        QVERIFY(failures.isEmpty());

        // Another child's file shows that child's switch.
        QTemporaryDir other;
        const QString on = parentsFile(other, "adaptive=1\r\n");
        s.setParentsFile(on);
        QVERIFY(s.isOn());
    }

    // A file that cannot be written: the box shows what is stored and the parent is told.
    void switchRefused()
    {
        QTemporaryDir dir;
        // A folder where the file should be: nothing can replace it.
        const QString path = dir.filePath(QStringLiteral("parents.ini"));
        QVERIFY(QDir().mkpath(path));
        QStringList failures;
        parents::AdaptiveSwitch s(path, [&](const QString &t) { failures << t; });
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        click(s.box());
        QVERIFY(!s.isOn());
        QCOMPARE(failures, QStringList{QStringLiteral("设置没能保存，请稍后再试。")});
    }

    // What a parent reads on the 熟练程度 page for the fixture.
    void figuresOfFixture()
    {
        const FluencyFigures f = parents::fluencyFigures(fixture(), 1, answered.addDays(1));
        QCOMPARE(parents::rhymesLine(f), QStringLiteral("乘法口诀：已熟练 2/45"));
        QCOMPARE(parents::tableLine(f, 3), QStringLiteral("×3：2/9"));
        QCOMPARE(parents::tableLine(f, 2), QStringLiteral("×2：1/9"));
        QCOMPARE(parents::tableLine(f, 4), QStringLiteral("×4：0/9")); // 3 × 4 missed last; 4 × 4 another child's
        QCOMPARE(parents::tableLine(f, 9), QStringLiteral("×9：0/9"));
        QCOMPARE(parents::familiesLine(f), QStringLiteral("20以内加减法：已熟练 1/121"));
        QCOMPARE(f.target, 45 + 121);
        QCOMPARE(f.fluentNow, 3);
        // One week of answers is too little for a date.
        QCOMPARE(parents::projectionLine(f), QStringLiteral("全部熟练的日子：还需要更多练习才能估计。"));
        QVERIFY(f.keptAfterWeek > 0 && f.keptAfterWeek <= 2);

        // Without a child (a single child's history) every row counts: 4 × 4 too.
        QCOMPARE(parents::tableLine(parents::fluencyFigures(fixture(), {}, answered.addDays(1)), 4),
                 QStringLiteral("×4：1/9"));
    }

    // A right answer within 3 s plus the typing time stored with its row is fluent in the
    // corner's 熟练程度 and quick in its grid, read from the file as the corner reads it; a row
    // without one has 3 s.
    void typingTimeOfTheRow_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("typing");
        QTest::addColumn<bool>("fluent");
        QTest::newRow("within its typing time") << qint64(3600) << qint64(600) << true;
        QTest::newRow("past its typing time") << qint64(3601) << qint64(600) << false;
        QTest::newRow("none stored") << qint64(3600) << qint64(-1) << false;
        QTest::newRow("none stored, within 3 s") << qint64(3000) << qint64(-1) << true;
    }
    void typingTimeOfTheRow()
    {
        QFETCH(qint64, ms);
        QFETCH(qint64, typing);
        QFETCH(bool, fluent);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        {
            Entry e = row(3, {6, 7}, Outcome::Right, ms);
            e.typingMs = typing;
            history::Store store(history::historyPath(dir.path()));
            QVERIFY(store.record(e));
        }
        QWidget parent;
        auto *grid = parents::openMasteryWindow(dir.path(), &parent, {}, answered.addDays(1));
        const int cell = history::staircaseIndex(6, 7);
        QTRY_COMPARE(grid->grid().staircase.at(cell).asked, 1);
        QCOMPARE(grid->grid().staircase.at(cell).state, fluent ? history::Mastery::Quick : history::Mastery::Slow);
        auto *view = parents::openFluencyWindow(dir.path(), &parent, {}, answered.addDays(1));
        auto *rhymes = view->findChild<QLabel *>(QStringLiteral("rhymes"));
        QTRY_COMPARE(view->figures().answers, 1);
        QCOMPARE(rhymes->text(), fluent ? QStringLiteral("乘法口诀：已熟练 1/45") : QStringLiteral("乘法口诀：已熟练 0/45"));
    }

    // The curve's weeks and the date read from them.
    void weeksAndProjection()
    {
        // Monday 2026-11-16 onwards: one more fluent fact each of three weeks, then a gap.
        QList<Entry> rows;
        const QDate monday(2026, 11, 16);
        const QList<QList<int>> facts{{2, 2}, {2, 4}, {2, 5}};
        for (int w = 0; w < 3; ++w)
            rows << row(3, facts[w], Outcome::Right, 1000, QDateTime(monday.addDays(7 * w + 2), QTime(18, 0)));
        const QDateTime now(monday.addDays(7 * 4 + 1), QTime(9, 0)); // Tuesday of the fifth week
        const FluencyFigures f = parents::fluencyFigures(rows, {}, now);
        QCOMPARE(f.weeks.size(), 5);
        QList<int> counts;
        for (const auto &w : f.weeks)
            counts << w.rhymes;
        QCOMPARE(counts, (QList<int>{1, 2, 3, 3, 3}));
        QCOMPARE(f.weeks.first().monday, monday);
        QCOMPARE(f.target, 45);
        // Over the last four weeks: 2 more, half a fact a week, 42 to go: 84 weeks.
        QCOMPARE(f.allFluentBy, std::optional(now.date().addDays(84 * 7)));
        QVERIFY(parents::projectionLine(f).contains(QStringLiteral("预计")));
    }

    void projection_data()
    {
        QTest::addColumn<QList<int>>("weekly");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("days"); // -1: no date
        QTest::newRow("no weeks") << QList<int>{} << 45 << -1;
        QTest::newRow("two weeks too few") << QList<int>{0, 10} << 45 << -1;
        QTest::newRow("steady 5 a week") << QList<int>{0, 5, 10} << 45 << 49;
        // 4 a week over the last four weeks (not 6.4 over all five): 13 to go in 3¼ weeks.
        QTest::newRow("last four weeks only") << QList<int>{0, 16, 20, 24, 28, 32} << 45 << 23;
        QTest::newRow("no growth") << QList<int>{5, 5, 5, 5} << 45 << -1;
        QTest::newRow("falling") << QList<int>{9, 7, 5} << 45 << -1;
        QTest::newRow("all fluent") << QList<int>{40, 45} << 45 << 0;
        QTest::newRow("too slow to plan by") << QList<int>{0, 0, 0, 0, 1} << 166 << -1;
    }
    void projection()
    {
        QFETCH(QList<int>, weekly);
        QFETCH(int, target);
        QFETCH(int, days);
        const QDate today(2026, 12, 13);
        const auto got = parents::projectAllFluent(weekly, target, today);
        QCOMPARE(got, days < 0 ? std::nullopt : std::optional(today.addDays(days)));
    }

    // The page opens from the corner, reads the history on disk and shows the figures.
    void viewFromCorner()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        {
            history::Store store(history::historyPath(dir.path()));
            QVERIFY(store.recordAll(fixture()));
        }
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &kClock;
        env.saveFileName = [](QWidget *, const QString &, const QString &, const QString &) { return QString(); };
        env.confirm = [](QWidget *, const QString &, const QString &, const QString &) { return false; };
        env.message = [](QWidget *, const QString &, const QString &) {};
        parents::Corner corner(env);
        corner.show();
        auto *button = corner.findChild<QPushButton *>(QStringLiteral("fluency"));
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("熟练程度…"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto *view = corner.findChild<parents::FluencyView *>(QStringLiteral("fluencyWindow"));
        QVERIFY(view);
        QVERIFY(view->isWindow() && view->isVisible());
        auto *rhymes = view->findChild<QLabel *>(QStringLiteral("rhymes"));
        // A single child: every row of the file counts, 4 × 4 too.
        QTRY_COMPARE(rhymes->text(), QStringLiteral("乘法口诀：已熟练 3/45"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("table3"))->text(), QStringLiteral("×3：2/9"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("families"))->text(),
                 QStringLiteral("20以内加减法：已熟练 1/121"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("projection"))->text(),
                 QStringLiteral("全部熟练的日子：还需要更多练习才能估计。"));
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("forecast"))->text().startsWith(
            QStringLiteral("如果一周不练习，已熟练的 3 句口诀预计还能记住约")));

        // The corner's own switch box writes the shown child's file.
        auto *adaptive = corner.findChild<QCheckBox *>(QStringLiteral("adaptive"));
        QVERIFY(adaptive && !adaptive->isChecked());
        click(adaptive);
        QVERIFY(storage::readParentSettings(history::parentsPath(dir.path(), 1)).adaptive);
        QCOMPARE(corner.status(), QStringLiteral("智能练习已开启。"));

        const QString shot = qEnvironmentVariable("SUMWICK_SHOTS");
        if (!shot.isEmpty()) {
            view->resize(720, 640);
            QTest::qWait(50);
            view->grab().save(shot + QStringLiteral("/fluency.png"));
            corner.grab().save(shot + QStringLiteral("/corner.png"));
            // The grid as the corner opens it, in the corner's face.
            QTest::mouseClick(corner.findChild<QPushButton *>(QStringLiteral("mastery")), Qt::LeftButton);
            auto *grid = corner.findChild<MasteryView *>(QStringLiteral("masteryWindow"));
            QTRY_VERIFY(!grid->grid().staircase.isEmpty() && grid->isDue(Fact{3, {9, 9}}));
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(Fact{3, {2, 3}}).center());
            grid->grab().save(shot + QStringLiteral("/mastery-due.png"));
        }
    }

    // A history that cannot be read shows dashes and says so, never zeros.
    void unreadableHistory()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        QFile junk(history::historyPath(dir.path()));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        QWidget parent;
        auto *view = parents::openFluencyWindow(dir.path(), &parent, {}, answered);
        auto *projection = view->findChild<QLabel *>(QStringLiteral("projection"));
        QTRY_COMPARE(projection->text(), QStringLiteral("答题记录暂时无法读取。"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("rhymes"))->text(), QStringLiteral("乘法口诀：已熟练 —/45"));
        // The file is left as it was: the game's store is the one that moves a damaged file.
        QCOMPARE(readFile(history::historyPath(dir.path())), QByteArray(8192, 'x'));
    }

    // The PDF report carries the 口诀 line and the tables' counts, still on one page before
    // the grid's.
    void reportCarriesFluency()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        {
            history::Store store(history::historyPath(dir.path()));
            QVERIFY(store.recordAll(fixture()));
        }
        const QString out = dir.filePath(QStringLiteral("report.pdf"));
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &kClock;
        env.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return out; };
        env.confirm = [](QWidget *, const QString &, const QString &, const QString &) { return false; };
        env.message = [](QWidget *, const QString &, const QString &) {};
        parents::Corner corner(env);
        QTRY_VERIFY(!corner.busy());
        corner.exportPdf();
        QTRY_COMPARE(corner.status(), QStringLiteral("学习报告已导出。"));
        if (const QString shots = qEnvironmentVariable("SUMWICK_SHOTS"); !shots.isEmpty())
            QFile::copy(out, shots + QStringLiteral("/report.pdf"));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), out, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        // The carried face maps some characters to their radical forms (⼝ for 口): read as NFKC.
        const QString page = QString::fromUtf8(p.readAllStandardOutput())
                                 .normalized(QString::NormalizationForm_KC)
                                 .remove(QLatin1Char(' '));
        for (const char *shown : {"熟练程度", "乘法口诀：已熟练3/45", "×3：2/9", "×4：1/9", "×9：0/9",
                                  "20以内加减法：已熟练1/121"})
            QVERIFY2(page.contains(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC)),
                     qPrintable(page));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {out});
        QVERIFY(info.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }

    // The sheet dialog's 按孩子的薄弱题 prints from the child's record once it is read, and
    // refuses a set the child never answered.
    void weakSheetFromDialog()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        {
            history::Store store(history::historyPath(dir.path()));
            QVERIFY(store.recordAll(fixture()));
        }
        QStringList messages;
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &kClock;
        const QString out = dir.filePath(QStringLiteral("sheet.pdf"));
        env.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return out; };
        env.message = [&](QWidget *, const QString &, const QString &t) { messages << t; };
        parents::WorksheetDialog dialog(env);
        engine::PracticeSet tables;
        for (const engine::PracticeSet &s : engine::readyMadeSets())
            if (s.name == QStringLiteral("6-9的乘法口诀"))
                tables = s;
        dialog.editor()->setSet(tables);
        dialog.weakBox()->setChecked(true);
        QTRY_VERIFY(dialog.recordRead());
        dialog.save();
        // 9 × 9 is the only fact of ×6..×9 the child answered: a sheet of it alone.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(out));
        QVERIFY(dialog.status().startsWith(QStringLiteral("已保存题卡")));

        engine::PracticeSet sums;
        for (const engine::PracticeSet &s : engine::readyMadeSets())
            if (s.name == QStringLiteral("10以内加减法"))
                sums = s;
        dialog.editor()->setSet(sums);
        QFile::remove(out);
        dialog.save();
        QCOMPARE(messages, QStringList{QStringLiteral("孩子还没有答过这个练习单里的题，无法按薄弱题出题。")});
        QVERIFY(!QFile::exists(out));
    }

    // A short history reads as one: each week a pair of bars over its own date, as many as
    // there are weeks; a long one is a curve over its weeks.
    void shortHistoryShowsItsWeeks_data() {
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QStringList>("dates"); // under the bars; empty for a curve
        QTest::newRow("one week") << 1 << QStringList{"12/7"};
        QTest::newRow("two weeks") << 2 << QStringList{"11/30", "12/7"};
        QTest::newRow("three weeks") << 3 << QStringList{"11/23", "11/30", "12/7"};
        QTest::newRow("four weeks: a curve") << 4 << QStringList{};
    }
    void shortHistoryShowsItsWeeks() {
        QFETCH(int, weeks);
        QFETCH(QStringList, dates);
        FluencyFigures f;
        for (int i = weeks - 1; i >= 0; --i)
            f.weeks << parents::FluencyWeek{QDate(2026, 12, 7).addDays(-7 * i), 12 - 2 * i, 30 - 5 * i};
        parents::FluencyView view;
        view.setFigures(f);
        view.resize(680, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (const QString shots = qEnvironmentVariable("SUMWICK_SHOTS"); !shots.isEmpty())
            view.grab().save(shots + QStringLiteral("/fluency-%1-weeks.png").arg(weeks));
        auto *chartView = view.findChild<QChartView *>(QStringLiteral("fluencyChart"));
        QVERIFY(chartView);
        QChart *chart = chartView->chart();
        auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
        QCOMPARE(bars != nullptr, !dates.isEmpty());
        if (bars) {
            auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
            QVERIFY(axis);
            QCOMPARE(axis->categories(), dates);
            QCOMPARE(bars->barSets().size(), 2);
            QCOMPARE(bars->barSets().at(0)->at(weeks - 1), 12.0); // the 口诀 this week
            QCOMPARE(bars->barSets().at(1)->at(weeks - 1), 30.0);
        } else {
            auto *line = qobject_cast<QLineSeries *>(chart->series().value(0));
            QVERIFY(line);
            QCOMPARE(line->count(), weeks);
        }
    }

    // A dot on exactly the due facts (the day after: fluent facts are not yet due, slow and
    // missed ones are), the next review date on a click, and the units grid of two-digit sums.
    void gridMarksDueFacts()
    {
        QList<history::Brief> briefs;
        engine::Scheduler s;
        for (const Entry &e : fixture())
            if (e.child == 1) {
                briefs << history::briefOf(e);
                s.add(e, e.time);
            }
        MasteryView view(history::makeMastery(briefs));
        view.setSchedule(s.facts(answered.addDays(1)));
        view.resize(view.sizeHint());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        const auto dotted = [&](const QRect &cell) {
            return QColor(shot.pixel(MasteryView::dotRect(cell).center())) == MasteryView::dueColour();
        };
        QStringList due;
        for (const auto *list : {&view.grid().staircase, &view.grid().addition, &view.grid().subtraction})
            for (const auto &r : *list)
                if (dotted(view.cellRect(r.fact)))
                    due << history::factText(r.fact);
        QCOMPARE(due, (QStringList{QStringLiteral("3 × 4"), QStringLiteral("3 × 7"), QStringLiteral("9 × 9")}));

        // 47 − 38 is tracked as its units fact 8 + 9 with borrowing: its grid is drawn, slow and due.
        const engine::FactKey units{engine::FactGroup::Sums, engine::Track::Units, true, 8, 9};
        const QRect cell = view.unitsRect(units);
        QVERIFY(!cell.isEmpty());
        QVERIFY(dotted(cell));
        QCOMPARE(QColor(shot.pixel(cell.bottomLeft() + QPoint(1, -1))), MasteryView::colour(history::Mastery::Slow));
        QTest::mouseClick(&view, Qt::LeftButton, {}, cell.center());
        QVERIFY(view.recordText().startsWith(QStringLiteral("个位 8 + 9（进位或退位）（对了但慢）：练了 1 次")));
        QVERIFY(view.recordText().endsWith(QStringLiteral("该复习了。")));

        // A fluent fact tells when it comes back: 1 s, growing 1 s a day, reaches 3 s in 2 days.
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(Fact{3, {2, 3}}).center());
        QVERIFY(view.recordText().endsWith(QStringLiteral("下次复习：2026-12-12。")));
    }
};

QTEST_MAIN(TestFluency)
#include "tst_fluency.moc"
