// The real program, run as a user runs it: a copy of the executable and its browser module
// in a fresh program folder, on an X display, reporting to a fake server on this machine.
// Everything is observed from outside: files on disk, requests, the window, the process.

#include "fakehttpserver.h"
#include "files.h"
#include "program.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

using Mode = FakeHttpServer::Mode;
Q_DECLARE_METATYPE(FakeHttpServer::Mode)

namespace {

const QByteArray reportTarget = "/labs/apps/user/appuser.asp?action=record&appclass=1";
const QByteArray homeUrl = SUMWICK_E2E_HOME_URL;
constexpr int startLimitMs = 30000; // first start includes loading the web engine on a busy CI box
constexpr int tickLimitMs = 15000;  // one tick is due every 3.5 s

const QStringList folders = {QStringLiteral("inc"), QStringLiteral("inc/data"),
                             QStringLiteral("inc/temp"), QStringLiteral("inc/img")};
const QStringList nineFiles = {
    QStringLiteral("inc/temp/level.html"), QStringLiteral("inc/img/level1.jpg"),
    QStringLiteral("inc/img/level2.jpg"),  QStringLiteral("inc/img/level3.jpg"),
    QStringLiteral("inc/img/level4.jpg"),  QStringLiteral("inc/data/mylevel.ini"),
    QStringLiteral("inc/read.txt"),        QStringLiteral("inc/data/config.ini"),
    QStringLiteral("inc/data/appuser.ini")};

const QString config = QStringLiteral("inc/data/config.ini");
const QString appuser = QStringLiteral("inc/data/appuser.ini");
const QString mylevel = QStringLiteral("inc/data/mylevel.ini");

using testsupport::Program;
using testsupport::putFile;
using testsupport::readFile;
using testsupport::runTool;
using testsupport::waitFor;

QDateTime mtime(const QString &path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// An mtime far in the past, so that any later write shows.
const QDateTime oldTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

bool age(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(oldTime, QFileDevice::FileModificationTime);
}

// Bytes the process and all its children (the web engine's helpers) have caused to be
// written to disk so far; nullopt where the system does not count them.
std::optional<qint64> bytesWrittenByTree(qint64 pid) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<qint64> total;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            total = line.mid(12).trimmed().toLongLong();
    if (!total)
        return std::nullopt;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' '))
            if (const qint64 c = child.trimmed().toLongLong(); c > 0)
                *total += bytesWrittenByTree(c).value_or(0);
    }
    return total;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartInEmptyFolder();
    void secondCopyEndsAtOnce();
    void restartWithStoredFiles();
    void reportAnswers_data();
    void reportAnswers();
    void reportWithoutItsModule();
    void programFolderWithoutDataTree();
    void restsWithoutWriting();
    void installedKeepsDataPerUser();
    void schoolFileWithAFault();

private:
    // Waits for one full AutoSave tick: a tick writes only what differs from the stored
    // bytes, so appuser.ini is changed by hand and the tick puts it right.
    bool waitForTick(const Program &p);
    bool waitForStart(const Program &p);
    // Starts the program and waits until start-up has read the data files: it writes a
    // removed default file back and reads the others right after.
    bool startAndWaitForReads(Program &p);
    bool waitForRequest(int count = 1) const;
    void checkRequest(const FakeHttpServer::Request &r) const;

    FakeHttpServer server;
};

void TestEndToEnd::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "these tests run the program on an X display: run them under xvfb-run");
    QVERIFY2(QFileInfo(QStringLiteral(SUMWICK_E2E_PROGRAM)).isExecutable(), SUMWICK_E2E_PROGRAM);
    QVERIFY2(QFileInfo::exists(QStringLiteral(SUMWICK_E2E_BROWSER)), SUMWICK_E2E_BROWSER);
    QVERIFY2(server.listen(SUMWICK_E2E_PORT),
             "the report port is taken; set SUMWICK_E2E_REPORT_PORT to a free one");
}

bool TestEndToEnd::waitForTick(const Program &p) {
    const QByteArray marker = "tick\r\n";
    if (!putFile(p.path(appuser), marker))
        return false;
    return waitFor([&] { return p.bytes(appuser) != marker; }, tickLimitMs);
}

bool TestEndToEnd::waitForStart(const Program &p) {
    return waitFor(
        [&] {
            for (const QString &f : nineFiles)
                if (!QFileInfo::exists(p.path(f)))
                    return false;
            return true;
        },
        startLimitMs);
}

