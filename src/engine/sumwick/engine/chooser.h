#pragma once

// Choosing the next question: the plain draw, a practice set, a missed fact brought back.
// One function decides, from what the child's record and settings offer, so the window only
// shows what it is given and the order of the choices is written in one place.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/fact.h"
#include "sumwick/engine/missedfacts.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/random.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace sumwick::engine {

// 智能练习's next question. Shown with its answer first: the child copies the answer once
// (a fact brought in new), then answers it.
struct Step {
    Question question;
    bool showAnswerFirst = false;
};

// What a click on a kind's button starts.
struct Choice {
    enum Source { Plain, Set, Missed, Adaptive };
    bool leftOut = false; // the practice set leaves the kind out: nothing starts
    Source source = Plain;
    // The question to show. A plain draw's holds the drawn operands (two or three, by the
    // second) with the kind's signs; its result may lie outside the Integer range, where the
    // window's own check judges every answer wrong.
    Question question;
    // Drawn with a practice set in force: judged by its blank and counted in its rounds.
    bool underSet = false;
    int roundLength = 0; // the set's rounds; 0 for none
    // 智能练习 brings the fact in: its answer is shown and copied before it is asked.
    bool showAnswerFirst = false;
    bool missedFact() const { return source == Missed; }
};

// What the child's record and settings offer at a question.
struct ChoiceSources {
    // The kinds (1..4) the set leaves out.
    QList<int> kindsLeftOut() const;
    // The practice set in force; none for the usual questions.
    std::optional<PracticeSet> set;
    // The missed fact due at this kind and range (错题重练 on), longest waiting first.
    std::function<std::optional<Fact>(int kind, int range)> missedFact;
    // 智能练习 on: the question the child's own record asks for next, within the range or
    // the set; none leaves the usual choice.
    std::function<std::optional<Step>(Kind kind, int range, const PracticeSet *set,
                                      RandomSource &rng)>
        adaptive;
};

// The next question of a kind: a kind the set leaves out starts nothing; 智能练习 chooses
// when it is on; a due missed fact comes back (inside the set when one is on); a set draws
// by its rules; otherwise the
// window's plain draw, two operands on an even second and three on an odd one. The random
// source is reseeded once, before the draw.
Choice choose(Kind kind, int range, int second, RandomSource &rng, const ChoiceSources &sources);

} // namespace sumwick::engine
