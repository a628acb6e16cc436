// 智能练习 on the window: the day's light the child sees on the question and outcome screens,
// the calm word when the day's goal is reached, and the typing warm-up before a question.

#include "formfixture.h"

#include "sumwick/engine/judge.h"
#include "sumwick/form/daylight.h"

#include <QLabel>
#include <QTest>

using sumwick::form::DayLight;
using sumwick::form::MainForm;

namespace {

QString expectedAnswer(MainForm &f)
{
    const auto v = sumwick::engine::expectedValue(f.JSClass.Text().toInt(), f.JSText[0].Caption(),
                                                  f.JSText[1].Caption(), f.JSText[2].Caption());
    return v ? QString::number(static_cast<long long>(*v)) : QString();
}

void answerRight(MainForm &f)
{
    QTest::keyClicks(f.JSResult.edit(), expectedAnswer(f));
    click(f.JSBtn);
}

void enter(MainForm &f)
{
    QTest::keyClick(f.JSResult.edit(), Qt::Key_Return);
}

bool isGreen(QRgb c)
{
    return qAbs(qRed(c) - 0x00) < 40 && qAbs(qGreen(c) - 0x80) < 40 && qAbs(qBlue(c) - 0x00) < 40;
}

QWidget *shown(MainForm &f, const char *name)
{
    auto *w = f.findChild<QWidget *>(QLatin1String(name));
    return w && w->isVisible() ? w : nullptr;
}

} // namespace

class TestDayLight : public QObject {
    Q_OBJECT

private slots:
    // The bar as painted: green up to the share done, pale after it; on the question screen
    // it covers no control and stays inside the window.
    void lightShowsTheShareDone_data()
    {
        QTest::addColumn<double>("done");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<double>("filled");
        QTest::addRow("nothing yet") << 0.0 << false << 0.0;
        QTest::addRow("half") << 0.5 << false << 0.5;
        QTest::addRow("reached") << 1.0 << true << 1.0;
        QTest::addRow("reached early") << 0.8 << true << 1.0;
        QTest::addRow("beyond the goal") << 1.7 << false << 1.0;
    }
    void lightShowsTheShareDone()
    {
        QFETCH(double, done);
        QFETCH(bool, reached);
        QFETCH(double, filled);
        FormFixture fx;
        fx.hooks.set.dayLight = [&] { return std::optional<DayLight>(DayLight{done, reached}); };
        MainForm &f = fx.create();
        QVERIFY(!shown(f, "dayLight")); // the start screen has none
        for (int second : {0, 1}) { // two numbers and three
            fx.second = second;
            click(f.JS1);
            QWidget *light = shown(f, "dayLight");
            QVERIFY(light);
            QVERIFY(f.rect().contains(light->geometry()));
            for (QWidget *w : f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w != light && w->isVisible() && f.rect().intersects(w->geometry()))
                    QVERIFY2(!w->geometry().intersects(light->geometry()),
                             qPrintable(w->metaObject()->className()));
        }
        const QImage bar = shown(f, "dayLight")->grab().toImage();
        const int y = bar.height() / 2;
        // Sample points inside the five segments, clear of their edges.
        for (double at : {0.1, 0.3, 0.7, 0.9}) {
            const int x = static_cast<int>(at * bar.width());
            QCOMPARE(isGreen(bar.pixel(x, y)), at < filled);
        }
    }

    // The word comes once, with the outcome that reaches the goal, and leaves with the next
    // question; the light stays full. Off, there is neither.
    void goalReachedShowsOnce()
    {
        FormFixture fx;
        DayLight day{0.9, false};
        std::optional<DayLight> off;
        bool on = true;
        fx.hooks.set.dayLight = [&] { return on ? std::optional<DayLight>(day) : off; };
        fx.hooks.set.outcomeShown = [&](const sumwick::engine::Answer &) { day = {1.0, true}; };
        MainForm &f = fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        click(f.JS1);
        QVERIFY(!shown(f, "goalReached"));
        answerRight(f);
        auto *word = qobject_cast<QLabel *>(shown(f, "goalReached"));
        QVERIFY(word);
        QCOMPARE(word->text(), QStringLiteral("今天的练习完成啦"));
        // On the white of the outcome picture, above its buttons.
        QVERIFY(word->geometry().bottom() < f.NextBtn.widget()->geometry().top());
        QVERIFY(f.ResultTip.widget()->geometry().contains(word->geometry()));
        QCOMPARE(static_cast<sumwick::form::DayLightBar *>(shown(f, "dayLight"))->share(), 1.0);

        click(f.NextBtn);
        QVERIFY(!shown(f, "goalReached"));
        answerRight(f);
        QVERIFY(!shown(f, "goalReached"));
        QVERIFY(shown(f, "dayLight"));

        on = false;
        click(f.NextBtn);
        QVERIFY(!shown(f, "dayLight"));
    }

