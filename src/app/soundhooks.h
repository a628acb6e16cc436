#pragma once

// Wires the window's sound cues to the sound module: the child's parents.ini decides, at
// every cue, whether the effect plays (声音) and the sentence is said (朗读). The module is
// loaded after the first frame; until then, or without it, the program is silent.

#include "sumwick/voice/soundcue.h"
#include "sumwick/voice/soundplayer.h"

#include <QString>
#include <functional>
#include <memory>

namespace sumwick::app {

class Session;

class SoundHooks {
public:
    // The session's child's switches decide at every cue.
    explicit SoundHooks(const Session &session);
    ~SoundHooks();

    // Loads the module. Without it the program is silent; a module that is there but does
    // not load (a library missing) says so in one line on stderr.
    void load(const QString &modulePath);
    // For tests: a player other than the module's.
    void setPlayer(std::unique_ptr<voice::SoundPlayer> player);

    void cue(const voice::SoundCue &cue);

private:
    const Session &session_;
    std::unique_ptr<voice::SoundPlayer> player_;
};

} // namespace sumwick::app
