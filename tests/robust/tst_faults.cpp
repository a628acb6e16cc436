// A data folder that refuses writes: read-only, a folder where the counter file belongs,
// a full disk. The child keeps playing (the window keeps answering and counting), and
// nothing already stored is damaged; once the disk takes writes again, the stars earned
// meanwhile reach it.

#include "robustsupport.h"

#include "sumwick/storage/datafolder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace {

const QByteArray kCounter(" 41 \r\n");
const QByteArray kConfig("7,9\r\n");
const QByteArray kFlag("1\r\n");

enum class Fault { ReadOnly, CounterIsFolder, DiskFull };

// Runs the driver until it has answered `answers` more questions and an AutoSave tick has
// had time to run.
bool play(Driver &d, int answers)
{
    const int start = d.counters;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 4000 || d.counters < start + answers) {
        if (t.elapsed() > 30000 || !d.running())
            return false;
        QTest::qWait(50);
        d.read();
    }
    return true;
}

// Fills a file system until a write fails.
void fill(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    // What is left is smaller than a block.
    const QByteArray byte(1, 'x');
    while (f.write(byte) == 1) {
    }
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void refusedWrites_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("inc/data read-only") << Fault::ReadOnly;
        QTest::newRow("mylevel.ini is a folder") << Fault::CounterIsFolder;
        QTest::newRow("disk full") << Fault::DiskFull;
    }
    void refusedWrites()
    {
        QFETCH(Fault, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString root = dir.path();
        QStringList prefix;
        bool mounted = false;
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                umount2(qPrintable(root), MNT_DETACH);
        });

        if (fault == Fault::DiskFull) {
            root = dir.filePath(QStringLiteral("small"));
            QDir().mkpath(root);
            if (mount("tmpfs", qPrintable(root), "tmpfs", 0, "size=1m,mode=0755") != 0)
                QSKIP("a small tmpfs cannot be mounted here (needs root)");
            mounted = true;
        }
        const QString data = root + QStringLiteral("/inc/data");
        QVERIFY(putFile(data + QStringLiteral("/mylevel.ini"), kCounter));
        QVERIFY(putFile(data + QStringLiteral("/config.ini"), kConfig));
        QVERIFY(putFile(data + QStringLiteral("/appuser.ini"), kFlag));
        QVERIFY(sumwick::storage::writeMissingDefaults(root, QStringLiteral("http://a.invalid/")) >= 0);

        switch (fault) {
        case Fault::ReadOnly:
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
            if (geteuid() == 0) {
                // Root writes through permission bits: play as nobody.
                QFile::setPermissions(root, QFile::permissions(root) | QFile::ReadOther |
                                                QFile::ExeOther);
                // Writable files in a folder that is not: only the folder refuses.
                for (const char *name : {"/mylevel.ini", "/config.ini", "/appuser.ini"})
                    QFile::setPermissions(data + QLatin1String(name),
                                          QFile::permissions(data + QLatin1String(name)) |
                                              QFile::WriteOther);
                prefix = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                     QStringLiteral("--regid=65534"),
                                     QStringLiteral("--clear-groups")};
                QStringList probe = prefix;
                probe << QStringLiteral("test") << QStringLiteral("-x")
                      << QStringLiteral(SUMWICK_DRIVER);
                if (QProcess::execute(probe.takeFirst(), probe) != 0)
                    QSKIP("cannot run the driver as user nobody (setpriv, or the build folder "
                          "is closed to others)");
            }
            break;
        case Fault::CounterIsFolder:
            QVERIFY(QFile::remove(data + QStringLiteral("/mylevel.ini")));
            QVERIFY(putFile(data + QStringLiteral("/mylevel.ini/kept.txt"), "kept"));
            break;
        case Fault::DiskFull:
            fill(root + QStringLiteral("/filler"));
            break;
        }

        Driver d;
        d.start(root, {QStringLiteral("--pause"), QStringLiteral("10")}, prefix);
        QVERIFY(d.process.waitForStarted(5000));
        QVERIFY2(play(d, 20), qPrintable(d.others.join(QLatin1Char('|'))));
        QVERIFY(d.others.isEmpty()); // every answer was taken as right
        QVERIFY(d.ready);
        // The stars keep counting on screen, from the stored 41 on.
        const int expectedStart = fault == Fault::CounterIsFolder ? 0 : 41;
        QCOMPARE(*d.ready, expectedStart);
        QCOMPARE(*d.lastCounter, expectedStart + d.counters);

        // Nothing stored is lost, nothing half-written is left.
        if (fault == Fault::CounterIsFolder) {
            QVERIFY(QFileInfo(data + QStringLiteral("/mylevel.ini")).isDir());
            QCOMPARE(readFile(data + QStringLiteral("/mylevel.ini/kept.txt")), QByteArray("kept"));
        } else {
            // On a full disk, a write that fails must not leave an empty file in place of
            // the stored one (which would also free the space the next write then uses).
            QCOMPARE(readFile(data + QStringLiteral("/mylevel.ini")), kCounter);
        }
        QCOMPARE(readFile(data + QStringLiteral("/config.ini")), kConfig);
        QCOMPARE(readFile(data + QStringLiteral("/appuser.ini")), kFlag);
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("appuser.ini"), QStringLiteral("config.ini"),
                              QStringLiteral("mylevel.ini")}));

        // The disk takes writes again: the next right answer stores everything the
        // window counted meanwhile.
        if (fault == Fault::ReadOnly)
            QVERIFY(QFile::setPermissions(data, QFile::permissions(data) | QFile::WriteOwner |
                                                    QFile::WriteOther));
        if (fault == Fault::DiskFull)
            QVERIFY(QFile::remove(root + QStringLiteral("/filler")));
        if (fault != Fault::CounterIsFolder) {
            QVERIFY(play(d, 3));
            d.read();
            const auto stored = numberItemValue(readFile(data + QStringLiteral("/mylevel.ini")));
            QVERIFY(stored);
            QVERIFY2(*stored >= *d.lastCounter && *stored <= *d.lastCounter + 1,
                     qPrintable(QStringLiteral("%1 stored, %2 shown").arg(*stored).arg(*d.lastCounter)));
        }
        QVERIFY(d.running());
        d.stop();
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
