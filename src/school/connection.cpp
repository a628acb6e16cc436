/*
 * Helpers around Qt's PostgreSQL driver that the class-mode workers share. They open and close
 * named connections with the options from config.cpp and sort a QSqlError into an ErrorKind by
 * SQLSTATE or by libpq's text. They also read the server's schema version, measure the clock
 * offset between the server and this PC, and turn kinds and offsets into user lines.
 * openConnection and closeConnection each drop their QSqlDatabase handle before calling
 * removeDatabase, so Qt's registry never holds a connection that is still in use.
 * readAnswerColumns maps a fixed run of columns onto a history::Entry.
 */
#include "sumwick/school/connection.h"

#include "sumwick/school/config.h"
#include "sumwick/history/history.h"

#include <QSqlQuery>
#include <QVariant>
#include <cstdlib>

namespace sumwick::school {

// SQLSTATE codes are five characters; anything else, including the empty code of an error raised
// before the server answered, gives an empty string.
QString sqlState(const QSqlError &error) {
    const QString code = error.nativeErrorCode().trimmed();
    return code.size() == 5 ? code : QString();
}

// Connection covers 08 (connection exception), 57P (operator intervention such as shutdown), 53
// (insufficient resources), 40 (rollback such as deadlock), lock-not-available and
// idle-in-transaction timeout. Login is 28, and Refused is for faults of the row itself: 42501, 23
// and 22. So 23505 (unique violation) is Refused, while 42P01 (undefined table) falls through to
// Server.
ErrorKind classify(const QSqlError &error) {
    if (!error.isValid())
        return ErrorKind::None;
    const QString state = sqlState(error);
    if (state.isEmpty()) {
        // libpq says so in words only, before any SQLSTATE exists.
        const QString text = error.databaseText();
        if (text.contains(QLatin1String("password authentication failed")) ||
            text.contains(QLatin1String("no password supplied")) ||
            text.contains(QLatin1String("pg_hba.conf")))
            return ErrorKind::Login;
        return ErrorKind::Connection;
    }
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) ||
        state.startsWith(QLatin1String("53")) || state.startsWith(QLatin1String("40")) ||
        state == QLatin1String("55P03") || state == QLatin1String("25P03"))
        return ErrorKind::Connection;
    if (state.startsWith(QLatin1String("28")))
        return ErrorKind::Login;
    if (state == QLatin1String("42501") || state.startsWith(QLatin1String("23")) ||
        state.startsWith(QLatin1String("22")))
        return ErrorKind::Refused;
    return ErrorKind::Server;
}

// On true the connection stays registered under name; on false it is removed and *error is set, so
// error must point to a QSqlError.
bool openConnection(const Config &config, const QString &name, QSqlError *error) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // isValid is false when the QPSQL plugin cannot be loaded.
        if (!db.isValid()) {
            *error = QSqlError(QStringLiteral("the PostgreSQL driver of Qt SQL (libqt6sql6-psql) "
                                              "is not installed"),
                               {}, QSqlError::ConnectionError);
        } else {
            db.setHostName(config.host);
            db.setPort(config.port);
            db.setDatabaseName(config.database);
            db.setUserName(config.login);
            db.setConnectOptions(connectOptions(config));
            if (db.open())
                return true;
            *error = db.lastError();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return false;
}

