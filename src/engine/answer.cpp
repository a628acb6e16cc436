/*
 * Converts between questions, their stored answers and their signs, and computes results. A
 * Question holds printed signs and an Answer holds ASCII signs; asciiSigns and signsFromAscii
 * translate between them, falling back to the kind's own sign. evaluate works strictly left to
 * right inside a signed 16-bit range, and its bracketed overload reorders only three-operand sums
 * whose later step comes first. makeQuestion validates operands, signs, blank and form, and
 * Answer::question and answerOf carry a question to and from its record.
 */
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
    // An out-of-range value is named as wrong; outcomeFromName gives none for an unknown name
    // rather than guessing.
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
    // Both the ASCII and the printed spellings of a sign map to the same kind.
    case '-': case 0x2212: return Kind::Subtraction;
    case 'x': case 'X': case '*': case 0x00D7: return Kind::Multiplication;
    case '/': case 0x00F7: return Kind::Division;
    default: return std::nullopt;
    }
}

char asciiSign(QChar sign)
{
    // Indexed by kind minus one, which takes the kinds to be numbered 1 to 4 in this order; an
    // unknown sign becomes '+'.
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
    // One copy of the kind's sign for each gap between operands; fewer than two operands give an
    // empty list.
    return QList<QChar>(qMax(0, operandCount - 1), kindSign(kind));
}

QList<QChar> signsFromAscii(QStringView ascii, Kind kind, int operandCount)
{
    // Stored signs are used only when there is exactly one per gap and each is a known ASCII sign;
    // otherwise, an empty string included, the kind's own sign fills every gap.
    if (ascii.size() != operandCount - 1)
        return kindSigns(kind, operandCount);
    QList<QChar> signs;
    for (QChar c : ascii) {
        const auto k = kindOfSign(c);
        // The printed minus is refused because the stored text is ASCII only.
        if (!k || c == kMinus)
            return kindSigns(kind, operandCount);
        signs << kindSign(*k);
    }
    return signs;
}

std::optional<int> evaluate(const QList<int> &operands, const QList<QChar> &signs)
{
    // Strict left to right with no precedence: 2 + 3 x 4 gives 20 here. One sign per gap is
    // required.
    if (operands.isEmpty() || signs.size() != operands.size() - 1)
        return std::nullopt;
    // Kept in 64 bits so that a single step can't wrap before the range check below.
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
            // Only exact division: 7 / 2 fails rather than truncating, and so does a zero divisor.
            if (v == 0 || value % v != 0)
                return std::nullopt;
            value /= v;
            break;
        }
        // Every partial result must stay within a signed 16-bit range, so an overflow at any step
        // ends the whole sum with none.
        if (value < -32768 || value > 32767)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

int signLevel(QChar sign)
{
    const auto k = kindOfSign(sign);
    // Times and divide bind tighter (1) than plus and minus (0); an unknown sign counts as 0.
    return k == Kind::Multiplication || k == Kind::Division ? 1 : 0;
}

bool laterStepFirst(const QList<QChar> &signs, Brackets brackets)
{
    // Brackets decide outright: Last puts the second step first, First keeps left to right.
    // Without brackets the second step goes first only when it binds tighter, as in 3 + 4 x 5.
    if (brackets != Brackets::None)
        return brackets == Brackets::Last;
    return signs.size() == 2 && signLevel(signs[1]) > signLevel(signs[0]);
}

std::optional<int> evaluate(const QList<int> &operands, const QList<QChar> &signs, Brackets brackets)
{
    // Example: 3 + 4 x 5 computes 4 x 5 = 20, then 3 + 20 = 23. Anything else falls back to left
    // to right.
    if (operands.size() != 3 || signs.size() != 2 || !laterStepFirst(signs, brackets))
        return evaluate(operands, signs);
    const auto inner = evaluate({operands[1], operands[2]}, {signs[1]});
    if (!inner)
        return std::nullopt;
    return evaluate({operands[0], *inner}, {signs[0]});
}

