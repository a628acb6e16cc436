/*
 * Tests the data files under inc/data: reading a file's first line, the counter in mylevel.ini,
 * the two settings in config.ini and the report flag in appuser.ini, and writing them back. One
 * temporary folder serves the whole run. init makes inc/data in it before each test and cleanup
 * deletes the three files after, so every row starts from whatever prepare writes or removes.
 * Readers are checked for their fallbacks on missing, empty and malformed data. Writers are
 * checked for the exact bytes left on disk, for reading back through the matching reader, and for
 * leaving files alone when the folder can't be written.
 */
#include "sumwick/storage/datafiles.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace sumwick::storage;
using testsupport::putFile;
using testsupport::readFile;

class TstDataFiles : public QObject {
    Q_OBJECT

private:
    // Shared by every test function; paths() builds the root-only DataPaths on it, whose files all
    // sit in inc/data.
    QTemporaryDir m_dir;
    DataPaths paths() const { return DataPaths{m_dir.path()}; }
    // Puts bytes at path, or removes the file when it should be missing.
    static void prepare(const QString &path, bool exists, const QByteArray &bytes) {
        // Removing first keeps a row from depending on what an earlier row left. The result is
        // ignored because the file may not exist.
        QFile::remove(path);
        if (exists)
            QVERIFY(putFile(path, bytes));
    }

private slots:
    // mkpath also succeeds when inc/data is already there from an earlier test, so running it
    // before each test is harmless.
    void init() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inc/data")));
    }
    // Only the three known files are deleted; a test that makes other files must remove them
    // itself, as leftoversOfKilledWritesGo does.
    void cleanup() {
        for (const QString &p : {paths().config(), paths().mylevel(), paths().appuser()})
            QFile::remove(p);
    }

    // A line ends only at CR: CR and CR LF end it, a lone LF stays inside, and with no CR the
    // whole content is the line. Only 0 bytes give no line; an empty first line is still a line.
    void firstLine_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("hasLine");
        QTest::addColumn<QByteArray>("line");

        const QByteArray longLine(5000, '7');
        QTest::newRow("CR") << QByteArray("12\r34") << true << QByteArray("12");
        QTest::newRow("CR LF") << QByteArray("12\r\n34\r\n") << true << QByteArray("12");
        QTest::newRow("lone LF is part of the line")
            << QByteArray("12\n34\r\n") << true << QByteArray("12\n34");
        QTest::newRow("no line end") << QByteArray("7,90") << true << QByteArray("7,90");
        QTest::newRow("0 bytes") << QByteArray() << false << QByteArray();
        QTest::newRow("empty first line") << QByteArray("\r\n5\r\n") << true << QByteArray();
        QTest::newRow("bytes after the line ignored")
            << QByteArray("0\r\n\x04\xff junk\r\n") << true << QByteArray("0");
        // The explicit length 4 keeps the NUL, and the literal is split so that 5 is not read as
        // part of the escape before it.
        QTest::newRow("NUL inside the line") << QByteArray("0\x00"
                                                           "5\x04",
                                                           4)
                                             << true
                                             << QByteArray("0\x00"
                                                           "5\x04",
                                                           4);
        QTest::newRow("line longer than one read") << longLine + "\r\n1" << true << longLine;
        // With 4095 ones, the CR is byte 4096 and its LF byte 4097, so the row name places the
        // line end at the edge of one read.
        QTest::newRow("CR at the end of a read")
            << QByteArray(4095, '1') + "\r\n2" << true << QByteArray(4095, '1');
        QTest::newRow("long file without CR") << longLine << true << longLine;
    }
    void firstLine() {
        QFETCH(QByteArray, data);
        QFETCH(bool, hasLine);
        QFETCH(QByteArray, line);

        // The same expectation holds for the in-memory version and for the file reader, so both
        // must agree on every row.
        const auto fromBytes = sumwick::storage::firstLine(data);
        QCOMPARE(fromBytes.has_value(), hasLine);
        if (hasLine)
            QCOMPARE(*fromBytes, line);

        const QString path = paths().config();
        QVERIFY(putFile(path, data));
        const auto fromFile = readFirstLine(path);
        QCOMPARE(fromFile.has_value(), hasLine);
        if (hasLine)
            QCOMPARE(*fromFile, line);
    }

    void readFirstLineOfMissingFile() {
        QVERIFY(!readFirstLine(m_dir.filePath(QStringLiteral("nothing.ini"))).has_value());
        // A folder in the file's place cannot be read either.
        QVERIFY(!readFirstLine(paths().inc()).has_value());
    }

    // The counter comes back as text. Blanks are trimmed, leading zeros are dropped, a minus sign
    // is kept, and a fraction rounds half to even (2.5 gives 2). Empty, missing, non-numeric or
    // above 32767 gives 0. Only the first line counts, so an empty first line gives 0 even with 41
    // below it.
    void readCounter_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("myLevel");

        QTest::newRow("blank 41 blank") << true << QByteArray(" 41 \r\n") << "41";
        QTest::newRow("default item") << true << QByteArray("\x30\x0D\x0A\x04") << "0";
        QTest::newRow("0 bytes") << true << QByteArray() << "0";
        QTest::newRow("missing") << false << QByteArray() << "0";
        QTest::newRow("blank line") << true << QByteArray("   \r\n") << "0";
        QTest::newRow("not a number") << true << QByteArray("abc\r\n") << "0";
        QTest::newRow("out of range") << true << QByteArray(" 99999 \r\n") << "0";
        QTest::newRow("negative") << true << QByteArray("-5 \r\n") << "-5";
        QTest::newRow("largest") << true << QByteArray(" 32767 \r\n") << "32767";
        QTest::newRow("leading zeros dropped") << true << QByteArray("007") << "7";
        QTest::newRow("half to even") << true << QByteArray("2.5\r\n") << "2";
        QTest::newRow("second line not read") << true << QByteArray("\r\n 41 \r\n") << "0";
    }
    void readCounter() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, myLevel);
        prepare(paths().mylevel(), exists, bytes);
        QCOMPARE(sumwick::storage::readCounter(paths().mylevel()), myLevel);
    }

    // The settings are the first two comma-separated pieces of the first line, trimmed. A piece
    // that is missing or not a number takes the matching fallback passed in, here 20 and 20.
    // Fractions round half to even: 2.5 gives 2 and 3.5 gives 4. A semicolon does not separate, so
    // 20;30 fails as a number and both fall back.
    void readSettings_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("limit");

        QTest::newRow("7,90") << true << QByteArray("7,90\r\n") << "7"
                              << "90";
        QTest::newRow("default item") << true << QByteArray("20,20\r\n\0", 8) << "20"
                                      << "20";
        QTest::newRow("blanks and a third piece") << true << QByteArray(" 8 , 12 ,3\r\n") << "8"
                                                  << "12";
        QTest::newRow("no comma") << true << QByteArray("5\r\n") << "5"
                                  << "20";
        QTest::newRow("first piece not a number") << true << QByteArray("abc,15\r\n") << "20"
                                                  << "15";
        QTest::newRow("second piece not a number") << true << QByteArray("15,abc\r\n") << "15"
                                                   << "20";
        QTest::newRow("fractions") << true << QByteArray("2.5,3.5\r\n") << "2"
                                   << "4";
        QTest::newRow("semicolon") << true << QByteArray("20;30\r\n") << "20"
                                   << "20";
        QTest::newRow("empty pieces") << true << QByteArray(",\r\n") << "20"
                                      << "20";
        QTest::newRow("leading zeros") << true << QByteArray("007,010") << "7"
                                       << "10";
        QTest::newRow("missing") << false << QByteArray() << "20"
                                 << "20";
        QTest::newRow("0 bytes") << true << QByteArray() << "20"
                                 << "20";
    }
    void readSettings() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, range);
        QFETCH(QString, limit);
        prepare(paths().config(), exists, bytes);
        const Settings s = sumwick::storage::readSettings(paths().config(), {"20", "20"});
        QCOMPARE(s.range, range);
        QCOMPARE(s.limit, limit);
    }

    // The fallbacks are the caller's current texts, not fixed values: abc gives 9 and the missing
    // second piece gives 33.
    void readSettingsKeepsCurrentTexts() {
        QVERIFY(putFile(paths().config(), "abc\r\n"));
        const Settings s = sumwick::storage::readSettings(paths().config(), {"9", "33"});
        QCOMPARE(s.range, QStringLiteral("9"));
        QCOMPARE(s.limit, QStringLiteral("33"));
    }

    // The report is due unless the first line reads as a non-zero number. 1 and 2 mean not due. 0,
    // an empty line, text, the default item, a missing file and 0 bytes all mean due.
    void readReportDue_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("due");

        QTest::newRow("acknowledged") << true << QByteArray("1\r\n") << false;
        QTest::newRow("zero") << true << QByteArray("0\r\n") << true;
        QTest::newRow("empty first line") << true << QByteArray("\r\n1\r\n") << true;
        QTest::newRow("other number") << true << QByteArray("2\r\n") << false;
        QTest::newRow("blank 0 blank") << true << QByteArray(" 0 \r\n") << true;
        QTest::newRow("not a number") << true << QByteArray("yes\r\n") << true;
        QTest::newRow("default item") << true << QByteArray("\x30\x00\x35\x04", 4) << true;
        QTest::newRow("missing") << false << QByteArray() << true;
        QTest::newRow("0 bytes") << true << QByteArray() << true;
    }
    void readReportDue() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, due);
        prepare(paths().appuser(), exists, bytes);
        // A counter that would read as non-zero must not leak into the flag's answer.
        QVERIFY(putFile(paths().mylevel(), " 41 \r\n"));
        QCOMPARE(sumwick::storage::readReportDue(paths().appuser()), due);
    }

    // The readable rows show the format: the digits, a blank and CR LF, with a leading blank for
    // values that have no minus sign. The full 16-bit range from -32768 to 32767 is covered.
    void numberItem_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << 0 << QByteArray("\x20\x30\x20\x0D\x0A");
        QTest::newRow("1") << 1 << QByteArray("\x20\x31\x20\x0D\x0A");
        QTest::newRow("12") << 12 << QByteArray("\x20\x31\x32\x20\x0D\x0A");
        QTest::newRow("-5") << -5 << QByteArray("-5 \r\n");
        QTest::newRow("largest") << 32767 << QByteArray(" 32767 \r\n");
        QTest::newRow("smallest") << -32768 << QByteArray("-32768 \r\n");
    }
    void numberItem() {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(sumwick::storage::numberItem(value), bytes);
    }

    // The stored value is one more than the start value. The start is the box text when it is a
    // number, otherwise the stored counter, otherwise 0: abc over 41 gives 42, and x with no file
    // gives 1. At 32767 it stays at 32767 instead of wrapping. The whole file is replaced, so any
    // old tail disappears.
    void writeCounter_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("myLevel");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("first right answer") << true << QByteArray("\x30\x0D\x0A\x04") << "0" << 1
                                            << QByteArray("\x20\x31\x20\x0D\x0A");
        QTest::newRow("41 to 42") << true << QByteArray(" 41 \r\n") << "41" << 42
                                  << QByteArray("\x20\x34\x32\x20\x0D\x0A");
        QTest::newRow("old tail removed") << true << QByteArray(" 9 \r\nlong tail of old bytes\r\n")
                                          << "9" << 10 << QByteArray(" 10 \r\n");
        QTest::newRow("negative") << true << QByteArray("-5 \r\n") << "-5" << -4
                                  << QByteArray("-4 \r\n");
        QTest::newRow("reaches the top")
            << true << QByteArray(" 32766 \r\n") << "32766" << 32767 << QByteArray(" 32767 \r\n");
        QTest::newRow("stays at the top")
            << true << QByteArray(" 32767 \r\n") << "32767" << 32767 << QByteArray(" 32767 \r\n");
        QTest::newRow("box not a number, stored counter used")
            << true << QByteArray(" 41 \r\n") << "abc" << 42 << QByteArray(" 42 \r\n");
        QTest::newRow("box and file not numbers")
            << true << QByteArray("abc\r\n") << "" << 1 << QByteArray(" 1 \r\n");
        QTest::newRow("missing file") << false << QByteArray() << "7" << 8 << QByteArray(" 8 \r\n");
        QTest::newRow("missing file, box not a number")
            << false << QByteArray() << "x" << 1 << QByteArray(" 1 \r\n");
    }
    void writeCounter() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, myLevel);
        QFETCH(int, value);
        QFETCH(QByteArray, after);
        prepare(paths().mylevel(), exists, before);

        // stored must be true in every row, a missing file included, because the folder exists.
        const CounterWrite w = sumwick::storage::writeCounter(paths().mylevel(), myLevel);
        QCOMPARE(w.value, value);
        QVERIFY(w.stored);
        QCOMPARE(readFile(paths().mylevel()), after);
        // What lands on disk is what the next start shows.
        QCOMPARE(sumwick::storage::readCounter(paths().mylevel()), QString::number(value));
    }

    // The value is still worked out (3 gives 4) when nothing can be written; stored is false and
    // no file appears.
    void writeCounterIntoMissingFolder() {
        const QString path = m_dir.filePath(QStringLiteral("gone/inc/data/mylevel.ini"));
        const CounterWrite w = sumwick::storage::writeCounter(path, QStringLiteral("3"));
        QCOMPARE(w.value, 4);
        QVERIFY(!w.stored);
        QVERIFY(!QFileInfo::exists(path));
    }

    // Permissions are put back before any check can fail, so QTemporaryDir can still delete the
    // folder. If the probe shows the folder still accepts files, the test is skipped and
    // writeCounter is not run at all.
    void writeCounterIntoReadOnlyFolder() {
        QVERIFY(putFile(paths().mylevel(), " 41 \r\n"));
        const QString data = QFileInfo(paths().mylevel()).absolutePath();
        QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner);
        const bool refuses = testfiles::refusesWrites(data);
        CounterWrite w;
        if (refuses)
            w = sumwick::storage::writeCounter(paths().mylevel(), QStringLiteral("41"));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!refuses)
            QSKIP("this user writes into read-only folders (root); covered by the missing folder");
        QCOMPARE(w.value, 42);
        QVERIFY(!w.stored);
        QCOMPARE(readFile(paths().mylevel()), QByteArray(" 41 \r\n"));
    }

    // config.ini becomes range,limit and CR LF, with each box reduced to a plain number (007 gives
    // 7). An empty or non-numeric box keeps the stored piece. A stored piece that is not a number,
    // or is absent, falls back to 20. The stored line is read trimmed, so " 08 , 012 ,3" is
    // rewritten as 8,12.
    void autoSave_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("design texts over the default item")
            << true << QByteArray("20,20\r\n\0", 8) << "20"
            << "20" << QByteArray("\x32\x30\x2C\x32\x30\x0D\x0A");
        QTest::newRow("7,90") << true << QByteArray("20,20\r\n") << "7"
                              << "90" << QByteArray("7,90\r\n");
        QTest::newRow("007 stored as 7") << true << QByteArray("20,20\r\n") << "007"
                                         << "20" << QByteArray("7,20\r\n");
        QTest::newRow("empty range keeps the stored one") << true << QByteArray("7,90\r\n") << ""
                                                          << "15" << QByteArray("7,15\r\n");
        QTest::newRow("empty limit keeps the stored one") << true << QByteArray("7,90\r\n") << "8"
                                                          << "" << QByteArray("8,90\r\n");
        QTest::newRow("both empty") << true << QByteArray("7,90\r\n") << ""
                                    << "" << QByteArray("7,90\r\n");
        QTest::newRow("stored with blanks and leading zeros")
            << true << QByteArray(" 08 , 012 ,3\r\n") << ""
            << "" << QByteArray("8,12\r\n");
        QTest::newRow("not a number keeps the stored one") << true << QByteArray("7,90\r\n") << "x"
                                                           << "5" << QByteArray("7,5\r\n");
        QTest::newRow("stored field not a number either") << true << QByteArray("abc,5\r\n") << ""
                                                          << "" << QByteArray("20,5\r\n");
        QTest::newRow("stored line without comma") << true << QByteArray("30\r\n") << ""
                                                   << "" << QByteArray("30,20\r\n");
        QTest::newRow("no file, empty boxes") << false << QByteArray() << ""
                                              << "" << QByteArray("20,20\r\n");
        QTest::newRow("0-byte file, one empty box") << true << QByteArray() << "9"
                                                    << "" << QByteArray("9,20\r\n");
    }
    void autoSave() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, range);
        QFETCH(QString, limit);
        QFETCH(QByteArray, after);
        prepare(paths().config(), exists, before);

        QVERIFY(sumwick::storage::autoSave(paths(), range, limit, QStringLiteral("1")));
        QCOMPARE(readFile(paths().config()), after);
        // Every row also stores the flag text 1, so appuser.ini holds 1 and CR LF.
        QCOMPARE(readFile(paths().appuser()), QByteArray("\x31\x0D\x0A"));
    }

    // The flag text is stored only up to its first line break, so 1, CR LF, 0 stores just 1. The
    // default item written beforehand is replaced in every row.
    void autoSaveFlag_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("due");
        QTest::newRow("1") << "1" << QByteArray("\x31\x0D\x0A") << false;
        QTest::newRow("0") << "0" << QByteArray("\x30\x0D\x0A") << true;
        QTest::newRow("line break cut") << "1\r\n0" << QByteArray("1\r\n") << false;
    }
    void autoSaveFlag() {
        QFETCH(QString, flag);
        QFETCH(QByteArray, after);
        QFETCH(bool, due);
        QVERIFY(putFile(paths().appuser(), QByteArray("\x30\x00\x35\x04", 4)));
        QVERIFY(sumwick::storage::autoSave(paths(), "20", "20", flag));
        QCOMPARE(readFile(paths().appuser()), after);
        QCOMPARE(sumwick::storage::readReportDue(paths().appuser()), due);
    }

    void configBytesWithoutStoredLine() {
        // Without a stored line, an empty or non-numeric box falls back to 20, and the numeric
        // texts 999 and 0 are written as given.
        QCOMPARE(configBytes("", "abc", std::nullopt), QByteArray("20,20\r\n"));
        QCOMPARE(configBytes("999", "0", std::nullopt), QByteArray("999,0\r\n"));
    }

    // A tick that would store what the files already hold writes nothing; a file changed
    // by hand (or cut short, or grown) is put right.
    void autoSaveWritesOnlyChanges_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<bool>("configWritten");
        QTest::addColumn<bool>("flagWritten");
        QTest::newRow("both as stored") << QByteArray("7,90\r\n") << QByteArray("1\r\n") << false
                                        << false;
        QTest::newRow("config edited by hand") << QByteArray("7,9\r\n") << QByteArray("1\r\n")
                                               << true << false;
        QTest::newRow("config with more after it")
            << QByteArray("7,90\r\nx") << QByteArray("1\r\n") << true << false;
        QTest::newRow("config cut short") << QByteArray("7,90\r") << QByteArray("1\r\n") << true
                                          << false;
        QTest::newRow("flag edited by hand") << QByteArray("7,90\r\n") << QByteArray("0\r\n")
                                             << false << true;
        // Empty files differ from what would be written, so both are rewritten.
        QTest::newRow("0-byte files") << QByteArray() << QByteArray() << true << true;
    }
    void autoSaveWritesOnlyChanges() {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, flag);
        QFETCH(bool, configWritten);
        QFETCH(bool, flagWritten);
        // Each file gets an old fixed modification time. A write changes it, so comparing the
        // stamp afterwards tells whether autoSave rewrote that file.
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        const auto stamp = [](const QString &path) {
            return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
        };
        for (const auto &[path, bytes] : {std::pair{paths().config(), config},
                                          std::pair{paths().appuser(), flag}}) {
            QVERIFY(putFile(path, bytes));
            QFile f(path);
            // setFileTime works on an open file, hence the open in ReadWrite mode just before it.
            QVERIFY(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(old, QFileDevice::FileModificationTime));
        }

        QVERIFY(sumwick::storage::autoSave(paths(), "7", "90", "1"));
        QCOMPARE(readFile(paths().config()), QByteArray("7,90\r\n"));
        QCOMPARE(readFile(paths().appuser()), QByteArray("1\r\n"));
        QCOMPARE(stamp(paths().config()) != old, configWritten);
        QCOMPARE(stamp(paths().appuser()) != old, flagWritten);
    }

    // A leftover is one of the four known file names plus a dot and exactly six letters. Other
    // base names, suffixes of five or seven characters, a digit in the suffix, a further extension
    // and a folder with a matching name are all kept. The returned 4 is the number of files
    // removed.
    void leftoversOfKilledWritesGo() {
        QDir data(QFileInfo(paths().config()).absolutePath());
        const QStringList leftovers = {"config.ini.AbCdEf", "mylevel.ini.QWERTY",
                                       "appuser.ini.xyzabc", "parents.ini.PqRsTu"};
        const QStringList others = {"config.ini",         "mylevel.ini.AbCdE",
                                    "appuser.ini.AbCdEfG", "config.ini.Ab3dEf",
                                    "other.ini.AbCdEf",    "config.ini.AbCdEf.bak",
                                    "parents.ini",         "parents.ini.AbC1Ef",
                                    "notes.txt"};
        for (const QString &name : leftovers + others)
            QVERIFY(putFile(data.filePath(name), name.toLatin1()));
        QVERIFY(data.mkdir(QStringLiteral("config.ini.FoLdEr")));

        QCOMPARE(sumwick::storage::removeWriteLeftovers(paths()), 4);
        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(data.filePath(name)), qPrintable(name));
        // The kept files are deleted here because cleanup removes only config, mylevel and
        // appuser.
        for (const QString &name : others) {
            QCOMPARE(readFile(data.filePath(name)), name.toLatin1());
            QFile::remove(data.filePath(name));
        }
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("config.ini.FoLdEr"))).isDir());
        QVERIFY(data.rmdir(QStringLiteral("config.ini.FoLdEr")));
    }

    // With no folder, autoSave reports failure and creates neither file.
    void autoSaveIntoMissingFolder() {
        const DataPaths gone{m_dir.filePath(QStringLiteral("gone"))};
        QVERIFY(!sumwick::storage::autoSave(gone, "7", "90", "1"));
        QVERIFY(!QFileInfo::exists(gone.config()));
        QVERIFY(!QFileInfo::exists(gone.appuser()));
    }
};

QTEST_GUILESS_MAIN(TstDataFiles)
#include "tst_datafiles.moc"
