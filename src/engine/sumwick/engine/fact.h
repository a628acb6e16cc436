#pragma once

// A fact: a question without its blank, as the history and the 错题重练 rule keep facts
// apart, with what the game can do with one (write it, ask it).

#include "sumwick/engine/answer.h"

#include <QList>
#include <QString>
#include <optional>

namespace sumwick::engine {

// 1 +, 2 −, 3 ×, 4 ÷.
constexpr bool validKind(int kind) { return kind >= 1 && kind <= 4; }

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
    // A question of a newer form is its own fact: 17 ÷ 5 = □……□ is not 17 ÷ 5, and
    // (15 − 6) × 3 not 15 − 6 × 3. The defaults are the facts of today's questions.
    Form form = Form::Plain;
    Brackets brackets = Brackets::None;
    QList<int> right;  // a compare's right side
    QString rightSigns; // its ASCII sign, when it has two numbers
    bool operator==(const Fact &) const = default;
    // A remainder, a compare, brackets or two steps of different levels (3 × 4 + 5).
    bool newForm() const;
};
size_t qHash(const Fact &fact, size_t seed = 0);

// The fact of an answer, its signs kept only where they differ from the kind's.
Fact factOf(const Answer &answer);
// The printed signs of a fact, one per gap.
QList<QChar> factSigns(const Fact &fact);
// "7 + 5 − 3", "7 × 8", "(15 − 6) × 3", "8 + 5 ○ 12": the fact as the parents' corner
// writes it.
QString factText(const Fact &fact);
// The question a fact makes with the result asked for (a compare: its relation); none when
// it cannot be one.
std::optional<Question> factQuestion(const Fact &fact);

// True when the game's own draw could show this fact at this number range: the operand
// rules of drawOperands (a dividend up to range + 1, factors from 1, a subtrahend no larger
// than what it is taken from). A fact of mixed signs keeps each operand within the range and
// every step at or above zero, as a practice set draws it. A fact of a newer form came from a
// practice set, whose rules (not the range) decide: it can be asked when it makes a question.
bool canAsk(const Fact &fact, int range);

} // namespace sumwick::engine
