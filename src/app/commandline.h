#pragma once

// The command line: --help, --version, --export-history FILE [--child NAME] and
// --worksheet SET.ini --sheets N [--questions 50|100] [--first NUMBER] OUT.pdf, which run
// without a window. Nothing here changes what the window does.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sumwick::app {

// `sumwick --class` alone: the teacher's 班级 page in a window of its own (classdoor.h). With
// anything else on the line it is a usage error, as any unknown option.
bool isClassDoor(int argc, char *argv[]);

// `sumwick FILE`, one argument that is no option: a homework file to open once the window is
// up (the desktop's "open with"). The path, or none.
std::optional<QString> homeworkArgument(int argc, char *argv[]);

// The exit code of a command-line run, or none when the window is to start (no options).
// dataRoot finds the data tree as the window does, making nothing (app::dataRoot(false)).
std::optional<int> runCommandLine(int argc, char *argv[], const std::function<QString()> &dataRoot);

// Writes the history below dataRoot to file as CSV, every child's rows or only those of the
// child named (by name, else by number). With two or more children the CSV ends in the
// column child. 0 written, 1 history unreadable or file not written, 2 no such child.
int exportHistory(const QString &file, const QString &dataRoot,
                  const std::optional<QString> &child);

// Prints worksheets of a practice set file into a PDF, from the arguments after the program's
// name (the --worksheet line). 0 written; 2 with one line on stderr naming what is wrong (an
// option, a number, a set that cannot be read or allows no question, a file not written),
// and no file left. beforeDrawing runs once all of that is found good, before the first
// page is drawn, which needs a QGuiApplication.
int printWorksheets(const QStringList &args, const std::function<void()> &beforeDrawing = {});

} // namespace sumwick::app
