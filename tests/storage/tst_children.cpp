/*
 * Checks the family list kept under a root folder: where each child's folder and files lie, how
 * the list file's bytes become numbered children with names and pictures, and how adding,
 * renaming, changing a picture and removing write back to disk. Each parse row gives raw bytes to
 * parseChildren and also requires that childrenBytes of the result parses back to the same list,
 * so the writer and the reader are checked together. The disk tests work in temporary folders
 * through putFile and readFile, and within one test each step builds on the files the step before
 * left.
 */
#include "sumwick/storage/children.h"
#include "sumwick/storage/datafiles.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace sumwick::storage;
using testsupport::putFile;
using testsupport::readFile;

// Registers the list type so that a QTest data column can hold an expected list of children, which
// parse_data needs.
Q_DECLARE_METATYPE(QList<sumwick::storage::Child>)

namespace {

// Builds an expected child in the aggregate order number, name, picture.
Child child(int number, const QString &name, int picture) {
    return Child{number, name, picture};
}

// "1 孩子1 p1; 2 Mia p3" as the test failure shows it.
QString describe(const QList<Child> &children) {
    // Gives the failure message, so a mismatch prints the whole parsed list instead of only saying
    // that the lists differ.
    QStringList parts;
    for (const Child &c : children)
        parts << QStringLiteral("%1 %2 p%3").arg(c.number).arg(c.name).arg(c.picture);
    return parts.join(QStringLiteral("; "));
}

} // namespace

