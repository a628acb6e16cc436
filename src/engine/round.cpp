/*
 * Tracks one round of answers and turns it into a summary for the player. Round::record appends
 * each answer and marks the round ended once the set length is reached, while the count, time and
 * missed list are computed from the stored answers on every call. roundSummary builds its text
 * lines from those results.
 */
#include "sumwick/engine/round.h"

#include "sumwick/engine/integer.h"

#include <algorithm>

namespace sumwick::engine {

bool answersBlank(const Question &q, const QString &typed)
{
    if (q.form != Form::Plain)
        return judgeAnswer(q, typed);
    // An empty or unparseable entry gives no value and counts as wrong.
    const auto v = toInteger(typed);
    return v && *v == q.answer;
}

bool Round::record(const RoundAnswer &answer)
{
    // Answers from an ended round stay readable until the next record call starts a fresh round.
    if (ended_) {
        answers_.clear();
        ended_ = false;
    }
    answers_ << answer;
    // A length of zero or less never ends the round.
    ended_ = length_ > 0 && answers_.size() >= length_;
    return ended_;
}

int Round::right() const
{
    return static_cast<int>(std::count_if(answers_.begin(), answers_.end(), [](const RoundAnswer &a) { return a.right; }));
}

qint64 Round::ms() const
{
    qint64 sum = 0;
    for (const RoundAnswer &a : answers_)
        sum += a.ms;
    return sum;
}

QList<RoundAnswer> Round::missed() const
{
    QList<RoundAnswer> out;
    for (const RoundAnswer &a : answers_)
        if (!a.right)
            out << a;
    return out;
}

QStringList roundSummary(const Round &round)
{
    QStringList lines;
    lines << QStringLiteral("这一轮答对 %1 题，共 %2 题。").arg(round.right()).arg(round.asked());
    // Rounds to the nearest second, so 1500 ms becomes 2 and 1499 ms becomes 1.
    const qint64 seconds = (round.ms() + 500) / 1000;
    lines << (seconds >= 60 ? QStringLiteral("用时 %1 分 %2 秒。").arg(seconds / 60).arg(seconds % 60)
                            : QStringLiteral("用时 %1 秒。").arg(seconds));
    // One star per right answer.
    lines << QStringLiteral("得到 %1 颗星星。").arg(round.right());
    const QList<RoundAnswer> missed = round.missed();
    if (!missed.isEmpty()) {
        lines << QStringLiteral("做错的题：");
        for (const RoundAnswer &a : missed)
            lines << QStringLiteral("%1，正确答案是 %2").arg(questionText(a.question), answerText(a.question));
    }
    return lines;
}

} // namespace sumwick::engine
