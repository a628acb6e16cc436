#include "sumwick/platform/fonts.h"

#include "sumwick/platform/startuptrace.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMutex>
#include <QResource>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace sumwick::platform {

QString carriedFamily(Carried face)
{
    switch (face) {
    case Carried::Chinese: return QStringLiteral("Sumwick CJK");
    case Carried::Digits: return QStringLiteral("Sumwick Digits");
    case Carried::Names: return QStringLiteral("Sumwick Names");
    }
    return {};
}

namespace {

// A carried face where the executable maps it. Added by its resource path, Qt would copy
// it into the heap, and again the first time it draws with it; from this array, FreeType
// reads the mapped file's pages directly.
QByteArray mappedFace(const char *path)
{
    const QResource resource(QString::fromLatin1(path));
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                   resource.size());
}

} // namespace

void loadCarried(Carried face)
{
    static QMutex mutex; // worksheets are drawn on a worker
    static bool loaded[3] = {false, false, false};
    const int i = static_cast<int>(face);
    const QMutexLocker lock(&mutex);
    if (loaded[i])
        return;
    loaded[i] = true;
    static const char *const files[3] = {":/fonts/SumwickCJK-Bold.otf",
                                         ":/fonts/SumwickDigits-Bold.ttf",
                                         ":/fonts/SumwickNames-Bold.otf"};
    const std::int64_t begin = trace::on() ? trace::now() : 0;
    QFontDatabase::addApplicationFontFromData(mappedFace(files[i]));
    trace::span("face loaded:", begin, files[i] + 8);
}

void startFontconfig()
{
    // Fontconfig reads its configuration and every font cache once per process, several ms
    // that the first face would wait for; done while QApplication connects to the display.
    std::thread([] {
        const std::int64_t begin = trace::on() ? trace::now() : 0;
        FcInit();
        trace::span("worker: fontconfig read", begin);
    }).detach();
}

void preloadCarried(Carried face)
{
    std::thread([face] { loadCarried(face); }).detach();
}

QFont carriedBoldPixels(Carried face, const QString &designed, int pixels)
{
    QFont f;
    f.setFamilies({carriedFamily(face), designed});
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

QFont carriedBold(Carried face, const QString &designed, double points)
{
    return carriedBoldPixels(face, designed, static_cast<int>(points * 96.0 / 72.0 + 0.5));
}

QFont desktopFont(Carried face, qreal scale)
{
    loadCarried(face);
    QFont f = QApplication::font();
    const QString carried = carriedFamily(face);
    QStringList families = f.families();
    if (families.isEmpty())
        families << f.family();
    families.removeAll(carried);
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC")
             << QStringLiteral("Microsoft YaHei") << QStringLiteral("PingFang SC") << carried;
    f.setFamilies(families);
    if (scale != 1.0 && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

} // namespace sumwick::platform
