#include "application.h"

#include "sumwick/form/pictures.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/qttranslation.h"
#include "sumwick/platform/startuptrace.h"
#include "sumwick/storage/children.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

namespace sumwick::app {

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
QList<storage::Child> familyBeforeFirstFrame()
{
    if (!QFileInfo::exists(storage::childrenPath(dataRoot(false))))
        return {};
    return storage::readChildren(dataRoot());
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

} // namespace

// The session's hooks, with what only the running program has: the data root found (and
// made) when the window reads its files, right after its first frame, and the corner.
class Application::WindowHooks final : public SessionHooks {
public:
    WindowHooks(Session &session, SoundHooks &sound, ParentsCorner &corner)
        : SessionHooks(session, &sound), corner_(corner)
    {
    }
    QString locateData(const QString &) override
    {
        const QString root = dataRoot();
        session_.setDataRoot(root);
        return root;
    }
    bool readDataAfterFirstFrame() const override { return true; }
    bool hasParents() const override { return true; }
    void openParents(QWidget *window, const QString &root) override
    {
        corner_.open(window, root, session_.child());
    }

private:
    ParentsCorner &corner_;
};

void Application::beforeQApplication()
{
    // The web engine, loaded later, shares GL contexts and draws in software: school PCs
    // with old graphics drivers crash on the GPU paths, and a GL surface would make Qt
    // recreate the already visible window when the engine arrives.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    passOn = qInstallMessageHandler(quietGraphicsNotices);
    // The engine's report of its graphics set-up, printed at every start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

Application::Application(Addresses addresses) : addresses_(std::move(addresses)) {}

Application::~Application() = default;

bool Application::start()
{
    sessionBus_.emplace();
    QApplication::setApplicationName(QStringLiteral("Sumwick"));
    // Ties the window to its menu entry, so the launcher shows it under the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(SUMWICK_APP_ID));

    lock_ = std::make_unique<QLockFile>(lockPath(QCoreApplication::applicationDirPath()));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return false;
    trace::mark("single-copy lock");
    // Qt's own menus, dialogs and buttons in Chinese too. Without the file they stay English.
    platform::installQtTranslation();
    trace::mark("Qt's translation");

    layout_ = currentLayout();
    readSchoolConfig();
    const parents::SchoolStatus schoolStatus =
        classMode_ ? parents::SchoolStatus([this] { return classMode_->statusLine(); })
        : !schoolProblem_.isEmpty()
            ? parents::SchoolStatus([line = schoolProblem_] { return line; })
            : parents::SchoolStatus();
    corner_ = std::make_unique<ParentsCorner>(layout_.parentsModule, session_, schoolStatus);
    hooks_ = std::make_unique<WindowHooks>(session_, sound_, *corner_);
    trace::mark("session, layout, class mode file test");

    // A class: every start shows the roster; siblings: every start asks who plays.
    const QList<storage::Child> family =
        classMode_ ? classMode_->children() : familyBeforeFirstFrame();
    trace::mark("family file read");
    if (classMode_ || family.size() >= 2)
        startPicker(family);
    else
        startWindow();
    return true;
}

void Application::openHomeworkLater(const QString &file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    connect(this, &Application::firstFramePainted, this,
            [this, path] {
                QTimer::singleShot(0, this, [this, path] {
                    QWidget *over = window_ ? window_.get() : QApplication::activeWindow();
                    corner_->openHomework(over, dataRoot(), path);
                });
            },
            Qt::SingleShotConnection);
}

void Application::readSchoolConfig()
{
    // Class mode, when the school's file is there (a file test otherwise). A file with a
    // fault is said once here and in the corner; play goes on on this PC alone.
    const QString path = school::configPath(layout_.installed, dataRoot(false));
    if (!QFileInfo::exists(path))
        return;
    const school::ConfigRead read = school::readConfig(path);
    school_ = read.config;
    if (!school_) {
        schoolProblem_ = read.line;
        std::fprintf(stderr, "sumwick: class mode is off: %s\n", qUtf8Printable(read.detail));
        return;
    }
    const QString root = dataRoot();
    session_.setDataRoot(root);
    classMode_ = std::make_unique<ClassMode>(*school_, root, session_);
}

form::FormEnv Application::windowEnv()
{
    form::FormEnv env = form::FormEnv::system();
    env.homeUrl = addresses_.home;
    env.reportUrl = addresses_.report;
    env.browserModule = layout_.browserModule;
    env.reportModule = layout_.reportModule;
    env.child = session_.child();
    env.hooks = hooks_.get();
    return env;
}

std::unique_ptr<form::MainForm> Application::makeWindow()
{
    return std::make_unique<form::MainForm>(windowEnv());
}

void Application::startPicker(const QList<storage::Child> &family)
{
    // What the picker's first frame draws is made on workers while it is built and shown:
    // the names face, the children's pictures. The game window's pictures wait for that
    // frame, so they take no time from it.
    const qreal dpr = qApp->devicePixelRatio();
    platform::preloadCarried(platform::Carried::Names);
    QStringList pictures;
    for (const storage::Child &c : family)
        pictures << form::Picker::pictureName(c.picture);
    form::preloadPictures(pictures, dpr);
    trace::mark("workers started");
    family_ = std::make_unique<FamilyStart>(family, [this](int child) {
        session_.setChild(child, true);
        return makeWindow();
    });
    if (classMode_)
        classMode_->start(*family_);
    form::Picker &picker = family_->picker();
    connect(&picker, &form::Picker::firstFramePainted, this,
            [this, &picker, dpr] {
                emit firstFramePainted();
                form::preloadPictures(form::MainForm::firstFramePictures(), dpr);
                afterFirstFrame(&picker);
            },
            Qt::SingleShotConnection);
    trace::mark("picker built");
    family_->start();
    trace::mark("picker shown");
}

void Application::startWindow()
{
    // The digits face and the pictures of the first frame are made on workers while the
    // window builds its controls.
    platform::preloadCarried(platform::Carried::Digits);
    form::preloadPictures(form::MainForm::firstFramePictures(), qApp->devicePixelRatio());
    trace::mark("workers started");
    window_ = makeWindow();
    trace::mark("window built");
    connect(window_.get(), &form::MainForm::firstFramePainted, this, [this] {
        emit firstFramePainted();
        afterFirstFrame(window_.get());
    });
    window_->Form_Load();
}

void Application::afterFirstFrame(QObject *window)
{
    // Sound comes last: after the data files and the web engine, which the window loads in
    // the two turns of the event loop that follow its first frame.
    QTimer::singleShot(0, window, [this, window] {
        QTimer::singleShot(0, window, [this, window] {
            QTimer::singleShot(0, window, [this] { sound_.load(layout_.soundModule); });
        });
    });
}

} // namespace sumwick::app