    // Three numbers typed, a wrong one only retried; then the measured time goes out once and
    // the question asked for starts with its whole time limit, its outcome recorded as ever.
    void warmUpBeforeTheQuestion()
    {
        FormFixture fx;
        QList<qint64> measured;
        QList<sumwick::engine::Answer> outcomes;
        fx.hooks.set.warmUpDue = [&] { return measured.isEmpty(); };
        fx.hooks.set.typingMeasured = [&](qint64 ms) { measured << ms; };
        fx.hooks.set.outcomeShown = [&](const sumwick::engine::Answer &a) { outcomes << a; };
        MainForm &f = fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        f.JSSJ.setText(QStringLiteral("5"));
        click(f.JS3);
        QWidget *panel = shown(f, "warmUp");
        QVERIFY(panel);
        QVERIFY(!f.questionOnScreen());
        QVERIFY(!f.CheckTime.Enabled());
        // The box and the submit button stay free to use.
        QVERIFY(!panel->geometry().intersects(f.JSResult.widget()->geometry()));
        QVERIFY(!panel->geometry().intersects(f.JSBtn.widget()->geometry()));
        auto *number = f.findChild<QLabel *>(QStringLiteral("warmUpNumber"));
        QVERIFY(number);

        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            const QString n = number->text();
            QVERIFY2(n.toInt() >= 1 && n.toInt() <= 9, qPrintable(n)); // the range box's 9
            seen << n;
            if (i == 1) { // wrong digits: the same number waits, nothing is judged
                QTest::keyClicks(f.JSResult.edit(), n + QLatin1Char('1'));
                enter(f);
                QCOMPARE(number->text(), n);
                QVERIFY(f.JSResult.Text().isEmpty());
                QVERIFY(shown(f, "warmUp"));
            }
            QTest::qWait(300);
            QTest::keyClicks(f.JSResult.edit(), n);
            i == 2 ? click(f.JSBtn) : enter(f);
        }
        QVERIFY(outcomes.isEmpty());
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        QCOMPARE(measured.size(), 1);
        QVERIFY2(measured.first() >= 300 && measured.first() < 30000,
                 qPrintable(QString::number(measured.first())));

        QVERIFY(!shown(f, "warmUp"));
        QVERIFY(f.questionOnScreen());
        QCOMPARE(f.JSClass.Text(), QStringLiteral("3"));
        QVERIFY(f.CheckTime.remainingMs() > 4000);
        answerRight(f);
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().outcome, sumwick::engine::Outcome::Right);
        QVERIFY(outcomes.first().ms < 900); // the warm-up's time is not the question's
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));

        // Not due: the next question comes at once.
        click(f.NextBtn);
        QVERIFY(!shown(f, "warmUp"));
        QVERIFY(f.questionOnScreen());
        QCOMPARE(measured.size(), 1);
    }

    // The numbers to type lie within the range box's range, and reach over it: at 999 a
    // child types three digits, at 10 mostly one.
    void warmUpNumbersWithinTheRange_data()
    {
        QTest::addColumn<int>("range");
        for (int range : {10, 20, 100, 999})
            QTest::addRow("%d", range) << range;
    }
    void warmUpNumbersWithinTheRange()
    {
        QFETCH(int, range);
        FormFixture fx;
        fx.hooks.set.warmUpDue = [] { return true; };
        MainForm &f = fx.create();
        f.JSFW.setText(QString::number(range));
        auto *number = f.findChild<QLabel *>(QStringLiteral("warmUpNumber"));
        QList<int> seen;
        for (int warmUp = 0; warmUp < 15; ++warmUp) {
            click(f.JS1);
            number = f.findChild<QLabel *>(QStringLiteral("warmUpNumber"));
            QVERIFY(number);
            for (int i = 0; i < 3; ++i) {
                seen << number->text().toInt();
                QVERIFY2(seen.last() >= 0 && seen.last() <= range, qPrintable(number->text()));
                QTest::keyClicks(f.JSResult.edit(), number->text());
                enter(f);
            }
            QVERIFY(f.questionOnScreen());
        }
        QVERIFY2(*std::max_element(seen.begin(), seen.end()) >= range / 2,
                 qPrintable(QString::number(*std::max_element(seen.begin(), seen.end()))));
    }

    // The reward view drops a warm-up; the next click starts it again.
    void rewardViewDropsTheWarmUp()
    {
        FormFixture fx;
        int measured = 0;
        fx.hooks.set.warmUpDue = [&] { return measured == 0; };
        fx.hooks.set.typingMeasured = [&](qint64) { ++measured; };
        MainForm &f = fx.create();
        click(f.JS1);
        QVERIFY(shown(f, "warmUp"));
        click(f.LevelBtn);
        QVERIFY(!shown(f, "warmUp"));
        QCOMPARE(f.pictureName(), QStringLiteral("104"));
        enter(f);
        QCOMPARE(measured, 0);
        click(f.JS1);
        QVERIFY(shown(f, "warmUp"));
        QVERIFY(!f.questionOnScreen());
    }
};

QTEST_MAIN(TestDayLight)
#include "tst_daylight.moc"