void closeConnection(const QString &name) {
    {
        // Passing false looks the connection up without opening it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

std::optional<int> serverSchemaVersion(QSqlDatabase db, QSqlError *error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT version FROM sumwick.schema_version")) || !q.next()) {
        *error = q.lastError();
        return std::nullopt;
    }
    return q.value(0).toInt();
}

// Brackets the query between two local readings and takes their midpoint to cancel the round trip:
// before 1000, after 1040 and server 1520 give local 1020 and an offset of +500, which means the
// server is ahead.
std::optional<qint64> measureClockOffset(QSqlDatabase db, const Clock &clock, QSqlError *error) {
    QSqlQuery q(db);
    const QDateTime before = clock();
    // Milliseconds since the epoch on the server: no time zone between the two clocks.
    if (!q.exec(QStringLiteral("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint")) ||
        !q.next()) {
        *error = q.lastError();
        return std::nullopt;
    }
    const QDateTime after = clock();
    const qint64 server = q.value(0).toLongLong();
    const qint64 local = (before.toMSecsSinceEpoch() + after.toMSecsSinceEpoch()) / 2;
    return server - local;
}

QString lineFor(ErrorKind kind, const QSqlError &error) {
    switch (kind) {
    case ErrorKind::None:
        return {};
    case ErrorKind::Connection:
        // Inside Connection, libpq's text picks the DNS or certificate line before the generic
        // one.
        if (error.databaseText().contains(QLatin1String("could not translate host name")))
            return QStringLiteral("班级模式：这台电脑查不到学校服务器的名字，请检查 DNS 或 /etc/hosts，答题先存在本机");
        if (error.databaseText().contains(QLatin1String("certificate")) ||
            error.databaseText().contains(QLatin1String("SSL")))
            return QStringLiteral("班级模式：学校服务器的证书对不上，答题先存在本机");
        return QStringLiteral("班级模式：连不上学校服务器，答题先存在本机，稍后再发");
    case ErrorKind::Login:
        return QStringLiteral("班级模式：学校服务器不接受本机的登录名或密码，答题先存在本机");
    case ErrorKind::Refused:
        return QStringLiteral("班级模式：有答题被学校服务器拒收，已留在本机");
    case ErrorKind::Server:
        return QStringLiteral("班级模式：学校服务器出了问题（%1），答题先存在本机")
            .arg(sqlState(error).isEmpty() ? QStringLiteral("?") : sqlState(error));
    }
    return {};
}

QString clockLine(qint64 offsetMs) {
    // Offsets up to kClockFlagMs give no line.
    if (std::llabs(offsetMs) <= kClockFlagMs)
        return {};
    // Rounds to the nearest minute: 90000 ms gives 2 and 89999 ms gives 1.
    const qint64 minutes = (std::llabs(offsetMs) + 30000) / 60000;
    // The server ahead means this PC's clock is behind.
    return offsetMs > 0 ? QStringLiteral("本机时钟比学校服务器慢 %1 分钟，请校准时间").arg(minutes)
                        : QStringLiteral("本机时钟比学校服务器快 %1 分钟，请校准时间").arg(minutes);
}

// Reads 18 consecutive columns from first on, in the order of the answers SELECT. operands holds 2
// or 3 values, a NULL typing becomes -1, an unknown outcome name counts as Wrong, and the right
// side is parsed only for Compare.
void readAnswerColumns(const QSqlQuery &q, int first, history::Entry &e) {
    const auto at = [&q, first](int i) { return q.value(first + i); };
    e.kind = at(0).toInt();
    e.operands = {at(1).toInt(), at(2).toInt()};
    if (!at(3).isNull())
        e.operands << at(3).toInt();
    e.signs = at(4).toString();
    e.blank = at(5).toInt();
    if (!at(6).isNull())
        e.answer = at(6).toString();
    e.outcome = engine::outcomeFromName(at(7).toString()).value_or(engine::Outcome::Wrong);
    e.ms = at(8).toLongLong();
    e.range = at(9).toInt();
    e.limit = at(10).toInt();
    e.missedFact = at(11).toBool();
    if (!at(12).isNull())
        e.assignment = at(12).toInt();
    e.typingMs = at(13).isNull() ? -1 : at(13).toLongLong();
    if (!at(14).isNull())
        e.answer2 = at(14).toString();
    e.form = history::formFromName(at(15).toString());
    e.brackets = history::bracketsFromName(at(16).toString());
    if (e.form == engine::Form::Compare)
        history::rightSideFromText(at(17).toString(), &e.right, &e.rightSigns);
}

} // namespace sumwick::school
