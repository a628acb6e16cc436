#pragma once

// The running program, in one place: everything that lives while it runs is a member here,
// made in start() in the order the first frame needs it and gone in the reverse order.
//
//   single-copy lock, session bus worker      start-up services (platform)
//   session                                   who plays, their files, the history, 智能练习
//   school configuration, class mode          only with school.ini; the roster, the sender
//   sound                                     the module, loaded after the first frame
//   parents' corner                           the module, loaded at the first opening
//   the window's hooks                        the session's, the corner, the data root
//   the picker (family or class) or the game window, which get the hooks through FormEnv
//
// The window paints first; the data files, the web engine and then sound follow in the turns
// of the event loop after its first frame.

#include "classmode.h"
#include "family.h"
#include "parentscorner.h"
#include "session.h"
#include "sessionhooks.h"
#include "soundhooks.h"
#include "sumwick/app/paths.h"
#include "sumwick/form/mainform.h"
#include "sumwick/platform/sessionbus.h"
#include "sumwick/school/config.h"

#include <QLockFile>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace sumwick::app {

class Application : public QObject {
    Q_OBJECT
public:
    // The addresses compiled into the executable (a test build points them elsewhere).
    struct Addresses {
        QUrl home;
        QUrl report;
    };

    // What must be set before the QApplication is made: graphics, the messages let through.
    static void beforeQApplication();

    explicit Application(Addresses addresses);
    ~Application() override;

    // Takes the single-copy lock and shows the first window. False when another copy of this
    // program runs for this user: the caller ends at once.
    bool start();
    // Once the first window has painted: the gate, the child, then this homework file.
    void openHomeworkLater(const QString &file);

signals:
    // The first window (the game or the picker) has painted its first frame.
    void firstFramePainted();

private:
    void readSchoolConfig();
    void startPicker(const QList<storage::Child> &family);
    void startWindow();
    std::unique_ptr<form::MainForm> makeWindow();
    form::FormEnv windowEnv();
    class WindowHooks;
    // The modules the first frame does not need, in the turns after it.
    void afterFirstFrame(QObject *window);

    const Addresses addresses_;
    std::optional<platform::SessionBusEarly> sessionBus_;
    std::unique_ptr<QLockFile> lock_;
    ProgramLayout layout_;
    Session session_;
    std::optional<school::Config> school_;
    QString schoolProblem_; // the line for the corner when school.ini has a fault
    std::unique_ptr<ClassMode> classMode_;
    SoundHooks sound_{session_};
    std::unique_ptr<ParentsCorner> corner_;
    std::unique_ptr<WindowHooks> hooks_;
    // One of the two: the picker with the window of the child picked, or the window alone.
    std::unique_ptr<FamilyStart> family_;
    std::unique_ptr<form::MainForm> window_;
};

} // namespace sumwick::app
