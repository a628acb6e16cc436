#include "wav.h"

#include <QtEndian>

namespace sumwick::voice {

std::optional<Pcm> decodeWav(const QByteArray &file) {
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    Pcm pcm;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (size > file.size() - body)
            return std::nullopt;
        if (id == "fmt ") {
            // PCM (1) or the extensible header sox writes, mono, 16 bit.
            if (size < 16 || (u16(body) != 1 && u16(body) != 0xFFFE) || u16(body + 2) != 1 ||
                u16(body + 14) != 16)
                return std::nullopt;
            pcm.rate = int(u32(body + 4));
            format = true;
        } else if (id == "data") {
            if (!format || pcm.rate <= 0)
                return std::nullopt;
            pcm.samples = file.mid(body, size & ~qsizetype(1));
            return pcm;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace sumwick::voice
