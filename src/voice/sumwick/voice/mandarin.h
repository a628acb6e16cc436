#pragma once

// Spoken Mandarin for what the child sees, written in characters for the speech engine.
// Numbers follow the spoken rules: 十五 but 一百一十五, one 零 for a run of missing places
// (一百零五, 一万零一十), and 两 for a 2 leading 百, 千, 万 or 亿 (两百, 两千零二), 二 elsewhere.

#include "sumwick/voice/soundcue.h"

#include <QString>

namespace sumwick::voice {

// Any int; a negative number starts with 负.
QString numberText(qint64 n);

// "七加五等于多少？", "七加几等于十二？", with its answer "七加五等于十二"; empty for a cue
// without operands.
QString questionText(const SoundCue &cue);

// The sentence said for a cue: the question, or "答对了！" and the like; an outcome with the
// fact's answer says it after: "再想一想。七乘八等于五十六。".
QString spokenText(const SoundCue &cue);

} // namespace sumwick::voice
