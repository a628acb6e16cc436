// sumwick --export-history as the command line runs it: the whole history or nothing, and
// no file or folder made but the one asked for.

#include "commandline.h"

#include "sumwick/history/history.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace sumwick::history;

namespace {

struct Run {
    int code = -1;
    QByteArray err;
};

// Runs the command line in this process (it makes its own application object), with
// stderr caught in a file.
Run run(const QStringList &args, const QString &dataRoot) {
    QTemporaryDir tmp;
    const QByteArray errPath = tmp.filePath(QStringLiteral("stderr")).toLocal8Bit();
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE *f = std::fopen(errPath.constData(), "w");
    dup2(fileno(f), 2);
    QList<QByteArray> bytes{QByteArray("sumwick")};
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    Run r;
    r.code = sumwick::app::runCommandLine(int(bytes.size()), argv.data(), [dataRoot] {
                 return dataRoot;
             }).value_or(-1);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(f);
    QFile e(QString::fromLocal8Bit(errPath));
    if (e.open(QIODevice::ReadOnly))
        r.err = e.readAll();
    return r;
}

QStringList everything(const QString &root) {
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    all.sort();
    return all;
}

Entry row(int i) {
    Entry e;
    e.time = QDateTime(QDate(2026, 12, 13), QTime(9, 0)).addSecs(i);
    e.kind = 1 + i % 4;
    e.operands = {i % 10, 1 + i % 7};
    e.answer = QString::number(i);
    e.outcome = i % 5 ? Outcome::Right : Outcome::Wrong;
    e.ms = 1000;
    return e;
}

void writeHistory(const QString &root, int rows) {
    QVERIFY(QDir().mkpath(root + QStringLiteral("/inc/data")));
    QList<Entry> all;
    for (int i = 0; i < rows; ++i)
        all << row(i);
    Store s(historyPath(root));
    QVERIFY(s.recordAll(all));
}

} // namespace

class TestExportCommand : public QObject {
    Q_OBJECT

private slots:
    void wholeHistoryAndNothingElse() {
        QTemporaryDir dir;
        // A folder name that a file address must escape.
        const QString root = dir.filePath(QStringLiteral("数据 #1%?"));
        writeHistory(root, 3);
        const QStringList before = everything(dir.path());
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        const Run r = run({QStringLiteral("--export-history"), out}, root);
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.isEmpty());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count("\r\n"), 4);
        // Read-only: no journal, no shared-memory file, no folder.
        QStringList expected = QStringList(before) << QStringLiteral("out.csv");
        expected.sort();
        QCOMPARE(everything(dir.path()), expected);
    }

    void noHistoryMakesNoDataFolder() {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("never-started"));
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        QCOMPARE(run({QStringLiteral("--export-history=") + out}, root).code, 0);
        QCOMPARE(everything(dir.path()), QStringList{QStringLiteral("out.csv")});
    }

    // The scan stops on a damaged page in the middle: exit 1, one line, no cut file, and an
    // earlier export under that name left as it was; the damaged file is not moved.
    void damagedHistoryExportsNothing() {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeHistory(root, 20000);
        {
            QFile db(historyPath(root));
            QVERIFY(db.open(QIODevice::ReadWrite));
            QVERIFY(db.seek(db.size() / 4096 / 2 * 4096));
            // A few pages in a row, so some of the table's own are among them.
            QVERIFY(db.write(QByteArray(4 * 4096, '\xA5')) == 4 * 4096);
        }
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        for (const bool earlier : {false, true}) {
            if (earlier) {
                QFile f(out);
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write("earlier\r\n") == 9);
            }
            const QStringList before = everything(root);
            const Run r = run({QStringLiteral("--export-history"), out}, root);
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY2(r.err.startsWith("sumwick: "), r.err.constData());
            QCOMPARE(everything(root), before);
            QFile f(out);
            QCOMPARE(f.exists(), earlier);
            if (earlier) {
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), QByteArray("earlier\r\n"));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
