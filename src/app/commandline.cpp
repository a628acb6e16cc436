#include "commandline.h"

#include "sumwick/app/paths.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/children.h"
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
                          "runs)\n"
                          "  --child NAME             with --export-history: only the rows of the\n"
                          "                           child of this name (or number)\n";

void print(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

int exportHistory(const QString &file, const QString &dataRoot,
                  const std::optional<QString> &child) {
    const QList<storage::Child> family = storage::readChildren(dataRoot);
    std::optional<int> only;
    if (child) {
        // A name first; a number for two children of the same name.
        const QString name = storage::normalizedName(*child);
        for (const storage::Child &c : family) {
            if (!only && c.name == name)
                only = c.number;
        }
        for (const storage::Child &c : family) {
            if (!only && QString::number(c.number) == child->trimmed())
                only = c.number;
        }
        if (!only) {
            print(stderr, QStringLiteral("sumwick: no child is called %1\n").arg(*child));
            return 2;
        }
    }
    QMap<int, QString> names;
    for (const storage::Child &c : family)
        names.insert(c.number, c.name);
    const auto exported = history::exportCsv(history::historyPath(dataRoot), names, only);
    if (!exported) {
        // A cut table would pass for the whole history: nothing is written.
        print(stderr, QStringLiteral("sumwick: %1; nothing was exported\n").arg(exported.error));
        return 1;
    }
    const QByteArray bytes = exported->bytes;
    if (!storage::replaceFile(file, bytes)) {
        print(stderr, QStringLiteral("sumwick: cannot write %1\n")
                          .arg(QDir::toNativeSeparators(file)));
        return 1;
    }
    return 0;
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
    // --export-history FILE, optionally with --child NAME, in either order; each also as
    // --option=value. An option twice, or anything else, is a usage error.
    std::optional<QString> file;
    std::optional<QString> child;
    bool ok = true;
    for (qsizetype i = 0; ok && i < args.size(); ++i) {
        const QString &arg = args.at(i);
        bool matched = false;
        for (auto [name, value] : {std::pair{QStringLiteral("--export-history"), &file},
                                   std::pair{QStringLiteral("--child"), &child}}) {
            if (arg == name && i + 1 < args.size() && !value->has_value()) {
                *value = args.at(++i);
                matched = true;
            } else if (arg.startsWith(name + QLatin1Char('=')) && !value->has_value()) {
                *value = arg.mid(name.size() + 1);
                matched = true;
            }
            if (matched)
                break;
        }
        ok = matched;
    }
    if (ok && file && !file->isEmpty() && (!child || !child->trimmed().isEmpty()))
        return exportHistory(*file, dataRoot(), child);

    print(stderr, QString::fromLatin1(usage));
    return 2;
}

} // namespace sumwick::app
