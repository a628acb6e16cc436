// The corner's 作业 door: a teacher's file opened for the child shown, its days done, and a
// file that does not read leaving the child's homework as it was.

#include "sumwick/parents/corner.h"
#include "sumwick/parents/homeworkdialog.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/homeworkfile.h"

#include "files.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;

namespace {

const QDateTime tuesday(QDate(2026, 12, 8), QTime(18, 0));

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestHomeworkDialog : public QObject {
    Q_OBJECT
private slots:
    void openShowEnd()
    {
        QTemporaryDir dir;
        engine::ManualClock clock(tuesday);
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.child = 2; // the second child's folder
        env.clock = &clock;
        env.confirm = [](QWidget *, const QString &, const QString &, const QString &) { return true; };
        const QString folder = storage::childFolder(dir.path(), 2);
        QVERIFY(QDir().mkpath(folder));

        parents::HomeworkDialog dialog(env);
        QVERIFY(dialog.state().startsWith(QStringLiteral("现在没有作业")));

        const QString good = dir.filePath(QStringLiteral("第15周.sumwick-homework"));
        QVERIFY(write(good, "sumwick-homework=1\nclass=二年级（1）班\nteacher=王老师\nfrom=2026-12-07\n"
                            "to=2026-12-11\nminutes=10\nname=20以内加减\nkinds=+ -\n"));
        dialog.openFile(good);
        QCOMPARE(dialog.status(), QStringLiteral("作业已打开，从下一道题起按作业出题。"));
        QVERIFY(QFileInfo::exists(storage::homeworkPath(folder)));
        QVERIFY(!QFileInfo::exists(storage::homeworkPath(storage::childFolder(dir.path(), 1))));

        // Monday done, today four minutes in.
        QVERIFY(storage::writeHomeworkDays(folder, {{QDate(2026, 12, 7), {40, 38, 610'000}},
                                                    {QDate(2026, 12, 8), {15, 15, 250'000}}}));
        const QString bad = dir.filePath(QStringLiteral("坏的.sumwick-homework"));
        QVERIFY(write(bad, "sumwick-homework=1\nfrom=2026-12-07\nto=2026-12-11\nquestions=20\nkinds=+\n"
                           "operands=0-5\nresults=15-20\n"));
        const QByteArray kept = testsupport::readFile(storage::homeworkPath(folder));
        dialog.openFile(bad);
        QVERIFY2(dialog.status().startsWith(QStringLiteral("这份作业出不了题：")), qPrintable(dialog.status()));
        QCOMPARE(testsupport::readFile(storage::homeworkPath(folder)), kept);
        QCOMPARE(dialog.state(), QStringLiteral("作业：20以内加减\n二年级（1）班 王老师\n12月7日 到 12月11日，每天 10 分钟\n"
                                                "已完成 1 / 5 天\n今天练了 4 / 10 分钟"));

        // The corner's own line for the child.
        QCOMPARE(parents::homeworkSummary(folder, QDate(2026, 12, 8)), QStringLiteral("作业：20以内加减，已完成 1 / 5 天"));
        QCOMPARE(parents::homeworkSummary(folder, QDate(2026, 12, 7)),
                 QStringLiteral("作业：20以内加减，已完成 1 / 5 天，今天的作业完成啦"));
        QCOMPARE(parents::homeworkSummary(folder, QDate(2026, 12, 12)),
                 QStringLiteral("作业：20以内加减，已完成 1 / 5 天，作业已经结束"));

        dialog.findChild<QPushButton *>(QStringLiteral("end"))->click();
        QCOMPARE(parents::homeworkSummary(folder, QDate(2026, 12, 8)), QString());
        QCOMPARE(dialog.status(), QStringLiteral("作业已结束。"));
        QVERIFY(!QFileInfo::exists(storage::homeworkPath(folder)));
        QVERIFY(!QFileInfo::exists(storage::homeworkDaysPath(folder)));
    }

    // The corner's own line: the shown child's homework and its days, nothing without one.
    void cornerLine()
    {
        QTemporaryDir dir;
        engine::ManualClock clock(tuesday);
        parents::CornerEnv env;
        env.dataRoot = dir.path();
        env.clock = &clock;
        const QString folder = storage::childFolder(dir.path(), 1);
        QVERIFY(QDir().mkpath(folder));
        {
            parents::Corner corner(env);
            QCOMPARE(corner.homeworkLine(), QString());
        }
        const auto hw = storage::parseHomework("sumwick-homework=1\nfrom=2026-12-07\nto=2026-12-11\nquestions=10\n"
                                               "name=乘法\nkinds=x\n");
        QVERIFY(hw.homework);
        QVERIFY(storage::keepHomework(folder, *hw.homework));
        QVERIFY(storage::writeHomeworkDays(folder, {{QDate(2026, 12, 8), {10, 9, 100'000}}}));
        parents::Corner corner(env);
        QCOMPARE(corner.homeworkLine(), QStringLiteral("作业：乘法，已完成 1 / 5 天，今天的作业完成啦"));
    }
};

QTEST_MAIN(TestHomeworkDialog)
#include "tst_homeworkdialog.moc"
