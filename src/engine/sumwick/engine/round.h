#pragma once

// Rounds of a practice set: a fixed number of questions, then a summary for the child.

#include "sumwick/engine/practiceset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sumwick::engine {

// True when the typed text, read as the window reads numbers, is the number the blank wants.
// Empty text and text that is not a number are never right.
bool answersBlank(const Question &q, const QString &typed);

struct RoundAnswer {
    Question question;
    bool right = false;  // false also for a time-out
    qint64 ms = 0;
};

class Round {
public:
    // length 0: no rounds, record() never ends one.
    explicit Round(int length = 0) : length_(length) {}

    // Counts an outcome; true when it was the round's last question. The next record()
    // starts a new round.
    bool record(const RoundAnswer &answer);

    int length() const { return length_; }
    int asked() const { return static_cast<int>(answers_.size()); }
    int right() const;
    qint64 ms() const;
    QList<RoundAnswer> missed() const;

private:
    int length_ = 0;
    bool ended_ = false;
    QList<RoundAnswer> answers_;
};

// What the child reads after a round: right out of asked, the time, the stars won (one for
// each right answer), then each missed question with its right answer.
QStringList roundSummary(const Round &round);

} // namespace sumwick::engine
