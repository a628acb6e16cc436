#include "sumwick/engine/clock.h"
#include "sumwick/parents/corner.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/worksheetdialog.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using history::Brief;
using history::Fact;
using history::Mastery;
using history::Outcome;
using parents::MasteryView;

namespace {

// The corner's day, at noon.
const sumwick::engine::ManualClock kClock{QDateTime(QDate(2026, 12, 13), QTime(12, 0))};

Brief answer(int kind, QList<int> ops, Outcome o, qint64 ms)
{
    return Brief{QDate(2026, 12, 10), Fact{kind, std::move(ops)}, o, ms};
}

const QList<Brief> rows{
    answer(3, {7, 3}, Outcome::Right, 1500),
    answer(3, {3, 7}, Outcome::Wrong, 4000),
    answer(3, {9, 9}, Outcome::Right, 2000),
    answer(3, {6, 8}, Outcome::Right, 7000),
    answer(1, {5, 3}, Outcome::Right, 1000),
    answer(1, {9, 8}, Outcome::Timeout, 20000),
    answer(2, {15, 7}, Outcome::Right, 6000),
};

} // namespace

class TestMasteryView : public QObject {
    Q_OBJECT

private slots:
    // Each cell shows its fact's colour on screen.
    void cellsColoured_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<Mastery>("state");
        QTest::newRow("3 × 7 missed lately") << 3 << 3 << 7 << Mastery::Missed;
        QTest::newRow("9 × 9 quick") << 3 << 9 << 9 << Mastery::Quick;
        QTest::newRow("8 × 6 slow, either order") << 3 << 8 << 6 << Mastery::Slow;
        QTest::newRow("1 × 1 not asked") << 3 << 1 << 1 << Mastery::NotAsked;
        QTest::newRow("5 + 3 quick") << 1 << 5 << 3 << Mastery::Quick;
        QTest::newRow("3 + 5 not asked") << 1 << 3 << 5 << Mastery::NotAsked;
        QTest::newRow("9 + 8 timed out") << 1 << 9 << 8 << Mastery::Missed;
        QTest::newRow("15 - 7 slow") << 2 << 15 << 7 << Mastery::Slow;
        QTest::newRow("20 - 20 not asked") << 2 << 20 << 20 << Mastery::NotAsked;
    }
    void cellsColoured()
    {
        QFETCH(int, kind);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(Mastery, state);
        MasteryView view(history::makeMastery(rows));
        view.resize(view.sizeHint());
        const QImage shot = view.grab().toImage();
        const QRect cell = view.cellRect(Fact{kind, {a, b}});
        QVERIFY(!cell.isEmpty());
        // A corner of the cell, clear of the staircase's label.
        QCOMPARE(QColor(shot.pixel(cell.topLeft() + QPoint(1, 1))), MasteryView::colour(state));
        // No two cells overlap the one asked for.
        int hits = 0;
        for (const auto *list : {&view.grid().staircase, &view.grid().addition, &view.grid().subtraction})
            for (const auto &r : *list)
                hits += view.cellRect(r.fact).contains(cell.center());
        QCOMPARE(hits, 1);
    }

    void clickShowsRecord()
    {
        MasteryView view(history::makeMastery(rows));
        view.resize(view.sizeHint());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(&view, &MasteryView::factClicked);

        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(Fact{3, {3, 7}}).center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(view.recordText(),
                 QStringLiteral("3 × 7（也算 7 × 3）（最近错过）：答了 2 次，对 1 次，错 1 次；最后一次在 2026-12-10；"
                                "最近答对用时约 1.5 秒；最近几次：对、错。"));

        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(Fact{1, {9, 8}}).center());
        QVERIFY(view.recordText().startsWith(QStringLiteral("9 + 8（最近错过）：答了 1 次，对 0 次，错 1 次")));
        QVERIFY(view.recordText().endsWith(QStringLiteral("最近几次：超时。")));

        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(Fact{2, {20, 3}}).center());
        QCOMPARE(view.recordText(), QStringLiteral("20 − 3：还没练过。"));

        // Between the grids nothing is picked.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() - 2, 2));
        QCOMPARE(view.recordText(), QStringLiteral("20 − 3：还没练过。"));
        QCOMPARE(clicked.size(), 3);

        // New figures keep the clicked fact and show its new record.
        QList<Brief> more = rows;
        more << answer(2, {20, 3}, Outcome::Right, 2000);
        view.setGrid(history::makeMastery(more));
        QVERIFY(view.recordText().startsWith(QStringLiteral("20 − 3（又对又快）")));
    }

    // From the corner: 掌握情况 opens the view over the history on disk, 口算题卡 the sheet dialog.
    void cornerDoors()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        {
            history::Store store(history::historyPath(dir.path()));
            QList<history::Entry> entries;
            for (const auto &[ops, outcome, ms] : {std::tuple{QList<int>{7, 3}, Outcome::Right, 1500},
                                                   std::tuple{QList<int>{9, 9}, Outcome::Right, 8000},
                                                   std::tuple{QList<int>{4, 5, 2}, Outcome::Wrong, 1000}}) {
                history::Entry e;
                e.time = QDateTime(QDate(2026, 12, 12), QTime(17, 0));
                e.kind = 3;
                e.operands = ops;
                e.answer = QStringLiteral("1");
                e.outcome = outcome;
                e.ms = ms;
                entries << e;
            }
            QVERIFY(store.recordAll(entries));
        }
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &kClock;
        env.saveFileName = [](QWidget *, const QString &, const QString &, const QString &) { return QString(); };
        env.confirm = [](QWidget *, const QString &, const QString &, const QString &) { return false; };
        env.message = [](QWidget *, const QString &, const QString &) {};
        parents::Corner corner(env);
        corner.show();
        // The corner's buttons wait for its first read of the history.
        auto *masteryButton = corner.findChild<QPushButton *>(QStringLiteral("mastery"));
        QTRY_VERIFY(masteryButton->isEnabled());

        QTest::mouseClick(masteryButton, Qt::LeftButton);
        auto *view = corner.findChild<MasteryView *>(QStringLiteral("masteryWindow"));
        QVERIFY(view);
        QVERIFY(view->isWindow() && view->isVisible());
        QTRY_COMPARE(view->grid().staircase.at(history::staircaseIndex(3, 7)).state, Mastery::Quick);
        QCOMPARE(view->grid().staircase.at(history::staircaseIndex(9, 9)).state, Mastery::Slow);
        QCOMPARE(QColor(view->grab().toImage().pixel(view->cellRect(Fact{3, {3, 7}}).topLeft() + QPoint(1, 1))),
                 MasteryView::colour(Mastery::Quick));

        QTest::mouseClick(corner.findChild<QPushButton *>(QStringLiteral("worksheets")), Qt::LeftButton);
        auto *dialog = corner.findChild<parents::WorksheetDialog *>(QStringLiteral("worksheetDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
    }
};

QTEST_MAIN(TestMasteryView)
#include "tst_masteryview.moc"
