#pragma once

// What the corner is given: where the data lives, the child at the game, the clock, and the
// dialogs it asks through. Tests hand in their own; the module hands in the system's.

#include "sumwick/engine/clock.h"
#include "sumwick/history/history.h"
#include "sumwick/school/config.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace sumwick::parents {

struct CornerEnv {
    // The folder that holds the data tree "inc".
    QString dataRoot;
    // The child at the game window the corner was opened over.
    int child = 1;
    // What "now" and "today" are for every figure and sheet: the wall clock, or a test's. The
    // clock outlives the corner and every window opened from it.
    const engine::Clock *clock = &engine::systemClock();
    QDateTime now() const { return clock->now(); }
    QDate today() const { return clock->today(); }
    // Where to save a file; empty when the parent cancels. `suggested` is the file's name,
    // or the whole path the dialog starts at (see rememberSaveFolder).
    std::function<QString(QWidget *parent, const QString &title, const QString &suggested,
                          const QString &filter)>
        saveFileName;
    // A question with a yes button named `yes` and a cancel button; true for yes.
    std::function<bool(QWidget *parent, const QString &title, const QString &text,
                       const QString &yes)>
        confirm;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> message;
    // The game window's own history store, the one that writes, clears and moves a damaged
    // file aside. Unset: the corner opens one of its own when it must change the file.
    std::function<history::Store *()> store;
    // Class mode: how this PC stands with the school's server (or what is wrong with its
    // school.ini), one line in Chinese; unset or empty without class mode.
    std::function<QString()> schoolStatus;
    // Class mode: the school's server as school.ini names it, for the teacher's 班级 page;
    // unset without a sound school.ini.
    std::function<std::optional<school::Config>()> schoolConfig;
    // Opens the teacher's 班级 page over the corner (the teacher library's); unset, the corner
    // offers no such page.
    std::function<void(const CornerEnv &env, const school::Config &school, QWidget *over)> openClassPage;

    // The system date, the platform's file dialog and message boxes.
    static CornerEnv system(const QString &dataRoot);
};

// The user's documents folder; their home folder where there is none.
QString documentsFolder();

// The same environment, whose save dialogs start in the documents folder, then in the
// folder the last file was saved to through it or any copy of it: one run of the corner
// remembers, the next starts afresh. A file name becomes a whole path before the dialog.
CornerEnv rememberSaveFolder(CornerEnv env);

} // namespace sumwick::parents
