#pragma once

#include <QByteArray>
#include <optional>

namespace sumwick::voice {

struct Pcm {
    int rate = 0;
    QByteArray samples; // signed 16 bit, little-endian, mono
};

// The samples of a RIFF WAVE file of 16-bit mono PCM; none for anything else.
std::optional<Pcm> decodeWav(const QByteArray &file);

} // namespace sumwick::voice
