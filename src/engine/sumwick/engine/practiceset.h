#pragma once

// Practice sets (练习单): rules that narrow what a question of each kind may be, so a parent
// can shape the drill to the school year. Pure functions over a random source; with no set
// the usual drawing in operands.h stays untouched.

#include "sumwick/engine/operands.h"
#include "sumwick/engine/random.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace sumwick::engine {

// 进位 for addition, 退位 for subtraction, in any column of any step.
enum class Carry { Any, Without, With };

// The signs of a three-operand question: 连加 / 连减 (the kind's sign twice), 加减混合 (the
// kind's sign, then the other), or either.
enum class Chain { Same, Mixed, Any };

// Where the box for the answer sits.
enum class BlankPlace { Result, Operand, Mixed };

struct PracticeSet {
    QString name;
    std::array<bool, 4> kinds{true, true, true, true}; // index Kind - 1

    // Addition and subtraction. Every operand lies in the operand range; the result, and
    // every partial result of a three-operand question, lies in 0..resultMax, the result
    // also at least resultMin.
    int operandMin = 0;
    int operandMax = 20;
    int resultMin = 0;
    int resultMax = 20;
    Carry carry = Carry::Any;
    bool wholeTens = false; // every operand a whole ten (整十数)
    int terms = 2;          // 2 or 3 operands
    Chain chain = Chain::Same;

    // Multiplication and division: the facts of the chosen tables (a fact belongs to a
    // table when either factor is that number, both factors 1..9), or, with byRange, every
    // pair of factors in factorMin..factorMax. A division is such a fact read backwards:
    // the divisor and the quotient are its factors.
    std::array<bool, 10> tables{false, true, true, true, true, true, true, true, true, true}; // index 1..9
    bool byRange = false;
    int factorMin = 1;
    int factorMax = 9;

    BlankPlace blank = BlankPlace::Result;
    int roundLength = 0; // questions in a round; 0 for no rounds

    bool operator==(const PracticeSet &) const = default;
    bool has(Kind kind) const { return kinds[static_cast<std::size_t>(kind) - 1]; }
};

// The limits a set's numbers keep, so every value stays well inside the 16-bit Integer.
inline constexpr int kMaxOperand = 999;
inline constexpr int kMaxResult = 9999;
inline constexpr int kMaxFactor = 99;
inline constexpr int kMaxRound = 500;

// Any column of p + x whose digits make ten or more (进位).
bool carries(int p, int x);
// Any column of p - x (p >= x) whose digit of p is smaller than that of x (退位).
bool borrows(int p, int x);

// True when every field lies within its limits and every range is in order.
bool isWellFormed(const PracticeSet &set);

// One drawn question: "7 + □ = 12" is kind 1, operands {7, 5}, signs {'+'}, blank 2,
// answer 5, result 12.
struct Question {
    Kind kind = Kind::Addition;
    QList<int> operands;      // two or three
    QList<QChar> signs;       // one per gap: '+', '-', QChar(0x00D7) ×, QChar(0x00F7) ÷
    int blank = 0;            // 0 the result, 1..3 that operand
    int result = 0;           // the value of the whole question
    int answer = 0;           // the number that belongs in the blank
    bool operator==(const Question &) const = default;
};

// The question as printed: "7 + □ = 12", "8 × 7 = □".
QString questionText(const Question &q, const QString &box = QStringLiteral("□"));
// The same with the blank filled in: "7 + 5 = 12".
QString answeredText(const Question &q);

// nullopt when the set allows at least one question of this kind; otherwise why not, in
// words a parent understands. Exhaustive but finite: it never loops without end.
std::optional<QString> whyNoQuestion(const PracticeSet &set, Kind kind);

// nullopt when every kind of the set allows a question (and it has at least one kind);
// otherwise the first reason found.
std::optional<QString> whyRefused(const PracticeSet &set);

// A question of this kind obeying the set, or nullopt when the set allows none. A bounded
// number of random tries, then a walk from a random place through every candidate, so it
// always ends.
std::optional<Question> drawQuestion(const PracticeSet &set, Kind kind, RandomSource &rng);

// True when the question obeys the set (its kind, ranges, carrying, signs, tables and blank).
bool obeys(const Question &q, const PracticeSet &set);

// The ready-made sets for the school year, named as parents know them.
QList<PracticeSet> readyMadeSets();

} // namespace sumwick::engine
