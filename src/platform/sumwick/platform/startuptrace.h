#pragma once

// Start-up steps for the start-up benchmark's breakdown. Only when the launcher names a
// file in SUMWICK_BENCH_TRACE (and its fork time in SUMWICK_BENCH_T0_NS) are the steps kept;
// otherwise each call is one test of a flag read once.

#include <cstdint>

namespace sumwick::trace {

// When the dynamic linker handed over, set by the benchmark builds' preinit function (see
// bench/firstframe.cpp): the first mark then splits exec and linking off the static
// initialisers. 0 elsewhere.
extern std::int64_t preinitAt;

// True when the benchmark asked for the steps.
bool on();
// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t now();
// A step of the window's thread that ends now; it took the time since the last one.
void mark(const char *step);
// The same for a step that ended at `at`, taken before the flag could be read.
void markAt(const char *step, std::int64_t at);
// A step with a time of its own (a picture decoded on a worker, a face loaded): from
// `begin` to now. `detail` is appended to the name, if given.
void span(const char *step, std::int64_t begin, const char *detail = nullptr);
// Writes the steps, once, to the file the benchmark named: one "at took name" line each,
// in ms since the launcher's fork.
void write();

} // namespace sumwick::trace
