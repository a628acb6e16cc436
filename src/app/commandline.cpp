/*
 * Runs the command lines that need no window. runCommandLine leaves the window to start for no
 * arguments or a single homework path. Otherwise it makes a QCoreApplication and picks one path in
 * order: any --worksheet sends the whole line to printWorksheets; --help or --version alone prints
 * and exits; an --export-history line goes to exportHistory. Anything else prints the usage to
 * stderr and returns 2. printWorksheets checks every argument and the set file before it swaps the
 * core application for an offscreen QGuiApplication, so a bad line never starts a platform.
 */
#include "commandline.h"

#include "sumwick/app/paths.h"
#include "sumwick/history/history.h"
#include "sumwick/parents/worksheet.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/practicesetfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sumwick::app {

namespace {

// Goes to stdout for --help and to stderr with exit code 2 for any line that is not understood.
const char *const usage = "Usage: sumwick [option]\n"
                          "       sumwick FILE.sumwick-homework\n"
                          "       sumwick --worksheet SET.ini --sheets N [--questions 50|100]\n"
                          "               [--first NUMBER] OUT.pdf\n"
                          "Without an option the game's window opens; with a homework file it\n"
                          "opens too, then asks the parents' question and which child.\n"
                          "\n"
                          "  --class                  open the teacher's class page in a window\n"
                          "                           of its own (the teacher's login first,\n"
                          "                           no game); needs the school's school.ini\n"
                          "  --help                   show this help and exit\n"
                          "  --version                show the version and exit\n"
                          "  --export-history FILE    write the answer history to FILE as CSV\n"
                          "                           and exit (no window; works while the game "
                          "runs)\n"
                          "  --child NAME             with --export-history: only the rows of the\n"
                          "                           child of this name (or number)\n"
                          "  --worksheet SET.ini      print different worksheets of the practice\n"
                          "                           set SET.ini into OUT.pdf, each with its\n"
                          "                           answer page, and exit (no window needed)\n"
                          "  --sheets N               with --worksheet: how many sheets (1..100)\n"
                          "  --questions 50|100       with --worksheet: questions per sheet "
                          "(default 50)\n"
                          "  --first NUMBER           with --worksheet: the number printed on the\n"
                          "                           first sheet (1..999999), the next ones count\n"
                          "                           on from it (default: a new random number)\n";

void print(std::FILE *to, const QString &text) {
    // Converted to the local 8-bit encoding so names with non-ASCII letters print as the console
    // expects.
    std::fputs(text.toLocal8Bit().constData(), to);
}

// The handler that was in place before quietRuntimeNotice; it is set in beforeDrawing just before
// the GUI application is made.
QtMessageHandler passOn = nullptr;

// Outside a desktop session (cron, ssh as another user) the GUI application warns that it has
// no runtime folder; a PDF needs none, and the line would pass for a failure.
void quietRuntimeNotice(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Only this one warning is dropped; every other message is passed to the earlier handler.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    passOn(type, context, message);
}

// Each option of the worksheet line once, as "--name value" or "--name=value"; one more
// argument, not an option, is the PDF.
std::optional<QString> worksheetArgs(const QStringList &args, QMap<QString, QString> &options,
                                     QString &out) {
    static const QStringList names{QStringLiteral("--worksheet"), QStringLiteral("--sheets"),
                                   QStringLiteral("--questions"), QStringLiteral("--first")};
    // "--sheets=5" and "--sheets 5" give the same value; the second form takes the next argument
    // even if it starts with "--". A second non-option argument is an error, not a replacement.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!out.isEmpty())
                return QStringLiteral("one PDF file only, not both %1 and %2").arg(out, arg);
            out = arg;
            continue;
        }
        // "--first=12" splits into --first and "12"; "--first=" gives an empty value, which
        // number() later rejects.
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (!names.contains(name))
            return QStringLiteral("%1 is not an option of --worksheet").arg(name);
        if (options.contains(name))
            return QStringLiteral("%1 given twice").arg(name);
        // A bare option as the last argument has no value to take and is refused.
        if (eq >= 0)
            options.insert(name, arg.mid(eq + 1));
        else if (i + 1 < args.size())
            options.insert(name, args.at(++i));
        else
            return QStringLiteral("%1 needs a value").arg(name);
    }
    // An empty --worksheet value counts as missing, just as an absent one does.
    if (options.value(QStringLiteral("--worksheet")).isEmpty())
        return QStringLiteral("--worksheet needs the practice set's file");
    if (!options.contains(QStringLiteral("--sheets")))
        return QStringLiteral("--worksheet needs --sheets N");
    if (out.isEmpty())
        return QStringLiteral("--worksheet needs the PDF file to write");
    return std::nullopt;
}

