#include "sumwick/parents/look.h"

#include <QApplication>

namespace sumwick::parents {

QFont readingFont(qreal scale) {
    QFont f = QApplication::font();
    const QString carried = QStringLiteral("Sumwick CJK");
    QStringList families = f.families();
    if (families.isEmpty())
        families << f.family();
    families.removeAll(carried);
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC")
             << QStringLiteral("Microsoft YaHei") << QStringLiteral("PingFang SC") << carried;
    f.setFamilies(families);
    if (scale != 1.0 && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

} // namespace sumwick::parents
