#pragma once

#include <QElapsedTimer>
#include <optional>

namespace sumwick::form {

// Grown-ups' windows over the game (the parents' gate, the corner, the context menu) hold the
// question's clock. They may open one over another, so holds are counted: the clock stands
// from the first hold to the last release.
class ClockHolds {
public:
    // True for the first hold: the clock stops now.
    bool hold() { return count_++ == 0; }
    // True when the last hold is released: the clock runs again.
    bool release()
    {
        if (count_ == 0)
            return false;
        return --count_ == 0;
    }
    bool held() const { return count_ > 0; }

    // The clock stood from now (the first hold, or a question started while held).
    void standFromNow() { since_.start(); }
    // How long it has stood since then.
    qint64 heldMs() const { return since_.elapsed(); }

    // The question's time limit left when its clock stood, to run on from at the release.
    std::optional<int> remainingMs;

private:
    int count_ = 0;
    QElapsedTimer since_;
};

} // namespace sumwick::form
