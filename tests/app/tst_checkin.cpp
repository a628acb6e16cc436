// 打卡: the fluency line the card carries, and the card as it lands in the pictures folder.

#include "checkin.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;

namespace {

history::Brief brief(int kind, int a, int b, engine::Outcome outcome, qint64 ms)
{
    history::Brief x;
    x.date = QDate(2026, 12, 14);
    x.fact = history::Fact(kind, {a, b});
    x.outcome = outcome;
    x.ms = ms;
    return x;
}

} // namespace

class TestCheckIn : public QObject {
    Q_OBJECT
private slots:
    // Quick answers of one 口诀 fact (both orders) count once; a slow one and a missed one do
    // not. A set without × or ÷ counts the facts within 20.
    void fluency()
    {
        using engine::Outcome;
        const QList<history::Brief> rows{
            brief(3, 3, 7, Outcome::Right, 1500), brief(3, 7, 3, Outcome::Right, 1400),
            brief(3, 3, 7, Outcome::Right, 1600), brief(3, 6, 8, Outcome::Right, 9000),
            brief(3, 6, 8, Outcome::Right, 9500), brief(3, 4, 9, Outcome::Wrong, 2000),
            brief(1, 8, 5, Outcome::Right, 1200), brief(1, 8, 5, Outcome::Right, 1300),
        };
        engine::PracticeSet times;
        times.kinds = {false, false, true, false};
        QCOMPARE(app::fluencyLine(times, rows), QStringLiteral("口诀熟练 1 / 45"));
        engine::PracticeSet sums;
        sums.kinds = {true, true, false, false};
        QVERIFY2(app::fluencyLine(sums, rows).startsWith(QStringLiteral("20以内加减熟练 1 / ")),
                 qPrintable(app::fluencyLine(sums, rows)));
    }

    // The card is saved under the day and the child's name (only its letters and digits); a
    // later card of the same day replaces it.
    void savedInPictures()
    {
        QTemporaryDir dir;
        const QString pictures = dir.filePath(QStringLiteral("Pictures")); // made when missing
        storage::Homework hw;
        hw.set.name = QStringLiteral("表内乘法");
        const form::CheckInCard card =
            app::checkInCard(QStringLiteral("小/明"), QDate(2026, 12, 14), hw, {30, 27, 400'000},
                             QStringLiteral("口诀熟练 3 / 45"));
        QCOMPARE(form::checkInLines(card).mid(1, 6),
                 (QStringList{QStringLiteral("小/明"), QStringLiteral("2026年12月14日"), QStringLiteral("表内乘法"),
                              QStringLiteral("答题 30 道"), QStringLiteral("正确率 90%"), QStringLiteral("用时 6分40秒")}));
        const QString path = app::saveCheckInCard(form::drawCheckInCard(card), pictures, card);
        QCOMPARE(path, pictures + QStringLiteral("/口算打卡-2026-12-14-小明.png"));
        QCOMPARE(QImageReader(path).size(), QSize(1080, 1350));
        QCOMPARE(app::saveCheckInCard(form::drawCheckInCard(card), pictures, card), path);
        QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(TestCheckIn)
#include "tst_checkin.moc"
