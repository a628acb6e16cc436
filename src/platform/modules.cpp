/*
 * Resolves one exported function of a module file by path. On failure it says whether the file is
 * absent or the loader refused it.
 */
#include "sumwick/platform/modules.h"

#include <QDir>
#include <QFileInfo>

namespace sumwick::platform {

QFunctionPointer moduleSymbol(const QString &modulePath, const char *symbol, QString *why)
{
    QLibrary lib(modulePath);
    const QFunctionPointer found = lib.resolve(symbol);
    // `why` is written only on failure and must then be non-null.
    if (!found)
        *why = QFileInfo::exists(modulePath)
                   ? lib.errorString()
                   : QDir::toNativeSeparators(modulePath) + QStringLiteral(" is missing");
    return found;
}

} // namespace sumwick::platform
