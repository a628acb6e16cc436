// Plays a child who answers addition questions right, for ever, through the window's real
// handlers: JS1 (then NextBtn), the answer typed key by key, JSBtn. After every answer it
// prints what MyLevel shows, unbuffered, so a test that kills it knows the last value the
// window showed.
//
//   sumwick_robust_driver DATA_ROOT [--pause MS] [--browser MODULE --view-every N]
//
// Output: "ready <MyLevel>" after start-up, "counter <MyLevel>" after each right answer,
// "outcome <bitmap>" when an answer was not taken as right.

#include "sumwick/form/mainform.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using sumwick::form::MainForm;

namespace {

void say(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    // write(2) and not stdio: what is printed has left the process before the next step.
    [[maybe_unused]] const ssize_t n = write(1, out.constData(), static_cast<size_t>(out.size()));
}

void click(sumwick::form::Image &image)
{
    QTest::mouseClick(image.widget(), Qt::LeftButton, {}, image.widget()->rect().center());
}

} // namespace

int main(int argc, char *argv[])
{
    // A test that dies must not leave a player behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s DATA_ROOT [--pause MS] [--browser MODULE --view-every N]\n",
                     argv[0]);
        return 2;
    }
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int pauseMs = option(QStringLiteral("--pause"), QStringLiteral("0")).toInt();
    const int viewEvery = option(QStringLiteral("--view-every"), QStringLiteral("0")).toInt();

    sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
    env.dataRoot = args.at(1);
    env.browserModule = option(QStringLiteral("--browser"), QString());
    env.messageBox = [](QWidget *, const QString &, const QString &text) {
        say("message " + text.toUtf8());
    };
    env.openUrl = [](const QUrl &) {};
    MainForm form(env);
    form.Form_Load();
    say("ready " + form.MyLevel.Text().toUtf8());

    long answers = 0;
    bool viewed = false;
    std::function<void()> step = [&] {
        // After a look at the stars there is no NextBtn on screen: the child picks again.
        if (answers == 0 || viewed)
            click(form.JS1);
        else
            click(form.NextBtn);
        int sum = 0;
        for (const auto &t : form.JSText)
            sum += t.Caption().toInt();
        QTest::keyClicks(form.JSResult.edit(), QString::number(sum));
        click(form.JSBtn);
        ++answers;
        if (form.ResultTip.pictureName() == QLatin1String("105"))
            say("counter " + form.MyLevel.Text().toUtf8());
        else
            say("outcome " + form.ResultTip.pictureName().toUtf8());
        viewed = viewEvery > 0 && answers % viewEvery == 0;
        if (viewed)
            click(form.ViewBtn);
        // Through the event loop between answers, so AutoSave ticks and the window paints.
        QTimer::singleShot(pauseMs, &form, step);
    };
    QTimer::singleShot(0, &form, step);
    return app.exec();
}
