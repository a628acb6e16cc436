#include "soundhooks.h"

#include "session.h"

#include "sumwick/storage/parentsettings.h"
#include "sumwick/voice/mandarin.h"

#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace sumwick::app {

namespace {

voice::Effect effectOf(const voice::SoundCue &cue) {
    switch (cue.event) {
    case voice::SoundCue::Question: return voice::Effect::None;
    case voice::SoundCue::Answered:
        switch (cue.outcome) {
        case engine::Outcome::Right: return voice::Effect::Right;
        case engine::Outcome::Wrong: return voice::Effect::Wrong;
        case engine::Outcome::Timeout: return voice::Effect::Timeout;
        }
        return voice::Effect::None;
    case voice::SoundCue::Sun: return voice::Effect::Sun;
    case voice::SoundCue::Medal: return voice::Effect::Medal;
    case voice::SoundCue::Cup: return voice::Effect::Cup;
    case voice::SoundCue::RoundEnd: return voice::Effect::RoundEnd;
    }
    return voice::Effect::None;
}

} // namespace

SoundHooks::SoundHooks(const Session &session) : session_(session) {}

SoundHooks::~SoundHooks() = default;

void SoundHooks::load(const QString &modulePath) {
    // A program without the module (a build without sound) is silent without a word.
    if (player_ || modulePath.isEmpty() || !QFileInfo::exists(modulePath))
        return;
    // Never unloaded: the player's thread runs the module's code until the program ends.
    QLibrary library(modulePath);
    const auto create = reinterpret_cast<voice::CreateSoundPlayer>(
        library.resolve(voice::createSoundPlayerSymbol));
    if (!create) {
        std::fprintf(stderr, "sumwick: sound is not available: %s\n",
                     qUtf8Printable(library.errorString()));
        return;
    }
    player_.reset(create());
    if (session_.switches().voice)
        player_->prepareVoice();
}

void SoundHooks::setPlayer(std::unique_ptr<voice::SoundPlayer> player) {
    player_ = std::move(player);
}

void SoundHooks::cue(const voice::SoundCue &c) {
    if (!player_ || session_.dataRoot().isEmpty())
        return;
    // Read at every cue, so a parent's switch takes effect at once.
    const storage::ParentSettings s = session_.switches();
    const voice::Effect effect = s.sound ? effectOf(c) : voice::Effect::None;
    const QString text = s.voice ? voice::spokenText(c) : QString();
    if (effect == voice::Effect::None && text.isEmpty())
        return;
    // What the child now sees replaces what still sounds; a reward follows its outcome.
    const bool interrupt =
        c.event == voice::SoundCue::Question || c.event == voice::SoundCue::Answered;
    player_->play(effect, text, s.voiceSpeed, interrupt);
}

} // namespace sumwick::app
