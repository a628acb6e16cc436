// The answer history's costs, on a file that already holds a long history:
//   bench_history [ROWS]             answer write (p50/p99/max), open, report, practice look-up
//   bench_history --generate FILE [ROWS] [DAYS]
//                                    writes a history of ROWS answers over the last DAYS days,
//                                    for looking at and timing the parents' corner
// Prints "name: value unit" lines.

#include "sumwick/engine/judge.h"
#include "sumwick/engine/operands.h"
#include "sumwick/history/history.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace sumwick::history;

namespace {

// The game's own draws, fed from a seeded generator so a history comes out the same each time.
class SeededRandom final : public sumwick::engine::RandomSource {
public:
    explicit SeededRandom(QRandomGenerator &rng) : rng_(rng) {}
    void reseed() override {}
    float next() override { return float(rng_.bounded(1 << 24)) / float(1 << 24); }

private:
    QRandomGenerator &rng_;
};

// A plausible child: questions the game would ask, mostly right, some facts missed more than
// others, about one answer a minute in the afternoons, a few days without practice.
Entry plausible(QRandomGenerator &rng, const QDateTime &when) {
    Entry e;
    e.time = when;
    e.kind = 1 + int(rng.bounded(4));
    const int range = 10;
    SeededRandom draws(rng);
    const auto o =
        sumwick::engine::drawOperands(sumwick::engine::Kind(e.kind), range, draws);
    const int a = int(o.a);
    const int b = int(o.b);
    e.operands = {a, b};
    const bool three = rng.bounded(2);
    if (three)
        e.operands << int(o.c);
    e.range = range;
    e.limit = 20;
    const bool hard = (a >= 6 && b >= 6);
    const quint32 roll = rng.bounded(100);
    e.outcome = roll < (hard ? 55u : 85u)   ? Outcome::Right
                : roll < (hard ? 90u : 97u) ? Outcome::Wrong
                                            : Outcome::Timeout;
    e.ms = e.outcome == Outcome::Timeout ? 20000 + rng.bounded(30) : 1500 + rng.bounded(9000);
    if (e.outcome != Outcome::Timeout) {
        const QString neutral = e.kind <= 2 ? QStringLiteral("0") : QStringLiteral("1");
        const auto value = sumwick::engine::expectedValue(
            e.kind, QString::number(a), QString::number(b),
            three ? QString::number(int(o.c)) : neutral);
        const int right = value ? int(*value) : 0;
        e.answer = QString::number(e.outcome == Outcome::Right ? right
                                                               : right + 1 + int(rng.bounded(3)));
    }
    e.missedFact = rng.bounded(20) == 0;
    return e;
}

// Writes the rows in batches, as fast as the disk allows.
bool generate(const QString &path, int rows, int days) {
    QFile::remove(path);
    Store store(path);
    if (!store.isOpen())
        return false;
    QRandomGenerator rng(12345);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    QList<Entry> all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Spread evenly over the days, skipping every fifth day.
        int day = int(qint64(i) * days / rows);
        if (day % 5 == 3)
            day = qMax(0, day - 1);
        const QDate d = today.addDays(-(days - 1) + day);
        QDateTime when(d, QTime(15, 0).addSecs(int(rng.bounded(4 * 3600))));
        // Today's practice lies before now.
        if (when > now)
            when = now.addSecs(-int(rng.bounded(3 * 3600)));
        all << plausible(rng, when);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry &a, const Entry &b) { return a.time < b.time; });
    return store.recordAll(all);
}

double percentile(QList<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size()))));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--generate")) {
        const int rows = args.size() > 3 ? args[3].toInt() : 100000;
        const int days = args.size() > 4 ? args[4].toInt() : 30;
        if (!generate(args[2], rows, days)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
            return 1;
        }
        std::printf("history_generated: %d rows over %d days in %s\n", rows, days,
                    qPrintable(args[2]));
        return 0;
    }

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    QTemporaryDir dir;

    // The first answer of a session without a history file: the driver loads, the file
    // is made, the row written. Measured first, before anything else loads the driver.
    QElapsedTimer first;
    first.start();
    loadDriver();
    const double driverMs = double(first.nsecsElapsed()) / 1e6;
    first.restart();
    {
        Store fresh(dir.filePath(QStringLiteral("fresh.db")));
        QRandomGenerator rng(3);
        if (!fresh.record(plausible(rng, QDateTime::currentDateTime())))
            return 1;
    }
    const double firstMs = double(first.nsecsElapsed()) / 1e6;

    const QString path = dir.filePath(QStringLiteral("history.db"));
    if (!generate(path, rows, 365))
        return 1;

    QElapsedTimer t;
    t.start();
    Store store(path);
    const double openMs = double(t.nsecsElapsed()) / 1e6;

    // The answer write, as the window's hook makes it: one committed row.
    QRandomGenerator rng(7);
    QList<double> writes;
    for (int i = 0; i < 2000; ++i) {
        const Entry e = plausible(rng, QDateTime::currentDateTime());
        t.restart();
        if (!store.record(e))
            return 1;
        writes << double(t.nsecsElapsed()) / 1e6;
    }

    // The first report reads every row; later ones use what the store keeps.
    QList<double> reports;
    double coldReportMs = 0;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        const Report r = store.report(QDate::currentDate());
        reports << double(t.nsecsElapsed()) / 1e6;
        if (i == 0)
            coldReportMs = reports.takeLast();
        if (r.all.answered < rows)
            return 1;
    }
    t.restart();
    const QByteArray table = csv(store.entries());
    const double exportMs = double(t.nsecsElapsed()) / 1e6;
    if (table.count('\n') < rows)
        return 1;

    QList<double> lookups;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        (void)store.missedFact(1 + i % 4, 10);
        lookups << double(t.nsecsElapsed()) / 1e6;
    }

    std::printf("history_write_ms_p50: %.3f ms (%d writes onto %d rows)\n", percentile(writes, 0.5),
                int(writes.size()), rows);
    std::printf("history_write_ms_p99: %.3f ms (goal < 2)\n", percentile(writes, 0.99));
    std::printf("history_write_ms_max: %.3f ms\n", percentile(writes, 1.0));
    std::printf("history_driver_load_ms: %.1f ms (while the window is idle)\n", driverMs);
    std::printf("history_first_answer_ms: %.1f ms (new file, first row)\n", firstMs);
    std::printf("history_open_ms: %.1f ms (%d rows)\n", openMs, rows);
    std::printf("history_report_ms_first: %.1f ms (%d rows read)\n", coldReportMs, rows);
    std::printf("history_report_ms_median: %.1f ms (%d rows kept)\n", percentile(reports, 0.5),
                rows);
    std::printf("history_export_ms: %.1f ms (%d rows to CSV)\n", exportMs, rows);
    std::printf("history_practice_lookup_ms_median: %.1f ms (%d rows)\n", percentile(lookups, 0.5),
                rows);
    return 0;
}
