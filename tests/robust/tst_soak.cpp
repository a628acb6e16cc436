// Ten minutes of play with the web engine loaded: a right answer every quarter second,
// a look at the stars after every fifth, AutoSave ticking all along. Every second the three
// data files must be valid, and the memory of the whole process tree must not creep up.
// Memory is judged by the pages the tree has written (Pss_Dirty): a leak is written memory,
// while plain PSS also moves when other programs that map the same web-engine libraries
// start or end, as other tests do beside this one.

#include "robustsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kSeconds = 600;

long long median(QList<long long> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void tenMinutesOfPlay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("inc/data"));
        QVERIFY(putFile(data + QStringLiteral("/appuser.ini"), "1\r\n")); // no usage report
        QVERIFY(putFile(data + QStringLiteral("/config.ini"), "12,30\r\n"));
        QVERIFY(putFile(data + QStringLiteral("/mylevel.ini"), " 0 \r\n"));

        Driver d;
        d.start(dir.path(), {QStringLiteral("--pause"), QStringLiteral("250"),
                             QStringLiteral("--browser"), QStringLiteral(SUMWICK_BROWSER_MODULE),
                             QStringLiteral("--view-every"), QStringLiteral("5")});
        QVERIFY(d.process.waitForStarted(5000));

        QList<long long> pss, dirty;
        int lastStored = 0;
        QElapsedTimer t;
        t.start();
        for (int second = 1; second <= kSeconds; ++second) {
            while (t.elapsed() < second * 1000LL)
                QTest::qWait(static_cast<int>(std::min<qint64>(200, second * 1000LL - t.elapsed())));
            QVERIFY2(d.running(), qPrintable(QStringLiteral("ended after %1 s").arg(second)));
            d.read();
            const QString at = QStringLiteral("at %1 s").arg(second);

            // The counter file is written before the window shows the new value.
            const auto stored = numberItemValue(readFile(data + QStringLiteral("/mylevel.ini")));
            QVERIFY2(stored, qPrintable(at));
            QVERIFY2(*stored >= lastStored && *stored >= d.lastCounter.value_or(0), qPrintable(at));
            lastStored = *stored;
            QVERIFY2(readFile(data + QStringLiteral("/config.ini")) == "12,30\r\n", qPrintable(at));
            QVERIFY2(readFile(data + QStringLiteral("/appuser.ini")) == "1\r\n", qPrintable(at));
            pss << memoryTreeKb(d.process.processId(), "Pss");
            dirty << memoryTreeKb(d.process.processId(), "Pss_Dirty");
        }
        d.read();
        QVERIFY2(d.others.isEmpty(), qPrintable(d.others.join(QLatin1Char('|'))));
        // About four answers a second; half of that proves the play never stalled.
        QVERIFY2(d.counters > kSeconds * 2, qPrintable(QString::number(d.counters)));

        // The first minute after the engine has settled against the last minute.
        qInfo("PSS of the process tree: %lld kB in the first minute, %lld kB in the last, "
              "%d answers", median(pss.mid(30, 60)), median(pss.mid(pss.size() - 60)),
              d.counters);
        // Kernels before 6.0 have no Pss_Dirty; plain PSS is the figure there.
        const QList<long long> &judged = dirty.last() > 0 ? dirty : pss;
        const long long first = median(judged.mid(30, 60));
        const long long last = median(judged.mid(judged.size() - 60));
        qInfo("Written memory of the process tree: %lld kB in the first minute, %lld kB in the "
              "last", first, last);
        const long long allowed = std::max(8LL * 1024, first / 10);
        QVERIFY2(last - first <= allowed,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(last - first)));
    }
};

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
