/*
 * Turns a question into the text the child sees and judges what the child typed. questionText lays
 * out the left side and then the form's own tail: an equals sign and the result for a plain sum,
 * the result and remainder joined by dots for a remainder, and the relation or a box before the
 * right side for a compare. A negative blank shows every answer, which answeredText relies on.
 */
#include "sumwick/engine/answer.h"
#include "sumwick/engine/practiceset.h"

namespace sumwick::engine {

namespace {

const QChar kDots[2] = {QChar(0x2026), QChar(0x2026)};

// Signs are held with an ASCII minus; only the printed text uses the printed minus.
QString printed(QChar sign) { return QString(sign == QLatin1Char('-') ? QChar(0x2212) : sign); }

// "a s b s c" with the blank's place boxed and a bracket where the question has one.
QStringList sideParts(const QList<int> &operands, const QList<QChar> &signs, int blank, const QString &box,
                      Brackets brackets)
{
    QStringList parts;
    for (int i = 0; i < operands.size(); ++i) {
        if (i > 0)
            parts << printed(signs.value(i - 1));
        // blank counts operands from 1, so blank 0, which is the result, never boxes an operand
        // here.
        QString n = blank == i + 1 ? box : QString::number(operands[i]);
        if ((brackets == Brackets::First && i == 0) || (brackets == Brackets::Last && i == 1))
            n.prepend(QLatin1Char('('));
        if ((brackets == Brackets::First && i == 1) || (brackets == Brackets::Last && i == 2))
            n.append(QLatin1Char(')'));
        parts << n;
    }
    return parts;
}

std::optional<int> number(const QString &typed)
{
    // Only plain digits after trimming: " 12 " gives 12, while "-3", "1 2" or a value too large
    // for int give none.
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

} // namespace

QString questionText(const Question &q, const QString &box)
{
    QStringList parts = sideParts(q.operands, q.signs, q.blank, box, q.brackets);
    switch (q.form) {
    case Form::Plain:
        parts << QStringLiteral("=") << (q.blank == 0 ? box : QString::number(q.result));
        break;
    case Form::Remainder: {
        const bool shown = q.blank < 0;
        parts << QStringLiteral("=")
              << (shown ? QString::number(q.result) : box) + QString(kDots, 2) +
                     (shown ? QString::number(q.remainder) : box);
        break;
    }
    case Form::Compare:
        if (q.blank < 0)
            parts << QString(relationOf(q));
        else
            parts << (box == QStringLiteral("□") ? QStringLiteral("○") : box);
        parts << sideParts(q.right, q.rightSigns, 0, box, Brackets::None);
        break;
    }
    return parts.join(QLatin1Char(' '));
}

QString answeredText(const Question &q)
{
    Question full = q;
    full.blank = -1;
    return questionText(full);
}

QString answerText(const Question &q)
{
    switch (q.form) {
    case Form::Plain: return QString::number(q.answer);
    case Form::Remainder: return QString::number(q.result) + QString(kDots, 2) + QString::number(q.remainder);
    case Form::Compare: return QString(relationOf(q));
    }
    return {};
}

QChar relationOf(const Question &q)
{
    // Example: 8 + 5 against 12 gives 13 > 12, so '>'.
    return QLatin1Char(q.result > q.rightValue ? '>' : q.result < q.rightValue ? '<' : '=');
}

std::optional<QChar> relationOfKey(QChar key)
{
    switch (key.unicode()) {
    // '.' and ',' count as > and <, the keys they share on a US layout.
    case '>': case '.': case 0xFF1E: return QLatin1Char('>');
    case '<': case ',': case 0xFF1C: return QLatin1Char('<');
    case '=': case 0xFF1D: return QLatin1Char('=');
    default: return std::nullopt;
    }
}

std::optional<QChar> relationOfKey(int qtKey)
{
    // Qt's codes for these keys are their Latin-1 characters.
    if (qtKey <= 0 || qtKey > 0xFFFF)
        return std::nullopt;
    return relationOfKey(QChar(char16_t(qtKey)));
}

bool judgeAnswer(const Question &q, const QString &typed, const std::optional<QString> &second)
{
    switch (q.form) {
    case Form::Plain:
        // Text that isn't a number yields none, which never equals the answer.
        return number(typed) == q.answer;
    case Form::Remainder:
        // Both boxes must be filled and both must be right.
        return second && number(typed) == q.result && number(*second) == q.remainder;
    case Form::Compare: {
        const QString t = typed.trimmed();
        return t.size() == 1 && relationOfKey(t[0]) == relationOf(q);
    }
    }
    return false;
}

bool hasNewForms(const PracticeSet &s)
{
    // Any of these lets the set ask questions other than plain one-kind sums, which chooser.cpp
    // relies on when it looks for another question to practise a missed fact.
    return s.remainder || s.steps == 2 || s.compare != CompareRule::Off;
}

} // namespace sumwick::engine
