#include "program.h"

#include "files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace testsupport {

bool waitFor(const std::function<bool()> &cond, int ms, int stepMs)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(stepMs);
    }
    return true;
}

std::optional<QByteArray> runTool(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

Program::Program(int modules, Layout layout)
{
    const QString r = box_.path();
    for (const char *d : {"prog", "home", "data", "config", "cache", "tmp", "runtime"})
        QDir(r).mkdir(QLatin1String(d));
    QFile::setPermissions(r + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    const bool installed = layout == Layout::Installed;
    folder_ = r + (installed ? QStringLiteral("/prog/bin") : QStringLiteral("/prog"));
    const QString moduleFolder =
        installed ? QDir::cleanPath(folder_ + QStringLiteral("/" SUMWICK_E2E_PRIVATE_LIBDIR))
                  : folder_;
    copied_ = QDir().mkpath(folder_) && QDir().mkpath(moduleFolder) &&
              QFile::copy(QStringLiteral(SUMWICK_E2E_PROGRAM), executable());
    const auto copyModule = [&](Module m, const char *built, const char *name) {
        if (copied_ && (modules & m))
            copied_ = QFile::copy(QString::fromLocal8Bit(built),
                                  moduleFolder + QLatin1Char('/') + QLatin1String(name));
    };
    copyModule(Browser, SUMWICK_E2E_BROWSER, "sumwick_browser.so");
    copyModule(Parents, SUMWICK_E2E_PARENTS, "sumwick_parents.so");
    copyModule(Report, SUMWICK_E2E_REPORT, "sumwick_report.so");
#ifdef SUMWICK_E2E_SOUND
    copyModule(Sound, SUMWICK_E2E_SOUND, "sumwick_sound.so");
#else
    if (modules & Sound)
        copied_ = false;
#endif

    // Home, data, caches and temp files all lie below the box, so runs never meet each
    // other or the user's own data; reports reach the local fake server, never a proxy.
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("HOME"), r + QStringLiteral("/home"));
    env_.insert(QStringLiteral("XDG_DATA_HOME"), r + QStringLiteral("/data"));
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), r + QStringLiteral("/config"));
    env_.insert(QStringLiteral("XDG_CACHE_HOME"), r + QStringLiteral("/cache"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), r + QStringLiteral("/runtime"));
    env_.insert(QStringLiteral("TMPDIR"), r + QStringLiteral("/tmp"));
    for (const char *v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        env_.remove(QLatin1String(v));
    env_.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
}

Program::~Program()
{
    stop(proc_);
    stop(second_);
}

QString Program::path(const QString &rel) const
{
    return (root.isEmpty() ? folder() : root) + QLatin1Char('/') + rel;
}

QByteArray Program::bytes(const QString &rel) const
{
    return readFile(path(rel));
}

bool Program::put(const QString &rel, const QByteArray &bytes) const
{
    return putFile(path(rel), bytes);
}

bool Program::startShown(int limitMs)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!start())
            return false;
        const bool shown = waitFor(
            [&] {
                if (!running())
                    return true;
                const auto w = windows();
                window_ = w && !w->isEmpty() ? w->first() : QString();
                // The data files are read right after the first frame.
                return !window_.isEmpty() &&
                       QFileInfo::exists(path(QStringLiteral("inc/data/mylevel.ini")));
            },
            limitMs, 50);
        if (running())
            return shown;
        proc_.waitForFinished(5000);
    }
    return false;
}

QString Program::output()
{
    return QString::fromLocal8Bit(proc_.readAllStandardOutput() + proc_.readAllStandardError());
}

Program::Run Program::run(const QStringList &args) const
{
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(executable(), args);
    Run r;
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

std::optional<QStringList> Program::windows(const QString &title) const
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid()), QStringLiteral("--name"),
             QLatin1Char('^') + title + QLatin1Char('$')});
    if (!p.waitForFinished(10000))
        return std::nullopt;
    // Exit code 1 just means nothing matched.
    return QString::fromLatin1(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool Program::findNextWindow(int limitMs)
{
    const QString before = window_;
    return waitFor(
        [&] {
            const auto w = windows();
            const QString found = w && !w->isEmpty() ? w->first() : QString();
            if (found.isEmpty() || found == before)
                return false;
            window_ = found;
            return true;
        },
        limitMs, 50);
}

bool Program::clickAt(QPoint p, int button) const
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                    QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                    QString::number(button)})
        .has_value();
}

bool Program::type(const QString &text) const
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text})
        .has_value();
}

bool Program::keys(const QStringList &names) const
{
    return runTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names)
        .has_value();
}

QByteArray Program::maps() const
{
    return readFile(QStringLiteral("/proc/%1/maps").arg(pid()));
}

bool Program::launch(QProcess &p)
{
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(box_.path() + QStringLiteral("/home"));
    p.start(executable(), {});
    return p.waitForStarted(10000);
}

void Program::stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_UNIX
    ::kill(pid_t(p.processId()), SIGCONT); // a stopped process cannot take the signal
#endif
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace testsupport
