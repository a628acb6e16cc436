// The web engine behind the window's browser control. Loaded at run time, so the program
// does not pay for the engine before its window is on screen.

#include "sumwick/form/browserengine.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineView>

namespace {

class WebEngineBrowser final : public sumwick::form::BrowserEngine {
public:
    explicit WebEngineBrowser(QWidget *parent) : view_(new QWebEngineView(parent))
    {
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        view_->setFocusPolicy(Qt::NoFocus);
        QWebEngineSettings *s = view_->settings();
        // The reward page is a local file that loads its icons from beside itself only.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (loadFinished_)
                loadFinished_(ok);
        });
    }
    ~WebEngineBrowser() override { delete view_.data(); }

    QWidget *view() override { return view_; }
    void navigate(const QUrl &url) override { view_->load(url); }
    void setLoadFinished(std::function<void(bool)> handler) override
    {
        loadFinished_ = std::move(handler);
    }
    void runScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        view_->page()->runJavaScript(script, [done](const QVariant &v) {
            if (done)
                done(v);
        });
    }

private:
    QPointer<QWebEngineView> view_;
    std::function<void(bool)> loadFinished_;
};

} // namespace

extern "C" Q_DECL_EXPORT sumwick::form::BrowserEngine *sumwick_create_browser_engine(QWidget *parent)
{
    // Software drawing: no graphics driver is needed, and old school PCs crash on GPU paths.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    return new WebEngineBrowser(parent);
}