// A whole number from lo to hi, digits only.
std::optional<unsigned> number(const QString &text, unsigned lo, unsigned hi) {
    bool ok = false;
    const uint n = text.toUInt(&ok);
    // The digit check rejects anything toUInt alone would let through. With range 1..100, "12"
    // passes, while "", "12a" and "0" do not.
    if (!ok || text.isEmpty() || !std::all_of(text.cbegin(), text.cend(),
                                              [](QChar c) { return c.isDigit(); }) ||
        n < lo || n > hi)
        return std::nullopt;
    return n;
}

} // namespace

// Every refusal returns 2 through fail, and each comes before replaceFile, so a refused line
// leaves no PDF behind. The steps run in order: the options, the numbers, reading and parsing the
// set, the engine's check, then beforeDrawing, the drawing and the write.
int printWorksheets(const QStringList &args, const std::function<void()> &beforeDrawing) {
    QMap<QString, QString> options;
    QString out;
    const auto fail = [](const QString &why) {
        print(stderr, QStringLiteral("sumwick: %1\n").arg(why));
        return 2;
    };
    if (const auto why = worksheetArgs(args, options, out))
        return fail(*why);
    const QString sheetsText = options.value(QStringLiteral("--sheets"));
    // "--sheets 0" or more than kMaxSheets is refused, with the text as given quoted back.
    const auto sheets = number(sheetsText, 1, parents::kMaxSheets);
    if (!sheets)
        return fail(QStringLiteral("--sheets must be a whole number from 1 to %1, not \"%2\"")
                        .arg(parents::kMaxSheets)
                        .arg(sheetsText));
    const QString questionsText = options.value(QStringLiteral("--questions"), QStringLiteral("50"));
    // The 50..100 range still lets 75 through, so it is refused by the exact check that follows.
    const auto questions = number(questionsText, 50, 100);
    if (!questions || (*questions != 50 && *questions != 100))
        return fail(QStringLiteral("--questions must be 50 or 100, not \"%1\"").arg(questionsText));
    unsigned first = 0;
    if (options.contains(QStringLiteral("--first"))) {
        const QString firstText = options.value(QStringLiteral("--first"));
        const auto n = number(firstText, 1, parents::kMaxSheetNumber);
        if (!n)
            return fail(QStringLiteral("--first must be a whole number from 1 to %1, not \"%2\"")
                            .arg(parents::kMaxSheetNumber)
                            .arg(firstText));
        first = *n;
    } else {
        // Without --first, the sheets are numbered on from a fresh number.
        first = parents::freshSheetNumber();
    }

    const QString setPath = options.value(QStringLiteral("--worksheet"));
    const QString setName = QDir::toNativeSeparators(setPath);
    QFile file(setPath);
    // A directory is refused before open, which could otherwise succeed on some systems.
    if (QFileInfo(setPath).isDir() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(setName));
    const QByteArray setBytes = file.readAll();
    // readAll may stop part-way, so the file's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1").arg(setName));
    // A value the game would quietly replace is named here: a whole class's sheets printed
    // from a set other than the one meant cost more than a second try.
    const storage::PracticeSetParse parsed = storage::parsePracticeSet(setBytes);
    if (!parsed.invalid.isEmpty())
        return fail(QStringLiteral("%1: invalid values: %2").arg(setName, parsed.invalid.join(QLatin1Char(' '))));
    // A set the engine refuses is named with its reason before anything is drawn.
    if (const auto why = engine::whyRefused(parsed.set))
        return fail(QStringLiteral("%1 allows no worksheet: %2").arg(setName, *why));

    if (beforeDrawing)
        beforeDrawing();
    const QByteArray pdf = parents::worksheetPdf({parsed.set, int(*questions), int(*sheets), first, {}});
    // An empty PDF still counts as a failure, even after the set passed whyRefused.
    if (pdf.isEmpty())
        return fail(QStringLiteral("%1 allows no worksheet").arg(setName));
    if (!storage::replaceFile(out, pdf))
        return fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(out)));
    return 0;
}

