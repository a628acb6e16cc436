#include "sumwick/app/paths.h"

#include "sumwick/storage/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sumwick::app {

namespace {

QString moduleFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("sumwick_browser.dll");
#else
    return QStringLiteral("sumwick_browser.so");
#endif
}

} // namespace

ProgramLayout findLayout(const QString &programFolder, const QString &privateLibDir) {
    ProgramLayout layout;
    layout.programFolder = programFolder;
    layout.browserModule = programFolder + QLatin1Char('/') + moduleFileName();
    if (QFileInfo::exists(layout.browserModule) || privateLibDir.isEmpty())
        return layout;
    const QString installed = QDir::cleanPath(programFolder + QLatin1Char('/') + privateLibDir +
                                              QLatin1Char('/') + moduleFileName());
    if (QFileInfo::exists(installed)) {
        layout.browserModule = installed;
        layout.installed = true;
    }
    return layout;
}

ProgramLayout currentLayout() {
    return findLayout(QCoreApplication::applicationDirPath(),
                      QStringLiteral(SUMWICK_PRIVATE_LIBDIR));
}

QString dataRoot(const ProgramLayout &layout, const QString &userFolder) {
    if (!layout.installed)
        return storage::chooseDataRoot(layout.programFolder, userFolder);
    QDir().mkpath(userFolder);
    return userFolder;
}

QString dataRoot() {
    return dataRoot(currentLayout(),
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace sumwick::app
