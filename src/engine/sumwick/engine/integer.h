#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace sumwick::engine {

// The 16-bit whole number that every stored value and control text passes through.
using Integer = std::int16_t;

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double x);

// Text to Integer: blanks around the number are accepted, a fraction is rounded half to
// even. Empty text, text that is not a number and values outside -32768..32767 give nullopt.
std::optional<Integer> toInteger(QStringView text);
std::optional<Integer> toInteger(const QByteArray &latin1);

// Text to Double with the same grammar but no range limit; nullopt when not a number.
std::optional<double> toDouble(QStringView text);

// Decimal digits with a leading "-" when negative; no blanks, no leading zeros.
QString numberText(int value);

} // namespace sumwick::engine
