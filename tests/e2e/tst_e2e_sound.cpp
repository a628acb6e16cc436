// The real program's sound, heard from outside: a private PulseAudio with a null sink whose
// monitor is recorded while a child answers by clicks. A right answer makes sound; with
// 声音 off it is silent; with no sound server at all the game goes on and says so in one
// line at most.

#include "files.h"
#include "program.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

const QPoint additionButton(110, 226);
const QPoint submitButton(685, 364);

using testsupport::readFile;
using testsupport::waitFor;

std::optional<QByteArray> tool(const QStringList &args) {
    return testsupport::runTool(args.first(), args.mid(1));
}

// A copy of the program with its modules, range 0 (every addition is 0 + 0) and no report.
class Program : public testsupport::Program {
public:
    explicit Program(const QByteArray &parentsIni)
        : testsupport::Program(Browser | Sound)
    {
        written_ = put(QStringLiteral("inc/data/appuser.ini"), "1\r\n") &&
                   put(QStringLiteral("inc/data/config.ini"), "0,20\r\n") &&
                   (parentsIni.isEmpty() ||
                    put(QStringLiteral("inc/data/parents.ini"), parentsIni));
    }
    bool ready() const { return written_ && testsupport::Program::ready(); }
    QByteArray counter() const { return bytes(QStringLiteral("inc/data/mylevel.ini")); }
    bool start() { return startShown(30000); }

    // One addition answered right; true once the counter file holds the new count. A click
    // may go unseen while the web engine loads, so the question is asked until it shows.
    bool answerRight(int expected) {
        const QByteArray want = " " + QByteArray::number(expected) + " \r\n";
        for (int attempt = 0; attempt < 10 && counter() != want; ++attempt) {
            if (!clickAt(additionButton))
                return false;
            QTest::qWait(400);
            if (!tool({"xdotool", "type", "--delay", "30", "0"}) || !clickAt(submitButton))
                return false;
            waitFor([&] { return counter() == want; }, 3000, 50);
        }
        return counter() == want;
    }
    QByteArray stderrText() {
        stop();
        return process().readAllStandardError();
    }

private:
    bool written_ = false;
};

// The loudest sample of 16-bit mono audio, 0..1.
double peakOf(const QByteArray &pcm) {
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    int peak = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak / 32768.0;
}

} // namespace

class TestEndToEndSound : public QObject {
    Q_OBJECT

    QTemporaryDir server_;
    QProcess pulse_;
    QString socket_;

    QString serverAddress() const { return QStringLiteral("unix:") + socket_; }

    // Records the null sink's monitor while run() plays; the recorded samples.
    QByteArray record(const std::function<void()> &run) {
        QProcess rec;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
        rec.setProcessEnvironment(env);
        rec.start(QStringLiteral("parec"),
                  {"-d", "rec.monitor", "--raw", "--format=s16le", "--rate=22050",
                   "--channels=1", "--latency-msec=50"});
        if (!rec.waitForStarted(5000))
            return {};
        QTest::qWait(300);
        run();
        // The effect and a short sentence, with room for a slow machine.
        QTest::qWait(2500);
        rec.terminate();
        rec.waitForFinished(5000);
        return rec.readAllStandardOutput();
    }

private slots:
    void initTestCase() {
        for (const char *t : {"xdotool", "pulseaudio", "parec"})
            if (QStandardPaths::findExecutable(QLatin1String(t)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(t))));
        QVERIFY(server_.isValid());
        socket_ = server_.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), server_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), server_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), server_.path());
        pulse_.setProcessEnvironment(env);
        pulse_.setProcessChannelMode(QProcess::MergedChannels);
        pulse_.start(QStringLiteral("pulseaudio"),
                     {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                      "--use-pid-file=no", "-L",
                      "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                      "module-null-sink sink_name=rec rate=22050 channels=1"});
        QVERIFY(pulse_.waitForStarted(5000));
        QVERIFY2(waitFor([&] { return QFileInfo::exists(socket_); }, 10000),
                 pulse_.readAll().constData());
    }
    void cleanupTestCase() {
        pulse_.terminate();
        if (!pulse_.waitForFinished(5000))
            pulse_.kill();
    }

    void rightAnswerSoundsUnlessSwitchedOff_data() {
        QTest::addColumn<QByteArray>("parentsIni");
        QTest::addColumn<bool>("heard");
        QTest::newRow("no parents.ini: effects on") << QByteArray() << true;
        QTest::newRow("voice alone") << QByteArray("sound=0\r\nvoice=1\r\n") << true;
        QTest::newRow("声音 off") << QByteArray("practice=0\r\nsound=0\r\n") << false;
    }
    void rightAnswerSoundsUnlessSwitchedOff() {
        QFETCH(QByteArray, parentsIni);
        QFETCH(bool, heard);
        Program p(parentsIni);
        QVERIFY(p.ready());
        p.env().insert(QStringLiteral("PULSE_SERVER"), serverAddress());
        QVERIFY(p.start());
        // The first answer lets the sound module load and open the server.
        QVERIFY(p.answerRight(1));
        QTest::qWait(1500);
        bool answered = false;
        const QByteArray pcm = record([&] { answered = p.answerRight(2); });
        QVERIFY(answered);
        QVERIFY2(pcm.size() > 22050 * 2, "the recorder got less than a second");
        const double peak = peakOf(pcm);
        if (heard)
            QVERIFY2(peak > 0.05, qPrintable(QString::number(peak)));
        else
            QCOMPARE(peak, 0.0);
        QVERIFY(p.running());
        // The program's files are as they were, bar the counter.
        const QString parents = p.path(QStringLiteral("inc/data/parents.ini"));
        if (parentsIni.isEmpty())
            QVERIFY(!QFile::exists(parents));
        else
            QCOMPARE(readFile(parents), parentsIni);
    }

    void noSoundServerPlaysOnInOneLine() {
        Program p("voice=1\r\n");
        QVERIFY(p.ready());
        // Nothing listens there, and this machine's ALSA has no card of its own.
        p.env().insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + server_.filePath(QStringLiteral("nobody")));
        QVERIFY(p.start());
        QVERIFY(p.answerRight(1));
        QVERIFY(p.answerRight(2));
        QVERIFY(p.running());
        const QList<QByteArray> lines = p.stderrText().split('\n');
        // The web engine's notice of the test environment's own sandbox switch aside.
        const qsizetype said = std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) {
            return !l.isEmpty() && l != "Sandboxing disabled by user.";
        });
        QVERIFY2(said <= 1, lines.join('\n').constData());
    }
};

QTEST_MAIN(TestEndToEndSound)
#include "tst_e2e_sound.moc"
