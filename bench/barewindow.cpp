// The reference: the smallest Qt Widgets window of the program's size, with Qt's defaults.
// Built with BARE_WITH_WEBENGINE it also creates one QWebEngineView after its first frame and
// shows a small page in it: the memory baseline of any program that embeds the web engine.
// Given a page's URL, it shows that page instead.
// Built with BARE_WITH_CONTENT it shows what the program's start screen shows, the plainest
// way Qt offers: the start picture read by Qt's reader, and the two boxes the child can see,
// "20" in the carried digits face. What that costs over the bare window, any program that
// shows that screen pays. Built with BARE_WITH_PICKER it paints the picker of the start-up
// benchmark's family the same plain way: the title, three children's pictures scaled with
// Qt's reader and smooth scaling, their names and keys in the carried names face.

#include "firstframe.h"

#include "sumwick/platform/startuptrace.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#ifdef BARE_WITH_WEBENGINE
#include <QWebEngineView>
#endif
#if defined(BARE_WITH_CONTENT) || defined(BARE_WITH_PICKER)
#include "sumwick/platform/fonts.h"

#include <QLineEdit>
#include <QPixmap>
#endif

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted_)
            sumwick::trace::mark("first paint event");
        QPainter p(this);
#if defined(BARE_WITH_CONTENT)
        p.drawPixmap(0, 0, picture);
#elif defined(BARE_WITH_PICKER)
        paintPicker(p);
#else
        p.fillRect(rect(), Qt::white);
#endif
        if (painted_)
            return;
        painted_ = true;
        firstFrameReached();
#ifdef BARE_WITH_WEBENGINE
        QTimer::singleShot(0, this, [this] {
            auto *view = new QWebEngineView(this);
            view->setGeometry(200, 80, 510, 313);
            // A page named on the command line is loaded and then loaded again ten times,
            // as the program's reward view is shown again and again.
            const QStringList args = QCoreApplication::arguments();
            if (args.size() > 1) {
                view->load(QUrl(args.at(1)));
                auto *again = new QTimer(view);
                QObject::connect(again, &QTimer::timeout, view, [view, again, n = 0]() mutable {
                    view->reload();
                    if (++n == 10)
                        again->stop();
                });
                again->start(300);
            } else {
                view->setHtml(QStringLiteral("<html><body><p>0</p></body></html>"));
            }
            view->show();
        });
#endif
    }

public:
#ifdef BARE_WITH_CONTENT
    QPixmap picture;
#endif

#ifdef BARE_WITH_PICKER
    void paintPicker(QPainter &p)
    {
        using namespace sumwick::platform;
        const auto face = [](int pixels) {
            loadCarried(Carried::Names);
            return carriedBoldPixels(Carried::Names, QStringLiteral("SimHei"), pixels);
        };
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setFont(face(30));
        p.drawText(QRect(0, 0, width(), 84), Qt::AlignCenter,
                   QStringLiteral("今天谁来练习？点一点你的图片"));
        const char *pictures[3] = {"04", "01", "08"};
        const QString names[3] = {QStringLiteral("小明"), QStringLiteral("Mia"),
                                  QStringLiteral("乐乐")};
        for (int i = 0; i < 3; ++i) {
            const QRect tile(67 + i * 266, 161, 160, 160);
            const QPixmap pixmap(QStringLiteral(":/pictures/children/child") +
                                 QLatin1String(pictures[i]) + QStringLiteral(".png"));
            p.drawPixmap(tile, pixmap.scaled(tile.size(), Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation));
            p.setPen(QColor(0x33, 0x33, 0x33));
            p.setFont(face(24));
            p.drawText(QRect(tile.left() - 16, tile.bottom() + 4, 192, 40),
                       Qt::AlignHCenter | Qt::AlignTop, names[i]);
            const QRect key(tile.left(), tile.top(), 30, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xF0, 0x8A, 0x24));
            p.drawEllipse(key);
            p.setPen(Qt::white);
            p.setFont(face(19));
            p.drawText(key, Qt::AlignCenter, QString::number(i + 1));
        }
    }
#endif

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    sumwick::trace::mark("main() entered");
#ifdef BARE_WITH_WEBENGINE
    // The engine set up as the program sets it up, so the two compare like for like.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
    QApplication app(argc, argv);
    sumwick::trace::mark("QApplication");
    BareWindow w;
    w.setFixedSize(798, 464);
#ifdef BARE_WITH_CONTENT
    using namespace sumwick::platform;
    loadCarried(Carried::Digits);
    const QFont font = carriedBold(Carried::Digits, QStringLiteral("Verdana"), 21.75);
    const QRect boxes[2] = {{115, 80, 64, 29}, {115, 123, 65, 32}};
    const QColor colours[2] = {QColor(0x00, 0x00, 0xFF), QColor(0x00, 0xC0, 0x00)};
    for (int i = 0; i < 2; ++i) {
        auto *box = new QLineEdit(QStringLiteral("20"), &w);
        box->setFont(font);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, colours[i]);
        box->setPalette(pal);
        box->setAlignment(Qt::AlignCenter);
        box->setFrame(false);
        box->setGeometry(boxes[i]);
    }
    w.picture = QPixmap(QStringLiteral(":/pictures/start.jpg"));
#endif
    sumwick::trace::mark("window built");
    w.show();
    sumwick::trace::mark("window: shown");
    return app.exec();
}
