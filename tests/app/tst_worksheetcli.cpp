// sumwick --worksheet, run as a teacher runs it: the real program, with no display and no
// platform chosen.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a helper program, waits up to a minute and returns what it printed on stdout as UTF-8; a
// program that fails to start yields an empty string, which the callers' contains checks then
// reject.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestWorksheetCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString &name) const { return dir_.filePath(name); }

    // Writes bytes to a file in the test's temporary folder and reports whether all of them were
    // written.
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void initTestCase()
    {
        // The whole test is skipped when pdftotext cannot be found, since each successful row
        // reads its pages back with it.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
        // set.ini uses CRLF line ends; remainder.ini's name also starts with 2-5的乘法口诀, so the
        // sheet check in run holds for both sets.
        QVERIFY(write(QStringLiteral("set.ini"), "name=2-5的乘法口诀\r\nkinds=x /\r\ntables=2-5\r\n"));
        QVERIFY(write(QStringLiteral("remainder.ini"), "name=2-5的乘法口诀：有余数的除法\nkinds=/\ntables=2-5\nremainder=1\n"));
        // invalid.ini has a value the program rejects, and impossible.ini combines carry=with with
        // operands 0-1 and results 0-2, which the expected error calls a set that allows no
        // worksheet.
        QVERIFY(write(QStringLiteral("invalid.ini"), "kinds=+\ncarry=maybe\n"));
        QVERIFY(write(QStringLiteral("impossible.ini"), "kinds=+\noperands=0-1\nresults=0-2\ncarry=with\n"));
        // A folder named like a PDF, so that writing the output there fails.
        QVERIFY(QDir().mkpath(path(QStringLiteral("folder.pdf"))));
    }

    // Each line: the arguments (SET and OUT stand for the set's file and the PDF), then the
    // exit code, what the one line on stderr says, and on success the sheets and their numbers.
    void run_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("numbers"); // the sheets printed, in order
        QTest::addColumn<int>("questions");

        // ok rows expect exit code 0 and no error; bad rows expect exit code 2, a piece of the
        // stderr line, no sheets and no question count.
        const auto ok = [](const char *tag, QStringList args, QList<int> numbers, int questions) {
            QTest::newRow(tag) << args << 0 << QString() << numbers << questions;
        };
        const auto bad = [](const char *tag, QStringList args, const char *error) {
            QTest::newRow(tag) << args << 2 << QString::fromUtf8(error) << QList<int>{} << 0;
        };
        ok("two sheets", {"--worksheet", "SET", "--sheets", "2", "--first", "41", "OUT"}, {41, 42}, 50);
        ok("= forms, 100 questions", {"--worksheet=SET", "--sheets=1", "--questions=100", "--first=7", "OUT"}, {7}, 100);
        // Numbers count up from --first and go back to 1 after 999999, the largest allowed.
        ok("any order, numbers wrap", {"OUT", "--first", "999999", "--sheets", "2", "--worksheet", "SET"},
           {999999, 1}, 50);
        // 0 in numbers stands for a number the program picks itself; run then only checks that it
        // is at least 100000 and differs from the previous sheet's.
        ok("a fresh number", {"--worksheet", "SET", "--sheets", "1", "OUT"}, {0}, 50);
        ok("remainders", {"--worksheet", "DIR/remainder.ini", "--sheets", "1", "--first", "5", "OUT"}, {5}, 50);

        bad("no --sheets", {"--worksheet", "SET", "OUT"}, "--worksheet needs --sheets N");
        bad("no PDF", {"--worksheet", "SET", "--sheets", "1"}, "--worksheet needs the PDF file to write");
        // --worksheet= with an empty value counts as no set, even with the other arguments
        // present.
        bad("no set", {"--sheets", "1", "OUT", "--worksheet="}, "--worksheet needs the practice set's file");
        bad("two PDFs", {"--worksheet", "SET", "--sheets", "1", "OUT", "more.pdf"}, "one PDF file only");
        bad("unknown option", {"--worksheet", "SET", "--sheets", "1", "--colour", "red", "OUT"},
            "--colour is not an option of --worksheet");
        bad("option twice", {"--worksheet", "SET", "--sheets", "1", "--sheets=2", "OUT"}, "--sheets given twice");
        // --sheets as the last argument leaves it without a value.
        bad("value missing", {"--worksheet", "SET", "OUT", "--sheets"}, "--sheets needs a value");
        bad("no sheets", {"--worksheet", "SET", "--sheets", "0", "OUT"}, "--sheets must be a whole number from 1 to 100");
        bad("too many sheets", {"--worksheet", "SET", "--sheets", "101", "OUT"}, "--sheets must be");
        bad("sheets not a number", {"--worksheet", "SET", "--sheets", "2x", "OUT"}, "--sheets must be");
        bad("sheets signed", {"--worksheet", "SET", "--sheets", "+2", "OUT"}, "--sheets must be");
        bad("questions 70", {"--worksheet", "SET", "--sheets", "1", "--questions", "70", "OUT"},
            "--questions must be 50 or 100");
        bad("first 0", {"--worksheet", "SET", "--sheets", "1", "--first", "0", "OUT"},
            "--first must be a whole number from 1 to 999999");
        bad("first too big", {"--worksheet", "SET", "--sheets", "1", "--first", "1000000", "OUT"}, "--first must be");
        bad("first negative", {"--worksheet", "SET", "--sheets", "1", "--first", "-5", "OUT"}, "--first must be");
        bad("no such set", {"--worksheet", "DIR/missing.ini", "--sheets", "1", "OUT"}, "cannot read");
        bad("set is a folder", {"--worksheet", "DIR", "--sheets", "1", "OUT"}, "cannot read");
        bad("invalid value", {"--worksheet", "DIR/invalid.ini", "--sheets", "1", "OUT"},
            "invalid.ini: invalid values: carry=maybe");
        bad("impossible set", {"--worksheet", "DIR/impossible.ini", "--sheets", "1", "OUT"}, "allows no worksheet: ");
        bad("folder missing", {"--worksheet", "SET", "--sheets", "1", "DIR/none/out.pdf"}, "cannot write");
        bad("PDF is a folder", {"--worksheet", "SET", "--sheets", "1", "DIR/folder.pdf"}, "cannot write");
    }
    void run()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(QList<int>, numbers);
        QFETCH(int, questions);
        const QString out = path(QStringLiteral("out.pdf"));
        // The temporary folder and its set files are shared by every row; out.pdf is removed so an
        // earlier row's output cannot satisfy this row's checks.
        QFile::remove(out);
        // SET, OUT and DIR are replaced inside each argument, so DIR/remainder.ini becomes a file
        // in the temporary folder.
        for (QString &a : args) {
            a.replace(QLatin1String("SET"), path(QStringLiteral("set.ini")));
            a.replace(QLatin1String("OUT"), out);
            a.replace(QLatin1String("DIR"), dir_.path());
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No session at all, as from cron: no display, no platform, no runtime folder.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SUMWICK_PROGRAM), args);
        // The program gets two minutes; a timeout fails the row before the exit code is read.
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        // Nothing may go to stdout, on success or on failure.
        QVERIFY(p.readAllStandardOutput().isEmpty());
        if (code != 0) {
            // A failure is exactly one line on stderr, prefixed sumwick: , and leaves no PDF
            // behind: neither out.pdf nor the two-PDF row's more.pdf exists, and folder.pdf is
            // still a folder.
            QVERIFY2(err.startsWith(QStringLiteral("sumwick: ")) && err.endsWith(QLatin1Char('\n')) &&
                         err.count(QLatin1Char('\n')) == 1 && err.contains(error),
                     qPrintable(err));
            QVERIFY(!QFile::exists(out));
            QVERIFY(!QFile::exists(path(QStringLiteral("more.pdf"))));
            QVERIFY(QFileInfo(path(QStringLiteral("folder.pdf"))).isDir());
            return;
        }
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(QFile::exists(out));
        // Each sheet takes two pages, questions then answers, so two sheets make four pages.
        QVERIFY(tool(QStringLiteral("pdfinfo"), {out})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(2 * numbers.size()))));
        int previous = -1;
        for (int i = 0; i < numbers.size(); ++i) {
            const auto page = [&](int n) {
                return tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                                          QString::number(n), out, QStringLiteral("-")});
            };
            // Sheet i, counted from 0, is on page 2i+1 with its answers on page 2i+2; for i = 1
            // these are pages 3 and 4.
            const QString sheet = page(2 * i + 1);
            const QString answers = page(2 * i + 2);
            QVERIFY(sheet.contains(QStringLiteral("2-5的乘法口诀")));
            QVERIFY(sheet.contains(QStringLiteral("/ %1").arg(questions)));
            QVERIFY(answers.contains(QStringLiteral("口算题卡答案")));
            // The sheet's number is read from the sheet page and must appear again on its answer
            // page.
            const auto m = QRegularExpression(QStringLiteral("题卡编号 (\\d+)")).match(sheet);
            QVERIFY(m.hasMatch());
            const int number = m.captured(1).toInt();
            QVERIFY(answers.contains(QStringLiteral("题卡编号 %1").arg(number)));
            if (numbers[i] != 0)
                QCOMPARE(number, numbers[i]);
            else
                QVERIFY(number >= 100000 && number != previous);
            previous = number;
            // The last question of the sheet is there, numbered.
            QVERIFY(sheet.contains(QStringLiteral("%1.").arg(questions)));
        }
    }
};

QTEST_GUILESS_MAIN(TestWorksheetCli)
#include "tst_worksheetcli.moc"
