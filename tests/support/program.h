#pragma once

// The real program run as a user runs it, observed from outside: a copy of the executable
// and its modules in a fresh program folder, on an X display, with a home of its own.

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace testsupport {

// Polls cond while the event loop runs, until it holds or ms have passed.
bool waitFor(const std::function<bool()> &cond, int ms, int stepMs = 20);

// The output of a helper program, or nullopt when it is not installed or fails.
std::optional<QByteArray> runTool(const QString &program, const QStringList &args);

// One installed copy of the program, so that nothing one case does can leak into the next.
class Program {
public:
    enum Module { Browser = 1, Parents = 2, Sound = 4, Report = 8 };
    // Installed: laid out as the package installs it, with the modules in the private folder.
    enum class Layout { Portable, Installed };

    explicit Program(int modules = Browser | Parents | Report, Layout layout = Layout::Portable);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool ready() const { return box_.isValid() && copied_; }
    QString scratch() const { return box_.path(); } // for the test's own files
    QString folder() const { return folder_; }
    QString installRoot() const { return box_.path() + QStringLiteral("/prog"); }
    QString executable() const { return folder_ + QStringLiteral("/sumwick"); }
    QString userDataRoot() const { return box_.path() + QStringLiteral("/data/Sumwick"); }
    QProcessEnvironment &env() { return env_; }

    // Where the data tree is expected: the program folder unless a case says otherwise.
    QString root;
    QString path(const QString &rel) const;
    QByteArray bytes(const QString &rel) const; // a file that must be there
    bool put(const QString &rel, const QByteArray &bytes) const;

    // Starts the program; true once its process runs.
    bool start() { return launch(proc_); }
    // Starts the program and waits until its window shows and the data files are read. A
    // display busy with other tests now and then refuses a connection: the program then
    // ends at once, and a second try is what a user would do.
    bool startShown(int limitMs = 30000);
    bool startSecond() { return launch(second_); }
    // Politely first, as a session ending would; a process that ignores it is killed.
    void stop() { stop(proc_); }
    bool running() const { return proc_.state() == QProcess::Running; }
    qint64 pid() const { return proc_.processId(); }
    // The shared objects the running program has mapped.
    QByteArray maps() const;
    QProcess &process() { return proc_; }
    QProcess &second() { return second_; }
    // What the program has said on its terminal so far, both channels.
    QString output();

    // A run of the program with options, to its end.
    struct Run {
        int code = -1;
        QByteArray out, err;
    };
    Run run(const QStringList &args) const;

    // The visible top-level windows of the program titled title; nullopt without xdotool.
    std::optional<QStringList> windows(const QString &title = QStringLiteral("Sumwick")) const;
    // The game window that startShown found, or the next one after it (the game window
    // that takes the picker's place).
    QString window() const { return window_; }
    bool findNextWindow(int limitMs = 30000);

    // Input as a child gives it: the pointer and the keyboard, on the game window.
    bool clickAt(QPoint p, int button = 1) const;
    bool type(const QString &text) const;
    bool keys(const QStringList &names) const;

private:
    bool launch(QProcess &p);
    static void stop(QProcess &p);

    QTemporaryDir box_;
    QString folder_;
    bool copied_ = false;
    QProcessEnvironment env_;
    QProcess proc_;
    QProcess second_;
    QString window_;
};

} // namespace testsupport
