#pragma once

// Called from the paint that puts a window's first frame on screen. When the launcher
// handed over its start time (SUMWICK_BENCH_T0_NS, CLOCK_MONOTONIC), prints
// "first_frame_ms <ms>" and ends the process right after the frame has gone out;
// otherwise does nothing.
void firstFrameReached();
