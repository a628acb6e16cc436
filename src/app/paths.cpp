/*
 * Works out where the program's modules and the child's data live. findLayout puts all four
 * modules in one folder and marks the layout installed when they sit only in the private library
 * folder. dataRoot then takes the user's app-data folder for an installed program, and otherwise
 * leaves the choice to storage.
 */
#include "sumwick/app/paths.h"

#include "sumwick/storage/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sumwick::app {

namespace {

QString moduleFileName(const char *name) {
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
    // Every module comes from the same folder: the one that holds the browser module.
    QString folder = programFolder;
    const QString privateFolder =
        QDir::cleanPath(programFolder + QLatin1Char('/') + privateLibDir);
    // Example: the program is in /opt/x, privateLibDir is lib/x, and the browser module is missing
    // beside the program but present in /opt/x/lib/x. Then folder becomes that folder and
    // installed is true. An empty privateLibDir keeps the program folder.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + moduleFileName("sumwick_browser")) &&
        !privateLibDir.isEmpty() &&
        QFileInfo::exists(privateFolder + QLatin1Char('/') + moduleFileName("sumwick_browser"))) {
        folder = privateFolder;
        layout.installed = true;
    }
    layout.browserModule = folder + QLatin1Char('/') + moduleFileName("sumwick_browser");
    layout.parentsModule = folder + QLatin1Char('/') + moduleFileName("sumwick_parents");
    layout.soundModule = folder + QLatin1Char('/') + moduleFileName("sumwick_sound");
    layout.reportModule = folder + QLatin1Char('/') + moduleFileName("sumwick_report");
    return layout;
}

ProgramLayout currentLayout() {
    return findLayout(QCoreApplication::applicationDirPath(),
                      QStringLiteral(SUMWICK_PRIVATE_LIBDIR));
}

QString dataRoot(const ProgramLayout &layout, const QString &userFolder, bool make) {
    if (!layout.installed)
        return storage::chooseDataRoot(layout.programFolder, userFolder, make);
    // The folder is made only when make is set, so a look-up alone creates nothing.
    if (make)
        QDir().mkpath(userFolder);
    return userFolder;
}

QString dataRoot(bool make) {
    return dataRoot(currentLayout(),
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), make);
}

} // namespace sumwick::app
