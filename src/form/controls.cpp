#include "sumwick/form/controls.h"

#include "sumwick/form/browserengine.h"
#include "sumwick/platform/modules.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrlQuery>
#include <QValidator>
#include <cmath>
#include <limits>

namespace sumwick::form {

int twipsToPx(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

void showCentred(QWidget *window)
{
    const auto centre = [window] {
        const QScreen *s = window->screen();
        if (!s)
            return;
        QRect frame = window->frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        if (frame.topLeft() != window->frameGeometry().topLeft())
            window->move(frame.topLeft());
    };
    centre();
    window->show();
    centre();
}

// ---------------------------------------------------------------------------- Control

void Control::init(QWidget *w, int left, int top, int width, int height, bool visible)
{
    widget_ = w;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    visible_ = visible;
    place();
    widget_->setVisible(visible);
}

void Control::setLeft(int twips)
{
    left_ = twips;
    place();
}

void Control::setTop(int twips)
{
    top_ = twips;
    place();
}

void Control::setSize(int width, int height)
{
    width_ = width;
    height_ = height;
    place();
}

void Control::setVisible(bool visible)
{
    visible_ = visible;
    widget_->setVisible(visible);
}

void Control::place()
{
    if (widget_)
        widget_->setGeometry(twipsToPx(left_), twipsToPx(top_), twipsToPx(width_),
                             twipsToPx(height_));
}

// ---------------------------------------------------------------------------- Label

void Label::create(QWidget *parent, const LabelDesign &d)
{
    label_ = new QLabel(d.caption, parent);
    label_->setFont(d.font);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, d.colour);
    label_->setPalette(pal);
    label_->setAlignment(Qt::AlignTop |
                         (d.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setTextFormat(Qt::PlainText);
    init(label_, d.left, d.top, d.width, d.height, d.visible);
}

QString Label::Caption() const
{
    return label_->text();
}

void Label::setCaption(const QString &caption)
{
    label_->setText(caption);
}

// ---------------------------------------------------------------------------- TextBox

namespace {

// The typing limit as a validator: QLineEdit then refuses any edit of the user's that would
// make the text longer, while text set by code is kept as it is.
class LengthLimit final : public QValidator {
public:
    LengthLimit(int chars, QObject *parent) : QValidator(parent), chars_(chars) {}
    State validate(QString &text, int &) const override
    {
        return text.size() <= chars_ ? Acceptable : Invalid;
    }

private:
    int chars_;
};

} // namespace

void KeyFilterEdit::setTypingLimit(int chars)
{
    typingLimit_ = chars;
    setValidator(chars > 0 ? new LengthLimit(chars, this) : nullptr);
}

int KeyFilterEdit::roomLeft() const
{
    if (typingLimit_ <= 0)
        return std::numeric_limits<int>::max();
    return qMax(0, typingLimit_ - int(text().size() - selectedText().size()));
}

std::optional<int> KeyFilterEdit::charCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        // X11 and Windows send Delete with the text DEL (127), but it types nothing.
        return std::nullopt;
    default:
        break;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return event->key() - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.isEmpty() || text.at(0) == QChar(0x7F))
        return std::nullopt;
    const char16_t c = text.at(0).unicode();
    // Characters outside ASCII arrive as double-byte codes, which are negative.
    return c < 128 ? int(c) : -int(c);
}

void KeyFilterEdit::keyPressEvent(QKeyEvent *event)
{
    // A held key acts once: a held Enter must not answer, or open the message, again and
    // again.
    if (keyDown && !event->isAutoRepeat())
        keyDown(event->key(), event->modifiers());
    if (keyPress) {
        if (auto code = charCode(event)) {
            int k = *code;
            keyPress(k);
            // A box holding more than it may take (set so by code) takes no more typing.
            if (k == 0 || (k != 8 && roomLeft() == 0)) {
                event->accept();
                return;
            }
        }
        // Shift+Insert types nothing but pastes (Ctrl+V has been dropped above as code 22).
        if (event->matches(QKeySequence::Paste)) {
            pasteAdmitted(QClipboard::Clipboard);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void KeyFilterEdit::pasteAdmitted(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString text = admitted(QGuiApplication::clipboard()->text(mode));
    // Nothing to paste leaves a selection as it is, as a dropped key does.
    if (!text.isEmpty())
        insert(text);
}

QAction *KeyFilterEdit::pasteAction(const QMenu *menu)
{
    // Qt names the menu's actions by their (translated) texts only, the shortcut after a tab.
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == paste)
            return a;
    return nullptr;
}

void KeyFilterEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    if (keyPress) {
        if (QAction *paste = pasteAction(menu)) {
            QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, this,
                    [this] { pasteAdmitted(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void KeyFilterEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // X11's middle-button paste of the selection.
    if (keyPress && event->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteAdmitted(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

QString KeyFilterEdit::admitted(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        int k = c.unicode() < 128 ? int(c.unicode()) : -int(c.unicode());
        keyPress(k);
        // A Backspace code inside a text deletes nothing.
        if (k != 0 && k != 8)
            out += c;
    }
    return out.left(roomLeft());
}

void KeyFilterEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!keyPress) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only the commit counts, filtered as typed keys are; text still being composed is
    // never shown in the box.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(admitted(event->commitString()));
    QLineEdit::inputMethodEvent(&commit);
    event->accept();
}

void KeyFilterEdit::dropEvent(QDropEvent *event)
{
    if (!keyPress || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString text = admitted(event->mimeData()->text());
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    QMimeData filtered;
    filtered.setText(text);
    QDropEvent drop(event->position(), event->possibleActions(), &filtered, event->buttons(),
                    event->modifiers(), event->type());
    QLineEdit::dropEvent(&drop);
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void TextBox::create(QWidget *parent, const TextBoxDesign &d)
{
    edit_ = new KeyFilterEdit(d.text, parent);
    edit_->setFont(d.font);
    edit_->setFrame(d.border);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, d.textColour);
    pal.setColor(QPalette::Base, d.background);
    edit_->setPalette(pal);
    edit_->setAlignment(d.align == Align::Centre ? Qt::AlignCenter
                                                 : (Qt::AlignLeft | Qt::AlignVCenter));
    if (d.maxLength > 0)
        edit_->setTypingLimit(d.maxLength);
    edit_->setTextMargins(0, 0, 0, 0);
    init(edit_, d.left, d.top, d.width, d.height, d.visible);
}

QString TextBox::Text() const
{
    return edit_->text();
}

void TextBox::setText(const QString &text)
{
    edit_->setText(text);
}

void TextBox::SetFocus()
{
    edit_->setFocus(Qt::OtherFocusReason);
}

bool TextBox::hasFocus() const
{
    return edit_->hasFocus();
}

// ---------------------------------------------------------------------------- Image

void PictureWidget::setPixmap(const QPixmap &pixmap)
{
    pixmap_ = pixmap;
    update();
}

void PictureWidget::paintEvent(QPaintEvent *)
{
    if (pixmap_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pixmap_);
}

void PictureWidget::mousePressEvent(QMouseEvent *event)
{
    // A picture takes every click on it, so nothing below it can be clicked through it.
    event->accept();
    pressed_ = event->button() == Qt::LeftButton;
}

void PictureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && clicked)
        clicked();
}

void Image::create(QWidget *parent, int left, int top, int width, int height,
                   const QPixmap &picture, bool handCursor)
{
    picture_ = new PictureWidget(parent);
    if (handCursor)
        picture_->setCursor(Qt::PointingHandCursor);
    picture_->setPixmap(picture);
    init(picture_, left, top, width, height, true);
}

void Image::setPicture(const QPixmap &picture, const QString &name)
{
    picture_->setPixmap(picture);
    pictureName_ = name;
    const QSizeF size = picture.deviceIndependentSize();
    setSize(static_cast<int>(size.width()) * 15, static_cast<int>(size.height()) * 15);
}

void Image::onClick(std::function<void()> handler)
{
    picture_->clicked = std::move(handler);
}

// ---------------------------------------------------------------------------- PictureBox

void PictureBox::create(QWidget *parent, int left, int top, int width, int height,
                        const QColor &fill)
{
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, fill);
    w->setPalette(pal);
    init(w, left, top, width, height, true);
}

// ---------------------------------------------------------------------------- Timer

void Timer::create(QObject *parent, bool enabled, int interval, std::function<void()> handler)
{
    timer_ = new QTimer(parent);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, parent, std::move(handler));
    enabled_ = enabled;
    interval_ = interval;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    restart();
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    restart();
}

void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

// ---------------------------------------------------------------------------- WebBrowser

void WebBrowser::create(QWidget *parent, int left, int top, int width, int height, bool visible)
{
    auto *w = new QWidget(parent);
    w->setFocusPolicy(Qt::NoFocus);
    init(w, left, top, width, height, visible);
}

WebBrowser::~WebBrowser() = default;

QUrl WebBrowser::toUrl(const QString &address)
{
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? address : address.left(q);
    QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
    if (q >= 0)
        url.setQuery(address.mid(q + 1));
    return url;
}

void WebBrowser::Navigate(const QString &address)
{
    lastUrl_ = toUrl(address);
    ++navigations_;
    if (engine_)
        engine_->navigate(lastUrl_);
}

bool WebBrowser::loadEngine(const QString &modulePath)
{
    if (engine_)
        return true;
    QString why;
    auto create = reinterpret_cast<CreateBrowserEngine>(
        platform::moduleSymbol(modulePath, createBrowserEngineSymbol, &why));
    if (create)
        engine_.reset(create(widget_));
    if (!engine_) {
        // The window goes on without its reward view; say so once, in one line.
        if (create)
            why = QStringLiteral("the module made no engine");
        qWarning("sumwick: the reward view is not available: %s", qUtf8Printable(why));
        return false;
    }
    QWidget *view = engine_->view();
    view->setGeometry(widget_->rect());
    view->show();
    if (!lastUrl_.isEmpty())
        engine_->navigate(lastUrl_);
    return true;
}

} // namespace sumwick::form
