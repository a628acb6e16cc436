// The reference: the smallest Qt Widgets window of the program's size, with Qt's defaults.
// With --webengine it also creates one QWebEngineView after its first frame and shows a
// small page in it: the memory baseline of any program that embeds the web engine.

#include "firstframe.h"

#include "sumwick/form/startuptrace.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#ifdef BARE_WITH_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted_)
            sumwick::trace::mark("first paint event");
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (painted_)
            return;
        painted_ = true;
        firstFrameReached();
#ifdef BARE_WITH_WEBENGINE
        QTimer::singleShot(0, this, [this] {
            auto *view = new QWebEngineView(this);
            view->setGeometry(200, 80, 510, 313);
            view->setHtml(QStringLiteral("<html><body><p>0</p></body></html>"));
            view->show();
        });
#endif
    }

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
    sumwick::trace::mark("window built");
    w.show();
    sumwick::trace::mark("window: shown");
    return app.exec();
}