bool TestEndToEnd::startAndWaitForReads(Program &p) {
    const QString icon = p.path(QStringLiteral("inc/img/level4.jpg"));
    QFile::remove(icon);
    if (!p.start() || !waitFor([&] { return QFileInfo::exists(icon); }, startLimitMs))
        return false;
    QTest::qWait(1000);
    return true;
}

bool TestEndToEnd::waitForRequest(int count) const {
    return waitFor([&] { return server.requests.size() >= count; }, startLimitMs);
}

void TestEndToEnd::checkRequest(const FakeHttpServer::Request &r) const {
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.target, reportTarget);
    QCOMPARE(r.header("Host"), QByteArray("127.0.0.1:" + QByteArray::number(SUMWICK_E2E_PORT)));
    QCOMPARE(r.body, QByteArray());
    QVERIFY(r.header("Content-Length").isEmpty() || r.header("Content-Length") == "0");
}

void TestEndToEnd::firstStartInEmptyFolder() {
    server.reset(Mode::Answer, 200, "0");
    Program p;
    QVERIFY(p.ready());
    QVERIFY(p.start());
    QVERIFY2(waitForStart(p), qPrintable(p.output()));

    // Read at once: the first tick, about 3.5 s after start, rewrites config and flag.
    const QByteArray configBytes = p.bytes(config);
    const QByteArray appuserBytes = p.bytes(appuser);
    QVERIFY2(appuserBytes != QByteArray("0\r\n"),
             "the first tick came before the default files could be read");
    QCOMPARE(appuserBytes, QByteArray("\x30\x00\x35\x04", 4));
    QCOMPARE(configBytes, QByteArray("\x32\x30\x2C\x32\x30\x0D\x0A\x00", 8));
    QCOMPARE(p.bytes(mylevel), QByteArray("\x30\x0D\x0A\x04", 4));

    for (const QString &d : folders)
        QVERIFY2(QFileInfo(p.path(d)).isDir(), qPrintable(d));
    for (const QString &f : nineFiles) {
        const QByteArray b = p.bytes(f);
        QVERIFY2(!b.isEmpty() && b.size() % 4 == 0, qPrintable(f));
        if (f.endsWith(QLatin1String(".jpg")))
            QVERIFY2(b.startsWith("\xFF\xD8"), qPrintable(f));
    }
    QByteArray readme = p.bytes(QStringLiteral("inc/read.txt"));
    const qsizetype padded = readme.size();
    while (readme.endsWith('\0'))
        readme.chop(1);
    QVERIFY(padded - readme.size() < 4);
    QVERIFY2(readme.endsWith(homeUrl), readme.right(80).constData());

    if (p.windows())
        QTRY_COMPARE_WITH_TIMEOUT(p.windows().value_or(QStringList()).size(), 1, 10000);

    QVERIFY(waitForRequest());
    QCOMPARE(server.requests.size(), 1);
    checkRequest(server.requests.first());
    QVERIFY(p.maps().contains("sumwick_report.so"));

    // Two ticks: the first one after the answer certainly saw it.
    QVERIFY(waitForTick(p));
    QVERIFY(waitForTick(p));
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));
    QCOMPARE(p.bytes(appuser), QByteArray("0\r\n"));
    QCOMPARE(p.bytes(mylevel), QByteArray("\x30\x0D\x0A\x04", 4));
    QVERIFY(p.running());
    QCOMPARE(server.requests.size(), 1);
}

void TestEndToEnd::secondCopyEndsAtOnce() {
#ifndef Q_OS_UNIX
    QSKIP("holds the first copy still with SIGSTOP");
#else
    server.reset(Mode::Answer, 200, "0");
    Program p;
    QVERIFY(p.ready());
    QVERIFY(p.start());
    QVERIFY(waitForStart(p));
    QVERIFY(waitForRequest());
    QVERIFY(waitForTick(p));

    // The first copy's ticks rewrite two files every 3.5 s; holding it still for the
    // moment makes any write on disk the second copy's.
    QCOMPARE(::kill(pid_t(p.pid()), SIGSTOP), 0);
    QTest::qWait(200);

    struct Seen {
        QByteArray bytes;
        QDateTime time;
    };
    QMap<QString, Seen> before;
    for (QDirIterator it(p.folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString f = it.next();
        before.insert(f, {QFileInfo(f).isFile() ? readFile(f) : QByteArray(), mtime(f)});
    }
    // The folders, files, program and the three modules.
    QCOMPARE(before.size(), 4 + nineFiles.size() + 4);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(p.startSecond());
    const bool ended = p.second().waitForFinished(4000);
    const qint64 took = clock.elapsed();
    qInfo("the second copy ended after %lld ms", took);
    QVERIFY2(ended, "the second copy is still running");
    QCOMPARE(p.second().exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.second().exitCode(), 0);

    QMap<QString, Seen> after;
    for (QDirIterator it(p.folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString f = it.next();
        after.insert(f, {QFileInfo(f).isFile() ? readFile(f) : QByteArray(), mtime(f)});
    }
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(after[it.key()].bytes == it->bytes, qPrintable(it.key()));
        QVERIFY2(after[it.key()].time == it->time, qPrintable(it.key()));
    }
    QCOMPARE(server.requests.size(), 1);

    // The first copy goes on as before: still running, still saving, its window still there.
    QCOMPARE(::kill(pid_t(p.pid()), SIGCONT), 0);
    QVERIFY(waitForTick(p));
    QVERIFY(p.running());
    if (const auto windows = p.windows())
        QCOMPARE(windows->size(), 1);
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));
#endif
}

