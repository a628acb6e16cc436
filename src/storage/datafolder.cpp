#include "sumwick/storage/datafolder.h"

#include "sumwick/storage/datafiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <array>

namespace sumwick::storage {

namespace {

constexpr int kFirstItem = 201;
constexpr int kLastItem = 209;

const std::array<const char *, 4> kFolders = {"inc", "inc/data", "inc/temp", "inc/img"};

// Permission bits say little on every platform (root, ACLs, read-only mounts): only a
// real file tells whether a folder takes writes.
bool takesWrites(const QString &folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

QByteArray padded(QByteArray bytes) {
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

QByteArray resourceBytes(const QString &name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString chooseDataRoot(const QString &programFolder, const QString &fallback, bool make) {
    // Without making anything, a folder's write bit has to stand for a write.
    const auto writable = [make](const QString &folder) {
        return make ? takesWrites(folder) : QFileInfo(folder).isWritable();
    };
    const QString inc = programFolder + QStringLiteral("/inc");
    const QFileInfo info(inc);
    bool usable = false;
    if (info.isDir()) {
        const QString data = inc + QStringLiteral("/data");
        usable = writable(QFileInfo(data).isDir() ? data : inc);
    } else if (!info.exists()) {
        usable = make ? QDir(programFolder).mkdir(QStringLiteral("inc")) && takesWrites(inc)
                      : writable(programFolder);
    }
    if (usable)
        return programFolder;
    if (make)
        QDir().mkpath(fallback);
    return fallback;
}

bool ensureFolders(const QString &root) {
    bool ok = true;
    for (const char *folder : kFolders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder);
        // A file of that name counts too: it is left alone, never replaced by a folder.
        if (QFileInfo::exists(path))
            continue;
        if (!QDir(root).mkdir(QLatin1String(folder)))
            ok = false;
    }
    return ok;
}

QByteArray defaultItem(int number, const QString &homeUrl) {
    switch (number) {
    case 201:
        return padded(resourceBytes(QStringLiteral(":/reward/level.html")));
    case 202:
    case 203:
    case 204:
    case 205:
        return padded(resourceBytes(QStringLiteral(":/reward/level%1.jpg").arg(number - 201)));
    case 206:
        return QByteArrayLiteral("\x30\x0D\x0A\x04");
    case 207: {
        const QByteArray head = resourceBytes(QStringLiteral(":/defaults/read-head.gbk"));
        if (head.isEmpty())
            return {};
        // The text is GBK; an encoded address is plain ASCII and so fits it.
        return padded(head + QUrl(homeUrl).toEncoded());
    }
    case 208:
        return QByteArrayLiteral("\x32\x30\x2C\x32\x30\x0D\x0A\x00");
    case 209:
        return QByteArrayLiteral("\x30\x00\x35\x04");
    default:
        return {};
    }
}

QString defaultItemPath(int number) {
    switch (number) {
    case 201:
        return QStringLiteral("inc/temp/level.html");
    case 202:
    case 203:
    case 204:
    case 205:
        return QStringLiteral("inc/img/level%1.jpg").arg(number - 201);
    case 206:
        return QStringLiteral("inc/data/mylevel.ini");
    case 207:
        return QStringLiteral("inc/read.txt");
    case 208:
        return QStringLiteral("inc/data/config.ini");
    case 209:
        return QStringLiteral("inc/data/appuser.ini");
    default:
        return {};
    }
}

int writeMissingDefaults(const QString &root, const QString &homeUrl) {
    ensureFolders(root);
    int written = 0;
    for (int number = kFirstItem; number <= kLastItem; ++number) {
        const QString path = root + QLatin1Char('/') + defaultItemPath(number);
        if (QFileInfo::exists(path))
            continue;
        const QByteArray bytes = defaultItem(number, homeUrl);
        // An item the executable does not carry must not leave an empty file behind: that
        // file would count as present and never be filled.
        if (bytes.isEmpty())
            continue;
        // Written whole or not at all, so a crash never leaves a stub that later starts
        // would take for a file the user kept.
        if (replaceFile(path, bytes))
            ++written;
    }
    return written;
}

} // namespace sumwick::storage
