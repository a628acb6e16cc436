#pragma once

// What every screen of the corner shares in its look: the reading face and the title its
// message boxes carry.

#include <QFont>
#include <QString>

namespace sumwick::parents {

inline const QString cornerTitle = QStringLiteral("家长园地");

// The program's face falls back on the carried Chinese face, which is bold. Tables and
// reports read better in a regular Chinese face, where the desktop has one; the carried
// face stays the last resort. `scale` enlarges the point size.
QFont readingFont(qreal scale = 1.0);

} // namespace sumwick::parents
