// The corner's sound switches: what they show from a child's parents.ini, what a parent's
// click stores there (keeping the other switches), and a change the disk refuses.

#include "sumwick/parents/soundswitches.h"
#include "sumwick/storage/parentsettings.h"
#include "files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using sumwick::parents::SoundSwitches;

namespace {

using testsupport::readFile;

} // namespace

class TestSoundSwitches : public QObject {
    Q_OBJECT
private slots:
    void showsDefaultsAndStoresClicks() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parents.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("practice=1\r\n");
        f.close();
        QStringList failures;
        SoundSwitches s(path, [&](const QString &t) { failures << t; });
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QVERIFY(s.soundBox()->isChecked());
        QVERIFY(!s.voiceBox()->isChecked());
        QVERIFY(!s.speedSlider()->isEnabled());
        QCOMPARE(s.speedSlider()->value(), 100);
        // Opening the corner writes nothing.
        QCOMPARE(readFile(path), QByteArray("practice=1\r\n"));

        QTest::mouseClick(s.soundBox(), Qt::LeftButton);
        QCOMPARE(readFile(path), QByteArray("practice=1\r\nsound=0\r\n"));
        QTest::mouseClick(s.voiceBox(), Qt::LeftButton);
        QVERIFY(s.speedSlider()->isEnabled());
        s.speedSlider()->setFocus();
        QTest::keyClick(s.speedSlider(), Qt::Key_Left);
        QTest::keyClick(s.speedSlider(), Qt::Key_Left);
        QCOMPARE(readFile(path),
                 QByteArray("practice=1\r\nsound=0\r\nvoice=1\r\nvoicespeed=80\r\n"));
        const auto stored = sumwick::storage::readParentSettings(path);
        QVERIFY(stored.missedFacts && !stored.sound && stored.voice);
        QCOMPARE(stored.voiceSpeed, 80);
        QVERIFY(failures.isEmpty());

        // A second box on the same file (the corner opened again) shows what was stored.
        SoundSwitches again(path, {});
        QVERIFY(!again.soundBox()->isChecked());
        QVERIFY(again.voiceBox()->isChecked());
        QCOMPARE(again.speedSlider()->value(), 80);
    }

    void refusedChangeIsShownAndTold() {
        QTemporaryDir dir;
        // A folder where the file should be: it can be neither read nor written.
        const QString path = dir.filePath(QStringLiteral("parents.ini"));
        QVERIFY(QDir().mkpath(path));
        QStringList failures;
        SoundSwitches s(path, [&](const QString &t) { failures << t; });
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QTest::mouseClick(s.voiceBox(), Qt::LeftButton);
        QVERIFY(!s.voiceBox()->isChecked());
        QCOMPARE(failures, QStringList{QStringLiteral("设置没能保存，请稍后再试。")});
    }
};

QTEST_MAIN(TestSoundSwitches)
#include "tst_soundswitches.moc"
