#include "sumwick/form/answercopy.h"

#include "places.h"
#include "sumwick/form/controls.h"
#include "sumwick/platform/fonts.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace sumwick::form {

namespace {

QRectF inkOf(const FactLine::Piece &piece)
{
    return QFontMetricsF(piece.font).tightBoundingRect(piece.text);
}

QLabel *chineseLabel(QWidget *window, const char *name, Qt::Alignment align)
{
    auto *label = new QLabel(window);
    label->setObjectName(QLatin1String(name));
    label->setFont(platform::carriedBold(platform::Carried::Chinese, QStringLiteral("SimHei"), 14));
    label->setStyleSheet(QStringLiteral("color: #c04000; background: transparent;"));
    label->setAlignment(align | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

} // namespace

FactLine::FactLine(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FactLine::setPieces(QList<Piece> pieces, QColor colour)
{
    pieces_ = std::move(pieces);
    colour_ = colour;
    update();
}

QString FactLine::text() const
{
    QStringList parts;
    for (const Piece &p : pieces_)
        parts << p.text;
    return parts.join(QLatin1Char(' '));
}

// Where each piece's baseline starts: the pieces side by side with a gap of a third of the
// numbers' height, the ink of the whole line centred both ways.
QList<QPointF> FactLine::origins() const
{
    QList<QPointF> out;
    if (pieces_.isEmpty())
        return out;
    const qreal gap = QFontMetricsF(pieces_.first().font).height() / 3;
    // The signs' face is larger: each sign's ink is centred on the numbers' middle, as the
    // question's signs sit between its cards.
    const qreal middle = inkOf(pieces_.first()).center().y();
    qreal x = 0;
    QRectF ink;
    for (const Piece &p : pieces_) {
        const QRectF r = inkOf(p);
        const qreal y = p.font == pieces_.first().font ? 0 : middle - r.center().y();
        out << QPointF(x - r.left(), y);
        ink |= r.translated(x - r.left(), y);
        x += r.width() + gap;
    }
    const QPointF shift(width() / 2.0 - ink.center().x(), height() / 2.0 - ink.center().y());
    for (QPointF &o : out)
        o += shift;
    return out;
}

QRect FactLine::inkRect() const
{
    const QList<QPointF> at = origins();
    QRectF ink;
    for (int i = 0; i < pieces_.size(); ++i)
        ink |= inkOf(pieces_.at(i)).translated(at.at(i));
    return ink.toAlignedRect();
}

void FactLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(colour_);
    const QList<QPointF> at = origins();
    for (int i = 0; i < pieces_.size(); ++i) {
        p.setFont(pieces_.at(i).font);
        p.drawText(at.at(i), pieces_.at(i).text);
    }
}

void AnswerCopyView::show(Layout layout, const QList<FactLine::Piece> &fact, QColor colour,
                          const QString &line)
{
    if (!fact_) {
        // The panel first, so the words stack over it.
        panel_ = new QFrame(window_);
        panel_->setObjectName(QStringLiteral("copyPanel"));
        panel_->setStyleSheet(QStringLiteral(
            "#copyPanel { background: #fffbe6; border: 4px solid #008000; border-radius: 18px; }"));
        fact_ = new FactLine(window_);
        fact_->setObjectName(QStringLiteral("copyFact"));
        line_ = chineseLabel(window_, "copyLine", Qt::AlignRight);
        hint_ = chineseLabel(window_, "copyHint", Qt::AlignLeft);
    }
    using namespace place;
    if (layout == Layout::AfterMiss) {
        panel_->hide();
        setTwips(fact_, copyFactLeft, copyFactTop, copyFactWidth, copyFactHeight);
        setTwips(line_, copyLineLeft, copyBox.y(), copyLineWidth, answerBoxSize.height());
        setTwips(hint_, copyHintLeft, copyBox.y(), copyHintWidth, answerBoxSize.height());
        line_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        hint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        setTwips(panel_, warmUpLeft, warmUpTop, warmUpWidth, warmUpHeight);
        const int inner = warmUpWidth - 2 * copyPanelMargin;
        const int left = warmUpLeft + copyPanelMargin;
        setTwips(line_, left, warmUpTop + copyPanelMargin, inner, copyPanelLine);
        setTwips(fact_, left, warmUpTop + copyPanelMargin + copyPanelLine, inner,
                 warmUpHeight - 2 * copyPanelMargin - 2 * copyPanelLine);
        setTwips(hint_, left, warmUpTop + warmUpHeight - copyPanelMargin - copyPanelLine, inner,
                 copyPanelLine);
        line_->setAlignment(Qt::AlignCenter);
        hint_->setAlignment(Qt::AlignCenter);
        panel_->show();
        panel_->raise();
    }
    fact_->setPieces(fact, colour);
    line_->setText(line);
    hint_->clear();
    for (QWidget *w : {static_cast<QWidget *>(fact_), static_cast<QWidget *>(line_),
                       static_cast<QWidget *>(hint_)}) {
        w->show();
        w->raise();
    }
}

void AnswerCopyView::showHint()
{
    if (hint_)
        hint_->setText(QStringLiteral("不对哦，再看一看"));
}

void AnswerCopyView::hide()
{
    for (QWidget *w : {static_cast<QWidget *>(panel_), static_cast<QWidget *>(fact_),
                       static_cast<QWidget *>(line_), static_cast<QWidget *>(hint_)})
        if (w)
            w->hide();
}

} // namespace sumwick::form
