#pragma once

#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// Small file helpers shared by the storage tests.
namespace testfiles {

// Whether a folder really refuses new files: as root, permission bits are ignored.
inline bool refusesWrites(const QString &folder) {
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return !probe.open();
}

} // namespace testfiles
