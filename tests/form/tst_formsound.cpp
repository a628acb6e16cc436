// The window's sound cues through the program's sound hooks: what is played and said for a
// question, each outcome and a new sun, as the child's parents.ini switches decide, and the
// outcome picture already shown when its sound starts.

#include "formfixture.h"
#include "session.h"
#include "soundhooks.h"

#include "sumwick/engine/judge.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/parentsettings.h"
#include "sumwick/voice/mandarin.h"

using sumwick::form::MainForm;
using sumwick::voice::Effect;

namespace {

struct Played {
    Effect effect;
    QString text;
    int speed;
    bool interrupt;
    QString picture; // the outcome picture on screen when it started
};

class RecordingPlayer final : public sumwick::voice::SoundPlayer {
public:
    RecordingPlayer(QList<Played> &log, std::function<QString()> picture)
        : log_(log), picture_(std::move(picture)) {}
    void play(Effect effect, const QString &text, int speed, bool interrupt) override {
        log_ << Played{effect, text, speed, interrupt, picture_()};
    }
    void prepareVoice() override {}

private:
    QList<Played> &log_;
    std::function<QString()> picture_;
};

struct Wired {
    FormFixture fx;
    QList<Played> played;
    sumwick::app::Session session;
    sumwick::app::SoundHooks hooks{session};
    Wired() {
        session.setDataRoot(fx.dir.path());
        hooks.setPlayer(std::make_unique<RecordingPlayer>(played, [this] {
            return fx.form ? fx.form->ResultTip.pictureName() : QString();
        }));
        fx.hooks.set.sound = [this](const sumwick::voice::SoundCue &c) { hooks.cue(c); };
        QDir().mkpath(fx.path(QStringLiteral("inc/data")));
    }
    QString parents() const { return sumwick::history::parentsPath(fx.dir.path()); }
    void set(const char *key, const char *value) const {
        QVERIFY(sumwick::storage::writeParentSetting(parents(), key, value));
    }
};

QString rightAnswer(MainForm &f) {
    const auto v = sumwick::engine::expectedValue(f.JSClass.Text().toInt(), f.JSText[0].Caption(),
                                                  f.JSText[1].Caption(), f.JSText[2].Caption());
    return QString::number(static_cast<long long>(v.value()));
}

void answer(MainForm &f, const QString &text) {
    QTest::keyClicks(f.JSResult.edit(), text);
    click(f.JSBtn);
}

} // namespace

class TestFormSound : public QObject {
    Q_OBJECT
private slots:
    // No parents.ini: effects on, voice off. A question alone makes no sound; a right answer
    // chimes with its picture, and the tenth one adds the sun's effect after it.
    void defaultsChimeWithTheOutcome() {
        Wired w;
        w.fx.write(QStringLiteral("inc/data/mylevel.ini"), " 9 \r\n");
        MainForm &f = w.fx.create();
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("9"));
        click(f.JS1);
        QVERIFY(w.played.isEmpty());
        answer(f, rightAnswer(f));
        QCOMPARE(w.played.size(), 2);
        QCOMPARE(w.played[0].effect, Effect::Right);
        QVERIFY(w.played[0].text.isEmpty());
        QVERIFY(w.played[0].interrupt);
        QCOMPARE(w.played[0].picture, QStringLiteral("105"));
        QCOMPARE(w.played[1].effect, Effect::Sun);
        QVERIFY(!w.played[1].interrupt);
        QVERIFY(!QFileInfo::exists(w.parents())); // nothing written by playing

        click(f.NextBtn);
        answer(f, rightAnswer(f) + QLatin1Char('1'));
        QCOMPARE(w.played.size(), 3);
        QCOMPARE(w.played[2].effect, Effect::Wrong);
        QCOMPARE(w.played[2].picture, QStringLiteral("106"));
    }

    // 朗读 on: the question is read from the operands on screen, the outcome is said.
    void voiceReadsWhatIsShown() {
        Wired w;
        w.set("voice", "1");
        w.set("voicespeed", "70");
        MainForm &f = w.fx.create();
        f.JSFW.setText(QStringLiteral("99"));
        w.fx.second = 3; // three operands
        click(f.JS3);
        QCOMPARE(w.played.size(), 1);
        const auto n = [&](int i) {
            return sumwick::voice::numberText(f.JSText[i].Caption().toInt());
        };
        QCOMPARE(w.played[0].text,
                 n(0) + "乘" + n(1) + "乘" + n(2) + QStringLiteral("等于多少？"));
        QCOMPARE(w.played[0].effect, Effect::None);
        QCOMPARE(w.played[0].speed, 70);
        QVERIFY(w.played[0].interrupt);

        f.JSSJ.setText(QStringLiteral("1"));
        click(f.NextBtn);
        QTRY_COMPARE_WITH_TIMEOUT(f.ResultTip.pictureName(), QStringLiteral("107"), 5000);
        QCOMPARE(w.played.size(), 3);
        QCOMPARE(w.played[2].effect, Effect::Timeout);
        QCOMPARE(w.played[2].text, QStringLiteral("时间到了。"));
        QCOMPARE(w.played[2].picture, QStringLiteral("107"));
    }

    // Switches are read at every cue: a parent's change counts from the next one.
    void switchesOff_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("text");
        QTest::newRow("sound off") << QByteArray("sound=0\r\n") << -1 << QString();
        QTest::newRow("sound off, voice on")
            << QByteArray("practice=0\nsound=0\nvoice=1\n") << int(Effect::None)
            << QStringLiteral("答对了！");
        QTest::newRow("both") << QByteArray("voice=1\r\n") << int(Effect::Right)
                              << QStringLiteral("答对了！");
    }
    void switchesOff() {
        QFETCH(QByteArray, ini);
        QFETCH(int, effect);
        QFETCH(QString, text);
        Wired w;
        MainForm &f = w.fx.create();
        click(f.JS1);
        w.fx.write(QStringLiteral("inc/data/parents.ini"), ini);
        w.played.clear();
        answer(f, rightAnswer(f));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        if (effect < 0) {
            QVERIFY(w.played.isEmpty());
            return;
        }
        QCOMPARE(w.played.size(), 1);
        QCOMPARE(int(w.played[0].effect), effect);
        QCOMPARE(w.played[0].text, text);
    }
};

QTEST_MAIN(TestFormSound)
#include "tst_formsound.moc"
