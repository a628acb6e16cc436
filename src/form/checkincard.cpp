#include "sumwick/form/checkincard.h"

#include "sumwick/platform/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace sumwick::form {

namespace {

QString duration(qint64 ms)
{
    const qint64 s = (ms + 500) / 1000;
    if (s < 60)
        return QStringLiteral("%1秒").arg(s);
    return s % 60 ? QStringLiteral("%1分%2秒").arg(s / 60).arg(s % 60) : QStringLiteral("%1分钟").arg(s / 60);
}

} // namespace

QStringList checkInLines(const CheckInCard &card)
{
    const int share = card.answered > 0 ? int((100.0 * card.right) / card.answered + 0.5) : 0;
    QStringList lines{
        QStringLiteral("口算打卡"),
        card.child,
        card.date.toString(QStringLiteral("yyyy年M月d日")),
        card.homework,
        QStringLiteral("答题 %1 道").arg(card.answered),
        QStringLiteral("正确率 %1%").arg(share),
        QStringLiteral("用时 %1").arg(duration(card.ms)),
    };
    if (!card.fluency.isEmpty())
        lines << card.fluency;
    return lines;
}

QImage drawCheckInCard(const CheckInCard &card)
{
    // The names face holds the common characters a family or a teacher may type, and the
    // card's own words with them.
    platform::loadCarried(platform::Carried::Names);
    const QStringList lines = checkInLines(card);
    QImage image(kCheckInWidth, kCheckInHeight, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xFB, 0xE6));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QColor green(0x00, 0x80, 0x00);
    const QColor ink(0x33, 0x33, 0x33);
    // A green band with the title, a white sheet below with the figures.
    p.fillRect(QRect(0, 0, kCheckInWidth, 220), green);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(60, 260, kCheckInWidth - 120, kCheckInHeight - 320), 36, 36);
    p.fillPath(sheet, Qt::white);
    p.setPen(QPen(green, 6));
    p.drawPath(sheet);

    const auto face = [](int px) {
        return platform::carriedBoldPixels(platform::Carried::Names, QStringLiteral("SimHei"), px);
    };
    const auto line = [&](int i, int top, int height, int px, const QColor &colour) {
        p.setFont(face(px));
        p.setPen(colour);
        const QRect box(90, top, kCheckInWidth - 180, height);
        p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(lines.value(i), Qt::ElideRight, box.width()));
    };
    line(0, 40, 140, 96, Qt::white);                        // 口算打卡
    line(1, 300, 150, 110, ink);                            // the child
    line(2, 460, 90, 60, ink);                              // the date
    line(3, 560, 100, 64, green);                           // the homework
    p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 3));
    p.drawLine(140, 685, kCheckInWidth - 140, 685);
    for (int i = 4; i < lines.size(); ++i)
        line(i, 720 + (i - 4) * 130, 120, 76, ink);     // the figures
    return image;
}

} // namespace sumwick::form