void TestEndToEnd::restartWithStoredFiles() {
    server.reset(Mode::Answer, 200, "0");
    Program p;
    QVERIFY(p.ready());
    QVERIFY(p.start());
    QVERIFY(waitForStart(p));
    QVERIFY(waitForRequest());
    p.stop();

    // What a child's earlier sessions left behind; a default file the user edited stays too.
    const QByteArray readme = "kept by the user\r\n";
    const QMap<QString, QByteArray> stored = {{mylevel, QByteArray("\x20\x34\x31\x20\x0D\x0A")},
                                              {appuser, QByteArray("\x31\x0D\x0A")},
                                              {config, QByteArray("5,30\r\n")},
                                              {QStringLiteral("inc/read.txt"), readme}};
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QVERIFY(putFile(p.path(it.key()), *it));
        QVERIFY(age(p.path(it.key())));
    }

    server.reset(Mode::Answer, 200, "1");
    QVERIFY2(startAndWaitForReads(p), qPrintable(p.output()));
    // Any request would have been sent before the tick. The files already hold what the
    // boxes show, so no tick rewrites them.
    QVERIFY(waitForTick(p));
    QCOMPARE(mtime(p.path(config)), oldTime);
    QVERIFY(p.running());
    // No report due: its module, and Qt Network with it, was never loaded for it.
    QVERIFY(!p.maps().contains("sumwick_report.so"));
    QCOMPARE(server.accepted, 0);
    QCOMPARE(server.requests.size(), 0);

    QCOMPARE(p.bytes(appuser), QByteArray("\x31\x0D\x0A"));
    QCOMPARE(p.bytes(config), QByteArray("5,30\r\n"));
    QCOMPARE(p.bytes(mylevel), QByteArray("\x20\x34\x31\x20\x0D\x0A"));
    QCOMPARE(mtime(p.path(mylevel)), oldTime);
    QCOMPARE(p.bytes(QStringLiteral("inc/read.txt")), readme);
    QCOMPARE(mtime(p.path(QStringLiteral("inc/read.txt"))), oldTime);
}

void TestEndToEnd::reportAnswers_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("acknowledged");

    QTest::newRow("1") << Mode::Answer << 200 << QByteArray("1") << true;
    QTest::newRow("1 CR LF") << Mode::Answer << 200 << QByteArray("1\r\n") << false;
    QTest::newRow("blank 1") << Mode::Answer << 200 << QByteArray(" 1") << false;
    QTest::newRow("01") << Mode::Answer << 200 << QByteArray("01") << false;
    QTest::newRow("ok") << Mode::Answer << 200 << QByteArray("ok") << false;
    QTest::newRow("empty body") << Mode::Answer << 200 << QByteArray() << false;
    QTest::newRow("500 with 1") << Mode::Answer << 500 << QByteArray("1") << false;
    QTest::newRow("never answers") << Mode::Silent << 200 << QByteArray() << false;
    QTest::newRow("megabytes of 1") << Mode::Flood << 200 << QByteArray() << false;
}

