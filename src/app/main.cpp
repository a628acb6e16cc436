#include "classmode.h"
#include "commandline.h"
#include "family.h"
#include "session.h"
#include "soundhooks.h"
#include "sumwick/app/paths.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/form/mainform.h"
#include "sumwick/platform/modules.h"
#include "sumwick/form/pictures.h"
#include "sumwick/platform/qttranslation.h"
#include "sumwick/platform/sessionbus.h"
#include "sumwick/platform/startuptrace.h"
#include "sumwick/parents/module.h"
#include "sumwick/school/config.h"
#include "sumwick/storage/children.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// One copy per program folder and user: a second start of the same program ends at once.
// The user is part of the key, since a lock left in the shared temp folder by one user
// could not be taken over by another on a shared PC.
QString lockPath(const QString &programFolder)
{
    const QByteArray key = QCryptographicHash::hash(
        (QDir(programFolder).canonicalPath() + QLatin1Char('\n') + QDir::homePath()).toUtf8(),
        QCryptographicHash::Sha1);
    return QDir::temp().filePath(QStringLiteral("sumwick-") +
                                 QString::fromLatin1(key.toHex().left(16)) +
                                 QStringLiteral(".lock"));
}

// The family of this data tree, read before the first frame only when a family file is
// there: one child (the usual case) costs a file test and starts as it always did.
QList<sumwick::storage::Child> familyBeforeFirstFrame() {
    if (!QFileInfo::exists(sumwick::storage::childrenPath(sumwick::app::dataRoot(false))))
        return {};
    return sumwick::storage::readChildren(sumwick::app::dataRoot());
}

QtMessageHandler passOn = nullptr;

// Every start would print the same notices about graphics: the program switches GL off
// itself and the web engine draws in software, so they tell a user nothing but look like
// a failure. Everything else passes.
void quietGraphicsNotices(QtMsgType type, const QMessageLogContext &context,
                          const QString &message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(
             QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")) ||
         message.trimmed() == QLatin1String("No suitable graphics backend found")))
        return;
    passOn(type, context, message);
}

// The parents' corner and Qt Charts with it are loaded when a parent first opens the door:
// a child's start never pays for them.
void openParents(const QString &modulePath, QWidget *window, const QString &dataRoot, int child,
                 const sumwick::parents::WindowStore &store,
                 const sumwick::parents::SchoolStatus &school)
{
    static sumwick::parents::OpenParents open = nullptr;
    if (!open) {
        QString why;
        open = reinterpret_cast<sumwick::parents::OpenParents>(
            sumwick::platform::moduleSymbol(modulePath, sumwick::parents::openParentsSymbol, &why));
        if (!open) {
            qWarning("sumwick: the parents' corner is not available: %s", qUtf8Printable(why));
            QMessageBox::warning(window, QStringLiteral("家长园地"),
                                 QStringLiteral("家长园地现在打不开：程序缺少它的组件。"
                                                "请重新安装本程序。"));
            return;
        }
    }
    open(window, dataRoot, child, store, school);
}

} // namespace

