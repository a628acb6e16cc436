/*
 * Marks a typed answer against a question given as text. A kind code 1–4 selects +, −, × or ÷, and
 * the three operand texts are parsed as 16-bit integers. The expected value is worked left to
 * right as (a op b) op c. For sums, differences and products, each step must stay within
 * −32768..32767, otherwise there is no expected value. isRight requires the parsed answer to equal
 * the expected value exactly.
 */
#include "sumwick/engine/judge.h"

#include "sumwick/engine/integer.h"

namespace sumwick::engine {

namespace {

std::optional<int> fits(long long v)
{
    if (v < -32768 || v > 32767)
        return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

std::optional<double> expectedValue(int kind, const QString &a, const QString &b,
                                    const QString &c)
{
    const auto x = toInteger(a), y = toInteger(b), z = toInteger(c);
    if (!x || !y || !z)
        return std::nullopt;
    std::optional<int> first;
    switch (kind) {
    case 1:
        first = fits(static_cast<long long>(*x) + *y);
        if (!first)
            return std::nullopt;
        if (auto r = fits(static_cast<long long>(*first) + *z))
            return *r;
        return std::nullopt;
    case 2:
        first = fits(static_cast<long long>(*x) - *y);
        if (!first)
            return std::nullopt;
        if (auto r = fits(static_cast<long long>(*first) - *z))
            return *r;
        return std::nullopt;
    case 3:
        first = fits(static_cast<long long>(*x) * *y);
        if (!first)
            return std::nullopt;
        if (auto r = fits(static_cast<long long>(*first) * *z))
            return *r;
        return std::nullopt;
    case 4:
        // A zero divisor only comes from hand-made captions; such a question has no answer.
        if (*y == 0 || *z == 0)
            return std::nullopt;
        // Division is done in doubles, so the expected value can be fractional. For example, 7, 2,
        // 2 gives 1.75, and only an answer that parses to 1.75 matches.
        return (static_cast<double>(*x) / static_cast<double>(*y)) / static_cast<double>(*z);
    default:
        return std::nullopt;
    }
}

std::optional<int> kindOf(const QString &jsClass)
{
    const auto v = toDouble(jsClass);
    if (!v)
        return std::nullopt;
    // Any number text equal to 1–4 is accepted, so "2.0" and " 3 " give kinds 2 and 3, while "2.5"
    // gives none.
    for (int k = 1; k <= 4; ++k)
        if (*v == k)
            return k;
    return std::nullopt;
}

bool isRight(int kind, const QString &a, const QString &b, const QString &c,
             const QString &answer)
{
    const auto given = toDouble(answer);
    const auto expected = expectedValue(kind, a, b, c);
    return given && expected && *given == *expected;
}

bool keyAllowed(int code)
{
    // Passes codes 48–57 and code 8; every other code fails, including negative ones.
    return !((code < 48 && code != 8) || code > 57);
}

} // namespace sumwick::engine
