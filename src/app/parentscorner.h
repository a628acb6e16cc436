#pragma once

// The parents' corner and Qt Charts with it are loaded when a parent first opens the door:
// a child's start never pays for them.

#include "sumwick/parents/module.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace sumwick::app {

class Session;

class ParentsCorner {
public:
    // school: class mode's line for the corner; unset without class mode.
    ParentsCorner(QString modulePath, Session &session, parents::SchoolStatus school);

    // Opens the gate over a child's game window. The window's own store is the one that
    // clears or moves a damaged history aside. A module that does not load is said once in a
    // message box; the game goes on.
    void open(QWidget *window, const QString &dataRoot, int child);
    // A homework file the program was opened with: the gate, the child, then the file.
    void openHomework(QWidget *window, const QString &dataRoot, const QString &file);

private:
    QString modulePath_;
    Session &session_;
    parents::SchoolStatus school_;
    parents::OpenParents open_ = nullptr;
    // The module's symbol; nullptr and a message box when it does not load.
    QFunctionPointer symbol(QWidget *window, const char *name);
};

} // namespace sumwick::app
