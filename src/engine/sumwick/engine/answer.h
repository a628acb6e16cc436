#pragma once

// One answer: the question exactly as the child saw it and what became of it. The window
// makes it; the history, the sound, the corner, the question chooser and the school's
// server all take this one type, so an answer reads the same wherever it goes.

#include "sumwick/engine/practiceset.h"

#include <QList>
#include <QString>
#include <optional>

namespace sumwick::engine {

enum class Outcome { Right, Wrong, Timeout };

// "right", "wrong", "timeout": the words of the history's rows and of the CSV.
QString outcomeName(Outcome outcome);
std::optional<Outcome> outcomeFromName(QStringView name);

// The sign of a kind as questions print it: '+', '-', '×', '÷'.
QChar kindSign(Kind kind);
// The kind a sign stands for, from the printed sign, its ASCII form (+ - x /) or the
// typographic minus; none for anything else.
std::optional<Kind> kindOfSign(QChar sign);
// A sign in the history's ASCII form: '+', '-', 'x', '/'.
char asciiSign(QChar sign);
QString asciiSigns(const QList<QChar> &signs);
// The printed signs of an ASCII sign string; a string that does not fit the operands (an
// older row has none) reads as the kind's sign in every gap.
QList<QChar> signsFromAscii(QStringView ascii, Kind kind, int operandCount);
// The kind's sign in every gap of a question of this many operands.
QList<QChar> kindSigns(Kind kind, int operandCount);

// (a s1 b) s2 c with the printed signs; none when a step leaves the whole numbers (a
// division that does not come out whole, a division by zero).
std::optional<int> evaluate(const QList<int> &operands, const QList<QChar> &signs);
// The same worked as written: × and ÷ before + and −, brackets first. Equal to the one above
// wherever the signs are all of one level and there are no brackets.
std::optional<int> evaluate(const QList<int> &operands, const QList<QChar> &signs, Brackets brackets);
// Of three numbers, true when b s2 c is worked before a s1 b.
bool laterStepFirst(const QList<QChar> &signs, Brackets brackets);
// × and ÷ are worked before + and −.
int signLevel(QChar sign);

// The question these numbers and signs make, its blank (0 the result, 1..3 an operand)
// filled in; none when it is not a question the game could show.
std::optional<Question> makeQuestion(Kind kind, const QList<int> &operands,
                                     const QList<QChar> &signs, int blank = 0);
// Any form: two-step questions worked as written; a remainder question from its dividend
// and divisor; a compare from its two sides.
std::optional<Question> makeQuestion(Kind kind, const QList<int> &operands, const QList<QChar> &signs,
                                     int blank, Form form, Brackets brackets,
                                     const QList<int> &right = {}, const QList<QChar> &rightSigns = {});

struct Answer {
    int kind = 1;                  // 1 +, 2 -, 3 x, 4 /
    QList<int> operands;           // two or three, as shown
    QString signs;                 // one ASCII sign per gap, in order: "+-" for 7 + 5 - 3
    int blank = 0;                 // the place asked for: 0 the result, 1..3 an operand
    std::optional<QString> answer; // the typed text; none at a time-out
    Outcome outcome = Outcome::Wrong;
    qint64 ms = 0;                 // from the question appearing to the outcome
    int range = 20;                // the number range the question was drawn with
    int limit = 20;                // the time limit in seconds it was timed with
    bool missedFact = false;       // brought back as a missed fact (the column "practice")
    // The child's typing time the warm-up measured, which a fluent answer may take on top of
    // the fluency time; -1 where none was measured (智能练习 off, an older row).
    qint64 typingMs = -1;
    // The newer forms: what rebuilds a remainder, a two-step or a compare question, and the
    // second box's text (a remainder's); the defaults are today's questions.
    Form form = Form::Plain;
    Brackets brackets = Brackets::None;
    QList<int> right;              // a compare's right side
    QString rightSigns;            // its ASCII sign, when it has two numbers
    std::optional<QString> answer2;

    // The question as shown; none for numbers no question could have.
    std::optional<Question> question() const;
    // The signs as printed, the kind's own where the row has none.
    QList<QChar> printedSigns() const;
};

// The answer a question on screen becomes, before its outcome is known.
Answer answerOf(const Question &question);

} // namespace sumwick::engine
