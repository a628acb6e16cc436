#pragma once

// The control layer: one small class per kind of control, each wrapping one Qt widget and
// keeping its place and size in twips, as the handlers think in twips. Twips become pixels
// in twipsToPx() and nowhere else.

#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace sumwick::form {

class BrowserEngine;

// 15 twips to a pixel, rounded to the nearest.
int twipsToPx(int twips);

// Shows a top-level window with its frame in the middle of its screen's free area. Placed
// before it is shown, it maps there: moved after, it would be configured and exposed once more
// before its first frame. Where the platform knows the frame only once the window is shown,
// it is placed again then.
void showCentred(QWidget *window);

class Control {
public:
    virtual ~Control() = default;
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Visible() const { return visible_; }
    void setLeft(int twips);
    void setTop(int twips);
    void setVisible(bool visible);
    QWidget *widget() const { return widget_; }

protected:
    void init(QWidget *w, int left, int top, int width, int height, bool visible);
    void setSize(int width, int height);
    void place();

    QWidget *widget_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
};

enum class Align { Left, Centre };

struct LabelDesign {
    int left, top, width, height;
    bool visible;
    QString caption;
    QFont font;
    QColor colour;
    Align align;
};

// Windowless text painted over the window's picture: transparent, drawn from its top edge.
class Label : public Control {
public:
    void create(QWidget *parent, const LabelDesign &d);
    QString Caption() const;
    void setCaption(const QString &caption);

private:
    QLabel *label_ = nullptr;
};

// A single-line edit whose key presses pass through a handler that may drop them. Text that
// arrives without a key press (an input method's commit, a drop, a paste from the menu,
// Shift+Insert or the middle button) passes the same handler one character at a time.
class KeyFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Receives the character code of a typed key; setting it to 0 drops the key.
    std::function<void(int &)> keyPress;
    // Receives every key press but the repeats of a held key, before keyPress, as Qt's key
    // code and the modifiers.
    std::function<void(int key, Qt::KeyboardModifiers shift)> keyDown;

    // The most characters typing, a paste, an input method or a drop may leave in the box.
    // Unlike QLineEdit's maximum length, text set by code is kept whole. 0: no limit.
    void setTypingLimit(int chars);
    int typingLimit() const { return typingLimit_; }

    // The Paste entry of the edit menu the box shows, or nullptr.
    static QAction *pasteAction(const QMenu *menu);

    // The character code a key press types, or nullopt for keys that type nothing.
    static std::optional<int> charCode(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A paste of what keyPress lets through of the clipboard's (or the selection's) text.
    void pasteAdmitted(QClipboard::Mode mode);
    // The characters of text that keyPress lets through, cut to the room left in the box.
    QString admitted(const QString &text);
    int roomLeft() const;

    int typingLimit_ = 0;
};

struct TextBoxDesign {
    int left, top, width, height;
    bool visible;
    QString text;
    QFont font;
    QColor textColour;
    QColor background;
    bool border;
    Align align;
    int maxLength; // typed characters; 0: no limit
};

class TextBox : public Control {
public:
    using Control::setSize;
    void create(QWidget *parent, const TextBoxDesign &d);
    QString Text() const;
    // Kept whole, even when longer than the box's maximum length.
    void setText(const QString &text);
    int MaxLength() const { return edit_->typingLimit(); }
    void SetFocus();
    bool hasFocus() const;
    KeyFilterEdit *edit() const { return edit_; }

private:
    KeyFilterEdit *edit_ = nullptr;
};

// Shows a picture at its natural size and takes the picture's size.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return pixmap_; }
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap pixmap_;
    bool pressed_ = false;
};

class Image : public Control {
public:
    void create(QWidget *parent, int left, int top, int width, int height, const QPixmap &picture,
                bool handCursor);
    void setPicture(const QPixmap &picture, const QString &name = {});
    QString pictureName() const { return pictureName_; }
    void onClick(std::function<void()> handler);
    PictureWidget *picture() const { return picture_; }

private:
    PictureWidget *picture_ = nullptr;
    QString pictureName_;
};

// A flat rectangle filled with one colour.
class PictureBox : public Control {
public:
    void create(QWidget *parent, int left, int top, int width, int height, const QColor &fill);
};

// A timer with the old toolkit's meaning: it fires every Interval ms while Enabled; an
// interval of 0 never fires; enabling it or setting the interval starts the count afresh.
class Timer {
public:
    void create(QObject *parent, bool enabled, int interval, std::function<void()> handler);
    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    void setEnabled(bool enabled);
    void setInterval(int ms);
    bool isCounting() const { return timer_ && timer_->isActive(); }
    int remainingMs() const { return timer_ ? timer_->remainingTime() : -1; }

private:
    void restart();
    QPointer<QTimer> timer_;
    bool enabled_ = false;
    int interval_ = 0;
};

// The embedded browser. The web engine itself lives in a module loaded after the window's
// first frame, so the window never waits for it; until then the control keeps the last
// address it was asked to show and hands it over when the engine arrives.
class WebBrowser : public Control {
public:
    void create(QWidget *parent, int left, int top, int width, int height, bool visible);
    ~WebBrowser() override;
    void Navigate(const QString &address);
    QUrl lastUrl() const { return lastUrl_; }
    int navigations() const { return navigations_; }
    // Loads the engine module from the given file; false when it cannot be loaded.
    bool loadEngine(const QString &modulePath);
    BrowserEngine *engine() const { return engine_.get(); }

    // "C:\x\inc\temp\level.html?mylevel=12" -> a file address whose query the page can read.
    static QUrl toUrl(const QString &address);

private:
    std::unique_ptr<BrowserEngine> engine_;
    QUrl lastUrl_;
    int navigations_ = 0;
};

} // namespace sumwick::form
