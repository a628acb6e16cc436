/*
 * Builds the environment the window runs in from the system: the real clock second, a clock-seeded
 * random source, modal message boxes and the desktop's URL opener.
 */
#include "sumwick/form/formenv.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

namespace sumwick::form {

std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, const QString &title,
                                              const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                                             parent);
    // The window speaks Chinese, so its one button does too.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    return box;
}

FormEnv FormEnv::system()
{
    FormEnv env;
    env.secondOfMinute = [] { return QTime::currentTime().second(); };
    env.random = std::make_shared<engine::ClockRandom>();
    env.messageBox = [](QWidget *parent, const QString &title, const QString &text) {
        // exec blocks until the box is closed, and the box is destroyed when the statement ends.
        createMessageBox(parent, title, text)->exec();
    };
    env.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return env;
}

} // namespace sumwick::form
