/*
 * Finds the parents' corner's entry points in its module file by name and calls them over the game
 * window. The open entry is looked up once and kept in open_, so later opens skip the look-up. The
 * homework entry is looked up again at each call. A failed look-up returns nullptr, and the caller
 * then does nothing.
 */
#include "parentscorner.h"

#include "session.h"
#include "sumwick/platform/modules.h"

#include <QMessageBox>

namespace sumwick::app {

ParentsCorner::ParentsCorner(QString modulePath, Session &session, parents::SchoolStatus school)
    : modulePath_(std::move(modulePath)), session_(session), school_(std::move(school))
{
}

QFunctionPointer ParentsCorner::symbol(QWidget *window, const char *name)
{
    QString why;
    const QFunctionPointer found = platform::moduleSymbol(modulePath_, name, &why);
    if (!found) {
        qWarning("sumwick: the parents' corner is not available: %s", qUtf8Printable(why));
        QMessageBox::warning(window, QStringLiteral("家长园地"),
                             QStringLiteral("家长园地现在打不开：程序缺少它的组件。"
                                            "请重新安装本程序。"));
    }
    return found;
}

void ParentsCorner::openHomework(QWidget *window, const QString &dataRoot, const QString &file)
{
    if (auto *open = reinterpret_cast<parents::OpenHomework>(symbol(window, parents::openHomeworkSymbol)))
        open(window, dataRoot, file);
}

void ParentsCorner::open(QWidget *window, const QString &dataRoot, int child)
{
    if (!open_) {
        open_ = reinterpret_cast<parents::OpenParents>(symbol(window, parents::openParentsSymbol));
        if (!open_)
            return;
    }
    // The store goes over as a callback, so each call asks the session for the store it holds at
    // that moment.
    open_(window, dataRoot, child, [this] { return session_.store(); }, school_);
}

} // namespace sumwick::app
