#pragma once

// The parents' corner as the program loads it: a module of its own, so that Qt Charts and the
// corner's code are mapped only once a grown-up opens the door. This header names the one
// symbol the module exports and includes nothing of the corner.

#include <functional>

class QString;
class QWidget;

namespace sumwick::history {
class Store;
}
namespace sumwick::school {
struct Config;
}

namespace sumwick::parents {

// The game window's own history store (see CornerEnv::store).
using WindowStore = std::function<history::Store *()>;
// Class mode's line for the corner (CornerEnv::schoolStatus); unset without class mode.
using SchoolStatus = std::function<QString()>;

// Opens the gate over the game window of a child (1 for the first), and the corner after a
// right answer.
using OpenParents = void (*)(QWidget *gameWindow, const QString &dataRoot, int child,
                             const WindowStore &store, const SchoolStatus &school);
inline constexpr const char *openParentsSymbol = "sumwick_open_parents";

// A homework file opened with the program (`sumwick FILE`): the gate over `window`, then which
// child (where there are two or more), then the corner's 作业 dialog opening the file.
using OpenHomework = void (*)(QWidget *window, const QString &dataRoot, const QString &file);
inline constexpr const char *openHomeworkSymbol = "sumwick_open_homework";
// The teacher's 班级 page in a window of its own (sumwick --class), for the server school.ini
// names: no game window under it, no gate, and no child's data. The window deletes itself
// when closed.
using OpenClass = QWidget *(*)(const school::Config &school);
inline constexpr const char *openClassSymbol = "sumwick_open_class";

} // namespace sumwick::parents
