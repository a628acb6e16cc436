#pragma once

#include "files.h"
#include "sumwick/form/mainform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// A window wired to a temporary data folder, a settable clock second, a recording message
// box and opener, and no web engine.
struct FormFixture {
    QTemporaryDir dir;
    int second = 0;
    QStringList messages;
    QList<QUrl> opened;
    std::shared_ptr<sumwick::engine::RandomSource> random =
        std::make_shared<sumwick::engine::ClockRandom>();
    std::unique_ptr<sumwick::form::MainForm> form;
    // Changes to the environment before the window is made (hooks of other libraries).
    std::function<void(sumwick::form::FormEnv &)> adjust;

    sumwick::form::FormEnv env()
    {
        sumwick::form::FormEnv e;
        e.secondOfMinute = [this] { return second; };
        e.random = random;
        e.dataRoot = dir.path();
        e.homeUrl = QUrl(QStringLiteral("http://www.example.com/home/"));
        e.messageBox = [this](QWidget *, const QString &title, const QString &text) {
            messages << title + QLatin1Char('|') + text;
        };
        e.openUrl = [this](const QUrl &u) { opened << u; };
        if (adjust)
            adjust(e);
        return e;
    }

    sumwick::form::MainForm &create(bool load = true)
    {
        form = std::make_unique<sumwick::form::MainForm>(env());
        if (load)
            form->Form_Load();
        else
            form->show();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        return *form;
    }

    QString path(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QByteArray bytes(const QString &rel, std::source_location where =
                                             std::source_location::current()) const
    {
        return testsupport::readFile(path(rel), where);
    }
    void write(const QString &rel, const QByteArray &data) const
    {
        QFile f(path(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};

inline void click(sumwick::form::Image &image)
{
    QTest::mouseClick(image.widget(), Qt::LeftButton, {}, image.widget()->rect().center());
}
