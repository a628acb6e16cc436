// The parents' switches file: reading every key with its default, and writing one switch
// without losing the others or the lines a parent added.

#include "sumwick/storage/parentsettings.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick::storage;

namespace {

using testsupport::readFile;

} // namespace

class TestParentSettings : public QObject {
    Q_OBJECT
private slots:
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<int>("speed");
        QTest::newRow("empty: defaults") << QByteArray() << false << true << false << 100;
        QTest::newRow("the old one line") << QByteArray("practice=1\r\n") << true << true << false
                                          << 100;
        QTest::newRow("all, LF") << QByteArray("practice=1\nsound=0\nvoice=1\nvoicespeed=70\n")
                                 << true << false << true << 70;
        QTest::newRow("all, CR LF, no last line end")
            << QByteArray("voicespeed=130\r\nvoice=1\r\nsound=1\r\npractice=0") << false << true
            << true << 130;
        QTest::newRow("blanks, comments, unknown keys")
            << QByteArray("# 家长设置\r\n colour = red \r\n sound = 0 \r\n\r\nvoice\r\n") << false
            << false << false << 100;
        QTest::newRow("bad values mean defaults")
            << QByteArray("practice=yes\r\nsound=2\r\nvoice=\r\nvoicespeed=fast\r\n") << false
            << true << false << 100;
        QTest::newRow("speed kept in range")
            << QByteArray("voicespeed=10\r\n") << false << true << false << 50;
        QTest::newRow("speed kept in range, high")
            << QByteArray("voicespeed=900\r\n") << false << true << false << 150;
        QTest::newRow("keys are case-sensitive") << QByteArray("SOUND=0\r\nVoice=1\r\n") << false
                                                 << true << false << 100;
        QTest::newRow("the last repeat wins") << QByteArray("sound=0\r\nsound=1\r\n") << false
                                              << true << false << 100;
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, practice);
        QFETCH(bool, sound);
        QFETCH(bool, voice);
        QFETCH(int, speed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parents.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ParentSettings s = readParentSettings(path);
        QCOMPARE(s.missedFacts, practice);
        QCOMPARE(s.sound, sound);
        QCOMPARE(s.voice, voice);
        QCOMPARE(s.voiceSpeed, speed);
    }

    // 智能练习's pace: new facts a day.
    void newPerDay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("perDay");
        QTest::newRow("missing: 4") << QByteArray("adaptive=1\r\n") << 4;
        QTest::newRow("set") << QByteArray("adaptive=1\r\nnewperday=2\r\n") << 2;
        QTest::newRow("0 kept to 1") << QByteArray("newperday=0\r\n") << 1;
        QTest::newRow("high kept to 20") << QByteArray("newperday=99\r\n") << 20;
        QTest::newRow("not a number: 4") << QByteArray("newperday=many\r\n") << 4;
    }
    void newPerDay() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, perDay);
        QCOMPARE(parseParentSettings(bytes).newPerDay, perDay);
    }

    void writeKeepsTheOthers_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray() << QByteArray("sound") << QByteArray("0")
                                  << QByteArray("sound=0\r\n");
        // The file of a program that never saw these switches stays byte for byte.
        QTest::newRow("practice alone") << QByteArray("practice=1\r\n") << QByteArray("practice")
                                        << QByteArray("0") << QByteArray("practice=0\r\n");
        QTest::newRow("appended") << QByteArray("practice=1\r\n") << QByteArray("voice")
                                  << QByteArray("1") << QByteArray("practice=1\r\nvoice=1\r\n");
        QTest::newRow("in place, LF made CR LF, others kept")
            << QByteArray("# 注释\nsound=1\ncolour=red\nvoice=0\n") << QByteArray("sound")
            << QByteArray("0") << QByteArray("# 注释\r\nsound=0\r\ncolour=red\r\nvoice=0\r\n");
        QTest::newRow("repeats go") << QByteArray("voicespeed=70\r\nvoicespeed=80\r\n")
                                    << QByteArray("voicespeed") << QByteArray("120")
                                    << QByteArray("voicespeed=120\r\n");
        QTest::newRow("blanks around the key") << QByteArray(" sound = 1\r\n")
                                               << QByteArray("sound") << QByteArray("0")
                                               << QByteArray("sound=0\r\n");
    }
    void writeKeepsTheOthers() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parents.ini"));
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QVERIFY(writeParentSetting(path, key, value));
        QCOMPARE(readFile(path), after);
    }

    void unwritablePlaceFailsAndKeepsTheFile() {
        QTemporaryDir dir;
        // A folder where the file should be: nothing to read, nothing written.
        const QString folder = dir.filePath(QStringLiteral("parents.ini"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(readParentSettings(folder).sound, true);
        QVERIFY(!writeParentSetting(folder, "sound", "0"));
        QVERIFY(QFileInfo(folder).isDir());
        // No folder for the file at all.
        QVERIFY(!writeParentSetting(dir.filePath(QStringLiteral("no/parents.ini")), "voice", "1"));
    }
};

QTEST_GUILESS_MAIN(TestParentSettings)
#include "tst_parentsettings.moc"
