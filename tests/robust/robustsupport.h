#pragma once

// What the fault, kill and soak tests share: the driver process, the strict form of the
// counter file, and the memory of a process tree.

#include "files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <optional>

// The counter file as the program writes it: " 12 \r\n", "-5 \r\n". Nothing else counts.
inline std::optional<int> numberItemValue(const QByteArray &bytes)
{
    static const QRegularExpression item(QStringLiteral("^( [0-9]{1,5}|-[0-9]{1,5}) \\r\\n$"));
    const auto m = item.match(QString::fromLatin1(bytes));
    if (!m.hasMatch())
        return std::nullopt;
    const int v = m.captured(1).trimmed().toInt();
    if (v < -32768 || v > 32767)
        return std::nullopt;
    return v;
}

using testsupport::putFile;
using testsupport::readFile;

// The driver (driver.cpp) in a process of its own, with what it printed so far.
struct Driver {
    QProcess process;
    QByteArray pending;
    std::optional<int> ready;
    std::optional<int> lastCounter;
    int counters = 0;
    QStringList others;

    // prefix: a command the driver runs under (setpriv ...), empty for none.
    void start(const QString &dataRoot, const QStringList &args = {},
               const QStringList &prefix = {})
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        // The player needs no screen, whatever the test runs on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        QStringList all = prefix;
        all << QStringLiteral(SUMWICK_DRIVER) << dataRoot << args;
        process.start(all.takeFirst(), all);
    }

    // Takes in what the driver has printed; call it as often as convenient.
    void read()
    {
        pending += process.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("counter ")) {
                lastCounter = line.mid(8).toInt();
                ++counters;
            } else if (line.startsWith("ready ")) {
                ready = line.mid(6).toInt();
            } else {
                others << QString::fromUtf8(line);
            }
        }
    }

    bool running() const { return process.state() == QProcess::Running; }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
        read();
    }

    ~Driver() { stop(); }
};

// Proportional memory of a process and all its descendants, in kB: one smaps_rollup field
// ("Pss", "Pss_Dirty", ...) summed over the tree; 0 when the kernel has no such field.
inline long long memoryTreeKb(qint64 root, const QByteArray &field)
{
    // A process may end while the tree is walked: its files are then simply gone.
    const auto procFile = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QList<qint64> tree{root};
    // Parents come before children in a breadth-first walk over /proc.
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (int i = 0; i < tree.size(); ++i) {
        for (const QString &name : all) {
            bool isPid = false;
            const qint64 pid = name.toLongLong(&isPid);
            if (!isPid)
                continue;
            const QByteArray stat = procFile(QStringLiteral("/proc/%1/stat").arg(pid));
            // "pid (comm) state ppid ...": comm may hold spaces, so look after the last ')'.
            const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 1 && f.at(1).toLongLong() == tree.at(i))
                tree << pid;
        }
    }
    const QByteArray key = field + ':';
    long long kb = 0;
    for (const qint64 pid : tree) {
        const QByteArray rollup = procFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        for (const QByteArray &line : rollup.split('\n')) {
            if (line.startsWith(key))
                kb += line.mid(key.size()).trimmed().split(' ').first().toLongLong();
        }
    }
    return kb;
}
