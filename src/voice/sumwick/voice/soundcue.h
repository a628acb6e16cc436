#pragma once

#include "sumwick/engine/answer.h"

#include <QList>
#include <optional>

namespace sumwick::voice {

// What the window tells the sound module: something the child now sees.
struct SoundCue {
    enum Event {
        Question, // a question appeared
        Answered, // an outcome picture: outcome says which
        Sun,      // the reward counter gained a sun, a medal or a cup
        Medal,
        Cup,
        RoundEnd, // a round of questions is over
    };
    Event event = Question;
    engine::Outcome outcome = engine::Outcome::Right; // of an Answered cue
    // For a question: the kind (1 +, 2 −, 3 ×, 4 ÷) and the operands as shown, two or three.
    int kind = 1;
    QList<int> operands;
    // The operand shown as a blank ("7 + ? = 12"), or -1 when the result is asked; with a
    // blank, result is the number after the equals sign.
    int blank = -1;
    std::optional<int> result;
    // The kind of each gap's sign, for questions that mix them (10 − 4 + 3); empty: every
    // gap is the question's kind.
    QList<int> gapKinds;
    // The fact read whole with its answer ("七乘八等于五十六"): for a question shown with its
    // answer, and after an outcome, the miss's right answer. result holds the answer's side.
    bool withAnswer = false;
    // The newer forms. A remainder question ("十七除以五等于几，余几？") has the quotient in
    // result and the remainder here once the answer is read; a compare ("八加五和十二比") has
    // its right side, each gap's kind, and, read with its answer, the relation '>' '<' '='.
    engine::Form form = engine::Form::Plain;
    engine::Brackets brackets = engine::Brackets::None;
    int remainder = 0;
    QList<int> right;
    QList<int> rightKinds;
    QChar relation;

    static SoundCue of(Event event) {
        SoundCue cue;
        cue.event = event;
        return cue;
    }
    static SoundCue answered(engine::Outcome outcome) {
        SoundCue cue;
        cue.event = Answered;
        cue.outcome = outcome;
        return cue;
    }
    static SoundCue question(int kind, const QList<int> &operands) {
        SoundCue cue;
        cue.kind = kind;
        cue.operands = operands;
        return cue;
    }
    // A question as shown, its blank and its signs' kinds included; withAnswer reads it whole.
    static SoundCue question(const engine::Question &q, bool withAnswer = false);
};

// The reward the counter gains by going from before to after (one more right answer): a cup
// at every thousand, a medal at every hundred, a sun at every ten; none otherwise.
std::optional<SoundCue::Event> rewardGained(int before, int after);

} // namespace sumwick::voice
