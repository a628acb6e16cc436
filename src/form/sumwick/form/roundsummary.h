#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace sumwick::engine {
class Round;
}

namespace sumwick::form {

// The summary after a practice set's round, over the cards and the outcome: the round's lines
// as the engine words them, and 继续练习, which starts the next question.
class RoundSummary : public QFrame {
    Q_OBJECT
public:
    explicit RoundSummary(QWidget *window);

    // Shows the round just ended, with the focus on 继续练习.
    void showRound(const engine::Round &round);

signals:
    // 继续练习 was clicked; the summary is hidden already.
    void goOn();

private:
    QLabel *lines_;
    QPushButton *goOn_;
};

} // namespace sumwick::form
