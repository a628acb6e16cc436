#pragma once

#include <QByteArray>
#include <QString>

namespace sumwick::storage {

// The data root: the program folder when the data tree there exists or can be made and
// written, otherwise the fallback (the per-user data folder).
QString chooseDataRoot(const QString &programFolder, const QString &fallback, bool make = true);

// Creates inc, inc/data, inc/temp and inc/img below root where missing (a file of the same
// name counts as present). false when a folder could not be created.
bool ensureFolders(const QString &root);

// The bytes of default item 201..209 (reward page, four icons, mylevel.ini, read.txt,
// config.ini, appuser.ini), each padded with NUL bytes to a multiple of four as carried.
// read.txt ends with homeUrl. Empty for any other number.
QByteArray defaultItem(int number, const QString &homeUrl);

// The file of item 201..209, relative to root, with forward slashes ("inc/temp/level.html").
QString defaultItemPath(int number);

// Makes the folders (ensureFolders), then writes every default file that is missing, in
// item order; existing files are never touched. A file that cannot be written is skipped. Returns how many were written.
int writeMissingDefaults(const QString &root, const QString &homeUrl);

} // namespace sumwick::storage
