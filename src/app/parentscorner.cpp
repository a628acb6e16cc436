#include "parentscorner.h"

#include "session.h"
#include "sumwick/platform/modules.h"

#include <QMessageBox>

namespace sumwick::app {

ParentsCorner::ParentsCorner(QString modulePath, Session &session, parents::SchoolStatus school)
    : modulePath_(std::move(modulePath)), session_(session), school_(std::move(school))
{
}

void ParentsCorner::open(QWidget *window, const QString &dataRoot, int child)
{
    if (!open_) {
        QString why;
        open_ = reinterpret_cast<parents::OpenParents>(
            platform::moduleSymbol(modulePath_, parents::openParentsSymbol, &why));
        if (!open_) {
            qWarning("sumwick: the parents' corner is not available: %s", qUtf8Printable(why));
            QMessageBox::warning(window, QStringLiteral("家长园地"),
                                 QStringLiteral("家长园地现在打不开：程序缺少它的组件。"
                                                "请重新安装本程序。"));
            return;
        }
    }
    open_(window, dataRoot, child, [this] { return session_.store(); }, school_);
}

} // namespace sumwick::app
