#pragma once

// The command line: --help, --version and --export-history FILE, which run without a
// window. Nothing here changes what the window does.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sumwick::app {

// The exit code of a command-line run, or none when the window is to start (no options).
// dataRoot finds the data tree exactly as the window does.
std::optional<int> runCommandLine(int argc, char *argv[], const std::function<QString()> &dataRoot);

} // namespace sumwick::app
