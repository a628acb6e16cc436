/*
 * Tests how the storage layer lays out and fills a program's data tree. writeMissingDefaults makes
 * the folders and writes each default item only where its file is absent, and returns how many
 * files it wrote. Whole-tree snapshots show that nothing else is touched. The five reward items
 * exist only when their resources are linked in, so some expected counts and rows depend on
 * rewardResourcesPresent. chooseDataRoot is checked to take the program folder when an inc tree
 * can be kept there, and otherwise to make and return the fallback folder.
 */
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/datafolder.h"
#include "testfiles.h"

#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick::storage;
using testsupport::putFile;
using testsupport::readFile;

namespace {

// 36 characters, as long as the address in the carried item, so read.txt is 184 bytes.
const QString kHomeUrl = QStringLiteral("http://www.example.com/sumwick/index");

// The three paragraphs of read.txt in GBK with CR LF CR LF between them, up to the colon.
const QByteArray kReadHead("\x69\x6E\x63\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xF7\xD2\xAA\xCA\xC7\xB1"
                           "\xA3\xB4\xE6\xBA\xA2\xD7\xD3\xD1\xA7\xCF\xB0\xBC\xC7\xC2\xBC\xBC"
                           "\xB0\xCF\xE0\xB9\xD8\xD7\xCA\xD4\xB4\xA1\xA3\x0D\x0A\x0D\x0A\xC8"
                           "\xF4\xD0\xE8\xD2\xC6\xB6\xAF\xD6\xB4\xD0\xD0\xB3\xCC\xD0\xF2\xCE"
                           "\xBB\xD6\xC3\xA3\xAC\xC7\xEB\xBD\xAB\xD5\xFB\xB8\xF6\xCE\xC4\xBC"
                           "\xFE\xBC\xD0\xBA\xCD\xD6\xB4\xD0\xD0\xB3\xCC\xD0\xF2\xD2\xBB\xC6"
                           "\xF0\xB8\xB4\xD6\xC6\xB5\xBD\xC6\xE4\xCB\xFB\xCE\xBB\xD6\xC3\xA1"
                           "\xA3\x0D\x0A\x0D\x0A\xB8\xFC\xB6\xE0\xC3\xE2\xB7\xD1\xD7\xCA\xD4"
                           "\xB4\xC7\xEB\xB7\xC3\xCE\xCA\xB9\xD9\xB7\xBD\xB2\xA9\xBF\xCD\xA3"
                           "\xBA");

const QMap<QString, QByteArray> &fixedDefaults() {
    static const QMap<QString, QByteArray> files = {
        {"inc/data/mylevel.ini", QByteArray("\x30\x0D\x0A\x04", 4)},
        {"inc/read.txt", kReadHead + kHomeUrl.toLatin1() + QByteArray(3, '\0')},
        {"inc/data/config.ini", QByteArray("\x32\x30\x2C\x32\x30\x0D\x0A\x00", 8)},
        {"inc/data/appuser.ini", QByteArray("\x30\x00\x35\x04", 4)},
    };
    return files;
}

// Item numbers 201 to 205, mapped to the resource each default is copied from. When all five are
// present, a first start writes 4 + 5 = 9 files.
const QMap<int, QString> &rewardResources() {
    static const QMap<int, QString> items = {
        {201, ":/reward/level.html"}, {202, ":/reward/level1.jpg"}, {203, ":/reward/level2.jpg"},
        {204, ":/reward/level3.jpg"}, {205, ":/reward/level4.jpg"},
    };
    return items;
}

// Tests that need the reward files skip when any of these resources is missing, instead of
// failing.
bool rewardResourcesPresent() {
    for (const QString &r : rewardResources())
        if (!QFile::exists(r))
            return false;
    return true;
}

// Every file below root with its bytes, for "nothing else changed" checks.
QMap<QString, QByteArray> snapshot(const QString &root) {
    QMap<QString, QByteArray> files;
    // Only files are listed, hidden ones included, so an empty folder never shows up in a
    // snapshot. That is why a freshly made but empty inc tree compares equal to an empty map.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to root, so they compare directly with paths like
        // "inc/data/config.ini" and with defaultItemPath results.
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

} // namespace

class TstDataFolder : public QObject {
    Q_OBJECT

private slots:
    void firstStart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The return value is checked only after the tree and the file bytes. Its expected value
        // depends on whether the reward resources are linked.
        const int written = writeMissingDefaults(dir.path(), kHomeUrl);

