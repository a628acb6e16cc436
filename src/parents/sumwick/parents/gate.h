#pragma once

// The grown-up's question before the corner opens, and the door that asks it over the game
// window.

#include "sumwick/parents/env.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace sumwick::parents {

// A product of two numbers from 12 to 19, typed as a number: beyond the 口诀 and what the
// practice sets drill, so a child who practises multiplication does not open it alone. Any
// wrong answer closes it; it accepts only the right one.
class Gate : public QDialog {
    Q_OBJECT
public:
    Gate(int a, int b, QWidget *parent = nullptr);
    // Two fresh numbers.
    explicit Gate(QWidget *parent = nullptr);

    QString question() const;
    QLineEdit *answerBox() const { return answer_; }

private:
    void check();

    int a_, b_;
    QLabel *question_ = nullptr;
    QLineEdit *answer_ = nullptr;
};

// The gate over the game window; the corner after a right answer. One corner at a time:
// a second opening brings the open one to the front. While the gate or the corner is open
// the game window's question clock stands (its slots holdQuestionClock() and
// releaseQuestionClock(), where it has them).
void openThroughGate(QWidget *gameWindow, CornerEnv env);

} // namespace sumwick::parents
