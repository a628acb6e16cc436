#include "sumwick/form/daylight.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace sumwick::form {

namespace {
const QColor green(0x00, 0x80, 0x00);
const QColor orange(0xF0, 0x8C, 0x00);
const QColor pale(0xFF, 0xFB, 0xE6);
constexpr int segmentWidth = 26, segmentHeight = 14, gap = 5, margin = 2;
} // namespace

DayLightBar::DayLightBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize DayLightBar::sizeHint() const
{
    return {2 * margin + segments * segmentWidth + (segments - 1) * gap,
            2 * margin + segmentHeight};
}

void DayLightBar::setShare(double share)
{
    share = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    if (share == share_)
        return;
    share_ = share;
    update();
}

void DayLightBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool full = share_ >= 1.0;
    const double filled = share_ * segments;
    for (int i = 0; i < segments; ++i) {
        const QRectF r(margin + i * (segmentWidth + gap) + 0.5, margin + 0.5, segmentWidth - 1,
                       segmentHeight - 1);
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        p.fillPath(shape, pale);
        // A segment fills from the left as its part of the goal is done.
        const double part = std::clamp(filled - i, 0.0, 1.0);
        if (part > 0) {
            p.save();
            p.setClipPath(shape);
            p.fillRect(QRectF(r.left(), r.top(), r.width() * part, r.height()), green);
            p.restore();
        }
        // The whole bar's edge turns orange once the day's goal is reached.
        p.setPen(QPen(full ? orange : green, 1.5));
        p.drawPath(shape);
    }
}

} // namespace sumwick::form
