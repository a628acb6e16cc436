#include "sumwick/form/picker.h"

#include "sumwick/form/pictures.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/startuptrace.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace sumwick::form {

using platform::Carried;
using platform::carriedBoldPixels;
using platform::loadCarried;

namespace {

// The game window's size and colours, so one window can take the other's place.
constexpr int windowWidth = 798;
constexpr int windowHeight = 464;
constexpr int titleHeight = 84;
constexpr int nameHeight = 40;
const QColor ground(0xFF, 0xFF, 0xFF);
const QColor ink(0x33, 0x33, 0x33);
const QColor accent(0xF0, 0x8A, 0x24);

const QString title = QStringLiteral("今天谁来练习？点一点你的图片");
// A family's tiles up to here; a class's roster is laid out as a grid.
constexpr qsizetype maxFamilyTiles = 12;

// The carried face with the common characters, so the names parents type show on a machine
// without a Chinese font; only a family loads it.
QFont carriedFont(int pixels) {
    loadCarried(Carried::Names);
    return carriedBoldPixels(Carried::Names, QStringLiteral("SimHei"), pixels);
}

} // namespace

QString Picker::pictureName(int picture) {
    return QStringLiteral("children/child%1").arg(picture, 2, 10, QLatin1Char('0'));
}

QPixmap Picker::childPicture(int picture, int size) {
    const std::int64_t begin = trace::on() ? trace::now() : 0;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString name = pictureName(picture);
    QImage image = takePreloaded(name);
    if (image.isNull())
        image = decodePicture(name, ratio);
    QPixmap p = QPixmap::fromImage(std::move(image));
    if (p.isNull())
        return p;
    p = p.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.setDevicePixelRatio(ratio);
    trace::span("picker: decoded and scaled", begin, qPrintable(name.mid(9)));
    return p;
}

