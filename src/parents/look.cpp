/*
 * Shared look for the parents' windows: the reading font, and turning a widget into a titled
 * top-level window with its parent's font.
 */
#include "sumwick/parents/look.h"

#include "sumwick/platform/fonts.h"

namespace sumwick::parents {

QFont readingFont(qreal scale) {
    return platform::desktopFont(platform::Carried::Chinese, scale);
}

void makeWindow(QWidget *view, const QString &title) {
    view->setWindowFlag(Qt::Window);
    view->setWindowTitle(title);
    if (QWidget *parent = view->parentWidget())
        view->setFont(parent->font());
}

} // namespace sumwick::parents
