#pragma once

// The command line: --help, --version and --export-history FILE, which run without a
// window. Nothing here changes what the window does.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sumwick::app {

// The exit code of a command-line run, or none when the window is to start (no options).
// dataRoot finds the data tree as the window does, making nothing (findDataRoot).
// Where the window keeps its data tree, found without making a folder or a file.
QString findDataRoot();

std::optional<int> runCommandLine(int argc, char *argv[], const std::function<QString()> &dataRoot);

} // namespace sumwick::app
