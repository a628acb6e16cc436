#pragma once

// The command line: --help, --version and --export-history FILE [--child NAME], which run
// without a window. Nothing here changes what the window does.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sumwick::app {

// The exit code of a command-line run, or none when the window is to start (no options).
// dataRoot finds the data tree as the window does, making nothing (app::dataRoot(false)).
std::optional<int> runCommandLine(int argc, char *argv[], const std::function<QString()> &dataRoot);

// Writes the history below dataRoot to file as CSV, every child's rows or only those of the
// child named (by name, else by number). With two or more children the CSV ends in the
// column child. 0 written, 1 history unreadable or file not written, 2 no such child.
int exportHistory(const QString &file, const QString &dataRoot,
                  const std::optional<QString> &child);

} // namespace sumwick::app
