#include "sumwick/storage/parentsettings.h"

#include "sumwick/storage/datafiles.h"

#include <QFile>
#include <QList>
#include <optional>

namespace sumwick::storage {

namespace {

// A parents' file is a few short lines; anything longer is not one.
constexpr qint64 maxBytes = 64 * 1024;

QList<QByteArray> linesOf(const QByteArray &bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray keyOf(const QByteArray &line) {
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

std::optional<bool> flag(const QByteArray &value) {
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

} // namespace

ParentSettings parseParentSettings(const QByteArray &bytes) {
    ParentSettings s;
    for (const QByteArray &line : linesOf(bytes)) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "practice")
            s.practice = flag(value).value_or(false);
        else if (key == "sound")
            s.sound = flag(value).value_or(true);
        else if (key == "voice")
            s.voice = flag(value).value_or(false);
        else if (key == "voicespeed") {
            bool ok = false;
            const int v = value.toInt(&ok);
            s.voiceSpeed = ok ? qBound(ParentSettings::voiceSpeedMin, v,
                                       ParentSettings::voiceSpeedMax)
                              : ParentSettings{}.voiceSpeed;
        }
    }
    return s;
}

ParentSettings readParentSettings(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseParentSettings(f.read(maxBytes));
}

QByteArray withSetting(const QByteArray &bytes, const QByteArray &key, const QByteArray &value) {
    QByteArray out;
    bool placed = false;
    for (const QByteArray &line : linesOf(bytes)) {
        if (keyOf(line) == key) {
            if (placed)
                continue;
            placed = true;
            out += key + '=' + value + "\r\n";
            continue;
        }
        out += line + "\r\n";
    }
    if (!placed)
        out += key + '=' + value + "\r\n";
    return out;
}

bool writeParentSetting(const QString &path, const QByteArray &key, const QByteArray &value) {
    QByteArray old;
    {
        QFile f(path);
        if (f.exists()) {
            // An existing file that cannot be read is not overwritten: its other switches
            // would be lost.
            if (!f.open(QIODevice::ReadOnly))
                return false;
            old = f.read(maxBytes);
        }
    }
    return replaceFile(path, withSetting(old, key, value));
}

} // namespace sumwick::storage
