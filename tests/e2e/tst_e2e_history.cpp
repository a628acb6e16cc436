// The answer history of the real program, seen from outside: questions answered by clicks
// and keys on an X display, the rows read back through the program's own
// --export-history while the window runs, a kill right after an outcome, and missed facts
// brought back by the parents' practice switch.

#include "files.h"
#include "program.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

constexpr int startLimitMs = 30000;
// Time allowed for the program's window to appear after a start; 30 s leaves room for a machine
// busy with several tests at once.
const QByteArray csvHeader =
    "\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice,blank,signs,typing,"
    "answer2,form,brackets,right\r\n";

// Window points, in pixels of the client area.
const QPoint additionButton(110, 226);
const QPoint submitButton(685, 364);
const QPoint rangeBox(147, 94);
// The point the context-menu click goes to in the tests of the parents' corner; it is clicked even
// while an outcome is showing.
const QPoint outcomeSpot(700, 100);

using testsupport::putFile;
using testsupport::readFile;

// Every wait in this file goes through here, so all of them pass the same third argument, 50, to
// the shared helper.
bool waitFor(const std::function<bool()> &cond, int ms) {
    return testsupport::waitFor(cond, ms, 50);
}

// The first element is the tool to run and the rest are its arguments, so the list must not be
// empty.
std::optional<QByteArray> tool(const QStringList &args) {
    return testsupport::runTool(args.first(), args.mid(1));
}

// One CSV row of the export, by column name.
struct Row {
    // Maps each column name from the header to that row's cell text.
    QMap<QString, QString> v;
    // A column the export lacks gives an empty string, so "child" on a single-child export reads
    // as "".
    QString operator[](const char *name) const { return v.value(QLatin1String(name)); }
    // Joins the operands with '+', and adds the third only when present: 3,4,"" gives "3+4" and
    // 3,4,2 gives "3+4+2". The practice test uses this string to recognise the same fact coming
    // back.
    QString fact() const {
        QString f =
            v[QStringLiteral("operand1")] + QLatin1Char('+') + v[QStringLiteral("operand2")];
        if (!v[QStringLiteral("operand3")].isEmpty())
            f += QLatin1Char('+') + v[QStringLiteral("operand3")];
        return f;
    }
    // An empty operand3 converts to 0, so the two-operand row 2,3,"" sums to 5.
    int sum() const {
        return v[QStringLiteral("operand1")].toInt() + v[QStringLiteral("operand2")].toInt() +
               v[QStringLiteral("operand3")].toInt();
    }
};

// A copy of the program that answers questions and reads its history back; no usage report.
class Program : public testsupport::Program {
public:
    Program() { put(QStringLiteral("inc/data/appuser.ini"), "1\r\n"); }

    bool start() { return startShown(startLimitMs); }

    // The rows of --export-history, oldest first; nullopt when the export failed.
    std::optional<QList<Row>> rows() const {
        // The old export is deleted first, so an export that writes nothing cannot leave a stale
        // file to be read as fresh rows.
        const QString file = scratch() + QStringLiteral("/export.csv");
        QFile::remove(file);
        const Run r = run({QStringLiteral("--export-history"), file});
        if (r.code != 0)
            return std::nullopt;
        const QByteArray bytes = readFile(file);
        // A family's CSV has one more column, child, before blank.
        const qsizetype headerEnd = bytes.indexOf("\r\n") + 2;
        const QByteArray header = bytes.left(headerEnd);
        // chopped(49) cuts ",blank,signs,typing,answer2,form,brackets,right\r\n", which is 49
        // bytes, leaving everything up to "practice". The family form is therefore the same header
        // with ",child" put in before ",blank".
        if (header != csvHeader && header != csvHeader.chopped(49) + ",child,blank,signs,typing,answer2,form,brackets,right\r\n")
            return std::nullopt;
        // The three bytes ahead of "time" and the trailing CRLF are dropped before splitting. This
        // gives 18 names, or 19 for a family.
        const QStringList names = QString::fromUtf8(header.mid(3).chopped(2)).split(',');
        QList<Row> out;
        // Splitting on '\n' leaves each row's '\r' in place; the empty piece after the final CRLF
        // is skipped below.
        for (const QByteArray &line : bytes.mid(headerEnd).split('\n')) {
            if (line.isEmpty())
                continue;
            // Every row must end in CRLF; a bare LF anywhere fails the whole export.
            if (!line.endsWith('\r'))
                return std::nullopt;
            const QStringList cells = QString::fromUtf8(line.chopped(1)).split(',');
            // Cells are split on every comma with no quoting, so a row whose cell count differs
            // from the header fails the export rather than shifting columns.
            if (cells.size() != names.size())
                return std::nullopt;
            Row row;
            for (int i = 0; i < names.size(); ++i)
                row.v.insert(names[i], cells[i]);
            out << row;
        }
        return out;
    }
    // A failed export counts as zero rows, so the waits that compare counts keep polling instead
    // of stopping at once.
    qsizetype rowCount() const { return rows().value_or(QList<Row>()).size(); }

