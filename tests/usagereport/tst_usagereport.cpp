#include "fakehttpserver.h"

#include "sumwick/usagereport/usagereport.h"

#include <QSignalSpy>
#include <QTest>

using sumwick::usagereport::UsageReport;
using Mode = FakeHttpServer::Mode;

// Needed so QTest::addColumn and QFETCH can carry the server mode through the data table.
Q_DECLARE_METATYPE(FakeHttpServer::Mode)

namespace {

// Compared byte for byte with the target the server receives, so the client must send the path and
// query unchanged.
const QByteArray reportTarget = "/labs/apps/user/appuser.asp?action=record&appclass=1";

QUrl reportUrl(quint16 port) {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) +
                QString::fromLatin1(reportTarget));
}

} // namespace

class TestUsageReport : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void unreachableServer();
    void destroyedWhileWaiting();
};

void TestUsageReport::answers_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("acknowledged");

    const int normal = UsageReport::defaultTimeoutMs;
    QTest::newRow("1") << Mode::Answer << 200 << QByteArray("1") << normal << true;
    QTest::newRow("chunked 1") << Mode::Chunked << 200 << QByteArray("1") << normal << true;
    QTest::newRow("1 CR LF") << Mode::Answer << 200 << QByteArray("1\r\n") << normal << false;
    QTest::newRow("blank 1") << Mode::Answer << 200 << QByteArray(" 1") << normal << false;
    QTest::newRow("01") << Mode::Answer << 200 << QByteArray("01") << normal << false;
    QTest::newRow("ok") << Mode::Answer << 200 << QByteArray("ok") << normal << false;
    QTest::newRow("empty body") << Mode::Answer << 200 << QByteArray() << normal << false;
    QTest::newRow("500 with 1") << Mode::Answer << 500 << QByteArray("1") << normal << false;
    QTest::newRow("404 with 1") << Mode::Answer << 404 << QByteArray("1") << normal << false;
    // The shorter 700 ms timeout keeps the silent case quick; finished must still arrive, with an
    // answer that is not acknowledged.
    QTest::newRow("never answers") << Mode::Silent << 200 << QByteArray() << 700 << false;
    QTest::newRow("closes at once") << Mode::CloseAtOnce << 200 << QByteArray() << normal << false;
    // The flood reply must be cut off, and the answer kept no longer than answerBytes, as checked
    // below.
    QTest::newRow("megabytes of 1") << Mode::Flood << 200 << QByteArray() << normal << false;
}

void TestUsageReport::answers() {
    QFETCH(Mode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, timeoutMs);
    QFETCH(bool, acknowledged);

    FakeHttpServer server;
    QVERIFY(server.listen());
    server.reset(mode, status, body);

    UsageReport report;
    QSignalSpy finished(&report, &UsageReport::finished);
    report.start(reportUrl(server.port()), timeoutMs);
    QVERIFY(report.isRunning());

    // The generous 20 s ceiling only bounds a hang; rows normally finish well within their own
    // timeout.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QVERIFY(!report.isRunning());
    // The first signal argument is the answer bytes, the second whether the transfer succeeded.
    const QByteArray answer = finished.at(0).at(0).toByteArray();
    const bool ok = finished.at(0).at(1).toBool();
    QCOMPARE(UsageReport::acknowledges(answer, ok), acknowledged);
    // On failure, the message shows the first 64 bytes of the oversized answer.
    QVERIFY2(answer.size() <= UsageReport::answerBytes, answer.left(64).constData());
    if (acknowledged)
        QCOMPARE(answer, QByteArray("1"));

    // A server that closes at once may record no request, so the request checks are skipped for
    // that mode.
    if (mode != Mode::CloseAtOnce) {
        QVERIFY(server.accepted >= 1);
        QCOMPARE(server.requests.size(), 1);
        const FakeHttpServer::Request &r = server.requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, reportTarget);
        QCOMPARE(r.body, QByteArray());
        // A GET with no body may either omit Content-Length or send zero, and must not announce
        // chunked transfer.
        QVERIFY(r.header("Content-Length").isEmpty() || r.header("Content-Length") == "0");
        QVERIFY(r.header("Transfer-Encoding").isEmpty());
    }
    if (mode == Mode::Flood) {
        // The client hung up long before the body ended: it never read the megabytes.
        QTRY_COMPARE(server.closedByClient, 1);
        QVERIFY2(server.floodWritten < server.floodBytes,
                 QByteArray::number(server.floodWritten).constData());
    }
    if (mode == Mode::Silent) {
        // Giving up closes the connection instead of leaving it hanging.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // One answer per start, never a late second one.
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
}

void TestUsageReport::unreachableServer() {
    // The scope below opens a listener to get a free port and then destroys it, so the report
    // connects to a port where nothing listens.
    quint16 port = 0;
    {
        FakeHttpServer gone;
        QVERIFY(gone.listen());
        port = gone.port();
    }
    UsageReport report;
    QSignalSpy finished(&report, &UsageReport::finished);
    report.start(reportUrl(port), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // Only the failure flag is checked; the answer bytes are not inspected.
    QVERIFY(!finished.at(0).at(1).toBool());
    QVERIFY(!report.isRunning());
}

// The window can close while the server still keeps the report waiting.
void TestUsageReport::destroyedWhileWaiting() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.reset(Mode::Silent);

    auto report = std::make_unique<UsageReport>();
    QSignalSpy finished(report.get(), &UsageReport::finished);
    report->start(reportUrl(server.port()));
    // Waiting for the recorded request makes sure the connection is open before the report is
    // destroyed.
    QTRY_COMPARE(server.requests.size(), 1);
    QCOMPARE(server.openConnections(), 1);

    // Destroying the report mid-wait must close its socket and must not emit finished on the way
    // out.
    report.reset();
    QTRY_COMPARE(server.openConnections(), 0);
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(TestUsageReport)
#include "tst_usagereport.moc"
