// Who is playing: the picker picks by click and by digit key, the game window of the child
// picked plays on that child's files and wears its badge, and the badge hands back to the
// picker between questions only.

#include "family.h"
#include "formfixture.h"

#include "sumwick/engine/judge.h"
#include "sumwick/storage/children.h"

#include <QSignalSpy>

using namespace sumwick;
using form::MainForm;
using form::Picker;

namespace {

const QList<storage::Child> threeChildren{{1, QStringLiteral("小明"), 4},
                                          {2, QStringLiteral("Mia"), 1},
                                          {5, QStringLiteral("乐乐"), 8}};

void clickAt(QWidget *w, const QPoint &at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

} // namespace

class TestPicker : public QObject {
    Q_OBJECT

private slots:
    void picksByClickAndByKey_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
        QTest::newRow("twelve") << 12;
        QTest::newRow("a class of forty") << 40;
    }
    void picksByClickAndByKey() {
        QFETCH(int, count);
        QList<storage::Child> children;
        for (int n = 1; n <= count; ++n)
            children << storage::Child{n * 2 - 1, QStringLiteral("c%1").arg(n), n};
        Picker picker(children);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy picked(&picker, &Picker::picked);

        // Every tile is inside the window, big, and apart from the others.
        for (int i = 0; i < count; ++i) {
            const QRect tile = picker.tileRect(i);
            QVERIFY2(picker.rect().contains(tile), qPrintable(QString::number(i)));
            // A class's grid is smaller, still a big target for a child's hand.
            QVERIFY(tile.width() >= (count <= 12 ? 100 : 56));
            QVERIFY(tile.height() >= (count <= 12 ? 100 : 80));
            for (int j = 0; j < i; ++j)
                QVERIFY(!tile.intersects(picker.tileRect(j)));
        }
        clickAt(&picker, picker.tileRect(count - 1).center());
        clickAt(&picker, picker.tileRect(0).topLeft() + QPoint(2, 2));
        QTest::mouseClick(&picker, Qt::RightButton, {}, picker.tileRect(1).center());
        clickAt(&picker, QPoint(2, 2)); // the title, no child
        QTest::keyClick(&picker, Qt::Key_2);
        QTest::keyClick(&picker, Qt::Key_0);
        QTest::keyClick(&picker, Qt::Key_A);
        QTest::keyClick(&picker, static_cast<Qt::Key>(Qt::Key_0 + qMin(count + 1, 9)));
        const QList<int> expected{count * 2 - 1, 1, 3};
        QList<int> got;
        for (const auto &args : picked)
            got << args.at(0).toInt();
        if (count >= 9) // the ninth child is the last with a key
            QCOMPARE(got, expected + QList<int>{17});
        else
            QCOMPARE(got, expected);
    }

    void gameOfThePickedChildAndBackBetweenQuestions() {
        FormFixture fx;
        QVERIFY(QDir().mkpath(storage::childFolder(fx.dir.path(), 2)));
        fx.write(QStringLiteral("inc/children/2/mylevel.ini"), " 7 \r\n");
        fx.write(QStringLiteral("inc/children/2/config.ini"), "0,9\r\n");
        QList<int> made;
        app::FamilyStart start(threeChildren, [&](int child) {
            made << child;
            fx.adjust = [child](form::FormEnv &e) { e.child = child; };
            return std::make_unique<MainForm>(fx.env());
        });
        start.start();
        QVERIFY(QTest::qWaitForWindowExposed(&start.picker()));
        QVERIFY(!start.game());

        QTest::keyClick(&start.picker(), Qt::Key_2);
        MainForm *game = start.game();
        QVERIFY(game);
        QCOMPARE(made, QList<int>{2});
        QVERIFY(QTest::qWaitForWindowExposed(game));
        QVERIFY(!start.picker().isVisible());
        QCOMPARE(game->MyLevel.Text(), QStringLiteral("7"));
        QCOMPARE(game->JSFW.Text(), QStringLiteral("0"));
        QVERIFY(start.badge() && start.badge()->isVisible());
        // The badge sits in the window, clear of every control a child uses.
        const QRect badge = start.badge()->geometry();
        QVERIFY(game->rect().contains(badge));
        for (form::Image *control : {&game->JS1, &game->JS2, &game->JS3, &game->JS4,
                                     &game->JSBtn, &game->NextBtn, &game->ViewBtn,
                                     &game->WebLink, &game->LevelBtn})
            QVERIFY(!badge.intersects(control->widget()->geometry()));

        // While a question is up, the badge keeps the child at it.
        click(game->JS1);
        QVERIFY(game->questionOnScreen());
        clickAt(start.badge(), start.badge()->rect().center());
        QTest::qWait(50);
        QCOMPARE(start.game(), game);
        QTest::keyClicks(game->JSResult.edit(), QStringLiteral("0"));
        click(game->JSBtn);
        QCOMPARE(game->MyLevel.Text(), QStringLiteral("8"));
        QCOMPARE(fx.bytes(QStringLiteral("inc/children/2/mylevel.ini")), QByteArray(" 8 \r\n"));
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray("0\r\n\x04", 4));

        // Between questions it hands over; the next child plays on its own files.
        game->JSSJ.setText(QStringLiteral("12"));
        clickAt(start.badge(), start.badge()->rect().center());
        QTRY_VERIFY(start.picker().isVisible());
        QVERIFY(!start.game());
        QVERIFY(fx.bytes(QStringLiteral("inc/children/2/config.ini")).startsWith("0,12"));
        clickAt(&start.picker(), start.picker().tileRect(2).center());
        QVERIFY(start.game());
        QCOMPARE(made, (QList<int>{2, 5}));
        QCOMPARE(start.game()->MyLevel.Text(), QStringLiteral("0"));
        QCOMPARE(start.game()->JSSJ.Text(), QStringLiteral("20"));
    }
};

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
