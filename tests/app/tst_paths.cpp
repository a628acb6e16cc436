/*
 * Checks how findLayout places the program's modules, given the program folder and a private
 * library folder relative to it, and where dataRoot puts the data. The layout test builds a fake
 * prefix/bin in a temporary folder and touches the browser module beside the executable, in the
 * private folder, in both or in neither. It then compares each module path the layout reports. The
 * dataFolder test puts that tree under a moved folder and checks that an installed layout writes
 * only to the user folder, while a build tree writes beside the executable.
 */
#include "sumwick/app/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using sumwick::app::dataRoot;
using sumwick::app::findLayout;

namespace {

// A path relative to the program folder, supplied by the build; the first test requires it to
// start with ../ so that it leads out of the program folder.
const QString kPrivate = QStringLiteral(SUMWICK_TEST_PRIVATE_LIBDIR);
#if defined(Q_OS_WIN)
const QString kModule = QStringLiteral("sumwick_browser.dll");
const QString kParents = QStringLiteral("sumwick_parents.dll");
#else
const QString kModule = QStringLiteral("sumwick_browser.so");
const QString kParents = QStringLiteral("sumwick_parents.so");
#endif

// Creates the parent folders and a file holding one byte, returning false if the file cannot be
// opened or written.
bool touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// Lists files and folders below dir, hidden ones included, as sorted relative paths, so two
// snapshots compare equal only if nothing was added or removed.
QStringList filesBelow(const QString &dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void privateFolderIsOutsideTheProgramFolder() {
        QVERIFY(!kPrivate.isEmpty());
        QVERIFY2(kPrivate.startsWith(QLatin1String("../")), qPrintable(kPrivate));
    }

    void layout_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("inPrivate");
        QTest::addColumn<bool>("installed");
        QTest::newRow("build tree or Windows folder") << true << false << false;
        QTest::newRow("installed tree") << false << true << true;
        // With copies in both places the one beside wins, so installed is false and browserModule
        // is the beside path; with neither, the beside path is still the one expected.
        QTest::newRow("a copy beside wins") << true << true << false;
        QTest::newRow("module missing") << false << false << false;
    }
    void layout() {
        QFETCH(bool, beside);
        QFETCH(bool, inPrivate);
        QFETCH(bool, installed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.filePath("prefix/bin");
        QVERIFY(QDir().mkpath(bin));
        const QString besidePath = bin + QLatin1Char('/') + kModule;
        // cleanPath resolves the ../ of kPrivate, so the expected string has no ../ left in it.
        const QString privatePath =
            QDir::cleanPath(bin + QLatin1Char('/') + kPrivate + QLatin1Char('/') + kModule);
        if (beside)
            QVERIFY(touch(besidePath));
        if (inPrivate)
            QVERIFY(touch(privatePath));

        const auto layout = findLayout(bin, kPrivate);
        QCOMPARE(layout.installed, installed);
        QCOMPARE(layout.browserModule, installed ? privatePath : besidePath);
        // The parents' module is looked for where the browser module is.
        QCOMPARE(layout.parentsModule,
                 QFileInfo(layout.browserModule).path() + QLatin1Char('/') + kParents);
        // The sound and report modules travel with the browser module.
        QCOMPARE(QFileInfo(layout.soundModule).path(), QFileInfo(layout.browserModule).path());
        QVERIFY(QFileInfo(layout.soundModule).fileName().startsWith(QLatin1String("sumwick_sound.")));
        QCOMPARE(QFileInfo(layout.reportModule).path(), QFileInfo(layout.browserModule).path());
        QVERIFY(QFileInfo(layout.reportModule).fileName().startsWith(QLatin1String("sumwick_report.")));
        QCOMPARE(layout.programFolder, bin);
    }

    // Installed, the data never lands beside the executable, even where the program folder
    // takes writes (as /usr/bin does for root); moved as a whole, the tree still works.
    void dataFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("build tree") << false;
    }
    void dataFolder() {
        QFETCH(bool, installed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.filePath("moved/prefix/bin");
        QVERIFY(touch(bin + QStringLiteral("/sumwick")));
        QVERIFY(touch(installed ? QDir::cleanPath(bin + QLatin1Char('/') + kPrivate +
                                                  QLatin1Char('/') + kModule)
                                : bin + QLatin1Char('/') + kModule));
        const QStringList before = filesBelow(dir.filePath("moved"));
        const QString user = dir.filePath("home/.local/share/Sumwick");

        const QString root = dataRoot(findLayout(bin, kPrivate), user);
        if (installed) {
            QCOMPARE(root, user);
            QVERIFY(QFileInfo(user).isDir());
            // Installed, everything under moved, bin included, must be unchanged afterwards, and
            // the user folder must have been created.
            QCOMPARE(filesBelow(dir.filePath("moved")), before);
        } else {
            QCOMPARE(root, bin);
            QVERIFY(QFileInfo(bin + QStringLiteral("/inc")).isDir());
            QVERIFY(!QFileInfo::exists(user));
        }
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
