/*
 * Draws the three operands of an older-style question for one kind, using a RandomSource and a
 * range. kindInfo returns fixed text entries for kind values 1–4. Addition draws three values from
 * the range. Subtraction draws b as a fraction of a and c as a fraction of a − b. Multiplication
 * turns zeros into 1. Division draws a dividend in 1..range+1 and then finds divisors by trial.
 * questionRange and timeLimitMs read setting text and fall back to 20 and 20000 ms when the text
 * is not a number.
 */
#include "sumwick/engine/operands.h"

#include "sumwick/engine/integer.h"

#include <algorithm>
#include <cmath>

namespace sumwick::engine {

const KindInfo &kindInfo(Kind kind)
{
    static const KindInfo infos[4] = {
        {QStringLiteral("1"), QStringLiteral("数字相加"), QStringLiteral("+"), QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("数字相减"), QStringLiteral("-"), QStringLiteral("0")},
        {QStringLiteral("3"), QStringLiteral("数字相乘"), QStringLiteral("x"), QStringLiteral("1")},
        {QStringLiteral("4"), QStringLiteral("数字相除"), QStringLiteral("/"), QStringLiteral("1")},
    };
    // The kind must be 1–4, which map to infos[0..3].
    return infos[static_cast<int>(kind) - 1];
}

double rangeDraw(double range, RandomSource &rng)
{
    const double r = rng.next();
    return roundHalfEven(r * range);
}

namespace {

// The last of `count` draws of Round(r * n) + 1 that divides n, or 1 when none does.
double lastDividingCandidate(double n, RandomSource &rng)
{
    double found = 0;
    // The loop makes as many draws as n's whole part, so an n below 1 makes none and the function
    // returns 1.
    const long long count = static_cast<long long>(n);
    const long long whole = static_cast<long long>(n);
    for (long long i = 0; i < count; ++i) {
        const double t = roundHalfEven(static_cast<double>(rng.next()) * n) + 1;
        if (whole % static_cast<long long>(t) == 0)
            found = t;
    }
    return found == 0 ? 1 : found;
}

} // namespace

Operands drawOperands(Kind kind, double range, RandomSource &rng)
{
    Operands o;
    switch (kind) {
    case Kind::Addition:
        o.a = rangeDraw(range, rng);
        o.b = rangeDraw(range, rng);
        o.c = rangeDraw(range, rng);
        break;
    case Kind::Subtraction: {
        o.a = rangeDraw(range, rng);
        if (o.a < 2)
            o.a = rangeDraw(range, rng); // one re-draw only; its result stands
        // b scales a, and c below scales a − b, so each later operand is a fraction of what
        // remains from the earlier ones.
        o.b = roundHalfEven(static_cast<double>(rng.next()) * o.a);
        const auto d = static_cast<float>(o.a - o.b);
        // The product is taken in single precision before rounding.
        const float product = d * rng.next();
        o.c = roundHalfEven(static_cast<double>(product));
        break;
    }
    case Kind::Multiplication:
        for (double *v : {&o.a, &o.b, &o.c}) {
            *v = rangeDraw(range, rng);
            if (*v == 0)
                *v = 1;
        }
        break;
    case Kind::Division: {
        o.a = rangeDraw(range, rng) + 1;
        o.b = lastDividingCandidate(o.a, rng);
        // b divides a, so q is a whole number; the second search then looks for a divisor of that
        // quotient. For example, a = 12 and b = 3 give q = 4.
        const double q = o.a / o.b;
        o.c = lastDividingCandidate(q, rng);
        break;
    }
    }
    return o;
}

double questionRange(const QString &text)
{
    const auto v = toInteger(text);
    if (!v)
        return 20;
    // The parsed value is clamped into 0..999, so "-5" becomes 0 and "5000" becomes 999.
    return std::clamp<double>(*v, 0, 999);
}

int timeLimitMs(const QString &text)
{
    const auto v = toInteger(text);
    if (!v)
        return 20000;
    return std::max<int>(*v, 0) * 1000;
}

} // namespace sumwick::engine
