// A right answer may be the last thing the machine does: the program is killed at random
// moments while it stores answer after answer, and after each kill the counter file must
// still be a valid counter holding at least what the window last showed.

#include "robustsupport.h"

#include <QTemporaryDir>
#include <QThread>

#include <random>

class TestKill : public QObject {
    Q_OBJECT

private slots:
    void killedAtAnyMomentTheCounterSurvives()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // No usage report: the flag says it was acknowledged long ago.
        QVERIFY(putFile(dir.filePath(QStringLiteral("inc/data/appuser.ini")), "1\r\n"));
        const QString counterFile = dir.filePath(QStringLiteral("inc/data/mylevel.ini"));

        const unsigned seed = std::random_device{}();
        qInfo("random seed %u", seed);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> moment(0, 400);

        // Before the first start, and after a kill before the first write, there is none.
        const auto stored = [&]() -> std::optional<QByteArray> {
            if (!QFile::exists(counterFile))
                return std::nullopt;
            return readFile(counterFile);
        };
        const auto shown = [](const std::optional<QByteArray> &bytes) {
            return bytes ? QString::fromLatin1(bytes->toPercentEncoding(" <>"))
                         : QStringLiteral("<missing>");
        };
        const QByteArray firstDefault("0\r\n\x04", 4);
        std::optional<QByteArray> previous = stored();
        int shownInAll = 0;
        for (int round = 0; round < 200; ++round) {
            Driver d;
            d.start(dir.path());
            QVERIFY2(d.process.waitForStarted(5000), "the driver does not start");
            // Start-up included: the moment counts from the process start.
            QThread::msleep(static_cast<unsigned long>(moment(rng)));
            d.stop();
            const std::optional<QByteArray> bytes = stored();
            const QString where = QStringLiteral("round %1, before %2, after %3, shown %4")
                                      .arg(round)
                                      .arg(shown(previous), shown(bytes))
                                      .arg(d.lastCounter.value_or(-1));

            // The window starts with what is on disk.
            if (d.ready)
                QVERIFY2(*d.ready == numberItemValue(previous.value_or("")).value_or(0),
                         qPrintable(where));
            if (!d.lastCounter) {
                // Nothing shown: the file is as it was, the first start's default, or holds
                // the one answer in flight, which reaches the disk before the window.
                const auto before = numberItemValue(previous.value_or(""));
                const auto after = numberItemValue(bytes.value_or(""));
                QVERIFY2(bytes == previous || (!previous && bytes == firstDefault) ||
                             (after && *after == before.value_or(0) + 1),
                         qPrintable(where));
            } else {
                const auto value = numberItemValue(bytes.value_or(""));
                QVERIFY2(value, qPrintable(where));
                // Never less than the window showed; at most the answer in flight more.
                QVERIFY2(*value >= *d.lastCounter, qPrintable(where));
                QVERIFY2(*value <= *d.lastCounter + 1, qPrintable(where));
                shownInAll += d.counters;
            }
            previous = bytes;
        }
        // The rounds really answered questions, not only started and died.
        QVERIFY2(shownInAll > 200, qPrintable(QString::number(shownInAll)));

        // Half-written files of killed writes must not pile up beside the data.
        const QStringList left = QDir(dir.filePath(QStringLiteral("inc/data")))
                                     .entryList(QDir::Files | QDir::Hidden);
        if (left.size() > 3)
            qWarning("files left in inc/data: %s", qPrintable(left.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestKill)
#include "tst_kill.moc"