Picker::Picker(QList<storage::Child> children, QWidget *parent)
    : QWidget(parent), children_(std::move(children)) {
    setWindowTitle(QStringLiteral("Sumwick"));
    setFixedSize(windowWidth, windowHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    layoutTiles();
}

void Picker::setChildren(QList<storage::Child> children) {
    children_ = std::move(children);
    layoutTiles();
    update();
}

void Picker::setEmptyLine(const QString &line) {
    emptyLine_ = line;
    update();
}

void Picker::layoutTiles() {
    const qsizetype n = children_.size();
    int columns = 1;
    int rows = 1;
    if (n <= maxFamilyTiles) {
        // One row up to four children, then two rows.
        columns = int(n <= 4 ? n : (n + 1) / 2);
        rows = n <= 4 ? 1 : 2;
        nameHeight_ = nameHeight;
        namePixels_ = 24;
    } else {
        // A class: the grid with the largest pictures, a name in two short lines below each.
        nameHeight_ = 36;
        namePixels_ = 14;
        int best = 0;
        for (int r = 2; r <= 8; ++r) {
            const int c = int((n + r - 1) / r);
            const int size = qMin(windowWidth / c - 24,
                                  (windowHeight - titleHeight - 16) / r - nameHeight_ - 8);
            if (size > best) {
                best = size;
                rows = r;
                columns = c;
            }
        }
    }
    const int cellWidth = windowWidth / qMax(1, columns);
    const int cellHeight = (windowHeight - titleHeight - 16) / rows;
    pictureSize_ = qMin(160, qMin(cellWidth - 24, cellHeight - nameHeight_ - 8));
    pictures_.clear();
    if (n <= maxFamilyTiles && n > 0)
        namePixels_ = pictureSize_ >= 120 ? 24 : 20;
    const int tileHeight = pictureSize_ + nameHeight_;
    tiles_.clear();
    for (qsizetype i = 0; i < n; ++i) {
        const int row = int(i / columns);
        // The last row is centred when it holds fewer children.
        const int inRow = row + 1 < rows ? columns : int(n - qsizetype(row) * columns);
        const int col = int(i % columns);
        const int left = (windowWidth - inRow * cellWidth) / 2 + col * cellWidth;
        const int top = titleHeight + row * cellHeight + (cellHeight - tileHeight) / 2;
        tiles_ << QRect(left + (cellWidth - pictureSize_) / 2 - 8, top, pictureSize_ + 16,
                        tileHeight);
    }
}

QRect Picker::tileRect(qsizetype index) const {
    return tiles_.value(index);
}

void Picker::paintEvent(QPaintEvent *) {
    if (!painted_)
        trace::mark("first paint event");
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), ground);
    p.setPen(ink);
    p.setFont(carriedFont(30));
    p.drawText(QRect(0, 0, width(), titleHeight), Qt::AlignCenter, title);
    for (qsizetype i = 0; i < children_.size(); ++i) {
        const storage::Child &c = children_.at(i);
        const QRect tile = tiles_.at(i);
        const QRect picture(tile.left() + 8, tile.top(), pictureSize_, pictureSize_);
        auto made = pictures_.constFind(c.picture);
        if (made == pictures_.cend())
            made = pictures_.insert(c.picture, childPicture(c.picture, pictureSize_));
        const QPixmap &pixmap = *made;
        if (!pixmap.isNull())
            p.drawPixmap(picture, pixmap);
        p.setPen(ink);
        p.setFont(carriedFont(namePixels_));
        QTextOption nameOption(Qt::AlignHCenter | Qt::AlignTop);
        // A class's small tiles take a long name in two lines.
        nameOption.setWrapMode(children_.size() > maxFamilyTiles
                                   ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                   : QTextOption::NoWrap);
        p.drawText(QRectF(tile.left() - 8, picture.bottom() + 4, tile.width() + 16, nameHeight_),
                   c.name, nameOption);
        if (i < 9) { // the digit key that picks this child
            const int keySize = pictureSize_ >= 80 ? 30 : 18;
            const QRect key(picture.left(), picture.top(), keySize, keySize);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(key);
            p.setPen(Qt::white);
            p.setFont(carriedFont(keySize >= 30 ? 19 : 12));
            p.drawText(key, Qt::AlignCenter, QString::number(i + 1));
        }
    }
    if (children_.isEmpty() && !emptyLine_.isEmpty()) {
        p.setPen(ink);
        p.setFont(carriedFont(20));
        QTextOption wrap(Qt::AlignCenter);
        wrap.setWrapMode(QTextOption::WordWrap);
        p.drawText(QRectF(40, titleHeight, width() - 80, height() - titleHeight - 40), emptyLine_,
                   wrap);
    }
    if (!painted_) {
        painted_ = true;
        trace::mark("picker painted");
        emit firstFramePainted();
    }
}

void Picker::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        if (tiles_.at(i).contains(event->position().toPoint())) {
            emit picked(children_.at(i).number);
            return;
        }
    }
}

void Picker::keyPressEvent(QKeyEvent *event) {
    const int digit = event->key() - Qt::Key_0;
    if (digit >= 1 && digit <= 9 && digit <= children_.size()) {
        emit picked(children_.at(digit - 1).number);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------------ the badge

namespace {
// Bottom right of the game window: below every screen's boxes and buttons, over grass,
// flowers and the empty foot of the outcome box only.
constexpr int badgePicture = 36;
const QRect badgePlace(694, 420, 100, 40);
} // namespace

ChildBadge::ChildBadge(const storage::Child &child, QWidget *parent)
    : QWidget(parent), child_(child), picture_(Picker::childPicture(child.picture, badgePicture)) {
    setGeometry(badgePlace);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("换一个小朋友"));
}

void ChildBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(QPen(accent, 1.5));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 230));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    if (!picture_.isNull())
        p.drawPixmap(QRect(3, 2, badgePicture, badgePicture), picture_);
    p.setPen(ink);
    p.setFont(carriedFont(13));
    // Eight characters fit as two lines of four.
    QTextOption wrap(Qt::AlignLeft | Qt::AlignVCenter);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(badgePicture + 6, 1, width() - badgePicture - 8, height() - 2), child_.name,
               wrap);
}

void ChildBadge::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace sumwick::form
