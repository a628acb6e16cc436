#include "speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QtGlobal>

namespace sumwick::voice {

namespace {

const std::function<bool(const short *, int)> *current = nullptr;

int onSamples(short *wav, int count, espeak_EVENT *) {
    if (!wav || count <= 0 || !current)
        return 0;
    return (*current)(wav, count) ? 0 : 1;
}

bool start() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    // Small chunks, so the first sound of a sentence comes before the rest is made.
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 60, nullptr) != ENS_OK)
        return false;
    espeak_SetSynthCallback(onSamples);
    // The plain cmn voice reads the tone digits of its own transcription in English.
    if (espeak_ng_SetVoiceByName("cmn-latn-pinyin") != ENS_OK)
        return false;
    // At its full volume the voice clips and drowns the effects (normalised to -3 dB).
    espeak_SetParameter(espeakVOLUME, 60, 0);
    return espeak_ng_GetSampleRate() == Speech::rate;
}

} // namespace

bool Speech::ready() {
    static const bool ok = start();
    return ok;
}

bool Speech::say(const QString &text, int speed,
                 const std::function<bool(const short *, int)> &chunk) {
    if (text.isEmpty() || !ready())
        return false;
    const int wpm = qBound(espeakRATE_MINIMUM, normalWordsPerMinute * speed / 100,
                           espeakRATE_MAXIMUM);
    espeak_SetParameter(espeakRATE, wpm, 0);
    const QByteArray utf8 = text.toUtf8();
    current = &chunk;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(
        utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
        nullptr, nullptr);
    current = nullptr;
    return status == ENS_OK;
}

QByteArray Speech::synthesise(const QString &text, int speed) {
    QByteArray out;
    say(text, speed, [&out](const short *samples, int count) {
        out.append(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
        return true;
    });
    return out;
}

QString Speech::phonemes(const QString &text) {
    if (!ready())
        return {};
    const QByteArray utf8 = text.toUtf8();
    const void *at = utf8.constData();
    QString out;
    while (at) {
        const char *part = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
        if (!part)
            break;
        if (!out.isEmpty())
            out += u' ';
        out += QString::fromUtf8(part);
    }
    return out;
}

} // namespace sumwick::voice