void TestEndToEnd::reportAnswers() {
    QFETCH(Mode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, acknowledged);

    Program p;
    QVERIFY(p.ready());
    // Settings the parents chose; no answer or wait may replace them with the design values.
    QVERIFY(putFile(p.path(config), "7,9\r\n"));
    server.reset(mode, status, body);
    QVERIFY(p.start());
    QVERIFY(waitForRequest());
    QCOMPARE(server.requests.size(), 1);
    checkRequest(server.requests.first());

    if (mode == Mode::Silent) {
        // While the server keeps the report waiting, the window goes on working.
        QVERIFY(waitForStart(p));
        QCOMPARE(server.openConnections(), 1);
        QVERIFY(QFile::remove(p.path(config)));
        QVERIFY2(waitFor([&] { return QFileInfo::exists(p.path(config)); }, tickLimitMs),
                 "no tick while the report waits");
        QCOMPARE(p.bytes(config), QByteArray("7,9\r\n"));

        const auto windows = p.windows();
        if (!windows) {
            qWarning("xdotool is missing: the click on the window is left out");
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(p.windows().value_or(QStringList()).size(), 1, 10000);
            const QString win = p.windows()->first();
            const QStringList shot = {QStringLiteral("-window"), win, QStringLiteral("png:-")};
            const auto before = runTool(QStringLiteral("import"), shot);
            // The start screen holds still, so a change after the click is the click's.
            QTest::qWait(300);
            if (before)
                QVERIFY(runTool(QStringLiteral("import"), shot) == before);
            // 数字相加, the addition button
            QVERIFY(runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--window"), win,
                             QStringLiteral("110"), QStringLiteral("226"), QStringLiteral("click"),
                             QStringLiteral("1")}));
            if (!before) {
                qWarning("import is missing: the screenshots are left out");
            } else {
                QVERIFY2(waitFor(
                             [&] {
                                 const auto now = runTool(QStringLiteral("import"), shot);
                                 return now && *now != *before;
                             },
                             10000),
                         "the click on the addition button changed nothing on screen");
            }
            QVERIFY(p.running());
        }
        // All of this happened inside the wait.
        QCOMPARE(server.closedByClient, 0);
        QCOMPARE(server.openConnections(), 1);
        // The program's own time limit ends the wait.
        QVERIFY(waitFor([&] { return server.closedByClient == 1; }, 40000));
    } else if (mode == Mode::Flood) {
        QVERIFY(waitFor([&] { return server.closedByClient == 1; }, startLimitMs));
        QVERIFY2(server.floodWritten < server.floodBytes,
                 QByteArray::number(server.floodWritten).constData());
    } else {
        QVERIFY(
            waitFor([&] { return server.answered + server.closedByClient == 1; }, startLimitMs));
    }

    QVERIFY(waitForStart(p));
    QVERIFY(waitForTick(p));
    QVERIFY(waitForTick(p));
    QCOMPARE(p.bytes(appuser), acknowledged ? QByteArray("1\r\n") : QByteArray("0\r\n"));
    QCOMPARE(p.bytes(config), QByteArray("7,9\r\n"));
    QVERIFY(p.running());
    QCOMPARE(server.requests.size(), 1);
    p.stop();

    // The next start asks again exactly when the report is still due.
    server.reset(Mode::Answer, 200, "0");
    QVERIFY2(startAndWaitForReads(p), qPrintable(p.output()));
    if (acknowledged) {
        QVERIFY(waitForTick(p));
        QVERIFY(waitForTick(p));
        QCOMPARE(server.accepted, 0);
        QCOMPARE(p.bytes(appuser), QByteArray("1\r\n"));
    } else {
        QVERIFY(waitForRequest());
        checkRequest(server.requests.first());
    }
}

// A folder copied without the report's module: the window works, the report stays due for a
// later start, and one line says why.
void TestEndToEnd::reportWithoutItsModule() {
    server.reset(Mode::Answer, 200, "1");
    Program p(Program::Browser | Program::Parents);
    QVERIFY(p.ready());
    QVERIFY(p.start());
    // The output is read once, at the end: reading it takes it.
    QVERIFY(waitForStart(p));
    QVERIFY(waitForTick(p));
    QVERIFY(waitForTick(p));
    QCOMPARE(server.accepted, 0);
    QCOMPARE(p.bytes(appuser), QByteArray("0\r\n"));
    QVERIFY(p.running());
    const QString said = p.output();
    QVERIFY2(said.contains(QStringLiteral("the usage report is not available")), qPrintable(said));
}

