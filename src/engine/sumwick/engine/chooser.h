#pragma once

// Choosing the next question: the plain draw, a practice set, a missed fact brought back.
// One function decides, from what the child's record and settings offer, so the window only
// shows what it is given and the order of the choices is written in one place.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/random.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace sumwick::engine {

// A question without its blank, as the record keeps facts apart: "7 + 5 − 3" is kind 1 with
// {7, 5, 3} and signs "+-". signs is empty when every gap has the kind's own sign, so a fact
// written as {kind, operands} names the usual question.
struct Fact {
    Fact() = default;
    Fact(int kind, QList<int> operands, QString signs = {})
        : kind(kind), operands(std::move(operands)), signs(std::move(signs)) {}
    int kind = 1;
    QList<int> operands;
    QString signs;
    bool operator==(const Fact &) const = default;
};
size_t qHash(const Fact &fact, size_t seed = 0);

// The fact of an answer, its signs kept only where they differ from the kind's.
Fact factOf(const Answer &answer);
// The printed signs of a fact, one per gap.
QList<QChar> factSigns(const Fact &fact);
// "7 + 5 − 3", "7 × 8": the fact as the parents' corner writes it.
QString factText(const Fact &fact);
// The question a fact makes with the result asked for; none when it cannot be one.
std::optional<Question> factQuestion(const Fact &fact);

// True when the game's own draw could show this fact at this number range: the operand
// rules of drawOperands (a dividend up to range + 1, factors from 1, a subtrahend no larger
// than what it is taken from). A fact of mixed signs keeps each operand within the range and
// every step at or above zero, as a practice set draws it.
bool canAsk(const Fact &fact, int range);

// The 错题重练 rule, brought up to date one outcome at a time. A fact whose last miss (a
// wrong answer or a time-out) is its last outcome is due once 2 other questions of its kind
// have been answered since; one right answer after the miss makes it due again after 5
// others; two rights and it is learnt. Kept per child.
class MissedFacts {
public:
    void add(const Fact &fact, Outcome outcome, int child = 1);
    // The due facts of a kind that the game could ask at this range, the one that has
    // waited longest (its last outcome the oldest) first.
    QList<Fact> due(int kind, int range, int child = 1) const;
    // Facts missed and not yet learnt, all kinds.
    int practising(int child = 1) const;

private:
    struct State {
        Fact fact;
        qint64 order = 0;     // when its last outcome came, counted over all kinds
        qint64 kindCount = 0; // questions of its kind answered up to and including it
        int rightsSinceMiss = 0;
    };
    struct Child {
        qint64 answered = 0;
        std::array<qint64, 4> answeredOfKind{};
        // Only the facts being practised: a learnt fact leaves, so this stays small.
        std::array<QHash<Fact, State>, 4> practising;
    };
    QHash<int, Child> children_;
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
    bool practice() const { return source == Missed; }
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
    std::function<std::optional<Question>(Kind kind, int range, const PracticeSet *set,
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
