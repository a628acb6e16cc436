#include "sumwick/engine/answer.h"

namespace sumwick::engine {

namespace {
const QChar kTimes(0x00D7);
const QChar kDivide(0x00F7);
const QChar kMinus(0x2212);
} // namespace

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Right: return QStringLiteral("right");
    case Outcome::Wrong: return QStringLiteral("wrong");
    case Outcome::Timeout: return QStringLiteral("timeout");
    }
    return QStringLiteral("wrong");
}

std::optional<Outcome> outcomeFromName(QStringView name)
{
    if (name == QLatin1String("right"))
        return Outcome::Right;
    if (name == QLatin1String("wrong"))
        return Outcome::Wrong;
    if (name == QLatin1String("timeout"))
        return Outcome::Timeout;
    return std::nullopt;
}

QChar kindSign(Kind kind)
{
    switch (kind) {
    case Kind::Addition: return QLatin1Char('+');
    case Kind::Subtraction: return QLatin1Char('-');
    case Kind::Multiplication: return kTimes;
    case Kind::Division: return kDivide;
    }
    return QLatin1Char('+');
}

std::optional<Kind> kindOfSign(QChar sign)
{
    switch (sign.unicode()) {
    case '+': return Kind::Addition;
    case '-': case 0x2212: return Kind::Subtraction;
    case 'x': case 'X': case '*': case 0x00D7: return Kind::Multiplication;
    case '/': case 0x00F7: return Kind::Division;
    default: return std::nullopt;
    }
}

char asciiSign(QChar sign)
{
    static const char ascii[4] = {'+', '-', 'x', '/'};
    const auto kind = kindOfSign(sign);
    return kind ? ascii[static_cast<int>(*kind) - 1] : '+';
}

QString asciiSigns(const QList<QChar> &signs)
{
    QString out;
    for (QChar s : signs)
        out += QLatin1Char(asciiSign(s));
    return out;
}

QList<QChar> kindSigns(Kind kind, int operandCount)
{
    return QList<QChar>(qMax(0, operandCount - 1), kindSign(kind));
}

QList<QChar> signsFromAscii(QStringView ascii, Kind kind, int operandCount)
{
    if (ascii.size() != operandCount - 1)
        return kindSigns(kind, operandCount);
    QList<QChar> signs;
    for (QChar c : ascii) {
        const auto k = kindOfSign(c);
        if (!k || c == kMinus)
            return kindSigns(kind, operandCount);
        signs << kindSign(*k);
    }
    return signs;
}

std::optional<int> evaluate(const QList<int> &operands, const QList<QChar> &signs)
{
    if (operands.isEmpty() || signs.size() != operands.size() - 1)
        return std::nullopt;
    qint64 value = operands.first();
    for (int i = 1; i < operands.size(); ++i) {
        const qint64 v = operands.at(i);
        const auto kind = kindOfSign(signs.at(i - 1));
        if (!kind)
            return std::nullopt;
        switch (*kind) {
        case Kind::Addition: value += v; break;
        case Kind::Subtraction: value -= v; break;
        case Kind::Multiplication: value *= v; break;
        case Kind::Division:
            if (v == 0 || value % v != 0)
                return std::nullopt;
            value /= v;
            break;
        }
        if (value < -32768 || value > 32767)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<Question> makeQuestion(Kind kind, const QList<int> &operands,
                                     const QList<QChar> &signs, int blank)
{
    if (operands.size() < 2 || operands.size() > 3 || blank < 0 || blank > operands.size())
        return std::nullopt;
    const auto value = evaluate(operands, signs);
    if (!value)
        return std::nullopt;
    Question q;
    q.kind = kind;
    q.operands = operands;
    for (QChar s : signs)
        q.signs << kindSign(*kindOfSign(s));
    q.blank = blank;
    q.result = *value;
    q.answer = blank == 0 ? *value : operands.at(blank - 1);
    return q;
}

QList<QChar> Answer::printedSigns() const
{
    const Kind k = static_cast<Kind>(qBound(1, kind, 4));
    return signsFromAscii(signs, k, static_cast<int>(operands.size()));
}

std::optional<Question> Answer::question() const
{
    if (kind < 1 || kind > 4)
        return std::nullopt;
    return makeQuestion(static_cast<Kind>(kind), operands, printedSigns(), blank);
}

Answer answerOf(const Question &question)
{
    Answer a;
    a.kind = static_cast<int>(question.kind);
    a.operands = question.operands;
    a.signs = asciiSigns(question.signs);
    a.blank = question.blank;
    return a;
}

} // namespace sumwick::engine
