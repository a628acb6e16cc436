#pragma once

#include "sumwick/engine/random.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace sumwick::form {

class GameHooks;

// Everything the tests must control comes in through this: the clock's second, the random
// source, the folders and modules, the addresses, the message box and the opener. What goes
// beyond the window's own rules comes through `hooks`.
struct FormEnv {
    // The second of the current minute, 0..59.
    std::function<int()> secondOfMinute;
    std::shared_ptr<engine::RandomSource> random;
    // The folder that holds the data tree "inc".
    QString dataRoot;
    // Who plays: the child's number in the family. Its settings and counter are its own.
    int child = 1;
    QUrl reportUrl;
    QUrl homeUrl;
    // A modal message with an OK button only and no icon.
    std::function<void(QWidget *parent, const QString &title, const QString &text)> messageBox;
    std::function<void(const QUrl &)> openUrl;
    // The web engine module; empty to run without one.
    QString browserModule;
    // The usage report's module, loaded when a report is due.
    QString reportModule;
    // Not owned; it outlives the window. Unset: nothing beyond the window's own rules.
    GameHooks *hooks = nullptr;

    // The real clock, random source, message box and opener.
    static FormEnv system();
};

// The program's message box: OK only, no icon, the button in Chinese.
std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, const QString &title,
                                              const QString &text);

} // namespace sumwick::form
