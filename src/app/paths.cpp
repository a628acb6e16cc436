#include "sumwick/app/paths.h"

#include "sumwick/storage/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sumwick::app {

namespace {

QString moduleFileName(const char *name = "sumwick_browser") {
#if defined(Q_OS_WIN)
    return QLatin1String(name) + QStringLiteral(".dll");
#else
    return QLatin1String(name) + QStringLiteral(".so");
#endif
}

} // namespace

ProgramLayout findLayout(const QString &programFolder, const QString &privateLibDir) {
    ProgramLayout layout;
    layout.programFolder = programFolder;
    layout.browserModule = programFolder + QLatin1Char('/') + moduleFileName();
    layout.soundModule = programFolder + QLatin1Char('/') + moduleFileName("sumwick_sound");
    if (QFileInfo::exists(layout.browserModule) || privateLibDir.isEmpty())
        return layout;
    const QString installed = QDir::cleanPath(programFolder + QLatin1Char('/') + privateLibDir +
                                              QLatin1Char('/') + moduleFileName());
    if (QFileInfo::exists(installed)) {
        layout.browserModule = installed;
        layout.soundModule = QFileInfo(installed).path() + QLatin1Char('/') +
                             moduleFileName("sumwick_sound");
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
