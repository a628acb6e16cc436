#pragma once

#include "sumwick/storage/children.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace sumwick::storage {

// Paths of the data tree below a data root (normally the program folder), for one child of
// the family: the settings, the counter, the parents' switches and the practice set are the
// child's own, the rest is shared. Nothing else builds these paths.
struct DataPaths {
    QString root;
    int child = 1;
    QString inc() const { return root + QStringLiteral("/inc"); }
    // The child's own folder: inc/data for the first child, inc/children/N for the others.
    QString folder() const { return childFolder(root, child); }
    QString config() const { return folder() + QStringLiteral("/config.ini"); }
    QString mylevel() const { return folder() + QStringLiteral("/mylevel.ini"); }
    QString parents() const { return folder() + QStringLiteral("/parents.ini"); }
    QString practiceSet() const;
    QString appuser() const { return root + QStringLiteral("/inc/data/appuser.ini"); }
    QString rewardPage() const { return root + QStringLiteral("/inc/temp/level.html"); }
    // Every child's answers, in one file.
    QString history() const { return root + QStringLiteral("/inc/data/history.db"); }
};
// The same files under another name: a child's files.
using ChildFiles = DataPaths;

// The first line of a file's bytes: everything before the first CR (an LF right after it
// belongs to the line end); the whole data when there is no CR. A lone LF is part of the
// line. nullopt for empty data, as reading a line at the end of a file fails.
std::optional<QByteArray> firstLine(const QByteArray &data);

// The first line of a file; nullopt when it is missing, unreadable or 0 bytes long.
std::optional<QByteArray> readFirstLine(const QString &path);

// Replaces a file's whole content atomically: afterwards the file holds either the old
// bytes or the new ones, never a mix and never nothing. false when it could not be written.
bool replaceFile(const QString &path, const QByteArray &bytes);

// Like replaceFile, but leaves the file alone when it already holds exactly these bytes, so
// a tick that changes nothing writes nothing. true when the file holds them afterwards.
bool storeIfChanged(const QString &path, const QByteArray &bytes);

// Removes what a killed write of config.ini, mylevel.ini, appuser.ini or parents.ini left
// in inc/data and in the child's folder (QSaveFile's "config.ini.AbCdEf"); no other file is
// touched. Returns how many went.
int removeWriteLeftovers(const DataPaths &paths);

// " 12 \r\n" for 12, "-5 \r\n" for -5: the counter file's one line.
QByteArray numberItem(int value);

// --- start-up reads: each gives the control texts the file leads to ---

// MyLevel after start-up: the number text of the counter file, "0" when it cannot be read.
QString readCounter(const QString &path);

// True when the usage report is still due: the flag file is missing, unreadable, its first
// line is not a number, or it is 0.
bool readReportDue(const QString &path);

// JSFW and JSSJ after start-up. Each field keeps its current text when its piece of the
// first line is missing or does not convert.
struct Settings {
    QString range;
    QString limit;
};
Settings readSettings(const QString &path, const Settings &current);

// --- writes ---

// The AutoSave tick: config.ini from the two box texts, then appuser.ini from the flag
// text; a file that already holds those bytes is left alone. A box that is empty or not a
// number keeps the value the file already holds for that field (the design value 20 when
// the file has none). false when a write failed.
bool autoSave(const DataPaths &paths, const QString &rangeText, const QString &limitText,
              const QString &flagText);

// The bytes autoSave writes to config.ini for the given box texts and the file's current
// first line (nullopt when there is none).
QByteArray configBytes(const QString &rangeText, const QString &limitText,
                       const std::optional<QByteArray> &storedLine);

// The counter write of a right answer. Computes the new counter from the box text (or,
// when that is not a number, from the stored counter), stops at 32767, and replaces the
// file. Returns the new counter and whether it reached the disk.
struct CounterWrite {
    int value = 0;
    bool stored = false;
};
CounterWrite writeCounter(const QString &path, const QString &counterText);

} // namespace sumwick::storage
