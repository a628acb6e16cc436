// parents_open_ms: the parents' corner opened over a history (after its gate), from the
// window's construction to its first frame on screen; and the parts that make it up: opening
// the history file and computing the report.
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
#include <vector>

namespace {

double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void report(const char *name, std::vector<double> v, const char *note)
{
    std::sort(v.begin(), v.end());
    std::printf("%s: %.1f ms (median of %zu, min %.1f, max %.1f)%s\n", name, v[v.size() / 2],
                v.size(), v.front(), v.back(), note);
}

} // namespace

int main(int argc, char *argv[])
{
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

    // A first corner outside the figures: fonts, styles and the chart's code are loaded once
    // per process, as they are for the program's first opening.
    std::vector<double> open, storeOpen, compute;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        auto corner =
            std::make_unique<sumwick::parents::Corner>(sumwick::parents::CornerEnv::system(root));
        corner->show();
        if (!QTest::qWaitForWindowExposed(corner.get())) {
            std::fprintf(stderr, "the corner never showed\n");
            return 1;
        }
        const double ms = msSince(t);
        if (i == 0)
            std::printf("parents_open_ms_first: %.1f ms (first in the process, rows %lld)\n", ms,
                        static_cast<long long>(corner->report().all.answered));
        else
            open.push_back(ms);
        corner.reset();
        QCoreApplication::processEvents();

        t.restart();
        sumwick::history::Store store(sumwick::history::historyPath(root));
        storeOpen.push_back(msSince(t));
        t.restart();
        const sumwick::history::Report r = store.report(QDate::currentDate());
        compute.push_back(msSince(t));
        Q_UNUSED(r);
    }
    report("parents_open_ms", open, " (goal < 300)");
    report("parents_store_open_ms", storeOpen, "");
    report("parents_report_ms", compute, " (history::Store::report)");
    return 0;
}
