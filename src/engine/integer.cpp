#include "sumwick/engine/integer.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace sumwick::engine {

double roundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless
    // someone changed it; make that explicit rather than trust the caller's state.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    if (saved != FE_TONEAREST)
        std::fesetround(saved);
    return r;
}

std::optional<double> toDouble(QStringView text)
{
    // Built once. Accepts text such as " -3.5e2 ", "7." and ".5"; refuses "1,000", "0x10" and
    // "1e".
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)[ \\t]*$"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Integer> toInteger(QStringView text)
{
    const auto v = toDouble(text);
    if (!v)
        return std::nullopt;
    const double r = roundHalfEven(*v);
    // For example, 2.5 rounds to 2 and 3.5 to 4. 32767.4 becomes 32767 and is kept, while 32767.5
    // becomes 32768 and is refused.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<Integer>(r);
}

std::optional<Integer> toInteger(const QByteArray &latin1)
{
    return toInteger(QString::fromLatin1(latin1));
}

QString numberText(int value)
{
    return QString::number(value);
}

} // namespace sumwick::engine
