// Class mode's fault run, long form: seed after seed until the time is up, each a few minutes
// of a computer room of 4 PCs and 6 children against a throwaway PostgreSQL (fsync on) whose
// server, links and PCs fail for up to a minute at a time; then the quiet phase and the
// checks (tests/school/faultrun/faultrun.h).
//   bench_schoolfaults                  10 minutes, seeds from the clock
//   bench_schoolfaults --minutes M      M minutes
//   bench_schoolfaults --seed S         the first seed S (then S+1, ...): a failing seed's plan again
//   bench_schoolfaults --seeds N        at most N seeds
// Prints each seed's operations, faults by kind and anomalies, then the totals. Exits 1 when
// any seed found an anomaly or could not be run.

#include "faultrun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>

using namespace sumwick::school;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const double minutes = option("--minutes").isEmpty() ? 10.0 : option("--minutes").toDouble();
    const int maxSeeds = option("--seeds").isEmpty() ? 1000000 : option("--seeds").toInt();
    quint32 seed = option("--seed").isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch() % 1000000)
                                              : option("--seed").toUInt();
    const qint64 budgetMs = qint64(minutes * 60000);
    // What a seed takes besides its faulty phase: a server made, the quiet phase (up to a
    // minute of back-off after a long outage) and the checks.
    const qint64 overheadMs = 120000;

    QElapsedTimer clock;
    clock.start();
    QMap<QString, int> operations, faults;
    int seeds = 0, anomalies = 0, failed = 0;
    QStringList bad;
    while (seeds < maxSeeds) {
        const qint64 left = budgetMs - clock.elapsed();
        if (seeds > 0 && left < overheadMs + 30000)
            break;
        faultrun::Options o;
        o.seed = seed;
        o.agent = QStringLiteral(SUMWICK_PCAGENT);
        o.runMs = int(qBound(qint64(30000), left - overheadMs, qint64(150000)));
        o.maxOutageMs = 60000;
        o.settleMs = 180000;
        const faultrun::Result r = faultrun::run(o);
        ++seeds;
        for (auto it = r.operations.cbegin(); it != r.operations.cend(); ++it)
            operations[it.key()] += it.value();
        for (auto it = r.faults.cbegin(); it != r.faults.cend(); ++it)
            faults[it.key()] += it.value();
        anomalies += int(r.anomalies.size());
        if (!r.failure.isEmpty())
            ++failed;
        if (!r.clean())
            bad << QString::number(seed);
        ++seed;
    }
    std::printf("seeds: %d in %.1f min\n", seeds, double(clock.elapsed()) / 60000.0);
    std::printf("operations: %s\n", qPrintable(faultrun::counts(operations)));
    std::printf("faults: %s\n", qPrintable(faultrun::counts(faults)));
    std::printf("anomalies: %d\n", anomalies);
    std::printf("runs that could not be driven: %d\n", failed);
    if (!bad.isEmpty())
        std::printf("seeds to run again: %s\n", qPrintable(bad.join(QLatin1Char(' '))));
    return bad.isEmpty() ? 0 : 1;
}
