#pragma once

#include <QString>
#include <memory>

namespace sumwick::voice {

// Where the samples go: 16-bit mono at a fixed rate. Used from the player's thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool open(int rate) = 0;
    // Blocks while the device's buffer is full.
    virtual bool write(const void *data, qsizetype bytes) = 0;
    // Drops what was written but not yet heard.
    virtual void flush() = 0;
    virtual void close() = 0;
    // Why the last open or write failed.
    virtual QString error() const = 0;
};

// The system's sound server or device through pcaudio (PulseAudio, then ALSA, then OSS).
std::unique_ptr<AudioOutput> systemOutput();

} // namespace sumwick::voice