    bool windowShown(const QString &title) const {
        // Both a failed lookup and an empty window list count as not shown.
        const auto w = windows(title);
        return w && !w->isEmpty();
    }
    // A part of the window that the outcome picture covers.
    std::optional<QByteArray> outcomeArea() const {
        // Grabs a 200x120 patch at offset 300,30 of the window as raw RGB on stdout. Two grabs are
        // only compared for equality, to tell whether the screen changed.
        return tool({QStringLiteral("import"), QStringLiteral("-window"), window(),
                     QStringLiteral("-crop"), QStringLiteral("200x120+300+30"),
                     QStringLiteral("rgb:-")});
    }

    // A click on the addition button, again if the screen did not change: right after a
    // start the window may be busy loading the web engine for many seconds on a loaded
    // machine.
    bool askAddition() {
        std::optional<QByteArray> before;
        // The baseline grab comes before any click and is given up to 10 s.
        if (!waitFor([&] { return (before = outcomeArea()).has_value(); }, 10000))
            return false;
        // Up to eight clicks, each followed by up to 5 s of polling, so a busy window gets about
        // 40 s in all.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!clickAt(additionButton))
                return false;
            if (waitFor(
                    [&] {
                        const auto now = outcomeArea();
                        // Any difference from the baseline counts as the question having appeared.
                        return now && *now != *before;
                    },
                    5000))
                return true;
        }
        return false;
    }

    // One question of addition answered with the given text; true when its row arrived.
    bool answerAddition(const QString &text) {
        // The count taken before asking means success needs exactly one new row; two new rows
        // would also fail the equality below.
        const qsizetype before = rowCount();
        if (!askAddition())
            return false;
        QTest::qWait(100);
        // The steps short-circuit in order: type, then submit, then poll up to 10 s for the new
        // row.
        return type(text) && clickAt(submitButton) &&
               waitFor([&] { return rowCount() == before + 1; }, 10000);
    }
    bool setRange(const QString &range) {
        // End followed by three BackSpaces clears at most three characters before typing the new
        // range, which is enough for "0" and "5" used here.
        return clickAt(rangeBox) &&
               keys({QStringLiteral("End"), QStringLiteral("BackSpace"),
                     QStringLiteral("BackSpace"), QStringLiteral("BackSpace")}) &&
               type(range);
    }
};

} // namespace

