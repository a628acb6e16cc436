#pragma once

// practiceset.ini: the practice set (练习单) as UTF-8 key=value lines a parent can edit by
// hand. The file being there is what turns the set on. Unknown keys are ignored; a value
// that does not read is replaced by its default and named on stderr.

#include "sumwick/engine/practiceset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace sumwick::storage {

// The file inside the folder that holds a child's files (inc/data for the first child).
QString practiceSetPath(const QString &folder);

struct PracticeSetParse {
    engine::PracticeSet set;
    QStringList invalid; // "key=value" of each value replaced by its default, in file order
};
PracticeSetParse parsePracticeSet(const QByteArray &bytes);

// The file's bytes: every key, CR LF line ends, readable back to the same set.
QByteArray practiceSetBytes(const engine::PracticeSet &set);

// The set in the folder; nullopt when there is no file or it cannot be read. Invalid values
// are named in one line on stderr.
std::optional<engine::PracticeSet> readPracticeSet(const QString &folder);

// Replaces the file in one step. false when it could not be written.
bool writePracticeSet(const QString &folder, const engine::PracticeSet &set);

// Turns the set off by removing its file; true when no file is left.
bool removePracticeSet(const QString &folder);

} // namespace sumwick::storage
