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

// Brackets in two-step questions: none, on every question, or either.
enum class BracketRule { Never, Always, Either };

// 比大小: off, a number on the right (8 + 5 ○ 12), a sum or difference on the right
// (8 + 5 ○ 9 + 3), or either.
enum class CompareRule { Off, Number, Sum, Either };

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

    // The forms past today's two lists; every default leaves a set as it was.
    // Addition and subtraction: the second number in its own range (两位数加减一位数), or a
    // whole ten; every operand a whole hundred.
    bool bySecond = false;
    int secondMin = 0;
    int secondMax = 9;
    bool secondTens = false;
    bool wholeHundreds = false;
    CompareRule compare = CompareRule::Off;
    // Division with a remainder 1..divisor - 1 (有余数的除法).
    bool remainder = false;
    // 2: every question two steps from + − × ÷, × and ÷ first, brackets first of all; the
    // kind's sign in one step, one of `others` in the other.
    int steps = 1;
    BracketRule brackets = BracketRule::Never;
    std::array<bool, 4> others{true, true, true, true}; // index Kind - 1
    // Past the tables: a many-digit factor in its range times a factor of the tables, and a
    // dividend in its range divided by one; the many-digit number a whole ten or hundred
    // (30, 200); digit by digit (23 × 3 without carrying, 48 ÷ 4 each digit dividing).
    bool byMultiplicand = false;
    int multiplicandMin = 10;
    int multiplicandMax = 99;
    bool byDividend = false;
    int dividendMin = 10;
    int dividendMax = 99;
    bool wholeBig = false;
    bool digitwise = false;

    bool operator==(const PracticeSet &) const = default;
    bool has(Kind kind) const { return kinds[static_cast<std::size_t>(kind) - 1]; }
};

// The limits a set's numbers keep, so every value stays well inside the 16-bit Integer.
inline constexpr int kMaxOperand = 999;
inline constexpr int kMaxResult = 9999;
inline constexpr int kMaxFactor = 99;
inline constexpr int kMaxRound = 500;
// The numbers of the newer forms (products, quotients, two-step partials) stay within 0..999.
inline constexpr int kMaxNew = 999;

// Any column of p + x whose digits make ten or more (进位).
bool carries(int p, int x);
// Any column of p - x (p >= x) whose digit of p is smaller than that of x (退位).
bool borrows(int p, int x);

// True when every field lies within its limits and every range is in order.
bool isWellFormed(const PracticeSet &set);

// What a question asks: a number; a quotient and a remainder (17 ÷ 5 = □……□); or the
// relation of its two sides (8 + 5 ○ 12).
enum class Form { Plain, Remainder, Compare };

// Brackets of a three-number question: none (× and ÷ before + and −), (a s1 b) s2 c, or
// a s1 (b s2 c).
enum class Brackets { None, First, Last };

// One drawn question: "7 + □ = 12" is kind 1, operands {7, 5}, signs {'+'}, blank 2,
// answer 5, result 12.
struct Question {
    Kind kind = Kind::Addition;
    QList<int> operands;      // two or three
    QList<QChar> signs;       // one per gap: '+', '-', QChar(0x00D7) ×, QChar(0x00F7) ÷
    int blank = 0;            // 0 the result, 1..3 that operand
    int result = 0;           // the value of the whole question (a compare's left side)
    int answer = 0;           // the number that belongs in the blank; a compare's relation
                              // as its character: '>', '<' or '='
    Form form = Form::Plain;
    Brackets brackets = Brackets::None;
    int remainder = 0;        // the second box's number
    QList<int> right;         // a compare's right side: one number, or two
    QList<QChar> rightSigns;  // with two, their sign
    int rightValue = 0;
    bool operator==(const Question &) const = default;
};

// The question as printed: "7 + □ = 12", "8 × 7 = □", "17 ÷ 5 = □……□", "(15 − 6) × 3 = □",
// "8 + 5 ○ 12". A compare shows the default box as ○; any other box is used as given.
QString questionText(const Question &q, const QString &box = QStringLiteral("□"));
// The same with the blank filled in: "7 + 5 = 12", "17 ÷ 5 = 3……2", "8 + 5 > 12".
QString answeredText(const Question &q);
// Just the right answer, as a child writes it: "12", "3……2", ">".
QString answerText(const Question &q);

// The relation of a compare question's sides: '>', '<' or '='.
QChar relationOf(const Question &q);
// The relation a key stands for: > < = and, as typed without Shift, . for > and , for <
// (also the full-width forms); none for any other key.
std::optional<QChar> relationOfKey(QChar key);
std::optional<QChar> relationOfKey(int qtKey);
// True when what the child typed answers the question: the number; the quotient and the
// remainder, both; the relation (its key, as relationOfKey reads it).
bool judgeAnswer(const Question &q, const QString &typed,
                 const std::optional<QString> &second = std::nullopt);

// True when the set can give a question of a newer form (a remainder, a compare, two steps).
bool hasNewForms(const PracticeSet &set);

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

// Sets by grade and term, 一年级上 to 三年级下, one per 口算 topic, named as teachers do.
QList<PracticeSet> gradeSets();

} // namespace sumwick::engine