void TestEndToEnd::programFolderWithoutDataTree() {
    server.reset(Mode::Answer, 200, "0");
    Program p;
    QVERIFY(p.ready());
    // A file where the data folder belongs: the tree cannot be made beside the program.
    const QByteArray blocker = "not a folder";
    QVERIFY(putFile(p.folder() + QStringLiteral("/inc"), blocker));
    p.root = p.userDataRoot();

    QVERIFY(p.start());
    QVERIFY2(waitForStart(p), qPrintable(p.output()));
    for (const QString &d : folders)
        QVERIFY2(QFileInfo(p.path(d)).isDir(), qPrintable(d));
    QCOMPARE(readFile(p.folder() + QStringLiteral("/inc")), blocker);

    QVERIFY(waitForRequest());
    QVERIFY(waitForTick(p));
    QVERIFY(p.running());
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));
    QCOMPARE(p.bytes(appuser), QByteArray("0\r\n"));
    QCOMPARE(p.bytes(mylevel), QByteArray("\x30\x0D\x0A\x04", 4));
}

// At rest the program writes nothing: not the settings it already stored, not the web
// engine. A file changed by hand is still put right at the next tick.
void TestEndToEnd::restsWithoutWriting() {
    server.reset(Mode::Answer, 200, "1");
    Program p;
    QVERIFY(p.ready());
    QVERIFY(p.start());
    QVERIFY(waitForStart(p));
    QVERIFY(waitForRequest());
    // Start-up, the report's answer, the engine and the preloaded page are all done.
    QVERIFY(waitForTick(p));
    QTest::qWait(5000);
    QVERIFY(waitForTick(p));
    QCOMPARE(p.bytes(appuser), QByteArray("1\r\n"));
    // A quiet start: nothing on the terminal but the notice about the sandbox, which this
    // test run switches off itself.
    QStringList said = p.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    said.removeAll(QStringLiteral("Sandboxing disabled by user."));
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));

    const auto before = bytesWrittenByTree(p.pid());
    if (!before)
        QSKIP("this system does not count the bytes a process writes");
    QTest::qWait(30000);
    const auto after = bytesWrittenByTree(p.pid());
    QVERIFY(after);
    QCOMPARE(*after - *before, qint64(0));
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));

    // A hand-edited file is put right at the next tick, and that write is counted: the
    // figure above is no blind spot of the file system.
    QVERIFY(putFile(p.path(config), "3,4\r\n"));
    QVERIFY(waitFor([&] { return p.bytes(config) == "20,20\r\n"; }, tickLimitMs));
    QVERIFY(waitFor([&] { return bytesWrittenByTree(p.pid()).value_or(0) > *after; }, 40000));
    QVERIFY(p.running());
}

// Laid out as installed, the program keeps its data in the user's folder even where the
// program folder takes writes (root, or a tree unpacked in the user's home).
void TestEndToEnd::installedKeepsDataPerUser() {
    server.reset(Mode::Answer, 200, "0");
    Program p(Program::Browser | Program::Parents | Program::Report, Program::Layout::Installed);
    QVERIFY(p.ready());
    QVERIFY(QFileInfo(p.folder()).isWritable());
    p.root = p.userDataRoot();
    const auto tree = [&] {
        QStringList all;
        for (QDirIterator it(p.installRoot(),
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList before = tree();

    QVERIFY(p.start());
    QVERIFY2(waitForStart(p), qPrintable(p.output()));
    for (const QString &d : folders)
        QVERIFY2(QFileInfo(p.path(d)).isDir(), qPrintable(d));
    QVERIFY(!QFileInfo::exists(p.folder() + QStringLiteral("/inc")));
    QCOMPARE(tree(), before);
    if (p.windows())
        QTRY_COMPARE_WITH_TIMEOUT(p.windows().value_or(QStringList()).size(), 1, 10000);
    QVERIFY(waitForTick(p));
    QVERIFY(p.running());
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));
}

// A school.ini with a fault: one line on stderr, no class mode, and the child plays on this
// PC as at home.
void TestEndToEnd::schoolFileWithAFault() {
    server.reset(Mode::Answer, 200, "0");
    Program p;
    QVERIFY(p.ready());
    QVERIFY(p.put(QStringLiteral("inc/data/school.ini"),
                  "[school]\r\nhost=127.0.0.1\r\nport=5432\r\n")); // no database, no login
    QVERIFY(p.start());
    QVERIFY(waitForStart(p));
    QVERIFY(waitForRequest());
    QVERIFY(waitForTick(p));
    QVERIFY(p.running());
    const QString out = p.output();
    QVERIFY2(out.count(QStringLiteral("class mode is off")) == 1, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("no usable value for database")), qPrintable(out));
    QVERIFY(!QFileInfo::exists(p.path(QStringLiteral("inc/data/school-cache.json"))));
    QCOMPARE(p.bytes(config), QByteArray("20,20\r\n"));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
