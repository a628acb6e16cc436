#pragma once

// 错题重练: a fact the child missed comes back until it has been answered right twice. The
// rule lives here once; the game's choice of question, the parents' report and the class
// sheets all read it through these types, so what they say cannot drift from what is asked.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/fact.h"

#include <QHash>
#include <QList>
#include <array>

namespace sumwick::engine {

// A wrong answer or a time-out.
constexpr bool isMiss(Outcome outcome) { return outcome != Outcome::Right; }

// Where one fact stands under the rule, one outcome at a time. After a miss it is due once 2
// other questions of its kind have been answered; one right answer makes it due again after
// 5 others; the second right and it is learnt (until the next miss).
class MissedFactRule {
public:
    static constexpr int rightsToLearn = 2;
    enum class Step { Missed, Right, Learnt };

    // What this outcome did: a miss, a right answer that leaves it missed or not missed at
    // all, or the right answer that learnt it.
    Step add(Outcome outcome);
    // Missed and not yet learnt: the fact still comes back.
    bool practising() const { return missed_ && rights_ < rightsToLearn; }
    // Questions of its kind answered after its last outcome before it comes back.
    int wait() const { return rights_ == 0 ? 2 : 5; }

private:
    bool missed_ = false;
    int rights_ = 0;
};

// The rule over a child's answers as they come: only the facts still practised are kept, so
// the state stays small however long the history. Kept per child.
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
        MissedFactRule rule;
        qint64 order = 0;     // when its last outcome came, counted over all kinds
        qint64 kindCount = 0; // questions of its kind answered up to and including it
    };
    struct Child {
        qint64 answered = 0;
        std::array<qint64, 4> answeredOfKind{};
        std::array<QHash<Fact, State>, 4> practising;
    };
    QHash<int, Child> children_;
};

} // namespace sumwick::engine
