#include "sumwick/form/pictures.h"

#include "sumwick/form/startuptrace.h"

#include <QHash>
#include <QImageReader>
#include <future>
#include <mutex>
#include <thread>

namespace sumwick::form {

QImage decodePicture(const QString &name, qreal dpr)
{
    for (const char *ext : {".png", ".jpg"}) {
        const QString base = QStringLiteral(":/pictures/") + name;
        if (dpr > 1.0) {
            QImage big = QImageReader(base + QStringLiteral("@2x") + QLatin1String(ext)).read();
            if (!big.isNull()) {
                big.setDevicePixelRatio(2.0);
                return big;
            }
        }
        QImage image = QImageReader(base + QLatin1String(ext)).read();
        if (!image.isNull())
            return image;
    }
    return {};
}

namespace {

std::mutex mutex;
QHash<QString, std::shared_future<QImage>> pending;

} // namespace

void preloadPictures(const QStringList &names, qreal devicePixelRatio)
{
    std::vector<std::promise<QImage>> promises(static_cast<std::size_t>(names.size()));
    {
        const std::lock_guard lock(mutex);
        for (qsizetype i = 0; i < names.size(); ++i)
            pending.insert(names[i], promises[static_cast<std::size_t>(i)].get_future().share());
    }
    std::thread([names, dpr = devicePixelRatio, promises = std::move(promises)]() mutable {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const std::int64_t begin = trace::on() ? trace::now() : 0;
            QImage image = decodePicture(names[i], dpr);
            trace::span("worker: decoded", begin, qPrintable(names[i]));
            promises[static_cast<std::size_t>(i)].set_value(std::move(image));
        }
    }).detach();
}

QImage takePreloaded(const QString &name)
{
    std::shared_future<QImage> ready;
    {
        const std::lock_guard lock(mutex);
        auto it = pending.find(name);
        if (it == pending.end())
            return {};
        ready = it.value();
        pending.erase(it);
    }
    const std::int64_t begin = trace::on() ? trace::now() : 0;
    QImage image = ready.get();
    trace::span("window: waited for", begin, qPrintable(name));
    return image;
}

} // namespace sumwick::form
