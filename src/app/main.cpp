#include "commandline.h"
#include "historyhooks.h"
#include "sumwick/form/mainform.h"
#include "sumwick/form/pictures.h"
#include "sumwick/parents/corner.h"
#include "sumwick/storage/datafolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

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

QString browserModulePath(const QString &programFolder)
{
#if defined(Q_OS_WIN)
    return programFolder + QStringLiteral("/sumwick_browser.dll");
#else
    return programFolder + QStringLiteral("/sumwick_browser.so");
#endif
}

// Where the data tree lives, for the window and the command line alike.
QString dataRoot(const QString &programFolder)
{
    return sumwick::storage::chooseDataRoot(
        programFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace

int main(int argc, char *argv[])
{
    // Options run without a window, so they need no display and no single-copy lock.
    if (const auto code = sumwick::app::runCommandLine(
            argc, argv, [] { return dataRoot(QCoreApplication::applicationDirPath()); }))
        return *code;

    // The web engine, loaded later, shares GL contexts and draws in software: school PCs
    // with old graphics drivers crash on the GPU paths, and a GL surface would make Qt
    // recreate the already visible window when the engine arrives.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumwick"));

    const QString programFolder = QCoreApplication::applicationDirPath();
    QLockFile lock(lockPath(programFolder));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    sumwick::form::preloadPictures(sumwick::form::MainForm::firstFramePictures(),
                                   app.devicePixelRatio());
    sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
    sumwick::app::HistoryHooks history;
    env.locateData = [programFolder, &history] {
        const QString root = dataRoot(programFolder);
        history.setDataRoot(root);
        return root;
    };
    history.install(env);
    env.loadDataAfterFirstFrame = true;
    env.homeUrl = QUrl(QStringLiteral(SUMWICK_HOME_URL));
    env.reportUrl = QUrl(QStringLiteral(SUMWICK_REPORT_URL));
    env.browserModule = browserModulePath(programFolder);
    env.openParents = [](QWidget *window, const QString &dataRoot) {
        sumwick::parents::openThroughGate(window, sumwick::parents::CornerEnv::system(dataRoot));
    };

    sumwick::form::MainForm form(std::move(env));
#ifdef SUMWICK_BENCH_FIRST_FRAME
    void benchFirstFrame(sumwick::form::MainForm &); // bench/sumwickhook.cpp
    benchFirstFrame(form);
#endif
    form.Form_Load();
    return app.exec();
}