// Each test builds its own Program, so no history, settings or counters carry over from one test
// to another.
class TestEndToEndHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Fails at once unless an X display is set and both xdotool and import can be found, since
        // every click and grab depends on them.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run under xvfb-run");
        for (const char *t : {"xdotool", "import"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(t)).isEmpty(), t);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // The expected output and error are prefixes; an empty one means that stream must be
        // empty.
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray usage = "Usage: sumwick [option]";
        QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QByteArray();
        QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("sumwick 1.")
                                 << QByteArray();
        QTest::newRow("unknown") << QStringList{"--fullscreen"} << 2 << QByteArray() << usage;
        QTest::newRow("a Qt option")
            << QStringList{"-platform", "xcb"} << 2 << QByteArray() << usage;
        QTest::newRow("export without a file")
            << QStringList{"--export-history"} << 2 << QByteArray() << usage;
        QTest::newRow("two options")
            << QStringList{"--help", "--version"} << 2 << QByteArray() << usage;
        QTest::newRow("child without export")
            << QStringList{"--child", "Mia"} << 2 << QByteArray() << usage;
        QTest::newRow("export with a child without a name")
            << QStringList{"--export-history", "x.csv", "--child"} << 2 << QByteArray() << usage;
        QTest::newRow("export with the child twice")
            << QStringList{"--child=1", "--export-history", "x.csv", "--child=1"} << 2
            << QByteArray() << usage;
        QTest::newRow("export with a child not in the family")
            << QStringList{"--child=Mia", "--export-history=x.csv"} << 2 << QByteArray()
            << QByteArray("sumwick: no child is called Mia");
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        Program p;
        QVERIFY(p.ready());
        const Program::Run r = p.run(args);
        QCOMPARE(r.code, code);
        // The check is startsWith, so the version row accepts any version text after its prefix.
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), r.out.constData());
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), r.err.constData());
    }

    void exportWithoutHistoryOrIntoABadPlace() {
        Program p;
        QVERIFY(p.ready());
        // The "/../" puts the file beside the folder rather than in it. With no history yet, the
        // export writes only the header.
        const QString file = p.folder() + QStringLiteral("/../none.csv");
        const Program::Run r = p.run({QStringLiteral("--export-history=") + file});
        QCOMPARE(r.code, 0);
        QCOMPARE(readFile(file), csvHeader);
        // Exporting must not create the history database as a side effect.
        QVERIFY(!QFileInfo::exists(p.path(QStringLiteral("inc/data/history.db"))));
        // A file that cannot be written is a failure, not a success.
        const Program::Run bad =
            p.run({QStringLiteral("--export-history"), p.folder() + QStringLiteral("/no/x.csv")});
        QCOMPARE(bad.code, 1);
        QVERIFY(!bad.err.isEmpty());
    }

    // Two children: the real program opens on the picker, and the digit key starts the game
    // of that child on its own files; the export names the child.
    void familyOpensOnThePickerAndPlaysForTheChildPicked() {
        Program p;
        QVERIFY(p.ready());
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/children.ini")),
                        "[1]\r\nname=Ann\r\npicture=2\r\n\r\n[2]\r\nname=Bo\r\npicture=3\r\n"));
        // The shared files hold level 41 and range 9, while child 2's own config says range 0. A
        // row with range "0" and an unchanged " 41 " show that the child's files were used.
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/mylevel.ini")), " 41 \r\n"));
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/config.ini")), "9,20\r\n"));
        QVERIFY(QDir().mkpath(p.path(QStringLiteral("inc/children/2"))));
        QVERIFY(putFile(p.path(QStringLiteral("inc/children/2/config.ini")), "0,20\r\n"));
        QVERIFY(p.start()); // the picker
        QVERIFY(p.keys({QStringLiteral("2")}));
        QVERIFY(p.findNextWindow());
        QVERIFY(p.answerAddition(QStringLiteral("0")));
        QVERIFY(waitFor(
            [&] {
                const QString counter = p.path(QStringLiteral("inc/children/2/mylevel.ini"));
                // After one right answer, child 2's own counter file reads " 1 ".
                return QFileInfo::exists(counter) && readFile(counter) == " 1 \r\n";
            },
            5000));
        QCOMPARE(readFile(p.path(QStringLiteral("inc/data/mylevel.ini"))), QByteArray(" 41 \r\n"));
        const QList<Row> rows = p.rows().value();
        QCOMPARE(rows.size(), 1);
        // The child column exists only in the family header, which rows() accepts.
        QCOMPARE(rows[0]["child"], QStringLiteral("Bo"));
        QCOMPARE(rows[0]["range"], QStringLiteral("0"));
    }

    void answersByClicksAreExportedWhileTheGameRuns() {
        Program p;
        QVERIFY(p.ready());
        // Range 0: every addition is 0 + 0 (+ 0), so the right answer is known.
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/config.ini")), "0,3\r\n"));
        QVERIFY(p.start());
        QVERIFY(p.answerAddition(QStringLiteral("0")));
        QVERIFY(p.answerAddition(QStringLiteral("7")));
        // "00" is judged right, so the answer is compared by value, not as text.
        QVERIFY(p.answerAddition(QStringLiteral("00")));
        // A question left alone times out after 3 s.
        QVERIFY(p.askAddition());
        // The fourth row comes only from the 3 s timeout, since nothing is typed.
        QVERIFY(waitFor([&] { return p.rowCount() == 4; }, 10000));
        QVERIFY(p.running());

        const QList<Row> rows = p.rows().value();
        QCOMPARE(rows.size(), 4);
        const QStringList answers = {"0", "7", "00", ""};
        const QStringList outcomes = {"right", "wrong", "right", "timeout"};
        QDateTime last;
        for (int i = 0; i < 4; ++i) {
            const Row &r = rows[i];
            // Times must parse, fall within 120 s of now, and never go backwards from row to row.
            const QDateTime t = QDateTime::fromString(r["time"], "yyyy-MM-dd HH:mm:ss");
            QVERIFY2(t.isValid() && qAbs(t.secsTo(QDateTime::currentDateTime())) < 120,
                     qPrintable(r["time"]));
            QVERIFY(!last.isValid() || last <= t);
            last = t;
            QCOMPARE(r["kind"], QStringLiteral("1"));
            QCOMPARE(r["operand1"], QStringLiteral("0"));
            QCOMPARE(r["operand2"], QStringLiteral("0"));
            // Questions may have two operands or three, so operand3 is either empty or "0".
            QVERIFY(r["operand3"].isEmpty() || r["operand3"] == QLatin1String("0"));
            QCOMPARE(r["answer"], answers[i]);
            QCOMPARE(r["outcome"], outcomes[i]);
            QCOMPARE(r["range"], QStringLiteral("0"));
            QCOMPARE(r["limit"], QStringLiteral("3"));
            QCOMPARE(r["practice"], QStringLiteral("0"));
        }
        const int timedOut = rows[3]["ms"].toInt();
        // With a 3 s limit, a timed-out row records at least 3000 ms and, here, under 6000.
        QVERIFY2(timedOut >= 3000 && timedOut < 6000, qPrintable(rows[3]["ms"]));
        QVERIFY(rows[0]["ms"].toInt() < 3000);
        // Two of the four rows are right ("0" and "00"), and the counter reads " 2 ", so wrong
        // answers and timeouts do not count.
        QCOMPARE(readFile(p.path(QStringLiteral("inc/data/mylevel.ini"))), QByteArray(" 2 \r\n"));
    }

    // With practiceset.ini in place: 进位 addition within 20, the box in an operand's place.
    void answersByClicksObeyThePracticeSet() {
        Program p;
        QVERIFY(p.ready());
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/config.ini")), "20,20\r\n"));
        // Addition only, operands 1 to 9, sums 0 to 20, carrying required, and the box in place of
        // an operand.
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/practiceset.ini")),
                        "kinds=+\r\noperands=1-9\r\nresults=0-20\r\ncarry=with\r\n"
                        "blank=operand\r\n"));
        QVERIFY(p.start());
        // The answers 2, 3, 4 and 5 are typed blind, so each outcome depends on which number was
        // hidden.
        for (int i = 0; i < 4; ++i)
            QVERIFY(p.answerAddition(QString::number(i + 2)));
        const QList<Row> rows = p.rows().value();
        QCOMPARE(rows.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const Row &r = rows[i];
            QCOMPARE(r["kind"], QStringLiteral("1"));
            QVERIFY(r["operand3"].isEmpty());
            const int a = r["operand1"].toInt(), b = r["operand2"].toInt();
            // Carrying means the two operands sum to at least 10, for example 7+5.
            QVERIFY2(a >= 1 && a <= 9 && b >= 1 && b <= 9 && a + b >= 10, qPrintable(r.fact()));
            const int blank = r["blank"].toInt();
            QVERIFY2(blank == 1 || blank == 2, qPrintable(r["blank"]));
            QCOMPARE(r["answer"], QString::number(i + 2));
            // Judged against the missing number.
            const int missing = blank == 1 ? a : b;
            QCOMPARE(r["outcome"], missing == i + 2 ? QStringLiteral("right")
                                                    : QStringLiteral("wrong"));
        }
    }

    void killRightAfterAnOutcomeLosesNoRow() {
#ifndef Q_OS_UNIX
        QSKIP("needs SIGKILL");
#else
        Program p;
        QVERIFY(p.ready());
        QVERIFY(putFile(p.path(QStringLiteral("inc/data/config.ini")), "0,20\r\n"));
        // All rounds share one folder, so the history grows by one row per round. Odd rounds type
        // "1" (wrong at range 0) and even rounds type "0" (right).
        for (int round = 1; round <= 3; ++round) {
            QVERIFY(p.start());
            QVERIFY2(p.askAddition(), qPrintable(QStringLiteral("round %1").arg(round)));
            QTest::qWait(100);
            QVERIFY(p.type(QString::number(round % 2)));
            // This grab comes after typing, so the typed digit itself cannot be taken for the
            // outcome.
            const auto question = p.outcomeArea();
            QVERIFY(question);
            QVERIFY(p.clickAt(submitButton));
            // The moment the outcome is on screen, the process dies.
            QVERIFY(waitFor(
                [&] {
                    const auto now = p.outcomeArea();
                    return now && *now != *question;
                },
                10000));
            // SIGKILL gives the program no chance to run shutdown code, so the row must already be
            // stored when the outcome shows.
            QCOMPARE(::kill(pid_t(p.pid()), SIGKILL), 0);
            QVERIFY(p.process().waitForFinished(5000));
            const QList<Row> rows = p.rows().value();
            // Round n expects n rows, so no row from this round or an earlier one was lost.
            QCOMPARE(rows.size(), round);
            QCOMPARE(rows.last()["outcome"],
                     round % 2 ? QStringLiteral("wrong") : QStringLiteral("right"));
        }
#endif
    }

    void parentsCornerIsMappedOnlyWhenOpened() {
#ifndef Q_OS_LINUX
        QSKIP("reads /proc/<pid>/maps");
#else
        Program p;
        QVERIFY(p.ready());
        QVERIFY(p.start());
        // A question answered and the reward view loaded: a child's whole start.
        QVERIFY(p.answerAddition(QStringLiteral("1")));
        // Waits until the web engine library is mapped, then another second, so a late load of the
        // corner's libraries would show up.
        QVERIFY(waitFor([&] { return p.maps().contains("libQt6WebEngineCore"); }, 30000));
        QTest::qWait(1000);
        QByteArray maps = p.maps();
        QVERIFY2(!maps.contains("libQt6Charts"), "Qt Charts mapped before the corner opened");
        QVERIFY(!maps.contains("sumwick_parents.so"));

        // The grown-ups' door of the window's context menu, open during the outcome too.
        QVERIFY(p.clickAt(outcomeSpot, 3));
        QTest::qWait(300);
        QVERIFY(p.keys({QStringLiteral("Down"), QStringLiteral("Return")}));
        QVERIFY(waitFor([&] { return p.maps().contains("sumwick_parents.so"); }, 20000));
        QVERIFY(waitFor([&] { return p.windowShown(QStringLiteral("家长园地")); }, 20000));
        QVERIFY(p.maps().contains("libQt6Charts"));
        QVERIFY(p.running());
#endif
    }

    void missingParentsModuleIsSaid() {
        Program p;
        QVERIFY(p.ready());
        // The module file is removed before the start, so the program must run without it.
        QVERIFY(QFile::remove(p.path(QStringLiteral("sumwick_parents.so"))));
        QVERIFY(p.start());
        QVERIFY(p.clickAt(outcomeSpot, 3));
        QTest::qWait(300);
        QVERIFY(p.keys({QStringLiteral("Down"), QStringLiteral("Return")}));
        // Without the module there is no gate: the window named so is the message.
        QVERIFY(waitFor([&] { return p.windowShown(QStringLiteral("家长园地")); }, 20000));
        QTest::qWait(500);
        // Without the module, Charts must stay unmapped even after the window with the corner's
        // title shows.
        QVERIFY(!p.maps().contains("libQt6Charts"));
        QVERIFY(p.running());
    }

    void missedFactComesBackUntilLearnt() {
        // Practice on, range 5, addition. The questions between the comebacks are asked at
        // range 0: all zeros, answered right, so no other fact is missed, and the missed
        // fact (outside 0..0) cannot come back early among them.
        std::optional<Program> p;
        QList<Row> rows;
        // Up to five fresh copies, until the first missed fact is not all zeros. A fact of zeros
        // would be indistinguishable from the range-0 questions that follow.
        for (int attempt = 0; attempt < 5; ++attempt) {
            p.emplace();
            QVERIFY(p->ready());
            QVERIFY(putFile(p->path(QStringLiteral("inc/data/config.ini")), "5,20\r\n"));
            QVERIFY(putFile(p->path(QStringLiteral("inc/data/parents.ini")), "practice=1\r\n"));
            QVERIFY(p->start());
            // The "99" answer turns this first question into the missed fact.
            QVERIFY(p->answerAddition(QStringLiteral("99")));
            rows = p->rows().value();
            if (rows.first().sum() > 0) // a fact of zeros would be one of the others
                break;
        }
        QVERIFY(rows.first().sum() > 0);
        const QString missed = rows.first().fact();
        // The sum as text, so 2+3 gives "5".
        const QString right = QString::number(rows.first().sum());

        // Switches to range 0, answers n all-zero questions right, then returns to range 5 for the
        // next question.
        const auto others = [&](int n) {
            QVERIFY(p->setRange(QStringLiteral("0")));
            for (int i = 0; i < n; ++i)
                QVERIFY(p->answerAddition(QStringLiteral("0")));
            QVERIFY(p->setRange(QStringLiteral("5")));
        };
        others(2);
        // After two other questions, the missed fact is expected to return marked as practice, and
        // it is answered right.
        QVERIFY(p->answerAddition(right));
        rows = p->rows().value();
        QCOMPARE(rows.last().fact(), missed);
        QCOMPARE(rows.last()["practice"], QStringLiteral("1"));
        QCOMPARE(rows.last()["outcome"], QStringLiteral("right"));

        // The second return comes after five others.
        others(5);
        QVERIFY(p->answerAddition(right));
        rows = p->rows().value();
        QCOMPARE(rows.last().fact(), missed);
        QCOMPARE(rows.last()["practice"], QStringLiteral("1"));
        QCOMPARE(rows.last()["outcome"], QStringLiteral("right"));

        // Learnt: after more than five others it stays away.
        others(6);
        QVERIFY(p->answerAddition(QStringLiteral("99")));
        rows = p->rows().value();
        QCOMPARE(rows.last()["practice"], QStringLiteral("0"));
        // 17 rows: the miss, 2 others, a return, 5 others, a return, 6 others and the final
        // question.
        QCOMPARE(rows.size(), 1 + 2 + 1 + 5 + 1 + 6 + 1);
        // Rows 1–2, 4–8 and 10–15 are the others; rows 0, 3 and 9 are the missed fact.
        for (const Row &r : rows.mid(1, 2) + rows.mid(4, 5) + rows.mid(10, 6)) {
            QCOMPARE(r.sum(), 0);
            QCOMPARE(r["outcome"], QStringLiteral("right"));
            QCOMPARE(r["range"], QStringLiteral("0"));
        }
        // If this variable names a file, the finished practice history is exported there as well.
        const QString csvFile = qEnvironmentVariable("SUMWICK_E2E_PRACTICE_CSV");
        if (!csvFile.isEmpty())
            QVERIFY(p->run({QStringLiteral("--export-history"), csvFile}).code == 0);
    }
};

// The test needs no window of its own; it works the program only through external tools on the
// display.
QTEST_GUILESS_MAIN(TestEndToEndHistory)
#include "tst_e2e_history.moc"
