#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace sumwick::form {

// What the window needs from the web engine; the module behind it is loaded at run time.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    virtual QWidget *view() = 0;
    virtual void navigate(const QUrl &url) = 0;
    // Called with true or false each time a page has finished loading.
    virtual void setLoadFinished(std::function<void(bool)> handler) = 0;
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
};

// The one symbol the module exports.
using CreateBrowserEngine = BrowserEngine *(*)(QWidget *parent);
inline constexpr const char *createBrowserEngineSymbol = "sumwick_create_browser_engine";

} // namespace sumwick::form
