#include "sumwick/form/checkincard.h"
#include "sumwick/platform/fonts.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QTest>

using namespace sumwick;

Q_DECLARE_METATYPE(sumwick::form::CheckInCard)

class TestCheckInCard : public QObject {
    Q_OBJECT
private slots:
    void linesAndPicture_data()
    {
        QTest::addColumn<form::CheckInCard>("card");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("口诀, minutes and seconds")
            << form::CheckInCard{QStringLiteral("小明"), QDate(2026, 12, 14), QStringLiteral("表内乘法"), 30, 28,
                                 412'400, QStringLiteral("口诀熟练 32 / 45")}
            << QStringList{QStringLiteral("口算打卡"), QStringLiteral("小明"), QStringLiteral("2026年12月14日"),
                           QStringLiteral("表内乘法"), QStringLiteral("答题 30 道"), QStringLiteral("正确率 93%"),
                           QStringLiteral("用时 6分52秒"), QStringLiteral("口诀熟练 32 / 45")};
        QTest::newRow("within 20, whole minutes, a rarer name")
            << form::CheckInCard{QStringLiteral("欣怡"), QDate(2026, 9, 1), QStringLiteral("20以内加减"), 1, 1,
                                 600'000, QStringLiteral("20以内加减熟练 120 / 231")}
            << QStringList{QStringLiteral("口算打卡"), QStringLiteral("欣怡"), QStringLiteral("2026年9月1日"),
                           QStringLiteral("20以内加减"), QStringLiteral("答题 1 道"), QStringLiteral("正确率 100%"),
                           QStringLiteral("用时 10分钟"), QStringLiteral("20以内加减熟练 120 / 231")};
        QTest::newRow("no fluency line")
            << form::CheckInCard{QStringLiteral("Tom"), QDate(2026, 12, 1), QStringLiteral("口算作业"), 0, 0, 0, {}}
            << QStringList{QStringLiteral("口算打卡"), QStringLiteral("Tom"), QStringLiteral("2026年12月1日"),
                           QStringLiteral("口算作业"), QStringLiteral("答题 0 道"), QStringLiteral("正确率 0%"),
                           QStringLiteral("用时 0秒")};
    }
    void linesAndPicture()
    {
        QFETCH(form::CheckInCard, card);
        QFETCH(QStringList, lines);
        QCOMPARE(form::checkInLines(card), lines);

        // Every character drawn is in the carried face: no boxes on a machine without
        // Chinese fonts.
        platform::loadCarried(platform::Carried::Names);
        const QFontMetrics names(
            platform::carriedBoldPixels(platform::Carried::Names, QStringLiteral("SimHei"), 60));
        for (const QString &line : lines)
            for (const QChar c : line)
                QVERIFY2(c.isSpace() || names.inFont(c), qPrintable(QStringLiteral("%1 in %2").arg(c).arg(line)));

        // As it lands on disk: a PNG a phone shows full width.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(form::drawCheckInCard(card).save(&buffer, "PNG"));
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        QCOMPARE(reader.size(), QSize(1080, 1350));
        // Not a blank sheet: the band and the text differ from the paper.
        const QImage back = reader.read();
        QVERIFY(back.pixelColor(540, 100) != back.pixelColor(540, 1300));
    }
};

QTEST_MAIN(TestCheckInCard)
#include "tst_checkincard.moc"
