// Linked only into the benchmark copy of the program (see SUMWICK_BENCH_FIRST_FRAME in
// src/app/main.cpp): reports the first painted frame of the real program's first window,
// the game or the picker.

#include "firstframe.h"

#include "application.h"

void benchFirstFrame(sumwick::app::Application &program)
{
    QObject::connect(&program, &sumwick::app::Application::firstFramePainted, &program,
                     [] { firstFrameReached(); });
}
