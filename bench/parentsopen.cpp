// parents_open_ms: the parents' corner opened over a history, from the gate's right answer
// (the window's construction) to its first frame on screen; and the parts that make it up:
// opening the history file and computing the report.
//
//   bench_parentsopen DATAROOT [RUNS]   the figures, one line each
//   bench_parentsopen DATAROOT --show   the corner on screen until closed (for screenshots)
//
// DATAROOT holds inc/data/history.db, e.g. as sumwick_historygen writes it.

#include "sumwick/history/history.h"
#include "sumwick/parents/corner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double msSince(const QElapsedTimer &t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void report(const char *name, std::vector<double> v, const char *note) {
    std::sort(v.begin(), v.end());
    std::printf("%s: %.1f ms (median of %zu, min %.1f, max %.1f)%s\n", name, v[v.size() / 2],
                v.size(), v.front(), v.back(), note);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_parentsopen DATAROOT [RUNS | --show]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString arg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (arg == QLatin1String("--show")) {
        auto *corner = new sumwick::parents::Corner(sumwick::parents::CornerEnv::system(root));
        corner->setAttribute(Qt::WA_DeleteOnClose);
        corner->show();
        return app.exec();
    }
    const int runs = arg.isEmpty() ? 11 : std::max(1, arg.toInt());
    qint64 rows = 0;

    // The program reads the figures while the gate is up (readReportAhead), so what the
    // parent waits for after answering it is the window: parents_open_ms. Without that,
    // the window reads them itself: parents_open_cold_ms. The first opening in a process
    // also loads fonts, styles and the chart's code, so it gets a line of its own.
    const auto open = [&](bool ahead) {
        const auto env = sumwick::parents::CornerEnv::system(root);
        QFuture<sumwick::parents::ReportRead> early;
        if (ahead) {
            early = sumwick::parents::readReportAhead(env);
            early.waitForFinished(); // the parent still thinking about 7 x 8
        }
        QElapsedTimer t;
        t.start();
        auto corner = std::make_unique<sumwick::parents::Corner>(env, nullptr, early);
        corner->show();
        if (!QTest::qWaitForWindowExposed(corner.get())) {
            std::fprintf(stderr, "the corner never showed\n");
            std::exit(1);
        }
        // The figures come from a worker: the opening ends when they are on the page.
        if (!QTest::qWaitFor([&] { return !corner->busy(); }, 60000))
            std::fprintf(stderr, "the figures never came in\n");
        const double ms = msSince(t);
        rows = corner->report().all.answered;
        corner.reset();
        QCoreApplication::processEvents();
        return ms;
    };
    const double first = open(true);
    std::printf("parents_open_ms_first: %.1f ms (first in the process, %lld rows)\n", first,
                static_cast<long long>(rows));
    std::vector<double> warm, cold, storeOpen, compute;
    for (int i = 0; i < runs; ++i) {
        warm.push_back(open(true));
        cold.push_back(open(false));
        QElapsedTimer t;
        t.start();
        sumwick::history::Store store(sumwick::history::historyPath(root));
        storeOpen.push_back(msSince(t));
        t.restart();
        const sumwick::history::Report r = store.report(QDate::currentDate());
        compute.push_back(msSince(t));
        Q_UNUSED(r);
    }
    report("parents_open_ms", warm, " (after the gate; goal < 300)");
    report("parents_open_cold_ms", cold, " (the window reading the figures itself)");
    report("parents_store_open_ms", storeOpen, "");
    report("parents_report_ms", compute, " (history::Store::report)");
    return 0;
}
