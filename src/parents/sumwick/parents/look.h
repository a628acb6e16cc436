#pragma once

// What every screen of the corner shares in its look: the reading face and the title its
// message boxes carry.

#include <QFont>
#include <QString>
#include <QWidget>

namespace sumwick::parents {

inline const QString cornerTitle = QStringLiteral("家长园地");

// The program's face falls back on the carried Chinese face, which is bold. Tables and
// reports read better in a regular Chinese face, where the desktop has one; the carried
// face stays the last resort. `scale` enlarges the point size.
QFont readingFont(qreal scale = 1.0);

// A view as a window of its own over its parent: with its title, in the parent's font (a
// window does not take its parent's).
void makeWindow(QWidget *view, const QString &title);
// Shows a window that goes once closed; returns it.
template <class W>
W *showOwned(W *window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace sumwick::parents
