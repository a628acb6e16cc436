#pragma once

// The family: the children who share one program folder, listed in inc/data/children.ini.
// Child 1 is the program as it always was (its files in inc/data); child N >= 2 keeps the
// same files in inc/children/N. A child's number never changes, so its counter, settings
// and history rows stay its own whatever happens to the others.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace sumwick::storage {

struct Child {
    int number = 1;  // the section's number; names the child's folder
    QString name;    // 1..maxNameLength characters
    int picture = 1; // 1..pictureCount
    bool operator==(const Child &) const = default;
};

constexpr int maxChildren = 12;
constexpr int maxNameLength = 8;   // characters, not bytes
constexpr int pictureCount = 12;   // :/pictures/children/child01.png ..
constexpr int maxChildNumber = 999;
// Class mode: a child of the school's roster is number classChildBase + their id on the
// school's server on this PC, far above any family's, so the two never share files or rows.
constexpr int classChildBase = 100000;

// THE place of a child's own files (config.ini, mylevel.ini, parents.ini): root/inc/data
// for child 1 (and anything below 1), root/inc/children/N for N >= 2. Nothing else builds
// such a path.
QString childFolder(const QString &dataRoot, int child);

// inc/data/children.ini below a data root.
QString childrenPath(const QString &dataRoot);

// 孩子N: the name of a child whose section gives none.
QString defaultChildName(int number);
// The picture of a child whose section gives none or an unknown one.
int defaultPicture(int number);

// A name as it is kept: surrounding blanks and control characters dropped, cut to
// maxNameLength characters. Empty when nothing is left.
QString normalizedName(const QString &name);

// The family the bytes of children.ini describe; never empty, child 1 always first:
// - lines end in LF or CR LF; blank lines, lines starting with ; or #, lines that are no
//   section header or key=value, and keys other than name and picture are ignored;
// - a section is [N] with N a whole number 1..maxChildNumber; any other header starts a
//   section that is ignored with its keys; a number seen before ignores the later section;
// - name= is UTF-8; invalid UTF-8, or nothing left after normalizedName, gives 孩子N;
// - picture= other than a whole number 1..pictureCount gives defaultPicture(N);
// - within a section the first name= and the first picture= count;
// - at most maxChildren children: those with the lowest numbers; without a [1] child 1
//   is there anyway as 孩子1, since its files are the program's own.
QList<Child> parseChildren(const QByteArray &bytes);

// The family of a data root: just child 1 when children.ini is missing or unreadable.
// Reads at most the first megabyte.
QList<Child> readChildren(const QString &dataRoot);

// The bytes writeChildren stores: UTF-8, CR LF, one section per child in number order.
QByteArray childrenBytes(const QList<Child> &children);

// Replaces children.ini atomically. false when it could not be written.
bool writeChildren(const QString &dataRoot, const QList<Child> &children);

// --- changes a parent makes; each reads the file, changes it and writes it back ---

// Adds a child under the lowest free number >= 2 whose folder does not exist yet, and makes
// the folder with the default config.ini and mylevel.ini. nullopt when the family is full,
// the name is empty after normalizedName, or a file could not be written.
std::optional<Child> addChild(const QString &dataRoot, const QString &name, int picture);

// false when the child is not in the family, the name is empty or the file not written.
bool renameChild(const QString &dataRoot, int number, const QString &name);
bool setChildPicture(const QString &dataRoot, int number, int picture);

// Removes child number >= 2: its folder with every file in it, then its section. Child 1
// cannot be removed (its files are the program's own). The history rows are the caller's
// to remove first. false when nothing was removed.
bool removeChild(const QString &dataRoot, int number);

} // namespace sumwick::storage
