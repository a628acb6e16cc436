// The fault run's short form: a few fixed seeds, each a quarter of a minute of children
// moving and answering while the server, the links and the PCs fail, then the checks.
// A seed that fails here runs the same plan again with bench_schoolfaults --seed S.

#include "faultrun.h"

#include <QTest>

using namespace sumwick::school;

class TestSchoolFaults : public QObject {
    Q_OBJECT

private slots:
    void seedKeepsEveryInvariant_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {7u, 1013u, 31337u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void seedKeepsEveryInvariant() {
        QFETCH(quint32, seed);
        faultrun::Options o;
        o.seed = seed;
        o.agent = QStringLiteral(SUMWICK_PCAGENT);
        o.runMs = 15000;
        o.maxOutageMs = 5000;
        o.settleMs = 60000;
        o.verbose = qEnvironmentVariableIsSet("SUMWICK_FAULTS_VERBOSE");
        o.log = [](const QString &line) { qInfo("%s", qPrintable(line)); };
        const faultrun::Result r = faultrun::run(o);
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
        // A run that did nothing would pass every check.
        QVERIFY(r.operations.value(QStringLiteral("answers")) > 20);
        QVERIFY(r.operations.value(QStringLiteral("choices")) > 5);
        QVERIFY(!r.faults.isEmpty());
        QCOMPARE(r.checks.size(), 7);
        QVERIFY2(r.anomalies.isEmpty(), qPrintable(r.anomalies.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestSchoolFaults)
#include "tst_schoolfaults.moc"