std::optional<Question> makeQuestion(Kind kind, const QList<int> &operands, const QList<QChar> &signs,
                                     int blank, Form form, Brackets brackets, const QList<int> &right,
                                     const QList<QChar> &rightSigns)
{
    // A plain sum without brackets whose signs all bind alike needs nothing the short overload
    // lacks.
    if (form == Form::Plain && brackets == Brackets::None &&
        (signs.size() != 2 || signLevel(signs[0]) == signLevel(signs[1])))
        return makeQuestion(kind, operands, signs, blank);
    if (operands.size() < 2 || operands.size() > 3 || signs.size() != operands.size() - 1)
        return std::nullopt;
    for (QChar s : signs)
        if (!kindOfSign(s))
            return std::nullopt;
    Question q;
    q.kind = kind;
    q.operands = operands;
    for (QChar s : signs)
        q.signs << kindSign(*kindOfSign(s));
    q.form = form;
    switch (form) {
    case Form::Plain: {
        // A full plain question has three operands; blank 0 hides the result, and 1 to 3 hide that
        // operand.
        if (operands.size() != 3 || blank < 0 || blank > 3)
            return std::nullopt;
        const auto value = evaluate(operands, q.signs, brackets);
        if (!value)
            return std::nullopt;
        q.brackets = brackets;
        q.blank = blank;
        q.result = *value;
        q.answer = blank == 0 ? *value : operands.at(blank - 1);
        return q;
    }
    case Form::Remainder:
        // Only a two-operand division of a non-negative dividend by a positive divisor, with
        // nothing blanked. Example: 17 and 5 give result 3 and remainder 2.
        if (kind != Kind::Division || operands.size() != 2 || q.signs != QList<QChar>{kindSign(Kind::Division)} ||
            operands[0] < 0 || operands[1] <= 0 || blank != 0 || brackets != Brackets::None)
            return std::nullopt;
        q.result = operands[0] / operands[1];
        q.remainder = operands[0] % operands[1];
        q.answer = q.result;
        return q;
    case Form::Compare: {
        // The right side holds one or two numbers with one sign per gap.
        if (blank != 0 || brackets != Brackets::None || right.isEmpty() || right.size() > 2 ||
            rightSigns.size() != right.size() - 1)
            return std::nullopt;
        const auto left = evaluate(operands, q.signs);
        for (QChar s : rightSigns)
            if (!kindOfSign(s))
                return std::nullopt;
        q.right = right;
        for (QChar s : rightSigns)
            q.rightSigns << kindSign(*kindOfSign(s));
        // A single number on the right needs no evaluation.
        const auto value = right.size() == 1 ? std::optional(right[0]) : evaluate(right, q.rightSigns);
        if (!left || !value)
            return std::nullopt;
        q.result = *left;
        q.rightValue = *value;
        // The answer stores the relation character's code, so it fits the int answer field.
        q.answer = relationOf(q).unicode();
        return q;
    }
    }
    return std::nullopt;
}

std::optional<Question> makeQuestion(Kind kind, const QList<int> &operands,
                                     const QList<QChar> &signs, int blank)
{
    // blank may name the result (0) or any operand (1 to size).
    if (operands.size() < 2 || operands.size() > 3 || blank < 0 || blank > operands.size())
        return std::nullopt;
    const auto value = evaluate(operands, signs);
    if (!value)
        return std::nullopt;
    Question q;
    q.kind = kind;
    q.operands = operands;
    // evaluate has already refused a wrong sign count and unknown signs, so each dereference here
    // sees a known sign.
    for (QChar s : signs)
        q.signs << kindSign(*kindOfSign(s));
    q.blank = blank;
    q.result = *value;
    q.answer = blank == 0 ? *value : operands.at(blank - 1);
    return q;
}

QList<QChar> Answer::printedSigns() const
{
    // A stored kind outside 1 to 4 is clamped only to pick a fallback sign; question() refuses
    // such a kind outright.
    const Kind k = static_cast<Kind>(qBound(1, kind, 4));
    return signsFromAscii(signs, k, static_cast<int>(operands.size()));
}

std::optional<Question> Answer::question() const
{
    if (kind < 1 || kind > 4)
        return std::nullopt;
    QList<QChar> shownRight;
    if (!rightSigns.isEmpty()) {
        // Stored right-side signs, when present, must fill each gap and be known.
        if (rightSigns.size() != right.size() - 1)
            return std::nullopt;
        for (QChar c : rightSigns) {
            const auto k = kindOfSign(c);
            if (!k)
                return std::nullopt;
            shownRight << kindSign(*k);
        }
    }
    return makeQuestion(static_cast<Kind>(kind), operands, printedSigns(), blank, form, brackets,
                        right, shownRight);
}

Answer answerOf(const Question &question)
{
    Answer a;
    a.kind = static_cast<int>(question.kind);
    a.operands = question.operands;
    // Signs go back to ASCII, the form that printedSigns and question() read.
    a.signs = asciiSigns(question.signs);
    a.blank = question.blank;
    a.form = question.form;
    a.brackets = question.brackets;
    a.right = question.right;
    a.rightSigns = asciiSigns(question.rightSigns);
    return a;
}

} // namespace sumwick::engine
