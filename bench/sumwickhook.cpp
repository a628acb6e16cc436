// Linked only into the benchmark copy of the program (see SUMWICK_BENCH_FIRST_FRAME in
// src/app/main.cpp): reports the real window's first painted frame.

#include "firstframe.h"

#include "sumwick/form/mainform.h"
#include "sumwick/form/picker.h"

void benchFirstFrame(sumwick::form::MainForm &form)
{
    QObject::connect(&form, &sumwick::form::MainForm::firstFramePainted, &form,
                     [] { firstFrameReached(); });
}

// With a family the picker is the first window.
void benchPickerFirstFrame(sumwick::form::Picker &picker)
{
    QObject::connect(&picker, &sumwick::form::Picker::firstFramePainted, &picker,
                     [] { firstFrameReached(); });
}
