#pragma once

#include "sumwick/engine/random.h"

#include <QString>

namespace sumwick::engine {

enum class Kind { Addition = 1, Subtraction = 2, Multiplication = 3, Division = 4 };

struct Operands {
    double a = 0;
    double b = 0;
    double c = 0;
};

// What a question of each kind shows besides its operands.
struct KindInfo {
    QString code;  // JSClass text
    QString title; // Tip caption
    QString sign;  // JSType caption
    QString neutral; // the hidden third operand of the two-operand layout
};
const KindInfo &kindInfo(Kind kind);

// Round(r * range) for a fresh r: 0..range, both ends half as likely as the values between.
double rangeDraw(double range, RandomSource &rng);

// The three operands of a question, drawn by the rule of its kind from the number range.
// Subtraction never goes below zero and division always comes out whole.
Operands drawOperands(Kind kind, double range, RandomSource &rng);

// The number range a question uses for the text of the range box: a whole number 0..999.
// Text that is empty or not a number falls back to the design value 20.
double questionRange(const QString &text);

// The time limit in milliseconds for the text of the time-limit box; 0 means no limit.
// Empty or non-numeric text falls back to the design value of 20 seconds.
int timeLimitMs(const QString &text);

} // namespace sumwick::engine
