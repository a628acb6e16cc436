#pragma once

// The teacher's own login to the school's server and the statements the class page runs
// there. The server's rights decide what a teacher sees (only their classes) and may change
// (their classes' rosters, assignments); nothing here widens them. Every value reaches SQL as
// a bound parameter. Each function takes an open connection and runs on the caller's thread.

#include "sumwick/school/classview.h"
#include "sumwick/school/config.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace sumwick::school {

// ---- logging in

// The teacher's libpq password file: $PGPASSFILE, else ~/.pgpass.
QString teacherPasswordFile();

// The server of school.ini with the teacher's login; the password comes from `passwordFile`
// (checked as the PC's is) or, when that is empty, from the password typed in.
Config teacherConfig(const Config &school, const QString &login, const QString &passwordFile);

// Opens connection `name` for the teacher. A typed password goes to libpq with the
// connection and is kept nowhere else. Checks that the login is a teacher's and that the
// server's schema is this program's; on failure the connection is removed and *line says
// why in Chinese.
bool openTeacherConnection(const Config &config, const QString &password, const QString &name,
                           QSqlError *error, QString *line);

// ---- what the page reads

// The classes the login may read, by name.
std::optional<QList<TeacherClass>> readClasses(QSqlDatabase db, QSqlError *error);

// The class's roster, by picture.
std::optional<QList<ClassMember>> readMembers(QSqlDatabase db, int classId, QSqlError *error);

// The class's rows received at or after `since` (all of them without), in no order. Each row
// has its id when received at or after `idsFrom` (always without).
std::optional<QList<ClassRow>> readRows(QSqlDatabase db, int classId,
                                        const std::optional<QDateTime> &since, QSqlError *error,
                                        const std::optional<QDateTime> &idsFrom = std::nullopt);
// When the class's newest row came; the epoch for a class without rows.
std::optional<QDateTime> newestReceived(QSqlDatabase db, int classId, QSqlError *error);

// Each child's last answer (time and PC only), from the index: what the roster shows of a
// child who has not played today, before every row is in.
std::optional<QList<ClassRow>> readLastAnswers(QSqlDatabase db, int classId, QSqlError *error);

std::optional<QList<AssignmentInfo>> readAssignments(QSqlDatabase db, int classId, QSqlError *error);

std::optional<QList<SetAsideRow>> readSetAside(QSqlDatabase db, int classId, QSqlError *error);

// ---- what the page changes

// Gives the set to the class (no children) or to each child chosen; one transaction.
std::optional<QList<int>> assignSet(QSqlDatabase db, int classId, const QList<int> &children,
                                    const QString &setText, QSqlError *error);

// A given name the server takes: 1 to 8 characters, not blank. Empty when fine.
QString nameProblem(const QString &name);
std::optional<int> addChild(QSqlDatabase db, int classId, const QString &name, int picture,
                            QSqlError *error);
bool renameChild(QSqlDatabase db, int childId, const QString &name, QSqlError *error);
// Moves the child to another of the teacher's classes with the assignments made for them
// alone that are still in force; class-wide ones stay with the old class.
bool moveChild(QSqlDatabase db, int childId, int toClassId, QSqlError *error);
// How many answers of the child are on the server: what the confirmation names.
std::optional<qint64> answersOf(QSqlDatabase db, int childId, QSqlError *error);
// Removes the child and their rows when they still have `expected` answers; the number removed.
std::optional<qint64> removeChild(QSqlDatabase db, int childId, qint64 expected, QSqlError *error);

// The page's line for a failed change or read, in Chinese.
QString teacherLine(const QSqlError &error);

} // namespace sumwick::school
