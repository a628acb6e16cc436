#include "firstframe.h"

#include "sumwick/platform/startuptrace.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The executable's preinit functions run as soon as the dynamic linker is done, before any
// library's static initialisers; too early for getenv(), hence the walk over envp.
void atPreinit(int, char **, char **envp)
{
    for (char **e = envp; e && *e; ++e)
        if (std::strncmp(*e, "SUMWICK_BENCH_TRACE=", 20) == 0)
            sumwick::trace::preinitAt = sumwick::trace::now();
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*preinitTrace)(
    int, char **, char **) = atPreinit;

void firstFrameReached()
{
    const char *start = std::getenv("SUMWICK_BENCH_T0_NS");
    if (!start)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
    const double ms = static_cast<double>(nowNs - std::atoll(start)) / 1e6;
    sumwick::trace::markAt("first frame", nowNs);
    sumwick::trace::write();
    // The backing store is flushed to the window as soon as the paint returns. Leave two
    // turns of the event loop later: after the data files that follow the frame have been
    // read and written, before the web engine behind them gets to run.
    QMetaObject::invokeMethod(
        qApp,
        [ms] {
            QMetaObject::invokeMethod(
                qApp,
                [ms] {
                    std::printf("first_frame_ms %.2f\n", ms);
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