class TestChildren : public QObject {
    Q_OBJECT

private slots:
    // Child 1 and number 0 both map to inc/data; from 2 up, each number gets its own folder
    // inc/children/<number>.
    void childFolders() {
        QCOMPARE(childFolder(QStringLiteral("/r"), 1), QStringLiteral("/r/inc/data"));
        QCOMPARE(childFolder(QStringLiteral("/r"), 2), QStringLiteral("/r/inc/children/2"));
        QCOMPARE(childFolder(QStringLiteral("/r"), 17), QStringLiteral("/r/inc/children/17"));
        QCOMPARE(childFolder(QStringLiteral("/r"), 0), QStringLiteral("/r/inc/data"));
        // The child's settings and counter follow the folder; the shared files do not.
        const DataPaths second{QStringLiteral("/r"), 2};
        QCOMPARE(second.config(), QStringLiteral("/r/inc/children/2/config.ini"));
        QCOMPARE(second.mylevel(), QStringLiteral("/r/inc/children/2/mylevel.ini"));
        QCOMPARE(second.appuser(), QStringLiteral("/r/inc/data/appuser.ini"));
        // A DataPaths made from the root alone acts as child 1 and finds mylevel in inc/data.
        QCOMPARE(DataPaths{QStringLiteral("/r")}.mylevel(),
                 QStringLiteral("/r/inc/data/mylevel.ini"));
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Child>>("expected");
        const QString c1 = QStringLiteral("孩子1");
        // Empty bytes still give one child: number 1 with the default name (the prefix plus the
        // number) and picture 1.
        QTest::newRow("no file") << QByteArray() << QList<Child>{child(1, c1, 1)};
        // A UTF-8 byte order mark, CR LF line ends and a blank line between sections are all
        // accepted.
        QTest::newRow("three, CR LF, BOM")
            << QByteArray("\xEF\xBB\xBF[1]\r\nname=小明\r\npicture=4\r\n\r\n[2]\r\nname=Mia\r\n"
                          "picture=12\r\n[3]\r\nname=乐乐\r\npicture=1\r\n")
            << QList<Child>{child(1, QStringLiteral("小明"), 4), child(2, QStringLiteral("Mia"), 12),
                            child(3, QStringLiteral("乐乐"), 1)};
        // Lines starting with ; or # are skipped, blanks around headers, keys and values are
        // trimmed, and an unknown key such as colour is ignored. The list comes out sorted by
        // number even though [2] comes first. Ann has no picture key and gets 1.
        QTest::newRow("LF, blanks, comments, other keys")
            << QByteArray("; a classroom PC\n# row two\n  [ 2 ]  \n  name =  Tom  \ncolour=red\n"
                          "picture = 5\n[1]\nname=Ann\n")
            << QList<Child>{child(1, QStringLiteral("Ann"), 1), child(2, QStringLiteral("Tom"), 5)};
        // A missing or all-blank name falls back to the default name for that number. A missing
        // picture falls back to the default picture, 3 for child 3.
        QTest::newRow("section without a name")
            << QByteArray("[1]\nname=Ann\n[2]\npicture=3\n[3]\nname=   \n")
            << QList<Child>{child(1, QStringLiteral("Ann"), 1), child(2, QStringLiteral("孩子2"), 3),
                            child(3, QStringLiteral("孩子3"), 3)};
        // When a number repeats, the later section is dropped whole, picture included, so Bob
        // keeps the default picture 2.
        QTest::newRow("duplicate number: the first counts")
            << QByteArray("[1]\nname=Ann\n[2]\nname=Bob\n[2]\nname=Eve\npicture=9\n")
            << QList<Child>{child(1, QStringLiteral("Ann"), 1), child(2, QStringLiteral("Bob"), 2)};
        QTest::newRow("duplicate key: the first counts")
            << QByteArray("[1]\nname=Ann\nname=Eve\npicture=2\npicture=3\n")
            << QList<Child>{child(1, QStringLiteral("Ann"), 2)};
        // Without a [1] section child 1 is added with its defaults, and gaps such as 4 and 7 stay
        // as they are rather than being closed up.
        QTest::newRow("missing numbers and no [1]")
            << QByteArray("[7]\nname=Gus\n[4]\nname=Dot\n")
            << QList<Child>{child(1, c1, 1), child(4, QStringLiteral("Dot"), 4),
                            child(7, QStringLiteral("Gus"), 7)};
        // A key before any header is ignored. So is every key under a bad header: 0, negative,
        // non-numeric, 1000, unclosed, fractional or signed with a plus.
        QTest::newRow("bad headers ignore their keys")
            << QByteArray("name=Loose\n[0]\nname=Zero\n[-2]\nname=Neg\n[x]\nname=X\n[1000]\n"
                          "name=Big\n[2\nname=Open\n[2.5]\nname=Half\n[+3]\nname=Plus\n")
            << QList<Child>{child(1, c1, 1)};
        // Picture 13, 0, abc, -1 and 2.0 are all rejected, while 12 is accepted in another row. A
        // rejected picture gets the number's default, which these rows show as 2 for child 14 and
        // 3 for child 15.
        QTest::newRow("unknown pictures")
            << QByteArray("[1]\npicture=13\n[2]\npicture=0\n[3]\npicture=abc\n[14]\npicture=-1\n"
                          "[15]\npicture=2.0\n")
            << QList<Child>{child(1, c1, 1), child(2, QStringLiteral("孩子2"), 2),
                            child(3, QStringLiteral("孩子3"), 3),
                            child(14, QStringLiteral("孩子14"), 2),
                            child(15, QStringLiteral("孩子15"), 3)};
        // The cut counts characters, not bytes: 200 three-byte characters become 8 characters,
        // which is 24 bytes.
        QTest::newRow("200-character name is cut to 8")
            << QByteArray("[1]\nname=" + QByteArray(200, 'a') + "\n[2]\nname=" +
                          QStringLiteral("长").repeated(200).toUtf8() + "\n")
            << QList<Child>{child(1, QStringLiteral("aaaaaaaa"), 1),
                            child(2, QStringLiteral("长").repeated(8), 2)};
        // Each four-byte character counts as one of the 8, so three of them plus 12345 make 8 and
        // 6789 is dropped.
        QTest::newRow("characters beyond the basic plane count once")
            << QByteArray("[1]\nname=\xF0\x9F\x90\xB1\xF0\x9F\x90\xB1\xF0\x9F\x90\xB1"
                          "123456789\n")
            << QList<Child>{child(1, QStringLiteral("\U0001F431\U0001F431\U0001F43112345"), 1)};
        // One bad byte anywhere, even after valid text such as ok, rejects the whole name rather
        // than just that byte.
        QTest::newRow("invalid UTF-8 gives the default name")
            << QByteArray("[1]\nname=\xC4\xE3\xBA\xC3\n[2]\nname=ok\xFF\n[3]\nname=\xE5\xB0\n")
            << QList<Child>{child(1, c1, 1), child(2, QStringLiteral("孩子2"), 2),
                            child(3, QStringLiteral("孩子3"), 3)};
        // The explicit length 28 keeps the NUL bytes, and the literal is split after the escape so
        // C is not read as part of it. Tab and control bytes are removed, leaving ABC, and a name
        // of only NULs counts as empty.
        QTest::newRow("control characters and NUL")
            << QByteArray("[1]\nname=A\tB\x01" "C\r\n[2]\nname=\x00\x00\n", 28)
            << QList<Child>{child(1, QStringLiteral("ABC"), 1), child(2, QStringLiteral("孩子2"), 2)};
        // The numbers 999 down to 1 followed by 3000 more [5] sections check two things: only the
        // first [5] counts, and the list keeps the maxChildren lowest numbers rather than the
        // first ones in the file.
        QByteArray many;
        for (int n = 999; n >= 1; --n)
            many += "[" + QByteArray::number(n) + "]\nname=n" + QByteArray::number(n) + "\n";
        for (int n = 0; n < 3000; ++n)
            many += "[5]\nname=again\n";
        QList<Child> lowest;
        // Pictures come from defaultPicture itself, so this row follows whatever that function
        // returns.
        for (int n = 1; n <= maxChildren; ++n)
            lowest << child(n, QStringLiteral("n%1").arg(n), defaultPicture(n));
        QTest::newRow("thousands of sections: the 12 lowest numbers") << many << lowest;
    }
    // The reparsed bytes are compared with got, not with expected, so the round trip is checked on
    // its own even when the parse itself is wrong.
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Child>, expected);
        const QList<Child> got = parseChildren(bytes);
        QVERIFY2(got == expected, qPrintable(describe(got)));
        // What is written reads back as it was.
        QVERIFY2(parseChildren(childrenBytes(got)) == got, qPrintable(describe(got)));
    }

    // A fresh folder has no list file, so only the default child 1 comes back. After writing just
    // [2], child 1 is still put in front, and Bo gets the default picture 2.
    void readFromDisk() {
        QTemporaryDir root;
        QCOMPARE(readChildren(root.path()), QList<Child>{child(1, QStringLiteral("孩子1"), 1)});
        QVERIFY(putFile(childrenPath(root.path()), "[2]\r\nname=Bo\r\n"));
        QCOMPARE(readChildren(root.path()).size(), 2);
        QCOMPARE(readChildren(root.path()).at(1), child(2, QStringLiteral("Bo"), 2));
    }

    // One scenario on one root: every step depends on the files the earlier steps left, so
    // reordering them changes what is expected.
    void addRenamePictureRemove() {
        QTemporaryDir dir;
        const QString root = dir.path();
        // Child 1's counter is written first so that later steps can show it survives adding and
        // removing other children.
        const QByteArray counter1(" 41 \r\n");
        QVERIFY(putFile(DataPaths{root}.mylevel(), counter1));

        // The surrounding blanks are trimmed, and the lowest free number, 2, is given.
        const auto two = addChild(root, QStringLiteral("  小红  "), 5);
        QVERIFY(two);
        QCOMPARE(*two, child(2, QStringLiteral("小红"), 5));
        // The new child starts with the files a new program folder gets.
        QCOMPARE(readFile(DataPaths{root, 2}.mylevel()), QByteArray("0\r\n\x04", 4));
        QCOMPARE(readFile(DataPaths{root, 2}.config()), QByteArray("20,20\r\n\0", 8));
        // Adding rewrites the whole list, child 1 included with its defaults, with CR LF lines and
        // a blank line between sections.
        QCOMPARE(readFile(childrenPath(root)),
                 QByteArray("[1]\r\nname=孩子1\r\npicture=1\r\n\r\n[2]\r\nname=小红\r\npicture=5\r\n"));
        // Picture 99 is out of range, so child 3 gets its default picture 3, and the ten-letter
        // name is cut to 8.
        const auto three = addChild(root, QStringLiteral("ABCDEFGHIJ"), 99);
        QVERIFY(three);
        QCOMPARE(*three, child(3, QStringLiteral("ABCDEFGH"), 3));
        QVERIFY(!addChild(root, QStringLiteral(" \t "), 1));

        QVERIFY(renameChild(root, 1, QStringLiteral("大宝")));
        QVERIFY(setChildPicture(root, 3, 7));
        // Unknown number 4, an empty name and picture 13 are each refused. The readChildren check
        // below shows that none of them changed anything.
        QVERIFY(!renameChild(root, 4, QStringLiteral("nobody")));
        QVERIFY(!renameChild(root, 2, QString()));
        QVERIFY(!setChildPicture(root, 2, 13));
        QCOMPARE(readChildren(root),
                 (QList<Child>{child(1, QStringLiteral("大宝"), 1), child(2, QStringLiteral("小红"), 5),
                               child(3, QStringLiteral("ABCDEFGH"), 7)}));

        // Removing child 2 keeps child 3's number and files, and child 1's counter.
        QVERIFY(putFile(DataPaths{root, 3}.mylevel(), " 7 \r\n"));
        // Child 1 can't be removed, nor an absent number 9. Removing 2 also deletes its folder.
        QVERIFY(!removeChild(root, 1));
        QVERIFY(!removeChild(root, 9));
        QVERIFY(removeChild(root, 2));
        QVERIFY(!QFileInfo::exists(childFolder(root, 2)));
        QCOMPARE(readChildren(root),
                 (QList<Child>{child(1, QStringLiteral("大宝"), 1),
                               child(3, QStringLiteral("ABCDEFGH"), 7)}));
        QCOMPARE(readFile(DataPaths{root, 3}.mylevel()), QByteArray(" 7 \r\n"));
        QCOMPARE(readFile(DataPaths{root}.mylevel()), counter1);

        // The freed number is used again, but never a folder someone left behind.
        QVERIFY(QDir().mkpath(childFolder(root, 4)));
        QVERIFY(putFile(DataPaths{root, 4}.mylevel(), " 300 \r\n"));
        // Number 2, freed above, is reused. 3 is taken and 4 has a folder left behind, so the next
        // child gets 5, and the stray counter of 300 is left untouched.
        QCOMPARE(addChild(root, QStringLiteral("Kai"), 2)->number, 2);
        QCOMPARE(addChild(root, QStringLiteral("Lu"), 2)->number, 5);
        QCOMPARE(readFile(DataPaths{root, 4}.mylevel()), QByteArray(" 300 \r\n"));
    }

    // Child 1 exists by default, so adding 2 through maxChildren fills the family. One more add
    // fails and creates no folder for the next number.
    void familyIsCapped() {
        QTemporaryDir dir;
        for (int n = 2; n <= maxChildren; ++n)
            QVERIFY(addChild(dir.path(), QStringLiteral("c%1").arg(n), 1));
        QCOMPARE(readChildren(dir.path()).size(), maxChildren);
        QVERIFY(!addChild(dir.path(), QStringLiteral("one more"), 1));
        QVERIFY(!QFileInfo::exists(childFolder(dir.path(), maxChildren + 1)));
    }
};

QTEST_GUILESS_MAIN(TestChildren)
#include "tst_children.moc"
