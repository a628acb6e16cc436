/*
 * Draws the day's practice progress and manages the widgets that go with it. DayLightBar is a
 * fixed-size row of rounded segments that ignores the mouse; it fills from the left in proportion
 * to a share kept between 0 and 1. DayLightView creates the bar, the 打卡 button and the goal words
 * as children of window_ the first time each is needed, then reuses them. Each call to show places
 * and reveals them for the current screen, and hide puts all of them away.
 */
#include "sumwick/form/daylight.h"

#include "places.h"
#include "sumwick/form/controls.h"
#include "sumwick/platform/fonts.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace sumwick::form {

namespace {
const QColor green(0x00, 0x80, 0x00);
const QColor orange(0xF0, 0x8C, 0x00);
const QColor pale(0xFF, 0xFB, 0xE6);
// Sizes in pixels; with n segments the bar is 4 + 26n + 5(n − 1) wide and 18 high.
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
    // NaN becomes 0 because no comparison with NaN holds; any other value is clamped into 0..1.
    share = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    // An unchanged share skips the repaint.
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
    // With 4 segments and a share of 0.6, filled is 2.4: segments 0 and 1 fill whole, segment 2
    // fills 0.4 of its width, and segment 3 stays pale.
    const double filled = share_ * segments;
    for (int i = 0; i < segments; ++i) {
        // The half-pixel offset and the one pixel taken off the width and height keep the
        // 1.5-pixel outline inside the segment's own cell.
        const QRectF r(margin + i * (segmentWidth + gap) + 0.5, margin + 0.5, segmentWidth - 1,
                       segmentHeight - 1);
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        p.fillPath(shape, pale);
        // A segment fills from the left as its part of the goal is done.
        const double part = std::clamp(filled - i, 0.0, 1.0);
        if (part > 0) {
            // save and restore keep the clip from cutting the outline that is drawn next.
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

void DayLightView::show(const std::optional<DayLight> &day, bool atOutcome, bool roomForWord)
{
    // The goal words belong to the outcome screen only, so any other screen hides them before
    // anything else is decided.
    if (!atOutcome && goalReached_)
        goalReached_->hide();
    if (!day) {
        hide();
        return;
    }
    if (!bar_) {
        bar_ = new DayLightBar(window_);
        bar_->setObjectName(QStringLiteral("dayLight"));
        bar_->setToolTip(QStringLiteral("今天的练习"));
    }
    // A reached goal shows a full bar whatever done holds.
    bar_->setShare(day->reached ? 1.0 : day->done);
    // On the grass below the number cards; on the outcome, below the picture's words.
    bar_->move(twipsToPx(place::dayLightCentre) - bar_->width() / 2,
               twipsToPx(atOutcome ? place::dayLightOutcomeTop : place::dayLightTop));
    bar_->show();
    bar_->raise();

    // 打卡 waits beside the bar on every outcome once the day's homework is done; it never
    // takes the keys the child answers with.
    if (atOutcome && day->checkIn && onCheckIn_) {
        if (!checkIn_) {
            checkIn_ = new QPushButton(QStringLiteral("打卡"), window_);
            checkIn_->setObjectName(QStringLiteral("checkIn"));
            checkIn_->setFocusPolicy(Qt::NoFocus);
            checkIn_->setFont(platform::carriedBold(platform::Carried::Chinese, QStringLiteral("SimHei"), 12));
            checkIn_->setToolTip(QStringLiteral("打卡：做一张今天作业的图片"));
            // The click runs onCheckIn_ through window_, so the connection lasts only as long as
            // that window does.
            QObject::connect(checkIn_, &QPushButton::clicked, window_, [this] { onCheckIn_(); });
        }
        checkIn_->adjustSize();
        checkIn_->move(bar_->x() + bar_->width() + 12, bar_->y() + bar_->height() / 2 - checkIn_->height() / 2);
        checkIn_->show();
        checkIn_->raise();
    } else if (checkIn_) {
        checkIn_->hide();
    }

    // celebrated_ lets the goal words appear once per reached day; a day not yet reached clears
    // it, so reaching the goal again shows them again.
    if (!day->reached)
        celebrated_ = false; // a new day
    if (!atOutcome || !roomForWord || !day->reached || celebrated_)
        return;
    celebrated_ = true;
    if (!goalReached_) {
        goalReached_ = new QLabel(window_);
        goalReached_->setObjectName(QStringLiteral("goalReached"));
        goalReached_->setFont(
            platform::carriedBold(platform::Carried::Chinese, QStringLiteral("SimHei"), 15));
        goalReached_->setStyleSheet(QStringLiteral("color: #008000; background: transparent;"));
        goalReached_->setAlignment(Qt::AlignCenter);
        goalReached_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    goalReached_->setText(day->checkIn ? QStringLiteral("今天的作业完成啦") : QStringLiteral("今天的练习完成啦"));
    goalReached_->setGeometry(twipsToPx(place::resultTipLeft), twipsToPx(place::goalTextTop),
                              twipsToPx(place::goalTextWidth), twipsToPx(place::goalTextHeight));
    goalReached_->show();
    goalReached_->raise();
}

// The widgets are hidden but kept, so the next show reuses them.
void DayLightView::hide()
{
    if (bar_)
        bar_->hide();
    if (goalReached_)
        goalReached_->hide();
    if (checkIn_)
        checkIn_->hide();
}

} // namespace sumwick::form
