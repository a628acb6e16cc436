// question_to_speech_ms: from the click on an exercise button to the first sample of the
// question's reading handed to the sound output (the real pcaudio output when a sound
// server answers, else an output that takes samples at the device's pace). The window, the
// program's sound hooks and the module's player are the real ones; 朗读 is on.
//   first:  the first question after start, the voice loaded ahead (as the program does
//           when 朗读 is on at start)
//   cold:   the same without loading ahead (朗读 switched on while the game runs)
//   warm:   every later question, with the previous reading cut short

#include "player.h"
#include "speech.h"
#include "session.h"
#include "soundhooks.h"
#include "sumwick/form/mainform.h"
#include "sumwick/history/history.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using namespace sumwick;

namespace {

std::atomic<long long> firstWriteNs{0};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               Clock::now().time_since_epoch())
        .count();
}

// Notes the time of the first write after each reset; passes everything to the real output
// when it opens, else sleeps as a device would.
class TimedOutput final : public voice::AudioOutput {
public:
    bool open(int rate) override {
        real_ = real_ || (out_->open(rate) && (std::fprintf(stderr, "real output\n"), true));
        return true;
    }
    bool write(const void *data, qsizetype bytes) override {
        long long expected = 0;
        firstWriteNs.compare_exchange_strong(expected, nowNs());
        if (real_)
            return out_->write(data, bytes);
        QThread::usleep(qint64(bytes) * 1000000 / 2 / voice::Speech::rate / 2);
        return true;
    }
    void flush() override {
        if (real_)
            out_->flush();
    }
    void close() override {
        if (real_)
            out_->close();
        real_ = false;
    }
    QString error() const override { return {}; }

private:
    std::unique_ptr<voice::AudioOutput> out_ = voice::systemOutput();
    bool real_ = false;
};

double waitFirstSampleMs(Clock::time_point t0) {
    const long long start =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
    for (int i = 0; i < 5000 && firstWriteNs.load() == 0; ++i)
        QTest::qWait(1);
    return firstWriteNs.load() ? (firstWriteNs.load() - start) / 1e6 : -1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    qputenv("PULSE_LATENCY_MSEC", "100"); // as the sound module sets it
    const bool prepare = !(argc > 1 && QByteArray(argv[1]) == "--cold");
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
    const auto put = [&](const char *rel, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(rel)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    put("inc/data/appuser.ini", "1\r\n"); // no usage report from a benchmark
    put("inc/data/parents.ini", "voice=1\r\n");

    app::Session session;
    session.setDataRoot(dir.path());
    app::SoundHooks hooks(session);
    auto player = std::make_unique<voice::Player>(std::make_unique<TimedOutput>());
    if (prepare)
        player->prepareVoice();
    hooks.setPlayer(std::move(player));
    form::FormEnv env = form::FormEnv::system();
    env.dataRoot = dir.path();
    // Only the sound hook, as the program's window has it.
    struct SoundOnly final : form::GameHooks {
        app::SoundHooks &sound_;
        explicit SoundOnly(app::SoundHooks &sound) : sound_(sound) {}
        void sound(const voice::SoundCue &cue) override { sound_.cue(cue); }
    } windowHooks(hooks);
    env.hooks = &windowHooks;
    form::MainForm form(env);
    form.Form_Load();
    form.JSFW.setText(QStringLiteral("999"));
    QTest::qWait(prepare ? 1500 : 100);

    QWidget *button = form.JS1.widget();
    std::vector<double> warm;
    for (int i = 0; i < 21; ++i) {
        firstWriteNs = 0;
        const auto t0 = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        const double ms = waitFirstSampleMs(t0);
        if (i == 0)
            std::printf("question_to_speech_ms_%s: %.1f ms\n", prepare ? "first" : "cold", ms);
        else
            warm.push_back(ms);
        QTest::qWait(400); // the child hears a part of it, then the next question
    }
    if (!prepare)
        return 0;
    std::sort(warm.begin(), warm.end());
    std::printf("question_to_speech_ms_warm: %.1f ms (median of %zu, max %.1f)\n",
                warm[warm.size() / 2], warm.size(), warm.back());
    return 0;
}
