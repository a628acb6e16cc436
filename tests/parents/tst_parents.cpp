#include "sumwick/engine/clock.h"
#include "../form/formfixture.h"

#include "sumwick/history/history.h"
#include "sumwick/teacher/classpage.h"
#include "sumwick/parents/corner.h"
#include "sumwick/parents/gate.h"
#include "sumwick/parents/report.h"
#include "sumwick/parents/worksheetdialog.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using sumwick::form::MainForm;
using sumwick::history::Entry;
using sumwick::history::Outcome;
using sumwick::parents::Corner;
using sumwick::parents::Gate;

namespace {

const QDate today(2026, 12, 13);
// The corner reads its day from this clock.
const sumwick::engine::ManualClock kTodayClock{QDateTime(today, QTime(12, 0))};

Entry entry(const QDateTime &time, int kind, QList<int> operands, Outcome outcome, qint64 ms,
            const QString &answer = QStringLiteral("1")) {
    Entry e;
    e.time = time;
    e.kind = kind;
    e.operands = std::move(operands);
    e.outcome = outcome;
    if (outcome != Outcome::Timeout)
        e.answer = answer;
    e.ms = ms;
    return e;
}

QDateTime at(int daysAgo, int hour = 17) {
    return QDateTime(today.addDays(-daysAgo), QTime(hour, 0));
}

// A data folder with a counter and a history, and a corner over it whose dialogs answer
// from the fixture.
struct CornerFixture {
    QTemporaryDir dir;
    QString savePath;
    bool confirmAnswer = false;
    QStringList asked, messages;

    CornerFixture() {
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        QFile counter(dir.filePath(QStringLiteral("inc/data/mylevel.ini")));
        if (counter.open(QIODevice::WriteOnly))
            counter.write(" 37 \r\n");
    }

    void record(const QList<Entry> &entries) {
        sumwick::history::Store store(sumwick::history::historyPath(dir.path()));
        QVERIFY(store.isOpen());
        for (const Entry &e : entries)
            QVERIFY(store.record(e));
    }

    sumwick::parents::CornerEnv env() {
        sumwick::parents::CornerEnv e;
        e.dataRoot = dir.path();
        e.clock = &kTodayClock;
        e.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return savePath;
        };
        e.confirm = [this](QWidget *, const QString &, const QString &text, const QString &) {
            asked << text;
            return confirmAnswer;
        };
        e.message = [this](QWidget *, const QString &, const QString &text) { messages << text; };
        return e;
    }

    QString path(const QString &rel) const { return dir.filePath(rel); }
    QByteArray bytes(const QString &rel,
                     std::source_location where = std::source_location::current()) const {
        return testsupport::readFile(path(rel), where);
    }
};

QTableWidget *table(Corner &c, const char *name) {
    return c.findChild<QTableWidget *>(QLatin1String(name));
}

QStringList rowOf(QTableWidget *t, int row) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
        cells << (t->item(row, c) ? t->item(row, c)->text() : QString());
    return cells;
}

// The corner reads on a worker: true once what it started is done.
[[nodiscard]] bool settled(Corner &c) {
    return QTest::qWaitFor([&] { return !c.busy(); }, 10000);
}

QPushButton *button(Corner &c, const char *name) {
    return c.findChild<QPushButton *>(QLatin1String(name));
}

QStackedBarSeries *daysSeries(Corner &c) {
    auto *view = c.findChild<QChartView *>(QStringLiteral("days"));
    return view ? qobject_cast<QStackedBarSeries *>(view->chart()->series().value(0)) : nullptr;
}

// The gate that the parents' doors opened over the game window, answered as typed.
Gate *openGate(MainForm &f) {
    Gate *gate = nullptr;
    const bool shown =
        QTest::qWaitFor([&] { return (gate = f.findChild<Gate *>()) && gate->isVisible(); }, 2000);
    return shown ? gate : nullptr;
}

QString rightAnswer(Gate &gate) {
    // "7 × 8 = ?" as the parent reads it.
    for (QLabel *l : gate.findChildren<QLabel *>()) {
        const QStringList parts = l->text().split(QLatin1Char(' '));
        if (parts.size() == 5 && parts[1] == QStringLiteral("×"))
            return QString::number(parts[0].toInt() * parts[2].toInt());
    }
    return {};
}

