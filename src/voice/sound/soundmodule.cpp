// The sound module: effects and the Mandarin voice through the system's sound output.
// Loaded at run time after the window's first frame, so start-up pays for none of it.

#include "player.h"

extern "C" Q_DECL_EXPORT sumwick::voice::SoundPlayer *sumwick_create_sound_player() {
    return new sumwick::voice::Player(sumwick::voice::systemOutput());
}