        for (const char *folder : {"inc", "inc/data", "inc/temp", "inc/img"})
            QVERIFY2(QFileInfo(dir.filePath(folder)).isDir(), folder);
        const auto files = fixedDefaults();
        for (auto it = files.begin(); it != files.end(); ++it)
            QCOMPARE(readFile(dir.filePath(it.key())), it.value());
        QCOMPARE(readFile(dir.filePath("inc/read.txt")).size(), 184);
        // 4 fixed files without the reward resources, or those 4 plus the 5 reward items, giving
        // 9.
        QCOMPARE(written, rewardResourcesPresent() ? 9 : 4);

        // What the next steps of start-up read from it: counter 0, settings 20/20, report due.
        const DataPaths paths{dir.path()};
        QCOMPARE(readCounter(paths.mylevel()), QStringLiteral("0"));
        const Settings s = readSettings(paths.config(), {"20", "20"});
        QCOMPARE(s.range, QStringLiteral("20"));
        QCOMPARE(s.limit, QStringLiteral("20"));
        QVERIFY(readReportDue(paths.appuser()));
    }

    void rewardItems() {
        if (!rewardResourcesPresent())
            QSKIP("the reward library's resources are not linked in yet");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(writeMissingDefaults(dir.path(), kHomeUrl), 9);
        for (auto it = rewardResources().begin(); it != rewardResources().end(); ++it) {
            QByteArray expected = readFile(it.value());
            QVERIFY(!expected.isEmpty());
            // Pads to the next multiple of 4 with zero bytes: 10 bytes gets 2 zeros and becomes
            // 12, while 12 bytes gets none. The default items are expected to keep that alignment.
            expected.append(QByteArray((4 - expected.size() % 4) % 4, '\0'));
            QCOMPARE(defaultItem(it.key(), kHomeUrl), expected);
            QCOMPARE(readFile(dir.filePath(defaultItemPath(it.key()))), expected);
        }
        // The reward page written below inc/temp must still declare gb2312.
        QVERIFY(readFile(dir.filePath("inc/temp/level.html")).contains("gb2312"));
    }

