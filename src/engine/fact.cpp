/*
 * Builds, hashes, prints and checks the facts that a child's answers practise. factOf keeps a
 * fact's signs only when they differ from the kind's own, and factSigns expands them back, so a
 * sum with a single kind stores no signs. factText prints a fact, factQuestion rebuilds a question
 * from it, and canAsk decides whether it still fits a range.
 */
#include "sumwick/engine/fact.h"

#include <algorithm>

namespace sumwick::engine {

size_t qHash(const Fact &fact, size_t seed)
{
    // A plain fact hashes only its kind, operands and signs; any other fact also mixes in its
    // form, brackets and right side.
    if (fact.form == Form::Plain && fact.brackets == Brackets::None && fact.right.isEmpty())
        return qHashMulti(seed, fact.kind, fact.operands, fact.signs);
    return qHashMulti(seed, fact.kind, fact.operands, fact.signs, int(fact.form), int(fact.brackets),
                      fact.right, fact.rightSigns);
}

bool Fact::newForm() const
{
    if (form != Form::Plain || brackets != Brackets::None)
        return true;
    // Empty stored signs mean the kind's own sign throughout, which never mixes levels. Example:
    // stored "+x" over 3, 4, 5 mixes levels, so the fact is a new form.
    if (operands.size() != 3 || signs.isEmpty())
        return false;
    const QList<QChar> s = factSigns(*this);
    return signLevel(s.value(0)) != signLevel(s.value(1));
}

Fact factOf(const Answer &answer)
{
    Fact f{answer.kind, answer.operands, {}};
    if (validKind(answer.kind)) {
        const QString own = asciiSigns(kindSigns(static_cast<Kind>(answer.kind),
                                                 static_cast<int>(answer.operands.size())));
        const QString shown = asciiSigns(answer.printedSigns());
        // Example: an addition of three with shown "++" matches its own signs and stores nothing,
        // while "+-" is stored.
        if (shown != own)
            f.signs = shown;
    }
    f.form = answer.form;
    f.brackets = answer.brackets;
    // Only a compare fact keeps a right side.
    if (answer.form == Form::Compare) {
        f.right = answer.right;
        f.rightSigns = answer.rightSigns;
    }
    return f;
}

QList<QChar> factSigns(const Fact &fact)
{
    const Kind k = static_cast<Kind>(qBound(1, fact.kind, 4));
    return signsFromAscii(fact.signs, k, static_cast<int>(fact.operands.size()));
}

QString factText(const Fact &fact)
{
    if (!validKind(fact.kind))
        return QStringLiteral("?");
    const auto side = [](const QList<int> &numbers, const QList<QChar> &signs, Brackets brackets) {
        QString text;
        for (int i = 0; i < numbers.size(); ++i) {
            if (i > 0) {
                const QChar s = signs.value(i - 1);
                // A stored ASCII minus is printed as the printed minus sign.
                text += QLatin1Char(' ') + (s == QLatin1Char('-') ? QChar(0x2212) : s) +
                        QLatin1Char(' ');
            }
            // Brackets apply only to three numbers: First wraps the first two and Last the last
            // two, as in (a s b) s c or a s (b s c).
            if (numbers.size() == 3 && ((i == 0 && brackets == Brackets::First) ||
                                        (i == 1 && brackets == Brackets::Last)))
                text += QLatin1Char('(');
            text += QString::number(numbers.at(i));
            if (numbers.size() == 3 && ((i == 1 && brackets == Brackets::First) ||
                                        (i == 2 && brackets == Brackets::Last)))
                text += QLatin1Char(')');
        }
        return text;
    };
    QString text = side(fact.operands, factSigns(fact), fact.brackets);
    if (fact.form == Form::Compare && !fact.right.isEmpty()) {
        const Kind k = static_cast<Kind>(fact.kind);
        text += QStringLiteral(" \u25CB ") +
                side(fact.right, signsFromAscii(fact.rightSigns, k, int(fact.right.size())),
                     Brackets::None);
    }
    return text;
}

std::optional<Question> factQuestion(const Fact &fact)
{
    if (!validKind(fact.kind))
        return std::nullopt;
    // Old-form facts rebuild through the short makeQuestion with their expanded signs; new forms
    // also carry their form, brackets and right side, with blank 0.
    if (!fact.newForm())
        return makeQuestion(static_cast<Kind>(fact.kind), fact.operands, factSigns(fact));
    QList<QChar> rightSigns;
    for (QChar c : fact.rightSigns) {
        const auto k = kindOfSign(c);
        if (!k)
            return std::nullopt;
        rightSigns << kindSign(*k);
    }
    return makeQuestion(static_cast<Kind>(fact.kind), fact.operands, factSigns(fact), 0, fact.form,
                        fact.brackets, fact.right, rightSigns);
}

bool canAsk(const Fact &fact, int range)
{
    // A new-form fact only has to be buildable; its numbers are not checked against the range.
    if (fact.newForm())
        return factQuestion(fact).has_value();
    const QList<int> &o = fact.operands;
    if (o.size() != 2 && o.size() != 3)
        return false;
    const bool three = o.size() == 3;
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!fact.signs.isEmpty()) {
        // Mixed signs come from a practice set: only + and − mix.
        const QList<QChar> signs = factSigns(fact);
        int value = o[0];
        for (int i = 0; i < o.size(); ++i) {
            if (!within(o[i], 0, range))
                return false;
            if (i == 0)
                continue;
            const QChar s = signs.at(i - 1);
            if (s != QLatin1Char('+') && s != QLatin1Char('-'))
                return false;
            value += s == QLatin1Char('+') ? o[i] : -o[i];
            if (value < 0 || value > 32767)
                return false;
        }
        return true;
    }
    switch (fact.kind) {
    case 1: // each operand drawn from 0..range
        return std::all_of(o.cbegin(), o.cend(), [&](int v) { return within(v, 0, range); });
    case 2: // each one taken from what is left of the one before
        // Example: 9 - 4 - 6 fails, since 6 is more than the 5 left.
        return within(o[0], 0, range) && within(o[1], 0, o[0]) &&
               (!three || within(o[2], 0, o[0] - o[1]));
    case 3: // a drawn 0 becomes 1
        return std::all_of(o.cbegin(), o.cend(),
                           [&](int v) { return within(v, 1, std::max(1, range)); });
    case 4: // a dividend up to range + 1, each divisor dividing what is left
        // Example: with range 20, 12 / 3 / 2 passes, because 12 lies in 1..21, 3 divides 12 and 2
        // divides 4.
        return within(o[0], 1, range + 1) && o[1] >= 1 && o[0] % o[1] == 0 &&
               (!three || (o[2] >= 1 && (o[0] / o[1]) % o[2] == 0));
    }
    return false;
}

} // namespace sumwick::engine
