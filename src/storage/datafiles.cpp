#include "sumwick/storage/datafiles.h"

#include "sumwick/engine/integer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sumwick::storage {

using engine::numberText;
using engine::toInteger;

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kDesignValue = QStringLiteral("20");

// The piece of a config line at index, or nullopt when the line has fewer pieces.
std::optional<QByteArray> configPiece(const std::optional<QByteArray> &line, qsizetype index) {
    if (!line)
        return std::nullopt;
    const QList<QByteArray> pieces = line->split(',');
    if (index >= pieces.size())
        return std::nullopt;
    return pieces.at(index);
}

// What a config field is stored as: the box's number when it has one, else what the file
// already holds for that field, else the design value. The file never gets a piece that
// the next start could not read back.
QByteArray configField(const QString &boxText, const std::optional<QByteArray> &storedPiece) {
    if (const auto v = toInteger(boxText))
        return numberText(*v).toLatin1();
    if (storedPiece) {
        if (const auto v = toInteger(*storedPiece))
            return numberText(*v).toLatin1();
    }
    return kDesignValue.toLatin1();
}

bool syncToDisk(QFileDevice &file) {
    const int fd = file.handle();
    if (fd < 0)
        return false;
#if defined(Q_OS_WIN)
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

} // namespace

std::optional<QByteArray> firstLine(const QByteArray &data) {
    if (data.isEmpty())
        return std::nullopt;
    const qsizetype cr = data.indexOf('\r');
    return cr < 0 ? data : data.left(cr);
}

std::optional<QByteArray> readFirstLine(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading stops at the first CR: the rest of the file is never loaded.
    QByteArray data;
    constexpr qint64 chunk = 4096;
    while (true) {
        const QByteArray part = file.read(chunk);
        if (part.isEmpty())
            break;
        const qsizetype cr = part.indexOf('\r');
        if (cr >= 0) {
            data += part.left(cr + 1);
            break;
        }
        data += part;
    }
    return firstLine(data);
}

bool replaceFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A full disk only shows when the buffer is flushed, and commit() would still rename
    // the short file over the stored one: check the flush and the sync before committing.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool storeIfChanged(const QString &path, const QByteArray &bytes) {
    {
        QFile stored(path);
        // One byte more than expected tells a longer file apart.
        if (stored.open(QIODevice::ReadOnly) && stored.size() == bytes.size() &&
            stored.read(bytes.size() + 1) == bytes)
            return true;
    }
    return replaceFile(path, bytes);
}

int removeWriteLeftovers(const DataPaths &paths) {
    // QSaveFile names its temporary file after the target plus six letters.
    static const QRegularExpression leftover(
        QStringLiteral("^(config|mylevel|appuser|parents)\\.ini\\.[A-Za-z]{6}$"));
    QStringList folders{childFolder(paths.root, 1)};
    if (paths.child > 1)
        folders << childFolder(paths.root, paths.child);
    int removed = 0;
    for (const QString &folder : folders) {
        for (const QFileInfo &f :
             QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (f.isSymLink() || !leftover.match(f.fileName()).hasMatch())
                continue;
            if (QFile::remove(f.absoluteFilePath()))
                ++removed;
        }
    }
    return removed;
}

QByteArray numberItem(int value) {
    const QByteArray digits = numberText(value).toLatin1();
    return (value < 0 ? digits : ' ' + digits) + ' ' + kLineEnd;
}

QString readCounter(const QString &path) {
    if (const auto line = readFirstLine(path)) {
        if (const auto v = toInteger(*line))
            return numberText(*v);
    }
    return QStringLiteral("0");
}

bool readReportDue(const QString &path) {
    // No readable line at all (missing or 0-byte file) counts as due: the report is sent
    // once more rather than never.
    const auto line = readFirstLine(path);
    if (!line)
        return true;
    const auto v = toInteger(*line);
    return !v || *v == 0;
}

Settings readSettings(const QString &path, const Settings &current) {
    Settings result = current;
    const auto line = readFirstLine(path);
    if (const auto piece = configPiece(line, 0)) {
        if (const auto v = toInteger(*piece))
            result.range = numberText(*v);
    }
    if (const auto piece = configPiece(line, 1)) {
        if (const auto v = toInteger(*piece))
            result.limit = numberText(*v);
    }
    return result;
}

QByteArray configBytes(const QString &rangeText, const QString &limitText,
                       const std::optional<QByteArray> &storedLine) {
    return configField(rangeText, configPiece(storedLine, 0)) + ',' +
           configField(limitText, configPiece(storedLine, 1)) + kLineEnd;
}

bool autoSave(const DataPaths &paths, const QString &rangeText, const QString &limitText,
              const QString &flagText) {
    // The stored line matters only for a box that is not a number: read it only then.
    const bool boxesConvert = toInteger(rangeText) && toInteger(limitText);
    const QByteArray config = configBytes(
        rangeText, limitText,
        boxesConvert ? std::optional<QByteArray>() : readFirstLine(paths.config()));
    const bool configStored = storeIfChanged(paths.config(), config);

    // The flag goes out as it stands, but a line break in it would split the one line.
    QByteArray flag = flagText.toLocal8Bit();
    for (const char brk : {'\r', '\n'}) {
        if (const qsizetype at = flag.indexOf(brk); at >= 0)
            flag.truncate(at);
    }
    const bool flagStored = storeIfChanged(paths.appuser(), flag + kLineEnd);

    return configStored && flagStored;
}

CounterWrite writeCounter(const QString &path, const QString &counterText) {
    int base = 0;
    if (const auto v = toInteger(counterText)) {
        base = *v;
    } else if (const auto line = readFirstLine(path)) {
        if (const auto stored = toInteger(*line))
            base = *stored;
    }
    // At the top of the range the counter stays put: one more would not fit the file's
    // number and the next start would read the counter as 0.
    CounterWrite result;
    result.value = base < 32767 ? base + 1 : 32767;
    result.stored = replaceFile(path, numberItem(result.value));
    return result;
}

} // namespace sumwick::storage
