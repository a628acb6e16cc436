#include "commandline.h"
#include "historyhooks.h"
#include "practicesethooks.h"
#include "sumwick/app/paths.h"
#include "sumwick/form/mainform.h"
#include "sumwick/form/pictures.h"
#include "sumwick/parents/corner.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>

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

int main(int argc, char *argv[])
{
    // Options run without a window, so they need no display and no single-copy lock.
    if (const auto code = sumwick::app::runCommandLine(
            argc, argv, [] { return sumwick::app::findDataRoot(); }))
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumwick"));
    // Ties the window to its menu entry, so the launcher shows it under the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(SUMWICK_APP_ID));

    const QString programFolder = QCoreApplication::applicationDirPath();
    QLockFile lock(lockPath(programFolder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    sumwick::form::preloadPictures(sumwick::form::MainForm::firstFramePictures(),
                                   app.devicePixelRatio());
    sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
    sumwick::app::HistoryHooks history;
    env.locateData = [&history] {
        const QString root = sumwick::app::dataRoot();
        history.setDataRoot(root);
        return root;
    };
    history.install(env);
    // After the history's hooks: missed facts come back inside the set.
    sumwick::app::PracticeSetHooks practiceSet(
        [&history] {
            return history.dataRoot().isEmpty() ? QString()
                                                : history.dataRoot() + QStringLiteral("/inc/data");
        });
    practiceSet.install(env);
    env.loadDataAfterFirstFrame = true;
    env.homeUrl = QUrl(QStringLiteral(SUMWICK_HOME_URL));
    env.reportUrl = QUrl(QStringLiteral(SUMWICK_REPORT_URL));
    env.browserModule = sumwick::app::currentLayout().browserModule;
    env.openParents = [&history](QWidget *window, const QString &dataRoot) {
        sumwick::parents::CornerEnv corner = sumwick::parents::CornerEnv::system(dataRoot);
        // The window's own store is the one that clears or moves a damaged file aside.
        corner.store = [&history] { return history.store(); };
        sumwick::parents::openThroughGate(window, std::move(corner));
    };

    sumwick::form::MainForm form(std::move(env));
#ifdef SUMWICK_BENCH_FIRST_FRAME
    void benchFirstFrame(sumwick::form::MainForm &); // bench/sumwickhook.cpp
    benchFirstFrame(form);
#endif
    form.Form_Load();
    return app.exec();
}
