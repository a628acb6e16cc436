// The reward view in the real web engine, loaded the way the program loads it: the module
// arrives after the first frame, the page is preloaded at start-up, and each opening of
// the view shows the counter of that moment.

#include "formfixture.h"
#include "pagescript.h"

#include "sumwick/form/browserengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using sumwick::form::MainForm;

namespace {

// The icons the page shows, in order, or the text of the box when it holds none.
QString shown(MainForm &f)
{
    return runScript(f, QStringLiteral(
                            "(function(){var m=document.getElementById('main');"
                            "if(!m)return '<no box>';"
                            "var imgs=m.getElementsByTagName('img');"
                            "if(!imgs.length)return m.textContent;"
                            "var done=true,out=[];for(var i=0;i<imgs.length;i++){"
                            "out.push(imgs[i].alt);if(!imgs[i].complete||!imgs[i].naturalWidth)"
                            "done=false;}return (done?'':'<loading>')+out.join(' ');})()"))
        .toString();
}

QString icons(int cups, int medals, int suns, int stars)
{
    QStringList out;
    for (int i = 0; i < cups; ++i)
        out << QStringLiteral("金杯");
    for (int i = 0; i < medals; ++i)
        out << QStringLiteral("奖牌");
    for (int i = 0; i < suns; ++i)
        out << QStringLiteral("太阳");
    for (int i = 0; i < stars; ++i)
        out << QStringLiteral("星星");
    return out.join(QLatin1Char(' '));
}

// The program's own lines ("sumwick: ...") while a check runs; everything else goes on to
// the test framework.
QStringList programLines;
QtMessageHandler testHandler = nullptr;
void collectProgramLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("sumwick: ")))
        programLines << text;
    else
        testHandler(type, context, text);
}

MainForm &loadWithEngine(FormFixture &fx)
{
    auto env = fx.env();
    env.browserModule = QStringLiteral(SUMWICK_BROWSER_MODULE);
    fx.form = std::make_unique<MainForm>(env);
    fx.form->Form_Load();
    return *fx.form;
}

} // namespace

class TestRewardView : public QObject {
    Q_OBJECT

private slots:
    void counterOnThePage_data()
    {
        QTest::addColumn<QByteArray>("counterFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << QByteArray("0\r\n") << QStringLiteral("您还没有获得星星哦，加油！！！");
        QTest::newRow("7") << QByteArray(" 7 \r\n") << icons(0, 0, 0, 7);
        QTest::newRow("123") << QByteArray(" 123 \r\n") << icons(0, 1, 2, 3);
        QTest::newRow("32767") << QByteArray(" 32767 \r\n") << icons(32, 7, 6, 7);
    }
    void counterOnThePage()
    {
        QFETCH(QByteArray, counterFile);
        QFETCH(QString, expected);
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/mylevel.ini"), counterFile);
        MainForm &f = loadWithEngine(fx);
        // The engine comes after the first frame and loads the preloaded page by itself.
        QTRY_VERIFY_WITH_TIMEOUT(f.WebFrame.engine() != nullptr, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(f), expected, 20000);

        click(f.LevelBtn);
        QTRY_COMPARE_WITH_TIMEOUT(shown(f), expected, 20000);
        QVERIFY(f.WebFrame.engine()->view()->isVisible());
        QCOMPARE(f.WebFrame.engine()->view()->size(), f.WebFrame.widget()->size());
    }

    void aRightAnswerShowsOnTheNextView()
    {
        FormFixture fx;
        MainForm &f = loadWithEngine(fx);
        QTRY_VERIFY_WITH_TIMEOUT(f.WebFrame.engine() != nullptr, 20000);
        click(f.JS1);
        QTest::keyClicks(f.JSResult.edit(), QString::number(f.JSText[0].Caption().toInt() +
                                                            f.JSText[1].Caption().toInt() +
                                                            f.JSText[2].Caption().toInt()));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        click(f.ViewBtn);
        QTRY_COMPARE_WITH_TIMEOUT(shown(f), icons(0, 0, 0, 1), 20000);
        // Leaving the view hides the browser but keeps its page.
        click(f.JS2);
        QVERIFY(!f.WebFrame.widget()->isVisible());
        QCOMPARE(shown(f), icons(0, 0, 0, 1));
    }

    // A real error still says one clear line: the page file gone when the view opens.
    void aPageThatCannotLoadSaysOneLine()
    {
        FormFixture fx;
        MainForm &f = loadWithEngine(fx);
        QTRY_VERIFY_WITH_TIMEOUT(f.WebFrame.engine() != nullptr, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(f), QStringLiteral("您还没有获得星星哦，加油！！！"), 20000);
        QVERIFY(QFile::remove(fx.path(QStringLiteral("inc/temp/level.html"))));
        programLines.clear();
        testHandler = qInstallMessageHandler(collectProgramLines);
        click(f.LevelBtn);
        const bool said = QTest::qWaitFor([] { return !programLines.isEmpty(); }, 20000);
        QTest::qWait(500);
        qInstallMessageHandler(testHandler);
        QVERIFY(said);
        QCOMPARE(programLines.size(), 1);
        QVERIFY2(programLines.first().startsWith(
                     QLatin1String("sumwick: the reward page did not load: file://")) &&
                     programLines.first().contains(QLatin1String("level.html")),
                 qPrintable(programLines.first()));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRewardView t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rewardview.moc"