    void readTextEndsWithHomeUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("fill");
        QTest::newRow("31 characters") << "http://www.example.com/sumwick/" << 0;
        // The head before the address is 184 - 36 - 3 = 145 bytes. So 145 + 31 = 176 needs no
        // fill, 145 + 34 = 179 needs 1, and 145 + 36 = 181 needs 3 to reach a multiple of 4.
        QTest::newRow("36 characters") << kHomeUrl << 3;
        QTest::newRow("34 characters") << "https://sumwick.example.org/home/a" << 1;
    }
    void readTextEndsWithHomeUrl() {
        QFETCH(QString, url);
        QFETCH(int, fill);
        QCOMPARE(defaultItem(207, url), kReadHead + url.toLatin1() + QByteArray(fill, '\0'));
    }

    void deletedFileAloneRewritten_data() {
        QTest::addColumn<int>("item");
        QTest::newRow("star icon") << 204;
        QTest::newRow("reward page") << 201;
        QTest::newRow("read.txt") << 207;
        QTest::newRow("flag file") << 209;
    }
    void deletedFileAloneRewritten() {
        QFETCH(int, item);
        // Only items up to 205 come from the reward resources. Rows for 207 and 209 run even
        // without them.
        if (item <= 205 && !rewardResourcesPresent())
            QSKIP("the reward library's resources are not linked in yet");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeMissingDefaults(dir.path(), kHomeUrl);
        // What the child earned and set since the first start.
        QVERIFY(putFile(dir.filePath("inc/data/mylevel.ini"), " 41 \r\n"));
        QVERIFY(putFile(dir.filePath("inc/data/config.ini"), "7,90\r\n"));
        QVERIFY(putFile(dir.filePath("inc/data/appuser.ini"), "1\r\n"));
        const QString deleted = defaultItemPath(item);
        QVERIFY(QFile::remove(dir.filePath(deleted)));
        // The snapshot is taken after the user edits and the deletion. It therefore expects the
        // edited counter, settings and flag values to survive the second call unchanged.
        auto expected = snapshot(dir.path());

        // Exactly one file is missing, so exactly one is written.
        QCOMPARE(writeMissingDefaults(dir.path(), kHomeUrl), 1);
        // The rewritten file must hold the same bytes defaultItem gives, not anything based on the
        // edited files.
        expected.insert(deleted, defaultItem(item, kHomeUrl));
        QCOMPARE(snapshot(dir.path()), expected);
    }

    void existingFilesNeverTouched() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Other contents, other sizes, and a 0-byte counter: all stay as they are.
        QMap<QString, QByteArray> before;
        // Every default item path gets content of a different size and text than its default. A
        // count of 0 and an unchanged snapshot then prove that presence alone stops a write.
        for (int item = 201; item <= 209; ++item)
            before.insert(defaultItemPath(item), "kept " + QByteArray::number(item));
        // A zero-byte file still counts as present. An empty counter is not replaced with the
        // default.
        before.insert("inc/data/mylevel.ini", QByteArray());
        before.insert("inc/data/config.ini", "7,90\r\n");
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY(putFile(dir.filePath(it.key()), it.value()));

        QCOMPARE(writeMissingDefaults(dir.path(), kHomeUrl), 0);
        QCOMPARE(snapshot(dir.path()), before);
    }

    void fileInPlaceOfFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(putFile(dir.filePath("inc/img"), "not a folder"));

        // It counts as present: nothing to create, nothing failed.
        QVERIFY(ensureFolders(dir.path()));
        // Writing the defaults must neither replace nor fail on the file sitting where a folder is
        // expected.
        writeMissingDefaults(dir.path(), kHomeUrl);
        QCOMPARE(readFile(dir.filePath("inc/img")), QByteArray("not a folder"));
        // The rest of the tree is still made and filled.
        QVERIFY(QFileInfo(dir.filePath("inc/temp")).isDir());
        const auto files = fixedDefaults();
        for (auto it = files.begin(); it != files.end(); ++it)
            QCOMPARE(readFile(dir.filePath(it.key())), it.value());
    }

    void unwritableRoot() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(putFile(dir.filePath("plain-file"), "x"));
        // A folder below a regular file can never be made, whoever runs the test.
        const QString root = dir.filePath("plain-file/program");
        // ensureFolders reports failure here, unlike the fileInPlaceOfFolder case, because the
        // folders really cannot be created.
        QVERIFY(!ensureFolders(root));
        // No file can be written below a regular file, so the count is 0 and the blocking file
        // keeps its one byte.
        QCOMPARE(writeMissingDefaults(root, kHomeUrl), 0);
        QCOMPARE(readFile(dir.filePath("plain-file")), QByteArray("x"));
    }

    void chooseDataRoot_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("programFolderUsed");
        QTest::newRow("empty program folder") << "empty" << true;
        QTest::newRow("data tree already there") << "tree" << true;
        QTest::newRow("program folder cannot be made") << "under-file" << false;
        QTest::newRow("inc is a file") << "inc-file" << false;
        QTest::newRow("read-only program folder") << "read-only" << false;
    }
    void chooseDataRoot() {
        QFETCH(QString, setup);
        QFETCH(bool, programFolderUsed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString program = dir.filePath("program");
        QVERIFY(QDir().mkpath(program));
        const QString fallback = dir.filePath("user/data/Sumwick");

        if (setup == "tree") {
            QVERIFY(putFile(program + "/inc/data/mylevel.ini", " 41 \r\n"));
        } else if (setup == "under-file") {
            QVERIFY(putFile(dir.filePath("file"), "x"));
            program = dir.filePath("file/program");
        } else if (setup == "inc-file") {
            QVERIFY(putFile(program + "/inc", "x"));
        } else if (setup == "read-only") {
            // Dropping the owner's write bit makes the folder read-only for an ordinary user.
            QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        }
        // This is measured before chooseDataRoot runs. A user who can still write there would make
        // the row meaningless, so the result decides a skip later.
        const bool readOnlyIgnored = setup == "read-only" && !testfiles::refusesWrites(program);
        const QString root = sumwick::storage::chooseDataRoot(program, fallback);
        // Write permission is restored before any skip or failure, so QTemporaryDir can delete the
        // folder afterwards.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (readOnlyIgnored)
            QSKIP("this user writes into read-only folders (root); see the rows below a file");

        if (programFolderUsed) {
            QCOMPARE(root, program);
            QVERIFY(QFileInfo(program + "/inc").isDir());
            // When the program folder is usable, the fallback must not even be created.
            QVERIFY(!QFileInfo::exists(fallback));
            // The earned counter is kept and the write probe leaves nothing behind.
            QMap<QString, QByteArray> expected;
            if (setup == "tree")
                expected.insert("inc/data/mylevel.ini", " 41 \r\n");
            // For the tree setup only the counter with its edited bytes may remain. Any extra file
            // would mean the write probe was left behind or a default was written.
            QCOMPARE(snapshot(program), expected);
        } else {
            QCOMPARE(root, fallback);
            QVERIFY(QFileInfo(fallback).isDir());
            // In the inc-file case the plain file at inc remains, so inc is still not a folder.
            QVERIFY(!QFileInfo(program + "/inc").isDir());
        }
    }
};

QTEST_GUILESS_MAIN(TstDataFolder)
#include "tst_datafolder.moc"
