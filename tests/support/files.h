#pragma once

// The files a test checks: read and written whole.

#include <QByteArray>
#include <QString>

#include <source_location>

namespace testsupport {

// The bytes of a file the test expects to be there. A file that cannot be read fails the
// running test where it was read, naming the path, and gives an empty array: a test that
// checks absence says so with QFile::exists, not through this.
QByteArray readFile(const QString &path,
                    std::source_location where = std::source_location::current());

// Writes bytes as the whole file, making its folders first.
bool putFile(const QString &path, const QByteArray &bytes);

} // namespace testsupport
