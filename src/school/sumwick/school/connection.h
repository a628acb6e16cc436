#pragma once

// Talking to the school's server: opening a QPSQL connection the safe way, reading the
// server's schema version and clock, and sorting errors by their SQLSTATE.

#include "sumwick/school/config.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <optional>

class QSqlQuery;

namespace sumwick::history {
struct Entry;
}

namespace sumwick::school {

// The version of the server's schema (packaging/school/schema.sql) this program writes.
inline constexpr int kSchemaVersion = 4;

// A PC more than this far off the server's clock is flagged.
inline constexpr qint64 kClockFlagMs = 2 * 60 * 1000;

enum class ErrorKind {
    None,
    Connection, // 08..., 57P..., 53..., 40..., or no answer at all: try again later
    Login,      // 28...: the login or its password was refused
    Refused,    // 42501, 23..., 22...: this row is not taken; the others still go
    Server,     // anything else the server says (an object missing...): try again later
};

// The five characters of an error's SQLSTATE; empty when the server never answered.
QString sqlState(const QSqlError &error);
ErrorKind classify(const QSqlError &error);

// Opens connection `name` (on the calling thread, which must be the one using it). On
// failure the connection is removed again and *error says why.
bool openConnection(const Config &config, const QString &name, QSqlError *error);
void closeConnection(const QString &name);

// The server's schema version, none when it cannot be read.
std::optional<int> serverSchemaVersion(QSqlDatabase db, QSqlError *error);

// The server's clock minus this PC's, in milliseconds, measured over one round trip
// (the PC's clock read before and after, the midpoint taken).
using Clock = std::function<QDateTime()>;
std::optional<qint64> measureClockOffset(QSqlDatabase db, const Clock &clock, QSqlError *error);

// An answer's own columns as the server keeps them, in the table's order (kind, operand1,
// operand2, operand3, signs, blank, answer, outcome, ms, number_range, time_limit, practice,
// assignment_id, typing, answer2, form, brackets, right_side), read into `e` from column
// `first` of the query's row.
void readAnswerColumns(const QSqlQuery &q, int first, history::Entry &e);

// The corner's line for a failure to connect or send, in Chinese.
QString lineFor(ErrorKind kind, const QSqlError &error);
// "本机时钟比学校服务器快 5 分钟": empty within the allowed drift.
QString clockLine(qint64 offsetMs);

} // namespace sumwick::school
