#pragma once

#include <QLibrary>
#include <QString>

namespace sumwick::platform {

// A symbol of one of the program's modules, which stays loaded for good. Null when the module
// is missing or cannot be loaded; `why` then says which, in one line for stderr.
QFunctionPointer moduleSymbol(const QString &modulePath, const char *symbol, QString *why);

} // namespace sumwick::platform
