#include "sumwick/form/pictures.h"

#include "sumwick/platform/startuptrace.h"

#include <QHash>
#include <QImageReader>
#include <QResource>
#include <csetjmp>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include <jpeglib.h>

namespace sumwick::form {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// No C++ object lives in here past setjmp, so the jump out of libjpeg skips no destructor.
bool decodeJpegInto(const QByteArray &data, QImage *image)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.output_message = [](j_common_ptr) {};
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = JCS_EXT_BGRA;
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&info);
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    QImage::Format_RGB32);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The start picture's JPEG is stored uncompressed in the executable: decoded from the mapped
// bytes. Everything else, and any JPEG that decoder refuses, goes through Qt's reader.
QImage readPicture(const QString &path)
{
    if (path.endsWith(QLatin1String(".jpg"))) {
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
            QImage image = decodeJpeg(QByteArray::fromRawData(
                reinterpret_cast<const char *>(resource.data()), resource.size()));
            if (!image.isNull())
                return image;
        }
    }
    return QImageReader(path).read();
}

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    // Straight into the pixmap's own layout: no image plugin to find and load, no second
    // pass to convert. libjpeg's default settings are those of Qt's reader: the same pixels.
    QImage image;
    if (data.isEmpty() || !decodeJpegInto(data, &image))
        return {};
    return image;
}

QImage decodePicture(const QString &name, qreal dpr)
{
    for (const char *ext : {".png", ".jpg"}) {
        const QString base = QStringLiteral(":/pictures/") + name;
        if (dpr > 1.0) {
            QImage big = readPicture(base + QStringLiteral("@2x") + QLatin1String(ext));
            if (!big.isNull()) {
                big.setDevicePixelRatio(2.0);
                return big;
            }
        }
        QImage image = readPicture(base + QLatin1String(ext));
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
