// The sound module: effects and the Mandarin voice through the system's sound output.
// Loaded at run time after the window's first frame, so start-up pays for none of it.

#include "player.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT sumwick::voice::SoundPlayer *sumwick_create_sound_player() {
    // pcaudio asks PulseAudio for its default two-second buffer; a write then blocks for
    // seconds once it is full, and a new question could not cut an old reading short.
    if (!qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"))
        qputenv("PULSE_LATENCY_MSEC", "100");
    return new sumwick::voice::Player(sumwick::voice::systemOutput());
}
