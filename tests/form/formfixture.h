/*
 * Test support for driving the main window. FixtureHooks answers each game hook with the test's
 * own function from `set`, else the outer `over` hooks, else a default GameHooks. FormFixture
 * builds a FormEnv over a temporary folder, a settable second, and recording message box and URL
 * opener, then constructs the window from it. Set `hooks`, `random` and `adjust` before calling
 * `create`, because `env()` reads them only at construction.
 */
#pragma once

#include "files.h"
#include "sumwick/form/gamehooks.h"
#include "sumwick/form/mainform.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// The window's hooks as a test sets them: each one set in `set`, else the one of `over` (the
// session's hooks, say), else the window's own default.
struct FixtureHooks final : sumwick::form::GameHooks {
    using Answer = sumwick::engine::Answer;
    struct Set {
        std::function<void(const Answer &)> outcomeShown;
        std::function<sumwick::engine::Choice(sumwick::engine::Kind, int, int,
                                              sumwick::engine::RandomSource &)>
            choose;
        std::function<QList<int>()> kindsLeftOut;
        std::function<std::optional<sumwick::form::DayLight>()> dayLight;
        std::function<bool()> warmUpDue;
        std::function<void(qint64)> typingMeasured;
        std::function<void(const sumwick::voice::SoundCue &)> sound;
        std::function<void(QWidget *, const QString &)> openParents;
    } set;
    sumwick::form::GameHooks *over = nullptr;

    // Picks the fallback target for every hook not set by the test; `fallback` is used only when
    // `over` is null.
    GameHooks &next() { return over ? *over : fallback; }
    void outcomeShown(const Answer &a) override
    {
        set.outcomeShown ? set.outcomeShown(a) : next().outcomeShown(a);
    }
    sumwick::engine::Choice choose(sumwick::engine::Kind kind, int range, int second,
                                   sumwick::engine::RandomSource &rng) override
    {
        return set.choose ? set.choose(kind, range, second, rng)
                          : next().choose(kind, range, second, rng);
    }
    QList<int> kindsLeftOut() override
    {
        return set.kindsLeftOut ? set.kindsLeftOut() : next().kindsLeftOut();
    }
    std::optional<sumwick::form::DayLight> dayLight() override
    {
        return set.dayLight ? set.dayLight() : next().dayLight();
    }
    bool warmUpDue() override { return set.warmUpDue ? set.warmUpDue() : next().warmUpDue(); }
    void typingMeasured(qint64 ms) override
    {
        set.typingMeasured ? set.typingMeasured(ms) : next().typingMeasured(ms);
    }
    void sound(const sumwick::voice::SoundCue &cue) override
    {
        set.sound ? set.sound(cue) : next().sound(cue);
    }
    bool hasParents() const override
    {
        // Never asks `fallback`, so with neither `set.openParents` nor `over` this returns false
        // whatever the default would say.
        return set.openParents || (over && over->hasParents());
    }
    void openParents(QWidget *window, const QString &dataRoot) override
    {
        set.openParents ? set.openParents(window, dataRoot) : next().openParents(window, dataRoot);
    }

private:
    sumwick::form::GameHooks fallback;
};

// A window wired to a temporary data folder, a settable clock second, a recording message
// box and opener, hooks a test sets, and no web engine.
struct FormFixture {
    QTemporaryDir dir;
    int second = 0;
    QStringList messages;
    QList<QUrl> opened;
    // `env()` copies this pointer, so replacing it after `create` does not reach the window.
    std::shared_ptr<sumwick::engine::RandomSource> random =
        std::make_shared<sumwick::engine::ClockRandom>();
    FixtureHooks hooks;
    // Declared last so it is destroyed first, while the hooks, folder and recording lists its
    // environment points at still exist.
    std::unique_ptr<sumwick::form::MainForm> form;
    // Changes to the environment before the window is made.
    std::function<void(sumwick::form::FormEnv &)> adjust;

    sumwick::form::FormEnv env()
    {
        sumwick::form::FormEnv e;
        // Reads `second` at each call, so a test can move the clock after the window exists.
        e.secondOfMinute = [this] { return second; };
        e.random = random;
        e.dataRoot = dir.path();
        e.homeUrl = QUrl(QStringLiteral("http://www.example.com/home/"));
        e.messageBox = [this](QWidget *, const QString &title, const QString &text) {
            // Records title and text joined by a bar, e.g. "Oops|Try again", so one string compare
            // checks both.
            messages << title + QLatin1Char('|') + text;
        };
        e.openUrl = [this](const QUrl &u) { opened << u; };
        e.hooks = &hooks;
        // Runs after every default above, so it can replace any of them, including `hooks` or
        // `dataRoot`.
        if (adjust)
            adjust(e);
        return e;
    }

    sumwick::form::MainForm &create(bool load = true)
    {
        form = std::make_unique<sumwick::form::MainForm>(env());
        // With `load` false the window is only shown and `Form_Load` is skipped.
        if (load)
            form->Form_Load();
        else
            form->show();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        return *form;
    }

    QString path(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }
    // The caller's location is passed through so a failed read is reported at the test line, not
    // here.
    QByteArray bytes(const QString &rel, std::source_location where =
                                             std::source_location::current()) const
    {
        return testsupport::readFile(path(rel), where);
    }
    void write(const QString &rel, const QByteArray &data) const
    {
        QFile f(path(rel));
        // On failure QVERIFY records it and returns, so nothing is written.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};

inline void click(sumwick::form::Image &image)
{
    // Clicks the centre of the image's widget, with no modifier keys.
    QTest::mouseClick(image.widget(), Qt::LeftButton, {}, image.widget()->rect().center());
}

// Types the numbers of a typing warm-up, if one is on screen, so the question asked for starts.
inline void finishWarmUp(sumwick::form::MainForm &form)
{
    // Runs at most three rounds; each types the shown number and Return, and stops early once the
    // panel is gone or hidden.
    for (int i = 0; i < 3; ++i) {
        auto *panel = form.findChild<QWidget *>(QStringLiteral("warmUp"));
        auto *number = form.findChild<QLabel *>(QStringLiteral("warmUpNumber"));
        if (!panel || !panel->isVisible() || !number)
            return;
        QTest::keyClicks(form.JSResult.edit(), number->text());
        QTest::keyClick(form.JSResult.edit(), Qt::Key_Return);
    }
}
