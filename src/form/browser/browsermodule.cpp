// The web engine behind the window's browser control. Loaded at run time, so the program
// does not pay for the engine before its window is on screen.

#include "sumwick/form/browserengine.h"

#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The engine finds fonts through the system alone, and a machine without a Chinese font
// would draw the page's texts as boxes. So every page gets the carried Chinese face as a web
// font, first in line for the Chinese ranges; everything else keeps the page's own fonts.
// Every load parses it and the page process keeps it, so it is the cut of the face that holds
// the reward page's characters alone: the same glyphs, a twentieth of the size.
QWebEngineScript carriedFontScript()
{
    QFile font(QStringLiteral(":/fonts/SumwickReward-Bold.otf"));
    if (!font.open(QIODevice::ReadOnly))
        return {};
    const QString css =
        QStringLiteral("@font-face{font-family:\"Sumwick CJK\";font-weight:700;"
                       "src:url(data:font/otf;base64,%1) format(\"opentype\");"
                       "unicode-range:U+3000-303F,U+3400-9FFF,U+FF00-FFEF}"
                       "html{font-family:\"Sumwick CJK\",sans-serif}")
            .arg(QString::fromLatin1(font.readAll().toBase64()));
    QWebEngineScript script;
    script.setName(QStringLiteral("sumwick-carried-font"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own world: an isolated one would be made again for every load, a few ms and
    // about 1 MB more in the page process, and the page is ours.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral("(function(){var s=new CSSStyleSheet();s.replaceSync('%1');"
                                        "document.adoptedStyleSheets="
                                        "document.adoptedStyleSheets.concat([s]);})();")
                             .arg(css));
    return script;
}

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
        if (const QWebEngineScript font = carriedFontScript(); !font.sourceCode().isEmpty())
            view_->page()->scripts().insert(font);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (loadFinished_)
                loadFinished_(ok);
        });
        // A load stopped by the next one is no failure; a page that cannot be shown is.
        QObject::connect(view_->page(), &QWebEnginePage::loadingChanged, view_,
                         [](const QWebEngineLoadingInfo &info) {
                             if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                                 qWarning("sumwick: the reward page did not load: %s (%s)",
                                          qUtf8Printable(info.url().toString()),
                                          qUtf8Printable(info.errorString()));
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
        // The page's scripts are a few lines: V8's lite mode runs them, and the page process
        // holds about 2 MB less. WebAssembly, which the page never uses, goes too, or V8 says
        // on stderr that lite mode turned it off. Read when the engine starts, which is below;
        // flags the user set for V8 stay theirs.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--js-flags"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    flags.append(" --js-flags=--lite-mode,--no-expose-wasm").trimmed());
        return true;
    }();
    Q_UNUSED(software);
    return new WebEngineBrowser(parent);
}