int exportHistory(const QString &file, const QString &dataRoot,
                  const std::optional<QString> &child) {
    // The children list supplies both the --child lookup and the names written into the CSV.
    const QList<storage::Child> family = storage::readChildren(dataRoot);
    std::optional<int> only;
    if (child) {
        // A name first; a number for two children of the same name.
        const QString name = storage::normalizedName(*child);
        // The name pass runs over all children before the number pass, so "--child 2" picks a
        // child named "2" over child number 2. Within a pass, the first match wins.
        for (const storage::Child &c : family) {
            if (!only && c.name == name)
                only = c.number;
        }
        for (const storage::Child &c : family) {
            // Only the number is compared trimmed; the name goes through normalizedName instead.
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
    // Without --child, only stays empty and every child's rows are exported.
    const auto exported = history::exportCsv(history::historyPath(dataRoot), names, only);
    if (!exported) {
        // A cut table would pass for the whole history: nothing is written.
        print(stderr, QStringLiteral("sumwick: %1; nothing was exported\n").arg(exported.error));
        return 1;
    }
    const QByteArray bytes = exported->bytes;
    // replaceFile writes the whole CSV or reports failure, which is exit code 1.
    if (!storage::replaceFile(file, bytes)) {
        print(stderr, QStringLiteral("sumwick: cannot write %1\n")
                          .arg(QDir::toNativeSeparators(file)));
        return 1;
    }
    return 0;
}

bool isClassDoor(int argc, char *argv[]) {
    // Exactly one argument; "--class" together with anything else falls through to runCommandLine
    // and its usage error.
    return argc == 2 && std::strcmp(argv[1], "--class") == 0;
}

std::optional<QString> homeworkArgument(int argc, char *argv[]) {
    // An empty argument or one starting with '-' is not a path. decodeName turns the local bytes
    // into a QString path.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0')
        return std::nullopt;
    return QFile::decodeName(argv[1]);
}

std::optional<int> runCommandLine(int argc, char *argv[],
                                  const std::function<QString()> &dataRoot) {
    // The homework check keeps `sumwick FILE` for the window, since it is the only one-argument
    // form that is not an option.
    if (argc <= 1 || homeworkArgument(argc, argv))
        return std::nullopt;
    // Held in a unique_ptr so beforeDrawing can destroy it and put a QGuiApplication in its place.
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sumwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SUMWICK_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);

    const QString first = args.first();
    // --worksheet anywhere on the line wins over every other option, including --help.
    const bool sheets = std::any_of(args.cbegin(), args.cend(), [](const QString &a) {
        return a == QLatin1String("--worksheet") || a.startsWith(QLatin1String("--worksheet="));
    });
    if (sheets) {
        // The carried fonts need a GUI application, but a PDF needs no screen: without a
        // platform chosen, none is looked for. Only good arguments get that far, so a
        // mistake costs one line on stderr and nothing of the platform's start.
        return printWorksheets(args, [&app, &argc, argv] {
            // The core application is destroyed first, because only one application object may
            // exist at a time.
            app.reset();
            // A platform the user has chosen in the environment is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // The handler is installed before the QGuiApplication is made, because the
            // runtime-folder warning comes during its start.
            passOn = qInstallMessageHandler(quietRuntimeNotice);
            app = std::make_unique<QGuiApplication>(argc, argv);
        });
    }
    // --help and --version count only when alone; "--help --version" is a usage error.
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
    // Each argument must match one of the two options, and each option may be given only once.
    // "--child" as the last argument matches neither, so the loop stops with ok false.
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
    // "--export-history=" with an empty name, or a blank --child, ends in the usage text and 2.
    if (ok && file && !file->isEmpty() && (!child || !child->trimmed().isEmpty()))
        return exportHistory(*file, dataRoot(), child);

    print(stderr, QString::fromLatin1(usage));
    return 2;
}

} // namespace sumwick::app
