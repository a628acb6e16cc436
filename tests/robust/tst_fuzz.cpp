// Builds the reader fuzz targets with clang and libFuzzer and runs each for a bounded time.
// A target aborts on the first input that crashes a reader or leaves a box without plain
// number text; the input is kept beside the build for replay.

#include "fuzzqt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every object file, target binary, corpus and crash input goes under this folder, and run()
// starts each process with it as the working directory.
const QString kWork = QStringLiteral(FUZZ_WORK_DIR);
// Passed to libFuzzer as -max_total_time; run() gives each fuzz run this plus 60 seconds before it
// kills it.
const int kSecondsPerTarget = 30;

// Failure messages keep only the last 3000 bytes of output, because a compiler error or sanitizer
// report ends there.
QString tail(const QByteArray &out)
{
    return QString::fromLocal8Bit(out.right(3000));
}

// Output and errors are merged, so out holds both. A process that outlives timeoutMs is killed and
// reaped, which counts as failure because Qt reports a killed process as a crash exit. Success
// needs a normal exit with code 0.
bool run(const QString &program, const QStringList &args, QByteArray &out, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(kWork);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// QT_CORE_INCLUDES is a semicolon-separated list; each non-empty entry becomes one -I flag.
QStringList qtCompileFlags()
{
    QStringList flags;
    for (const QString &dir : QStringLiteral(QT_CORE_INCLUDES).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        flags << QStringLiteral("-I") + dir;
    return flags;
}

} // namespace

class TestFuzz : public QObject {
    Q_OBJECT

    QString clang_;
    // Filled once by initTestCase and linked into every target, so each reader is compiled only
    // once.
    QStringList objects_;

    // Flags shared by the reader objects and the target links. With recovery turned off, the first
    // undefined behaviour aborts the run instead of only printing a report.
    QStringList common() const
    {
        QStringList f{QStringLiteral("-std=c++20"), QStringLiteral("-fPIC"), QStringLiteral("-g"),
                      QStringLiteral("-O1"),
                      QStringLiteral("-fsanitize=fuzzer,address,undefined"),
                      QStringLiteral("-fno-sanitize-recover=undefined"),
                      QStringLiteral("-I" SUMWICK_SOURCE_DIR "/src/engine"),
                      QStringLiteral("-I" SUMWICK_SOURCE_DIR "/src/storage")};
        return f + qtCompileFlags();
    }

private slots:
    // Without clang++ the whole test is skipped before any work folder is made.
    void initTestCase()
    {
        clang_ = QStandardPaths::findExecutable(QStringLiteral("clang++"));
        if (clang_.isEmpty())
            QSKIP("clang++ is not installed (tools/install-deps.sh installs it)");
        QVERIFY(QDir().mkpath(kWork));
        // The readers under test, built once with the sanitizers; libFuzzer's main comes
        // with each target.
        for (const char *source : {"engine/integer.cpp", "engine/random.cpp", "engine/operands.cpp",
                                    "engine/practiceset.cpp", "engine/answer.cpp", "engine/forms.cpp",
                                    "storage/datafiles.cpp",
                                    "storage/practicesetfile.cpp", "storage/children.cpp",
                                    "storage/datafolder.cpp", "storage/parentsettings.cpp"}) {
            // Objects are named by base name, so "storage/datafiles.cpp" becomes
            // kWork/datafiles.o; base names must therefore differ across the two source folders.
            const QString object = kWork + QLatin1Char('/') +
                                   QFileInfo(QString::fromLatin1(source)).baseName() +
                                   QStringLiteral(".o");
            QStringList args = common();
            // Objects get the coverage instrumentation but not libFuzzer's main. Only the target
            // link below uses the plain fuzzer flag, so main is linked exactly once.
            args[args.indexOf(QStringLiteral("-fsanitize=fuzzer,address,undefined"))] =
                QStringLiteral("-fsanitize=fuzzer-no-link,address,undefined");
            args << QStringLiteral("-c")
                 << QStringLiteral(SUMWICK_SOURCE_DIR "/src/") + QLatin1String(source)
                 << QStringLiteral("-o") << object;
            QByteArray out;
            // Each compile may take up to five minutes.
            QVERIFY2(run(clang_, args, out, 300000), qPrintable(tail(out)));
            objects_ << object;
        }
    }

    // The number in each row becomes FUZZ_TARGET and picks the reader the fuzz source drives; the
    // seeds are the first corpus inputs.
    void readersNeverBreak_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QByteArrayList>("seeds");
        QTest::newRow("toInteger") << 1 << QByteArrayList{" 41 ", "2.5", "-32768", "32767.5", "1e4", ".5", "+7"};
        QTest::newRow("firstLine") << 2 << QByteArrayList{"0\r\n\x04", "a\nb\rc", "\r"};
        QTest::newRow("readCounter") << 3 << QByteArrayList{" 41 \r\n", QByteArray("0\r\n\x04", 4), "-5 \r\n"};
        QTest::newRow("readReportDue") << 4 << QByteArrayList{"1\r\n", QByteArray("0\x00" "5\x04", 4), "2"};
        QTest::newRow("children") << 7 << QByteArrayList{
            "\xEF\xBB\xBF[1]\r\nname=\xE5\xB0\x8F\xE6\x98\x8E\r\npicture=4\r\n\r\n[2]\r\nname=Mia\r\n",
            "[3]\nname=\xC4\xE3\n[3]\npicture=13\n[0]\nname=x\n", "[999]\n[1000]\nname=" + QByteArray(40, 'a')};
        QTest::newRow("parentSettings") << 8 << QByteArrayList{"practice=1\r\n", "sound = 0\nvoice=1\nvoicespeed=70", "sound=0\r\nsound=1\r\nx\r\n"};
        QTest::newRow("readSettings") << 5 << QByteArrayList{QByteArray("20,20\r\n\x00", 8), " 8 , 12 ,3", "abc,15", "2.5,3.5", "20;30"};
        QTest::newRow("practiceset") << 6 << QByteArrayList{"name=x\nkinds=+ -\noperands=0-999\nresults=0-9999\ncarry=with\nterms=3\nchain=any\n",
                                                           "kinds=x/\ntables=7\nfactors=0-99\nblank=operand\n",
                                                           "\xEF\xBB\xBFkinds=+\r\noperands=500-999\r\ncarry=without\r\nwhole_tens=1\r\n"};
    }
    void readersNeverBreak()
    {
        QFETCH(int, target);
        QFETCH(QByteArrayList, seeds);
        // The binary is named after the row tag, so the row "toInteger" builds
        // kWork/fuzz_toInteger.
        const QString name = QStringLiteral("fuzz_%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        const QString binary = kWork + QLatin1Char('/') + name;
        QStringList args = common();
        // One link per row: the fuzz source, built with that row's FUZZ_TARGET, plus the shared
        // objects and QtCore.
        args << QStringLiteral("-DFUZZ_TARGET=%1").arg(target)
             << QStringLiteral(SUMWICK_FUZZ_SOURCE) << objects_ << QStringLiteral(QT_CORE_LIBRARY)
             << QStringLiteral("-o") << binary;
        QByteArray out;
        QVERIFY2(run(clang_, args, out, 300000), qPrintable(tail(out)));

        // mkpath never empties the folder, so inputs found in earlier runs stay in the corpus;
        // seed files are overwritten each time.
        const QString corpus = kWork + QStringLiteral("/corpus-") + name;
        QDir().mkpath(corpus);
        for (int i = 0; i < seeds.size(); ++i) {
            QFile f(corpus + QStringLiteral("/seed%1").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(seeds.at(i));
        }
        // Inputs beyond 4096 bytes cross the file reader's chunk boundary.
        const QStringList fuzz{QStringLiteral("-max_total_time=%1").arg(kSecondsPerTarget),
                               QStringLiteral("-max_len=9000"), QStringLiteral("-timeout=10"),
                               QStringLiteral("-rss_limit_mb=2048"),
                               QStringLiteral("-artifact_prefix=%1/%2-").arg(kWork, name), corpus};
        // With 30 seconds per target, the process is killed after 90 seconds.
        const bool ok = run(binary, fuzz, out, (kSecondsPerTarget + 60) * 1000);
        QVERIFY2(ok, qPrintable(tail(out)));
        // Exit code 0 alone is not enough: libFuzzer prints "Done" only when it stops at its time
        // limit, so the check confirms the run lasted the full time.
        QVERIFY2(out.contains("Done "), qPrintable(tail(out)));
    }
};

QTEST_GUILESS_MAIN(TestFuzz)
#include "tst_fuzz.moc"
