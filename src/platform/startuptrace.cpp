/*
 * Keeps start-up timings in a fixed table of 128 steps. Any thread claims a slot with an atomic
 * counter and then flags it published. mark and markAt chain durations from the previous mark on
 * the window's thread, while span times a worker's own interval. write() dumps the published steps
 * once.
 */
#include "sumwick/platform/startuptrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace sumwick::trace {

namespace {

struct Step {
    // snprintf cuts longer names to 55 characters plus the terminator.
    char name[56];
    std::int64_t at;
    std::int64_t took;
};

constexpr int maxSteps = 128;
Step steps[maxSteps];
std::atomic<int> count{0};
std::atomic<bool> published[maxSteps];
std::int64_t lastMark = 0; // the window's thread only

std::int64_t forkTime()
{
    static const std::int64_t t0 = [] {
        const char *s = std::getenv("SUMWICK_BENCH_T0_NS");
        // 0 when unset, but on() is false then, so no step is ever measured from it.
        return s ? std::atoll(s) : std::int64_t(0);
    }();
    return t0;
}

void add(const char *name, const char *detail, std::int64_t at, std::int64_t took)
{
    // The counter keeps growing past maxSteps, and the steps beyond it are dropped.
    const int i = count.fetch_add(1);
    if (i >= maxSteps)
        return;
    std::snprintf(steps[i].name, sizeof steps[i].name, "%s%s%s", name, detail ? " " : "",
                  detail ? detail : "");
    steps[i].at = at;
    steps[i].took = took;
    // Release pairs with write()'s acquire, so a step flagged published has its name and times
    // fully written.
    published[i].store(true, std::memory_order_release);
}

} // namespace

std::int64_t preinitAt = 0;

bool on()
{
    static const bool enabled =
        std::getenv("SUMWICK_BENCH_TRACE") && std::getenv("SUMWICK_BENCH_T0_NS");
    return enabled;
}

std::int64_t now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void mark(const char *step)
{
    if (on())
        markAt(step, now());
}

void markAt(const char *step, std::int64_t t)
{
    if (!on())
        return;
    // The first mark of a benchmark build first records exec and linking, from fork to preinitAt,
    // then measures itself from preinitAt.
    if (!lastMark && preinitAt) {
        add("exec, dynamic linking", nullptr, preinitAt, preinitAt - forkTime());
        lastMark = preinitAt;
    }
    const std::int64_t since = lastMark ? lastMark : forkTime();
    lastMark = t;
    add(step, nullptr, t, t - since);
}

void span(const char *step, std::int64_t begin, const char *detail)
{
    if (!on())
        return;
    const std::int64_t t = now();
    add(step, detail, t, t - begin);
}

void write()
{
    static std::atomic<bool> written{false};
    if (!on() || written.exchange(true))
        return;
    std::FILE *f = std::fopen(std::getenv("SUMWICK_BENCH_TRACE"), "w");
    if (!f)
        return;
    // Clamped because count can exceed maxSteps when steps were dropped.
    const int n = count.load() < maxSteps ? count.load() : maxSteps;
    for (int i = 0; i < n; ++i) {
        if (!published[i].load(std::memory_order_acquire))
            continue; // a worker still writing its step: not done by the first frame
        // Example: a step ending 12,500,000 ns after the fork that took 2,000,000 ns prints
        // "12.500 2.000 name".
        std::fprintf(f, "%.3f %.3f %s\n", double(steps[i].at - forkTime()) / 1e6,
                     double(steps[i].took) / 1e6, steps[i].name);
    }
    std::fclose(f);
}

} // namespace sumwick::trace
