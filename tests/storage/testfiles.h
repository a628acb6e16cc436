#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// Small file helpers shared by the storage tests.
namespace testfiles {

inline bool put(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray get(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a folder really refuses new files: as root, permission bits are ignored.
inline bool refusesWrites(const QString &folder) {
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return !probe.open();
}

} // namespace testfiles
