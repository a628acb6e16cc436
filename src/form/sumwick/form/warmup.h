#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;

namespace sumwick::form {

// 智能练习's typing warm-up: three numbers shown in turn over the number cards, each typed into
// the window's answer box, and the child's typing time measured from them (the median of the
// three, in ms). Nothing is judged: a wrong number empties the box and waits again.
class WarmUpPanel : public QFrame {
    Q_OBJECT
public:
    // Over the number cards of the window; the answer box and the submit button stay free
    // below it. `box` is the answer box the numbers are typed into.
    WarmUpPanel(QWidget *window, QLineEdit *box);

    // Three numbers within the number range (0..999) the child's questions come from, of
    // the length of its answers, from a random stream of their own, so the questions' stream
    // stays as it would be without the warm-up.
    static QList<int> drawNumbers(int range);

    // Shows the first of the numbers.
    void begin(QList<int> numbers);
    bool running() const { return running_; }
    // Ends it early (another screen) or after the last number.
    void end();

    enum class Step {
        Ignored, // nothing typed
        Again,   // not the number shown: the box is emptied
        Next,    // right: the next number shows
        Done,    // right, and it was the last: typingMs() holds the result
    };
    // Enter, with what the box holds.
    Step enter();
    // The median time to type a number, once Done.
    qint64 typingMs() const { return typingMs_; }

    // A grown-up's window held the game this long: it counts for none of the numbers.
    void addHeld(qint64 ms) { heldMs_ += ms; }

private:
    void showNumber();
    void boxChanged(const QString &text);

    QLineEdit *box_;
    QLabel *number_;
    QLabel *dots_;
    bool running_ = false;
    QList<int> numbers_;           // to type, in turn
    int index_ = 0;                // the one shown
    QElapsedTimer shown_;          // since it showed
    qint64 heldMs_ = 0;            // of that, the time a grown-up's window held the game
    std::optional<qint64> typedMs_; // when the box last came to hold it
    QList<qint64> times_;
    qint64 typingMs_ = 0;
};

} // namespace sumwick::form