int main(int argc, char *argv[])
{
    sumwick::trace::mark("main() entered");
    // Options run without a window, so they need no display and no single-copy lock.
    if (const auto code = sumwick::app::runCommandLine(
            argc, argv, [] { return sumwick::app::dataRoot(false); }))
        return *code;

    // The web engine, loaded later, shares GL contexts and draws in software: school PCs
    // with old graphics drivers crash on the GPU paths, and a GL surface would make Qt
    // recreate the already visible window when the engine arrives.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    passOn = qInstallMessageHandler(quietGraphicsNotices);
    // The engine's report of its graphics set-up, printed at every start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));

    sumwick::trace::mark("command line checked");
    sumwick::platform::startFontconfig();
    QApplication app(argc, argv);
    sumwick::trace::mark("QApplication");
    const sumwick::platform::SessionBusEarly sessionBus;
    QApplication::setApplicationName(QStringLiteral("Sumwick"));
    // Ties the window to its menu entry, so the launcher shows it under the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(SUMWICK_APP_ID));

    const QString programFolder = QCoreApplication::applicationDirPath();
    QLockFile lock(lockPath(programFolder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;
    sumwick::trace::mark("single-copy lock");
    // Qt's own menus, dialogs and buttons in Chinese too. Without the file they stay English.
    sumwick::platform::installQtTranslation();
    sumwick::trace::mark("Qt's translation");

    sumwick::app::Session session;
    const sumwick::app::ProgramLayout layout = sumwick::app::currentLayout();

    // Class mode, when the school's file is there (a file test otherwise). A file with a
    // fault is said once here and in the corner; play goes on on this PC alone.
    std::optional<sumwick::school::Config> school;
    QString schoolProblem;
    if (const QString path =
            sumwick::school::configPath(layout.installed, sumwick::app::dataRoot(false));
        QFileInfo::exists(path)) {
        const sumwick::school::ConfigRead read = sumwick::school::readConfig(path);
        school = read.config;
        if (!school) {
            schoolProblem = read.line;
            std::fprintf(stderr, "sumwick: class mode is off: %s\n", qUtf8Printable(read.detail));
        }
    }
    std::unique_ptr<sumwick::app::ClassMode> classMode;
    if (school) {
        const QString root = sumwick::app::dataRoot();
        session.setDataRoot(root);
        classMode = std::make_unique<sumwick::app::ClassMode>(*school, root, session);
    }
    const sumwick::parents::SchoolStatus schoolStatus =
        classMode ? sumwick::parents::SchoolStatus([&classMode] { return classMode->statusLine(); })
        : !schoolProblem.isEmpty() ? sumwick::parents::SchoolStatus([schoolProblem] { return schoolProblem; })
                                   : sumwick::parents::SchoolStatus();

    // The corner over a child's game; the window's own store is the one that clears or moves
    // a damaged file aside.
    const QString parentsModule = layout.parentsModule;
    const auto openCorner = [&session, parentsModule, schoolStatus](int child) {
        return [&session, parentsModule, child, schoolStatus](QWidget *window,
                                                              const QString &dataRoot) {
            openParents(parentsModule, window, dataRoot, child,
                        [&session] { return session.store(); }, schoolStatus);
        };
    };
    sumwick::app::SoundHooks sound(session);
    const auto makeEnv = [&session, &sound, &openCorner, &layout] {
        sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
        env.locateData = [&session] {
            const QString root = sumwick::app::dataRoot();
            session.setDataRoot(root);
            return root;
        };
        sumwick::app::wire(env, session, &sound);
        env.loadDataAfterFirstFrame = true;
        env.homeUrl = QUrl(QStringLiteral(SUMWICK_HOME_URL));
        env.reportUrl = QUrl(QStringLiteral(SUMWICK_REPORT_URL));
        env.browserModule = layout.browserModule;
        env.reportModule = layout.reportModule;
        env.openParents = openCorner(session.child());
        env.child = session.child();
        return env;
    };

    // Sound comes last after the first frame: after the data files and the web engine, which
    // the window loads in the two turns of the event loop that follow it.
    const auto loadSoundAfterFirstFrame = [&sound, &layout](QObject *window) {
        QTimer::singleShot(0, window, [&sound, &layout, window] {
            QTimer::singleShot(0, window, [&sound, &layout, window] {
                QTimer::singleShot(0, window, [&sound, &layout] { sound.load(layout.soundModule); });
            });
        });
    };

    sumwick::trace::mark("session, layout, class mode file test");
    // A class: every start shows the roster; siblings: every start asks who plays.
    const auto family = classMode ? classMode->children() : familyBeforeFirstFrame();
    sumwick::trace::mark("family file read");
    const qreal dpr = app.devicePixelRatio();
    if (classMode || family.size() >= 2) {
        // What the picker's first frame draws is made on workers while it is built and
        // shown: the names face, the children's pictures. The game window's pictures wait
        // for that frame, so they take no time from it.
        sumwick::platform::preloadCarried(sumwick::platform::Carried::Names);
        QStringList pictures;
        for (const sumwick::storage::Child &c : family)
            pictures << sumwick::form::Picker::pictureName(c.picture);
        sumwick::form::preloadPictures(pictures, dpr);
        sumwick::trace::mark("workers started");
        sumwick::app::FamilyStart start(family, [&](int child) {
            session.setChild(child, true);
            return std::make_unique<sumwick::form::MainForm>(makeEnv());
        });
#ifdef SUMWICK_BENCH_FIRST_FRAME
        void benchPickerFirstFrame(sumwick::form::Picker &); // bench/sumwickhook.cpp
        benchPickerFirstFrame(start.picker());
#endif
        if (classMode)
            classMode->start(start);
        QObject::connect(&start.picker(), &sumwick::form::Picker::firstFramePainted,
                         &start.picker(), [&, dpr] {
                             sumwick::form::preloadPictures(
                                 sumwick::form::MainForm::firstFramePictures(), dpr);
                             loadSoundAfterFirstFrame(&start.picker());
                         },
                         Qt::SingleShotConnection);
        sumwick::trace::mark("picker built");
        start.start();
        sumwick::trace::mark("picker shown");
        return app.exec();
    }

    // The digits face and the pictures of the first frame are made on workers while the
    // window builds its controls.
    sumwick::platform::preloadCarried(sumwick::platform::Carried::Digits);
    sumwick::form::preloadPictures(sumwick::form::MainForm::firstFramePictures(), dpr);
    sumwick::trace::mark("workers started");
    sumwick::form::MainForm form(makeEnv());
    sumwick::trace::mark("window built");
#ifdef SUMWICK_BENCH_FIRST_FRAME
    void benchFirstFrame(sumwick::form::MainForm &); // bench/sumwickhook.cpp
    benchFirstFrame(form);
#endif
    QObject::connect(&form, &sumwick::form::MainForm::firstFramePainted, &form,
                     [&] { loadSoundAfterFirstFrame(&form); });
    form.Form_Load();
    return app.exec();
}
