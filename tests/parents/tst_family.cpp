// The parents' family page: the week's comparison of the children, and the changes a
// parent makes, checked on disk: children.ini, each child's folder and the history rows.

#include "sumwick/engine/clock.h"
#include "sumwick/history/history.h"
#include "sumwick/parents/corner.h"
#include "sumwick/parents/family.h"
#include "sumwick/storage/datafiles.h"
#include "files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using parents::FamilyPage;

namespace {

const QDate today(2026, 12, 13);
// The corner reads its day from this clock.
const sumwick::engine::ManualClock kTodayClock{QDateTime(today, QTime(12, 0))};

bool put(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

using testsupport::readFile;

struct Fixture {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QStringList asked;                  // every question the page put, as text
    bool confirmAnswer = false;
    QList<std::optional<QString>> names; // answers to askName, in turn
    std::optional<int> picture;

    Fixture() {
        put(storage::childrenPath(root()),
            "[1]\nname=小明\npicture=4\n[2]\nname=Mia\npicture=1\n[3]\nname=乐乐\npicture=8\n");
        put(storage::DataPaths{root()}.mylevel(), " 41 \r\n");
        put(storage::DataPaths{root(), 2}.mylevel(), " 7 \r\n");
        put(storage::DataPaths{root(), 3}.mylevel(), " 0 \r\n");
        history::Store s(history::historyPath(root()));
        // Child 1: 3 this week (2 right) and 1 long ago; child 2: 2 this week, both right.
        const QList<std::tuple<int, int, history::Outcome>> rows{
            {1, 0, history::Outcome::Right}, {1, 1, history::Outcome::Right},
            {1, 6, history::Outcome::Wrong}, {1, 30, history::Outcome::Right},
            {2, 2, history::Outcome::Right}, {2, 3, history::Outcome::Right}};
        for (const auto &[child, daysAgo, outcome] : rows) {
            history::Entry e;
            e.time = QDateTime(today.addDays(-daysAgo), QTime(9, 0));
            e.operands = {1, 1};
            e.answer = QStringLiteral("2");
            e.outcome = outcome;
            e.child = child;
            s.record(e);
        }
    }

    parents::FamilyEnv env(int playing = 1) {
        parents::FamilyEnv e;
        e.corner.dataRoot = root();
        e.corner.clock = &kTodayClock;
        e.corner.confirm = [this](QWidget *, const QString &, const QString &text,
                                  const QString &yes) {
            asked << text + QStringLiteral(" [") + yes + QLatin1Char(']');
            return confirmAnswer;
        };
        e.corner.message = [](QWidget *, const QString &, const QString &) {};
        e.playing = playing;
        e.askName = [this](QWidget *, const QString &, const QString &current) {
            asked << QStringLiteral("name:") + current;
            return names.isEmpty() ? std::nullopt : names.takeFirst();
        };
        e.askPicture = [this](QWidget *, int current) {
            asked << QStringLiteral("picture:%1").arg(current);
            return picture;
        };
        return e;
    }
};

QStringList tableRows(const QTableWidget *t) {
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->item(r, c)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestFamily : public QObject {
    Q_OBJECT

private slots:
    void comparesTheChildrenThisWeek() {
        Fixture fx;
        FamilyPage page(fx.env());
        QCOMPARE(tableRows(page.table()),
                 (QStringList{"小明|3|67%|41", "Mia|2|100%|7", "乐乐|0|—|0"}));
    }

    void addsRenamesAndChangesPictures() {
        Fixture fx;
        FamilyPage page(fx.env());
        // Cancelled, then empty: nothing changes.
        page.addChild();
        fx.names = {QStringLiteral("   ")};
        page.addChild();
        QCOMPARE(storage::readChildren(fx.root()).size(), 3);

        fx.names = {QStringLiteral("豆豆")};
        fx.picture = 5;
        page.addChild();
        // The first picture nobody has was offered.
        QVERIFY(fx.asked.contains(QStringLiteral("picture:2")));
        QCOMPARE(storage::readChildren(fx.root()).last(), (storage::Child{4, "豆豆", 5}));
        QCOMPARE(readFile(storage::DataPaths{fx.root(), 4}.mylevel()), QByteArray("0\r\n\x04", 4));
        QCOMPARE(tableRows(page.table()).last(), QStringLiteral("豆豆|0|—|0"));

        fx.names = {QStringLiteral("Mia Lee")};
        page.renameChild(2);
        QVERIFY(fx.asked.contains(QStringLiteral("name:Mia")));
        fx.picture = 12;
        page.changePicture(3);
        QCOMPARE(storage::readChildren(fx.root()).at(1).name, QStringLiteral("Mia Lee"));
        QCOMPARE(storage::readChildren(fx.root()).at(2).picture, 12);
        QCOMPARE(tableRows(page.table()).at(1), QStringLiteral("Mia Lee|2|100%|7"));
    }

    void removingAsksNamingWhatGoesAndKeepsTheOthers() {
        Fixture fx;
        FamilyPage page(fx.env(3));
        const QString historyFile = history::historyPath(fx.root());

        // Cancel is the answer: nothing goes.
        page.removeChild(2);
        QCOMPARE(fx.asked,
                 QStringList{"确定要删除 Mia 吗？\nMia 的 7 颗小星星和 2 条答题记录会一起删除，"
                             "不能恢复。 [删除]"});
        QVERIFY(QFileInfo::exists(storage::childFolder(fx.root(), 2)));
        QCOMPARE(history::Store::readEntries(historyFile)->size(), 6);

        fx.confirmAnswer = true;
        page.removeChild(2);
        QVERIFY(!QFileInfo::exists(storage::childFolder(fx.root(), 2)));
        const auto rows = history::Store::readEntries(historyFile);
        QCOMPARE(rows->size(), 4);
        QVERIFY(history::entriesOfChild(*rows, 2).isEmpty());
        QCOMPARE(tableRows(page.table()), (QStringList{"小明|3|67%|41", "乐乐|0|—|0"}));
        QCOMPARE(readFile(storage::DataPaths{fx.root()}.mylevel()), QByteArray(" 41 \r\n"));
        QCOMPARE(readFile(storage::DataPaths{fx.root(), 3}.mylevel()), QByteArray(" 0 \r\n"));

        // The first child and the child at the game are never removed.
        fx.asked.clear();
        page.removeChild(1);
        page.removeChild(3);
        QVERIFY(fx.asked.isEmpty());
        QCOMPARE(storage::readChildren(fx.root()).size(), 2);
        QVERIFY(page.status().contains(QStringLiteral("正在练习")));
    }

    // The corner of a family shows, exports, clears and switches for the child chosen.
    void cornerActsOnTheChosenChild() {
        Fixture fx;
        const QString csvFile = fx.dir.filePath(QStringLiteral("out.csv"));
        parents::CornerEnv env = fx.env().corner;
        env.child = 2;
        env.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return csvFile;
        };
        fx.confirmAnswer = true;
        parents::Corner corner(env);
        // Every read of the history runs on a worker: each step waits for the corner.
        QTRY_VERIFY(!corner.busy());
        QVERIFY(corner.childBox());
        QCOMPARE(corner.childBox()->count(), 3);
        QCOMPARE(corner.childBox()->currentText(), QStringLiteral("Mia"));
        QCOMPARE(corner.report().all.answered, 2);
        QCOMPARE(corner.report().all.right, 2);

        corner.exportCsv();
        QTRY_VERIFY(!corner.busy());
        const QList<QByteArray> lines = readFile(csvFile).split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, nothing after the last line end
        QVERIFY(lines[0].endsWith(",child,blank,signs,typing,answer2,form,brackets,right\r"));
        QVERIFY(lines[1].contains(",Mia,0,") && lines[2].contains(",Mia,0,"));

        corner.setMissedFacts(true);
        QCOMPARE(readFile(history::parentsPath(fx.root(), 2)), QByteArray("practice=1\r\n"));
        QVERIFY(!QFileInfo::exists(history::parentsPath(fx.root(), 1)));

        corner.showChild(1);
        QTRY_VERIFY(!corner.busy());
        QCOMPARE(corner.childBox()->currentText(), QStringLiteral("小明"));
        QCOMPARE(corner.report().all.answered, 4);
        QVERIFY(corner.findChild<QCheckBox *>() && !corner.findChild<QCheckBox *>()->isChecked());
        corner.clearHistory();
        QTRY_VERIFY(!corner.busy());
        QVERIFY(fx.asked.last().startsWith(QStringLiteral("确定要清除 小明 的全部答题记录吗")));
        const auto rows = history::Store::readEntries(history::historyPath(fx.root()));
        QCOMPARE(rows->size(), 2);
        QCOMPARE(history::entriesOfChild(*rows, 2).size(), 2);
        QCOMPARE(corner.report().all.answered, 0);
        QCOMPARE(readFile(storage::DataPaths{fx.root()}.mylevel()), QByteArray(" 41 \r\n"));
    }

    void cornerOfOneChildHasNoChoice() {
        QTemporaryDir dir;
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &kTodayClock;
        parents::Corner corner(env);
        QVERIFY(!corner.childBox());
        QVERIFY(!corner.findChild<QComboBox *>());
    }
};

QTEST_MAIN(TestFamily)
#include "tst_family.moc"
