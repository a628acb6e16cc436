#pragma once

#include <QString>
#include <optional>

namespace sumwick::engine {

// The value a question's captions stand for: (a op b) op c. Sums, differences and products
// are 16-bit whole numbers; nullopt when a partial or the final result leaves that range,
// or when a caption is not a number. Quotients are doubles.
std::optional<double> expectedValue(int kind, const QString &a, const QString &b,
                                    const QString &c);

// The exercise kind 1..4 held in JSClass, compared as a number; nullopt for anything else.
std::optional<int> kindOf(const QString &jsClass);

// True when the typed answer equals the expected value. An answer that is not a number,
// and a question whose value cannot be computed, are never right.
bool isRight(int kind, const QString &a, const QString &b, const QString &c,
             const QString &answer);

// The key filter of the three number boxes: digits and Backspace pass, nothing else.
bool keyAllowed(int code);

} // namespace sumwick::engine
