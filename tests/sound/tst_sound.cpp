// The sound library under the module: the carried effects, the Mandarin voice made to a
// buffer (its length and its tones), and the player's order, interruption and silence
// without an output.

#include "player.h"
#include "speech.h"
#include "wav.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <mutex>

using namespace sumwick::voice;

namespace {

// An output that keeps what it is given.
class RecordingOutput final : public AudioOutput {
public:
    struct Shared {
        std::mutex mutex;
        QByteArray written;
        qsizetype sinceFlush = 0; // bytes written after the last flush
        int opens = 0;
        int flushes = 0;
        bool refuse = false;
        int writeDelayMs = 0; // as a real device, which takes samples at its own pace
    };
    explicit RecordingOutput(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    bool open(int) override {
        std::lock_guard lock(s_->mutex);
        ++s_->opens;
        return !s_->refuse;
    }
    bool write(const void *data, qsizetype bytes) override {
        if (s_->writeDelayMs)
            QThread::msleep(s_->writeDelayMs);
        std::lock_guard lock(s_->mutex);
        s_->written.append(static_cast<const char *>(data), bytes);
        s_->sinceFlush += bytes;
        return true;
    }
    void flush() override {
        std::lock_guard lock(s_->mutex);
        ++s_->flushes;
        s_->sinceFlush = 0;
    }
    void close() override {}
    QString error() const override { return QStringLiteral("no device"); }

private:
    std::shared_ptr<Shared> s_;
};

qsizetype writtenSize(const std::shared_ptr<RecordingOutput::Shared> &s) {
    std::lock_guard lock(s->mutex);
    return s->written.size();
}

double peakOf(const QByteArray &pcm, qsizetype from = 0, qsizetype to = -1) {
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype n = to < 0 ? pcm.size() / 2 : to;
    int peak = 0;
    for (qsizetype i = from; i < n; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak / 32768.0;
}

// espeak-ng carries a little state from one sentence to the next: the same sentence may
// come out a few samples longer or shorter.
bool aboutAsLong(qsizetype got, qsizetype expected) {
    return std::abs(double(got - expected)) < expected * 0.15 + 100;
}

// The fundamental at a fraction of the loud part of one syllable, by autocorrelation over
// 40 ms, searched between 70 and 200 Hz (the voice is a low one).
double pitchAt(const QByteArray &pcm, double fraction) {
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const int n = int(pcm.size() / 2);
    const int loud = int(peakOf(pcm) * 32768 / 5);
    int first = 0, last = n - 1;
    while (first < n && std::abs(s[first]) < loud)
        ++first;
    while (last > first && std::abs(s[last]) < loud)
        --last;
    const int centre = first + int((last - first) * fraction);
    const int window = Speech::rate / 25;
    int bestLag = 0;
    double best = -1;
    for (int lag = Speech::rate / 200; lag <= Speech::rate / 70; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (int i = centre - window / 2; i < centre + window / 2; ++i) {
            if (i < 0 || i + lag >= n)
                continue;
            ab += double(s[i]) * s[i + lag];
            aa += double(s[i]) * s[i];
            bb += double(s[i + lag]) * s[i + lag];
        }
        const double r = ab / std::sqrt(aa * bb + 1);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return double(Speech::rate) / bestLag;
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void effectsDecode_data() {
        QTest::addColumn<int>("effect");
        QTest::newRow("right") << int(Effect::Right);
        QTest::newRow("wrong") << int(Effect::Wrong);
        QTest::newRow("timeout") << int(Effect::Timeout);
        QTest::newRow("sun") << int(Effect::Sun);
        QTest::newRow("medal") << int(Effect::Medal);
        QTest::newRow("cup") << int(Effect::Cup);
        QTest::newRow("round end") << int(Effect::RoundEnd);
    }
    void effectsDecode() {
        QFETCH(int, effect);
        const QByteArray pcm = effectSamples(Effect(effect));
        const double seconds = pcm.size() / 2.0 / Speech::rate;
        QVERIFY2(seconds >= 0.3 && seconds <= 1.5, qPrintable(QString::number(seconds)));
        // Heard, never clipped, and no click at either end.
        QVERIFY(peakOf(pcm) > 0.2 && peakOf(pcm) < 0.95);
        QVERIFY(peakOf(pcm, 0, 8) < 0.05);
        QVERIFY(peakOf(pcm, pcm.size() / 2 - 8) < 0.05);
    }

    void wavReaderRejectsOthers() {
        QFile f(QStringLiteral(":/sound/right.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        QVERIFY(decodeWav(good));
        QVERIFY(!decodeWav(QByteArray()));
        QVERIFY(!decodeWav(good.left(40))); // the data chunk cut short
        QByteArray stereo = good;
        stereo[22] = 2;
        QVERIFY(!decodeWav(stereo));
        QVERIFY(!effectSamples(Effect::None).size());
    }

    void speechGrowsWithSyllables() {
        QVERIFY(Speech::ready());
        const QStringList texts = {QStringLiteral("七"), QStringLiteral("七加五"),
                                   QStringLiteral("七加五等于多少？"),
                                   QStringLiteral("一百二十三加四百五十六等于多少？")};
        qsizetype previous = 0;
        for (const QString &t : texts) {
            const QByteArray pcm = Speech::synthesise(t, 100);
            QVERIFY2(pcm.size() > previous, qPrintable(t));
            // Heard, and never clipped.
            QVERIFY2(peakOf(pcm) > 0.15 && peakOf(pcm) < 0.9, qPrintable(t));
            previous = pcm.size();
        }
        // A slower pace makes the same sentence longer.
        const QString q = QStringLiteral("七加五等于多少？");
        QVERIFY(Speech::synthesise(q, 60).size() > Speech::synthesise(q, 140).size() * 3 / 2);
        QVERIFY(Speech::synthesise(QString(), 100).isEmpty());
    }

    // The plain cmn voice switches to English for the tone digits of its own transcription;
    // this one must read every syllable as Mandarin with its tone.
    void voiceReadsTonesAsMandarin() {
        const QString ph = Speech::phonemes(QStringLiteral("七加五等于多少"));
        QVERIFY2(!ph.contains(QLatin1String("(en)")), qPrintable(ph));
        QVERIFY2(ph.contains(QLatin1String("i55")) && ph.contains(QLatin1String("u214")) &&
                     ph.contains(QLatin1String("y35")),
                 qPrintable(ph));
    }

    // The tones as heard: 八 (first) stays level, 拔 (second) rises, 爸 (fourth) falls.
    void tonesInTheSound_data() {
        QTest::addColumn<QString>("syllable");
        QTest::addColumn<int>("direction");
        QTest::newRow("ba1 level") << QStringLiteral("八") << 0;
        QTest::newRow("ba2 rises") << QStringLiteral("拔") << 1;
        QTest::newRow("ba4 falls") << QStringLiteral("爸") << -1;
    }
    void tonesInTheSound() {
        QFETCH(QString, syllable);
        QFETCH(int, direction);
        const QByteArray pcm = Speech::synthesise(syllable, 100);
        const double start = pitchAt(pcm, 0.2);
        const double end = pitchAt(pcm, 0.7);
        const double change = (end - start) / start;
        const QString seen = QStringLiteral("%1 Hz to %2 Hz").arg(start).arg(end);
        if (direction == 0)
            QVERIFY2(std::abs(change) < 0.03, qPrintable(seen));
        else if (direction > 0)
            QVERIFY2(change > 0.03, qPrintable(seen));
        else
            QVERIFY2(change < -0.06, qPrintable(seen));
    }

    void playerPlaysEffectThenSpeech() {
        auto s = std::make_shared<RecordingOutput::Shared>();
        const QByteArray effect = effectSamples(Effect::Right);
        const qsizetype speech = Speech::synthesise(QStringLiteral("答对了！"), 100).size();
        const qsizetype sun = effectSamples(Effect::Sun).size();
        {
            Player player(std::make_unique<RecordingOutput>(s));
            player.play(Effect::Right, QStringLiteral("答对了！"), 100, true);
            player.play(Effect::Sun, QString(), 100, false); // follows, not instead
            QTRY_VERIFY(writtenSize(s) > effect.size() + sun);
            QTest::qWait(200);
        }
        std::lock_guard lock(s->mutex);
        QVERIFY(s->written.startsWith(effect));
        QVERIFY(s->written.endsWith(effectSamples(Effect::Sun)));
        QVERIFY2(aboutAsLong(s->written.size() - effect.size() - sun, speech),
                 qPrintable(QString::number(s->written.size())));
        QCOMPARE(s->opens, 1);
    }

    void newQuestionCutsTheOldSound() {
        auto s = std::make_shared<RecordingOutput::Shared>();
        s->writeDelayMs = 25; // half real time for 50 ms pieces
        Player player(std::make_unique<RecordingOutput>(s));
        const QString longText = QStringLiteral("一百二十三加四百五十六加七百八十九等于多少？");
        const qsizetype whole =
            effectSamples(Effect::Cup).size() + Speech::synthesise(longText, 100).size();
        const qsizetype seven = Speech::synthesise(QStringLiteral("七"), 100).size();
        player.play(Effect::Cup, longText, 100, true);
        QTRY_VERIFY(writtenSize(s) > 0);
        player.play(Effect::None, QStringLiteral("七"), 100, true);
        // The old sound is dropped from the output, and only the new one follows.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard lock(s->mutex);
                return s->flushes == 1 && aboutAsLong(s->sinceFlush, seven);
            }(),
            10000);
        QVERIFY(writtenSize(s) < whole / 2);
    }

    void noOutputWarnsOnceAndNeverWaits() {
        auto s = std::make_shared<RecordingOutput::Shared>();
        s->refuse = true;
        QStringList warnings;
        std::mutex m;
        {
            Player player(std::make_unique<RecordingOutput>(s), [&](const QString &why) {
                std::lock_guard lock(m);
                warnings << why;
            });
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 5; ++i) {
                player.play(Effect::Right, QStringLiteral("答对了！"), 100, true);
                QTest::qWait(20);
            }
            QVERIFY(t.elapsed() < 1000);
            QTRY_VERIFY([&] {
                std::lock_guard lock(s->mutex);
                return s->opens >= 2;
            }());
        }
        QCOMPARE(warnings, QStringList{QStringLiteral("no device")});
        QCOMPARE(writtenSize(s), 0);
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