// A history whose middle page was overwritten after it was written, as a failing disk
// leaves it: the opening reads fine, the scan stops part-way.
void damageMiddlePage(const QString &db) {
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    QVERIFY(f.size() > 100 * page);
    QVERIFY(f.seek((f.size() / page / 2) * page));
    // A few pages in a row, so some of the table's own are among them.
    QVERIFY(f.write(QByteArray(4 * page, '\xA5')) == 4 * page);
}

} // namespace

class TestParents : public QObject {
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- doors and gate

    void doorIsTheParentsLineOnTheStartScreenOnly() {
        FormFixture fx;
        int opened = 0;
        fx.form = std::make_unique<MainForm>([&] {
            auto e = fx.env();
            fx.hooks.set.openParents = [&](QWidget *, const QString &) { ++opened; };
            return e;
        }());
        MainForm &f = *fx.form;
        f.Form_Load();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The middle of the painted line "家长可通过设置数字范围和计算时间".
        const QPoint line(503, 418);
        QCOMPARE(f.childAt(line), f.ParentsDoor.widget());
        QCOMPARE(f.ParentsDoor.widget()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(f.childAt(line), Qt::LeftButton, {}, f.childAt(line)->mapFrom(&f, line));
        QCOMPARE(opened, 1);

        // A question, its outcome and the reward view: the door is gone, and the next and
        // view buttons that reach into the line's place answer their own clicks.
        click(f.JS1);
        QVERIFY(!f.ParentsDoor.widget()->isVisible());
        QTest::keyClicks(f.JSResult.edit(), QStringLiteral("999"));
        click(f.JSBtn);
        QVERIFY(f.childAt(QPoint(400, 408)) == f.NextBtn.widget());
        click(f.LevelBtn);
        QVERIFY(!f.ParentsDoor.widget()->isVisible());
        QCOMPARE(opened, 1);
    }

    void noDoorsWithoutTheHook() {
        FormFixture fx;
        MainForm &f = fx.create();
        QVERIFY(!f.ParentsDoor.widget()->isVisible());
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(400, 200),
                               f.mapToGlobal(QPoint(400, 200)));
        QApplication::sendEvent(&f, &menu);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void rightClickOffersTheCornerOnEveryScreen_data() {
        QTest::addColumn<int>("screen");
        QTest::newRow("start") << 0;
        QTest::newRow("question") << 1;
        QTest::newRow("reward view") << 2;
    }
    void rightClickOffersTheCornerOnEveryScreen() {
        QFETCH(int, screen);
        FormFixture fx;
        int opened = 0;
        fx.form = std::make_unique<MainForm>([&] {
            auto e = fx.env();
            fx.hooks.set.openParents = [&](QWidget *, const QString &) { ++opened; };
            return e;
        }());
        MainForm &f = *fx.form;
        f.Form_Load();
        if (screen == 1)
            click(f.JS3);
        if (screen == 2)
            click(f.LevelBtn);
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                offered << a->text();
            menu->actions().value(0)->trigger();
            menu->close();
        });
        const QPoint p(600, 120);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, f.mapToGlobal(p));
        QApplication::sendEvent(f.childAt(p) ? f.childAt(p) : &f, &event);
        QCOMPARE(offered, QStringList{QStringLiteral("家长园地")});
        QCOMPARE(opened, 1);
    }

    void gate_data() {
        QTest::addColumn<QString>("typed"); // "right", "right+1" or text
        QTest::addColumn<bool>("byCancel");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right answer") << "right" << false << true;
        QTest::newRow("one more") << "right+1" << false << false;
        QTest::newRow("nothing typed") << "" << false << false;
        QTest::newRow("cancelled") << "right" << true << false;
    }
    void gate() {
        QFETCH(QString, typed);
        QFETCH(bool, byCancel);
        QFETCH(bool, opens);
        FormFixture fx;
        CornerFixture cx;
        QDir().mkpath(fx.path(QStringLiteral("inc/data")));
        QVERIFY(sumwick::history::Store(sumwick::history::historyPath(fx.dir.path()))
                    .record(entry(at(0), 3, {7, 8}, Outcome::Wrong, 4000, QStringLiteral("54"))));
        fx.form = std::make_unique<MainForm>([&] {
            auto e = fx.env();
            fx.hooks.set.openParents = [&](QWidget *w, const QString &root) {
                auto env = cx.env();
                env.dataRoot = root;
                sumwick::parents::openThroughGate(w, env);
            };
            return e;
        }());
        MainForm &f = *fx.form;
        f.Form_Load();
        click(f.ParentsDoor);
        Gate *gate = openGate(f);
        QVERIFY(gate);
        QVERIFY(gate->isModal() || gate->windowModality() != Qt::NonModal);
        const QString right = rightAnswer(*gate);
        const int value = right.toInt();
        QVERIFY2(value >= 12 * 12 && value <= 19 * 19, qPrintable(right));
        const QString text = typed == QLatin1String("right")     ? right
                             : typed == QLatin1String("right+1") ? QString::number(value + 1)
                                                                 : typed;
        QTest::keyClicks(gate->answerBox(), text);
        if (byCancel)
            QTest::keyClick(gate, Qt::Key_Escape);
        else
            QTest::keyClick(gate->answerBox(), Qt::Key_Return);
        QTRY_VERIFY(!gate || !gate->isVisible());
        Corner *corner = f.findChild<Corner *>();
        QCOMPARE(corner != nullptr && corner->isVisible(), opens);
        if (opens) {
            QVERIFY(corner->isWindow());
            QCOMPARE(corner->windowTitle(), QStringLiteral("Sumwick 家长园地"));
            // The game window stays as it was.
            QVERIFY(f.isVisible());
            QCOMPARE(f.pictureName(), QStringLiteral("start"));
            // The figures read while the gate was up are the history's.
            QVERIFY(settled(*corner));
            QCOMPARE(rowOf(table(*corner, "missed"), 0).value(0), QStringLiteral("7 × 8"));
        }
    }

    void gateTakesFourDigitsOnly() {
        Gate gate(13, 17);
        gate.show();
        QTest::keyClicks(gate.answerBox(), QStringLiteral("2a2-1b56"));
        QCOMPARE(gate.answerBox()->text(), QStringLiteral("2215"));
        QCOMPARE(gate.question(), QStringLiteral("13 × 17 = ?"));
    }

    // Beyond what the game drills: only the right product of two numbers from 12 to 19
    // opens it, never a 口诀 answer.
    void gateAnswer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the product") << "221" << true;
        QTest::newRow("one less") << "220" << false;
        QTest::newRow("a 口诀 answer") << "56" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void gateAnswer() {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        Gate gate(13, 17);
        QSignalSpy finished(&gate, &QDialog::finished);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        QTest::keyClicks(gate.answerBox(), typed);
        QTest::keyClick(gate.answerBox(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), opens ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
    void freshGatesAskBeyondTheTables() {
        for (int i = 0; i < 200; ++i) {
            Gate gate;
            const QStringList parts = gate.question().split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 5);
            for (const QString &n : {parts[0], parts[2]})
                QVERIFY2(n.toInt() >= 12 && n.toInt() <= 19, qPrintable(gate.question()));
        }
    }

    void questionClockStandsWhileTheGateAndCornerAreOpen() {
        FormFixture fx;
        CornerFixture cx;
        QList<sumwick::engine::Answer> seen;
        fx.form = std::make_unique<MainForm>([&] {
            auto e = fx.env();
            fx.hooks.set.openParents = [&](QWidget *w, const QString &root) {
                auto env = cx.env();
                env.dataRoot = root;
                sumwick::parents::openThroughGate(w, env);
            };
            fx.hooks.set.outcomeShown = [&](const sumwick::engine::Answer &s) { seen << s; };
            return e;
        }());
        MainForm &f = *fx.form;
        f.Form_Load();
        f.JSSJ.setText(QStringLiteral("1"));
        click(f.JS1);
        QTest::qWait(300);
        // The right-click's door, in the middle of the question.
        f.ParentsDoor_Click();
        Gate *gate = openGate(f);
        QVERIFY(gate);
        QTest::qWait(1200); // past the limit
        QVERIFY(seen.isEmpty());
        QTest::keyClicks(gate->answerBox(), rightAnswer(*gate));
        QTest::keyClick(gate->answerBox(), Qt::Key_Return);
        QTRY_VERIFY(f.findChild<Corner *>() && f.findChild<Corner *>()->isVisible());
        QTest::qWait(500);
        QVERIFY(seen.isEmpty());
        f.findChild<Corner *>()->close();
        // The question goes on where it stood: the rest of its second, then the time-out.
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0].outcome, sumwick::engine::Outcome::Timeout);
        QVERIFY2(seen[0].ms >= 1000 && seen[0].ms < 1400, qPrintable(QString::number(seen[0].ms)));

        // A gate turned away lets the clock go on too.
        seen.clear();
        click(f.NextBtn);
        f.ParentsDoor_Click();
        gate = openGate(f);
        QVERIFY(gate);
        QTest::qWait(1200);
        QVERIFY(seen.isEmpty());
        QTest::keyClick(gate, Qt::Key_Escape);
        QTRY_COMPARE(seen.size(), 1);
        QVERIFY2(seen[0].ms >= 1000 && seen[0].ms < 1400, qPrintable(QString::number(seen[0].ms)));
    }

    // ---------------------------------------------------------------- figures

    void figures() {
        CornerFixture cx;
        cx.record({
            // 29 days ago: one right addition, slow.
            entry(at(29), 1, {2, 3}, Outcome::Right, 8000, QStringLiteral("5")),
            // 5 days ago: 7 × 8 wrong, then a time-out.
            entry(at(5), 3, {7, 8}, Outcome::Wrong, 4000, QStringLiteral("54")),
            entry(at(5, 18), 3, {7, 8}, Outcome::Timeout, 20000),
            // Today: 7 × 8 right, two subtractions right, one wrong.
            entry(at(0, 9), 3, {7, 8}, Outcome::Right, 3000, QStringLiteral("56")),
            entry(at(0, 10), 2, {9, 3, 2}, Outcome::Right, 2000, QStringLiteral("4")),
            entry(at(0, 11), 2, {9, 3}, Outcome::Right, 1000, QStringLiteral("6")),
            entry(at(0, 12), 2, {9, 4}, Outcome::Wrong, 5000, QStringLiteral("6")),
        });
        Corner c(cx.env());
        QVERIFY(settled(c));
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));

        QTableWidget *periods = table(c, "periods");
        QCOMPARE(rowOf(periods, 0), (QStringList{"今天", "4", "75%", "2.5 秒", "3"}));
        QCOMPARE(rowOf(periods, 1), (QStringList{"最近 7 天", "6", "50%", "3.5 秒", "3"}));
        QCOMPARE(rowOf(periods, 2), (QStringList{"全部记录", "7", "57%", "4.0 秒", "4"}));

        QTableWidget *kinds = table(c, "kinds");
        QCOMPARE(rowOf(kinds, 0), (QStringList{"加法 ＋", "1", "100%", "8.0 秒"}));
        QCOMPARE(rowOf(kinds, 1), (QStringList{"减法 －", "3", "67%", "2.0 秒"}));
        QCOMPARE(rowOf(kinds, 2), (QStringList{"乘法 ×", "3", "33%", "4.0 秒"}));
        QCOMPARE(rowOf(kinds, 3), (QStringList{"除法 ÷", "0", "—", "—"}));

        QTableWidget *missed = table(c, "missed");
        QCOMPARE(missed->rowCount(), 2);
        QCOMPARE(rowOf(missed, 0), (QStringList{"7 × 8", "2 / 3", "12月8日"}));
        QCOMPARE(rowOf(missed, 1), (QStringList{"9 − 4", "1 / 1", "12月13日"}));

        // Thirty days, today last; the days without practice are there, empty.
        QStackedBarSeries *series = daysSeries(c);
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 3);
        const QBarSet *right = series->barSets()[0];
        const QBarSet *wrong = series->barSets()[1];
        const QBarSet *timeout = series->barSets()[2];
        QCOMPARE(right->label(), QStringLiteral("答对"));
        QCOMPARE(right->count(), 30);
        auto *axis = qobject_cast<QBarCategoryAxis *>(
            c.findChild<QChartView *>(QStringLiteral("days"))->chart()->axes(Qt::Horizontal)[0]);
        QCOMPARE(axis->categories().first(), QStringLiteral("14"));
        QCOMPARE(axis->categories().last(), QStringLiteral("13"));
        QCOMPARE(axis->titleText(), QStringLiteral("11月14日 至 12月13日"));
        QCOMPARE(right->at(0), 1.0);
        QCOMPARE(wrong->at(24), 1.0);
        QCOMPARE(timeout->at(24), 1.0);
        QCOMPARE(right->at(29), 3.0);
        QCOMPARE(wrong->at(29), 1.0);
        for (int day : {1, 10, 23, 25, 28})
            QCOMPARE(right->at(day) + wrong->at(day) + timeout->at(day), 0.0);
    }

    void freshInstallShowsThirtyEmptyDaysAndMakesNoFile() {
        CornerFixture cx;
        Corner c(cx.env());
        QVERIFY(settled(c));
        QVERIFY(c.figuresShown());
        QVERIFY(c.notice().isEmpty());
        QVERIFY(!QFileInfo::exists(sumwick::history::historyPath(cx.dir.path())));
        QCOMPARE(rowOf(table(c, "periods"), 2), (QStringList{"全部记录", "0", "—", "—", "0"}));
        QCOMPARE(rowOf(table(c, "missed"), 0).value(0), QStringLiteral("还没有答错的题目"));
        QCOMPARE(daysSeries(c)->barSets()[0]->count(), 30);
    }

    // The teacher's 班级 page is there only where class mode has a server to log in to; it opens
    // at the teacher's login, never with the PC's.
    void classPageOnlyWithASchoolServer() {
        CornerFixture cx;
        {
            Corner c(cx.env());
            QVERIFY(settled(c));
            QVERIFY(!button(c, "classPage"));
        }
        sumwick::parents::CornerEnv env = cx.env();
        env.schoolConfig = [] {
            sumwick::school::Config school;
            school.host = QStringLiteral("sumwick.school.lan");
            school.database = QStringLiteral("sumwick");
            school.login = QStringLiteral("pc07");
            return std::optional(school);
        };
        env.openClassPage = [](const sumwick::parents::CornerEnv &e, const sumwick::school::Config &s, QWidget *over) {
            sumwick::teacher::openClassPage(e, s, over);
        };
        Corner c(env);
        QVERIFY(settled(c));
        QPushButton *b = button(c, "classPage");
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("班级…"));
        b->click();
        auto *page = c.findChild<sumwick::teacher::ClassPage *>();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QVERIFY(page->loginEdit()->text().isEmpty());
        QVERIFY(page->passwordEdit()->text().isEmpty());
        page->close();
    }

    void sharesNeverRoundToAllOrNothing() {
        // 199 right of 200 is not "100%"; 1 of 300 is not "0%".
        CornerFixture cx;
        QList<Entry> rows;
        for (int i = 0; i < 200; ++i)
            rows << entry(at(1).addSecs(i), 1, {1, 1}, i == 0 ? Outcome::Wrong : Outcome::Right,
                          1000);
        for (int i = 0; i < 300; ++i)
            rows << entry(at(2).addSecs(i), 4, {4, 2}, i == 0 ? Outcome::Right : Outcome::Wrong,
                          1000);
        cx.record(rows);
        Corner c(cx.env());
        QVERIFY(settled(c));
        QCOMPARE(rowOf(table(c, "kinds"), 0).value(2), QStringLiteral("99%"));
        QCOMPARE(rowOf(table(c, "kinds"), 3).value(2), QStringLiteral("1%"));
    }

    void unreadableHistoryIsSaidAndNotExported() {
        CornerFixture cx;
        // A folder where the database should be: no history can be opened there.
        QVERIFY(QDir().mkpath(sumwick::history::historyPath(cx.dir.path())));
        Corner c(cx.env());
        QVERIFY(settled(c));
        QCOMPARE(c.status(), QStringLiteral("答题记录暂时无法读取。"));
        QCOMPARE(c.notice(), QStringLiteral("答题记录暂时无法读取。"));
        // No zeros that would read as a child who never practised.
        QCOMPARE(rowOf(table(c, "periods"), 2), (QStringList{"全部记录", "—", "—", "—", "—"}));
        QVERIFY(!c.figuresShown());
        cx.savePath = cx.path(QStringLiteral("out"));
        button(c, "exportCsv")->click();
        QVERIFY(settled(c));
        button(c, "exportPdf")->click();
        QVERIFY(settled(c));
        QVERIFY(!QFile::exists(cx.savePath));
        QCOMPARE(cx.messages.size(), 2);
    }

    void damagedHistoryIsNamedMovedAsideAndNotExported_data() {
        QTest::addColumn<bool>("atOpening");
        QTest::newRow("found as the corner opens") << true;
        QTest::newRow("found at an export") << false;
    }
    void damagedHistoryIsNamedMovedAsideAndNotExported() {
        QFETCH(bool, atOpening);
        CornerFixture cx;
        const QString db = sumwick::history::historyPath(cx.dir.path());
        {
            QList<Entry> rows;
            for (int i = 0; i < 20000; ++i)
                rows << entry(at(i % 30).addSecs(i), 1 + i % 4, {i % 10, 1 + i % 7},
                              i % 5 ? Outcome::Right : Outcome::Wrong, 1000 + i % 3000);
            sumwick::history::Store store(db);
            QVERIFY(store.recordAll(rows));
        }
        // The window's own store, open before the damage, as in the running game.
        sumwick::history::Store game(db);
        QVERIFY(game.isOpen());
        auto env = cx.env();
        env.store = [&game] { return &game; };
        cx.savePath = cx.path(QStringLiteral("out.csv"));
        if (atOpening)
            damageMiddlePage(db);
        Corner c(env);
        QVERIFY(settled(c));
        if (!atOpening) {
            QVERIFY(c.figuresShown());
            QCOMPARE(rowOf(table(c, "periods"), 2).value(1), QStringLiteral("20000"));
            damageMiddlePage(db);
            button(c, "exportCsv")->click();
            QVERIFY(settled(c));
            QCOMPARE(cx.messages, QStringList{QStringLiteral("答题记录暂时无法读取，没有导出。")});
        }
        // Nothing that looks like a shorter history: no figures, no file.
        QVERIFY(!c.figuresShown());
        QCOMPARE(rowOf(table(c, "periods"), 2).value(1), QStringLiteral("—"));
        QVERIFY(!QFile::exists(cx.savePath));
        QVERIFY(!c.status().contains(QStringLiteral("已导出")));
        // Kept under a new name that the corner gives; the game writes to a new file.
        const QStringList aside = QDir(cx.path(QStringLiteral("inc/data")))
                                      .entryList({QStringLiteral("history.db.corrupt-*")},
                                                 QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(c.notice().contains(aside.first()), qPrintable(c.notice()));
        QVERIFY(game.isOpen());
        QVERIFY(game.record(entry(at(0), 1, {1, 1}, Outcome::Right, 900, QStringLiteral("2"))));
        QCOMPARE(sumwick::history::Store::readEntries(db)->size(), 1);
        // The new file's figures; where the damaged one went is still said.
        button(c, "refresh")->click();
        QVERIFY(settled(c));
        QCOMPARE(rowOf(table(c, "periods"), 2).value(1), QStringLiteral("1"));
        QVERIFY2(c.notice().contains(aside.first()), qPrintable(c.notice()));
    }

    // ---------------------------------------------------------------- practice switch

    void practiceSwitch() {
        CornerFixture cx;
        // 3 + 4 missed just now: being practised. 5 + 5 missed, then right twice: learnt.
        cx.record({entry(at(3), 1, {5, 5}, Outcome::Wrong, 3000, QStringLiteral("9")),
                   entry(at(2), 1, {5, 5}, Outcome::Right, 3000, QStringLiteral("10")),
                   entry(at(1), 1, {5, 5}, Outcome::Right, 3000, QStringLiteral("10")),
                   entry(at(0), 1, {3, 4}, Outcome::Wrong, 3000, QStringLiteral("8"))});
        Corner c(cx.env());
        QVERIFY(settled(c));
        auto *box = c.findChild<QCheckBox *>(QStringLiteral("practice"));
        auto *counts = c.findChild<QLabel *>(QStringLiteral("practising"));
        QVERIFY(!box->isChecked());
        QVERIFY2(counts->text().contains(QStringLiteral("未开启")), qPrintable(counts->text()));

        box->click();
        QCOMPARE(cx.bytes(QStringLiteral("inc/data/parents.ini")).trimmed(),
                 QByteArray("practice=1"));
        QCOMPARE(counts->text(), QStringLiteral("正在练习的错题：1 道　本周学会：1 道"));
        // A fresh corner reads it back.
        QVERIFY(Corner(cx.env()).findChild<QCheckBox *>(QStringLiteral("practice"))->isChecked());

        box->click();
        QCOMPARE(cx.bytes(QStringLiteral("inc/data/parents.ini")).trimmed(),
                 QByteArray("practice=0"));
        QVERIFY(cx.messages.isEmpty());
    }

    void practiceSwitchThatCannotBeStoredFlipsBack() {
        CornerFixture cx;
        // A folder where the file should be: the write fails.
        QVERIFY(QDir().mkpath(cx.path(QStringLiteral("inc/data/parents.ini"))));
        Corner c(cx.env());
        QVERIFY(settled(c));
        auto *box = c.findChild<QCheckBox *>(QStringLiteral("practice"));
        box->click();
        QVERIFY(!box->isChecked());
        QCOMPARE(cx.messages.size(), 1);
    }

    // ---------------------------------------------------------------- export and clear

    void exportCsvWritesTheHistory() {
        CornerFixture cx;
        cx.record({entry(at(1), 3, {7, 8}, Outcome::Wrong, 4000, QStringLiteral("54")),
                   entry(at(0), 1, {1, 2, 3}, Outcome::Right, 2500, QStringLiteral("6"))});
        Corner c(cx.env());
        QVERIFY(settled(c));
        cx.savePath = cx.path(QStringLiteral("out/答题记录.csv"));
        QVERIFY(QDir().mkpath(cx.path(QStringLiteral("out"))));
        button(c, "exportCsv")->click();
        QVERIFY(settled(c));
        const QByteArray written = cx.bytes(QStringLiteral("out/答题记录.csv"));
        const QByteArray expected = sumwick::history::csv(
            sumwick::history::Store(sumwick::history::historyPath(cx.dir.path())).entries());
        QCOMPARE(written, expected);
        QVERIFY(written.startsWith(
            "\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit"));
        QCOMPARE(written.count("\r\n"), 3);
        QVERIFY(cx.messages.isEmpty());
        QCOMPARE(c.status(), QStringLiteral("已导出 2 条记录。"));
    }

    void exportThatCannotBeWrittenSaysSo_data() {
        QTest::addColumn<QByteArray>("which");
        QTest::newRow("csv") << QByteArray("exportCsv");
        QTest::newRow("pdf") << QByteArray("exportPdf");
    }
    void exportThatCannotBeWrittenSaysSo() {
        QFETCH(QByteArray, which);
        CornerFixture cx;
        cx.record({entry(at(0), 1, {1, 2}, Outcome::Right, 1000, QStringLiteral("3"))});
        Corner c(cx.env());
        QVERIFY(settled(c));
        // Cancelled: nothing written, nothing said.
        cx.savePath.clear();
        button(c, which.constData())->click();
        QVERIFY(settled(c));
        QVERIFY(cx.messages.isEmpty());
        // A folder that does not exist.
        cx.savePath = cx.path(QStringLiteral("missing/report.out"));
        button(c, which.constData())->click();
        QVERIFY(settled(c));
        QCOMPARE(cx.messages.size(), 1);
        QVERIFY(!QFile::exists(cx.savePath));
        QCOMPARE(c.status(), QStringLiteral("导出没有成功。"));
    }

    void exportPdfWritesAPrintableReport() {
        CornerFixture cx;
        cx.record({entry(at(1), 3, {7, 8}, Outcome::Wrong, 4000, QStringLiteral("54"))});
        Corner c(cx.env());
        QVERIFY(settled(c));
        QCOMPARE(c.report().all.answered, 1);
        // Answered while the corner stood open: the report is of the history as exported.
        cx.record({entry(at(0), 3, {7, 8}, Outcome::Right, 2500, QStringLiteral("56"))});
        cx.savePath = cx.path(QStringLiteral("report.pdf"));
        button(c, "exportPdf")->click();
        QVERIFY(settled(c));
        QCOMPARE(c.report().all.answered, 2);
        const QByteArray pdf = cx.bytes(QStringLiteral("report.pdf"));
        QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(16).constData());
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // The report on one A4 page, the chart at the size the page gives it, then the
        // mastery grid on a page of its own.
        QCOMPARE(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 2);
        QCOMPARE(pdf.count("/Subtype /Image"), 2); // the chart and the grid
        QVERIFY(cx.messages.isEmpty());

        // What the pages say.
        const QString html = sumwick::parents::reportHtml(c.report(), today, false, "chart.png");
        for (const char *shown : {"2026年12月13日", "7 × 8", "1 / 2", "12月12日", "50%",
                                  "chart.png", "待练习的错题：1 道"})
            QVERIFY2(html.contains(QString::fromUtf8(shown)), shown);
    }

    // The save dialogs of one corner start in the documents folder (the home folder where
    // there is none), then where the parent last chose to save, whichever dialog that was.
    void saveDialogsStartInDocumentsThenTheLastFolder_data() {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void saveDialogsStartInDocumentsThenTheLastFolder() {
        QFETCH(bool, documents);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        if (documents)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        const QString first = documents ? home.filePath(QStringLiteral("Documents")) : home.path();

        CornerFixture cx;
        cx.record({entry(at(0), 1, {1, 2}, Outcome::Right, 1000, QStringLiteral("3"))});
        QStringList starts;
        auto env = cx.env();
        env.saveFileName = [&](QWidget *, const QString &, const QString &start, const QString &) {
            starts << start;
            return cx.savePath;
        };
        const QString out = cx.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        {
            Corner c(env);
            QVERIFY(settled(c));
            // Cancelled: the next dialog starts where this one did.
            button(c, "exportCsv")->click();
            QVERIFY(settled(c));
            cx.savePath = out + QStringLiteral("/a.csv");
            button(c, "exportCsv")->click();
            QVERIFY(settled(c));
            QVERIFY(QFile::exists(cx.savePath));
            cx.savePath = out + QStringLiteral("/b.pdf");
            button(c, "exportPdf")->click();
            QVERIFY(settled(c));
            QVERIFY(QFile::exists(cx.savePath));
            button(c, "worksheets")->click();
            auto *sheets = c.findChild<sumwick::parents::WorksheetDialog *>();
            QVERIFY(sheets);
            cx.savePath.clear();
            sheets->save();
            QCOMPARE(starts.size(), 4);
            QCOMPARE(starts[0], first + QStringLiteral("/答题记录-2026-12-13.csv"));
            QCOMPARE(starts[1], starts[0]);
            QCOMPARE(starts[2], out + QStringLiteral("/学习报告-2026-12-13.pdf"));
            QCOMPARE(QFileInfo(starts[3]).absolutePath(), out);
            QVERIFY(QFileInfo(starts[3]).fileName().startsWith(QStringLiteral("口算题卡-")));
        }
        // The next opening of the corner starts afresh.
        Corner again(env);
        QVERIFY(settled(again));
        button(again, "exportPdf")->click();
        QVERIFY(settled(again));
        QCOMPARE(starts.value(4), first + QStringLiteral("/学习报告-2026-12-13.pdf"));
    }

    void clearAsksFirstAndLeavesTheCounter() {
        CornerFixture cx;
        cx.record({entry(at(0), 1, {1, 2}, Outcome::Right, 1000, QStringLiteral("3")),
                   entry(at(0, 18), 1, {1, 3}, Outcome::Wrong, 1000, QStringLiteral("5"))});
        const QByteArray counter = cx.bytes(QStringLiteral("inc/data/mylevel.ini"));
        Corner c(cx.env());
        QVERIFY(settled(c));

        cx.confirmAnswer = false;
        button(c, "clear")->click();
        QVERIFY(settled(c));
        QCOMPARE(cx.asked.size(), 1);
        QCOMPARE(rowOf(table(c, "periods"), 2).value(1), QStringLiteral("2"));

        cx.confirmAnswer = true;
        button(c, "clear")->click();
        QVERIFY(settled(c));
        QCOMPARE(rowOf(table(c, "periods"), 2).value(1), QStringLiteral("0"));
        QCOMPARE(rowOf(table(c, "missed"), 0).value(0), QStringLiteral("还没有答错的题目"));
        QVERIFY(sumwick::history::Store(sumwick::history::historyPath(cx.dir.path()))
                    .entries()
                    .isEmpty());
        QCOMPARE(cx.bytes(QStringLiteral("inc/data/mylevel.ini")), counter);
        QCOMPARE(c.status(), QStringLiteral("答题记录已清除。"));
        // The stars are the reward page's counter, not the history's right answers: they
        // stay beside a cleared history, and the history's column says what it counts.
        QCOMPARE(c.findChild<QLabel *>(QStringLiteral("stars"))->text(),
                 QStringLiteral("孩子现有星星：37 颗（奖励页上的数字，清除答题记录不会减少）"));
        QCOMPARE(table(c, "periods")->horizontalHeaderItem(4)->text(), QStringLiteral("答对题数"));
    }
};

QTEST_MAIN(TestParents)
#include "tst_parents.moc"
