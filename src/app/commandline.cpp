#include "commandline.h"

#include "sumwick/app/paths.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace sumwick::app {

namespace {

const char *const usage = "Usage: sumwick [option]\n"
                          "Without an option the game's window opens.\n"
                          "\n"
                          "  --help                   show this help and exit\n"
                          "  --version                show the version and exit\n"
                          "  --export-history FILE    write the answer history to FILE as CSV\n"
                          "                           and exit (no window; works while the game "
                          "runs)\n";

void print(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}

int exportHistory(const QString &file, const QString &dataRoot) {
    const auto entries = history::Store::readEntries(history::historyPath(dataRoot));
    if (!entries) {
        // A cut table would pass for the whole history: nothing is written.
        print(stderr, QStringLiteral("sumwick: %1; nothing was exported\n").arg(entries.error));
        return 1;
    }
    if (!storage::replaceFile(file, history::csv(*entries))) {
        print(stderr, QStringLiteral("sumwick: cannot write %1\n")
                          .arg(QDir::toNativeSeparators(file)));
        return 1;
    }
    return 0;
}

} // namespace

QString findDataRoot() {
    const ProgramLayout layout = currentLayout();
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (layout.installed)
        return user;
    // The window keeps its data beside the program while that folder takes writes.
    const QFileInfo inc(layout.programFolder + QStringLiteral("/inc"));
    const QFileInfo data(inc.filePath() + QStringLiteral("/data"));
    const bool beside = inc.isDir() ? (data.isDir() ? data : inc).isWritable()
                                    : !inc.exists() && QFileInfo(layout.programFolder).isWritable();
    return beside ? layout.programFolder : user;
}

std::optional<int> runCommandLine(int argc, char *argv[],
                                  const std::function<QString()> &dataRoot) {
    if (argc <= 1)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sumwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SUMWICK_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);

    const QString first = args.first();
    if (args.size() == 1 && first == QLatin1String("--help")) {
        print(stdout, QString::fromLatin1(usage));
        return 0;
    }
    if (args.size() == 1 && first == QLatin1String("--version")) {
        print(stdout, QStringLiteral("sumwick %1\n").arg(QStringLiteral(SUMWICK_VERSION)));
        return 0;
    }
    std::optional<QString> file;
    const QString exportOption = QStringLiteral("--export-history");
    if (args.size() == 2 && first == exportOption)
        file = args.at(1);
    else if (args.size() == 1 && first.startsWith(exportOption + QLatin1Char('=')))
        file = first.mid(exportOption.size() + 1);
    if (file && !file->isEmpty())
        return exportHistory(*file, dataRoot());

    print(stderr, QString::fromLatin1(usage));
    return 2;
}

} // namespace sumwick::app
