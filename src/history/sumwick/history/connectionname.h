#pragma once

// Qt keeps one list of SQL connections per process, by name: every connection the program
// opens (the history's, the school's) takes a fresh name from here.

#include <QString>

namespace sumwick::history {

// "sumwick-<role>-<copy>-<n>": never the same twice in a process, even between the copies
// of this library in the program and in the parents' module.
QString newConnectionName(QStringView role);

} // namespace sumwick::history
