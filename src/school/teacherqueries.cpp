/*
 * Opens a teacher's own PostgreSQL connection to the school server, checks it, and then reads and
 * changes class data through it. openTeacherConnection checks the login's form, registers a named
 * QPSQL connection, confirms membership of the sumwick_teacher role and the schema version, and
 * removes the connection again on any failure. Every later function takes that open QSqlDatabase
 * and goes through run(), which prepares, binds positional values and executes. Failures come back
 * as nullopt or false with the QSqlError filled in, and teacherLine turns such an error into the
 * line a teacher sees.
 */
#include "sumwick/school/teacherqueries.h"

#include "sumwick/school/connection.h"
#include "sumwick/storage/practicesetfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace sumwick::school {

// ---- logging in

QString teacherPasswordFile() {
    // A PGPASSFILE that is set but empty counts as unset, so the home folder's .pgpass is used
    // instead.
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : env;
}

// Everything but the login and the password file comes from the school's settings; trimming keeps
// blanks typed around the login from failing the pattern check in openTeacherConnection.
Config teacherConfig(const Config &school, const QString &login, const QString &passwordFile) {
    Config c = school;
    c.login = login.trimmed();
    c.passwordFile = passwordFile;
    return c;
}

bool openTeacherConnection(const Config &config, const QString &password, const QString &name,
                           QSqlError *error, QString *line) {
    // A lowercase letter or underscore, then at most 62 more, so 63 characters in all; anything
    // else is refused before a connection is even registered.
    static const QRegularExpression loginPattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!loginPattern.match(config.login).hasMatch()) {
        *line = QStringLiteral("登录名只能是小写字母、数字和下划线");
        return false;
    }
    // With no typed password the login can only come from the password file, so that file is
    // checked first; a non-empty reason ends the attempt with nothing registered.
    if (password.isEmpty()) {
        if (const QString why = checkPasswordFile(config.passwordFile); !why.isEmpty()) {
            *line = why;
            return false;
        }
    }
    {
        // The handle lives in this block so that no copy of it is left when removeDatabase runs
        // below, as Qt requires; on success the connection stays registered under name for the
        // caller.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            *line = QStringLiteral("班级模式：缺少 PostgreSQL 数据库驱动（libqt6sql6-psql）");
        } else {
            db.setHostName(config.host);
            db.setPort(config.port);
            db.setDatabaseName(config.database);
            db.setUserName(config.login);
            QString options = connectOptions(config);
            // A typed password, never the file: the file may hold another one for this login.
            if (!password.isEmpty()) {
                // Only the passfile= piece of the semicolon-separated options is dropped; the rest
                // stay as connectOptions gave them.
                QStringList parts = options.split(QLatin1Char(';'));
                parts.removeIf([](const QString &p) { return p.startsWith(QLatin1String("passfile=")); });
                options = parts.join(QLatin1Char(';'));
                db.setPassword(password);
            }
            db.setConnectOptions(options);
            if (db.open()) {
                // The password has done its work: the connection object keeps no copy.
                db.setPassword(QString());
                QSqlQuery q(db);
                // session_user is the login that connected; a failed statement or a missing row
                // fills error from the query.
                if (!q.exec(QStringLiteral("SELECT pg_has_role(session_user, 'sumwick_teacher', 'MEMBER')")) ||
                    !q.next()) {
                    *error = q.lastError();
                    *line = teacherLine(*error);
                } else if (!q.value(0).toBool()) {
                    *line = QStringLiteral("这个登录名不是老师的登录名");
                } else if (const auto v = serverSchemaVersion(db, error); !v) {
                    *line = teacherLine(*error);
                } else if (*v != kSchemaVersion) {
                    *line = QStringLiteral("学校服务器的数据结构是第 %1 版，本程序需要第 %2 版：请信息老师运行 "
                                           "sumwick-school-setup init")
                                .arg(*v)
                                .arg(kSchemaVersion);
                } else {
                    // The only successful return: the connection is left open and registered.
                    return true;
                }
                // Each failure after a successful open closes the connection, then falls through
                // to removeDatabase.
                db.close();
            } else {
                *error = db.lastError();
                // A refused login gets its own line; any other kind reuses lineFor's text with two
                // fixed phrases cut out of it.
                const ErrorKind kind = classify(*error);
                *line = kind == ErrorKind::Login
                            ? QStringLiteral("学校服务器不接受这个登录名或密码")
                            : lineFor(kind, *error).replace(QStringLiteral("，答题先存在本机"), QString())
                                  .replace(QStringLiteral("，稍后再发"), QString());
            }
        }
    }
    // Reached by every failure once the login pattern and password file checks have passed.
    QSqlDatabase::removeDatabase(name);
    return false;
}

// ---- reading

namespace {

// A statement with its values bound, run; nullopt (and the error) when it fails, or when it
// must give a row and gives none.
std::optional<QSqlQuery> run(QSqlDatabase db, const QString &sql, const QVariantList &values,
                             QSqlError *error, bool firstRow = false) {
    // Values are bound in order to the ? placeholders; with firstRow the query comes back
    // positioned on its first row, otherwise before it.
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || (firstRow && !q.next())) {
        *error = q.lastError();
        return std::nullopt;
    }
    return q;
}

// What the policies say, in their own words, when they quietly leave a row out.
QSqlError notYours() {
    // 42501 is PostgreSQL's insufficient_privilege state, the one teacherLine words as "not your
    // class", so a silently skipped row reads like any other refusal.
    return QSqlError(QStringLiteral("not a child of your classes"), {}, QSqlError::StatementError,
                     QStringLiteral("42501"));
}

} // namespace

std::optional<QList<TeacherClass>> readClasses(QSqlDatabase db, QSqlError *error) {
    // Gives whatever classes the server lets this login see, sorted by name.
    auto q = run(db, QStringLiteral("SELECT id, name FROM sumwick.classes ORDER BY name"), {}, error);
    if (!q)
        return std::nullopt;
    QList<TeacherClass> out;
    while (q->next())
        out << TeacherClass{q->value(0).toInt(), q->value(1).toString()};
    return out;
}

// Children of one class, sorted by picture number.
std::optional<QList<ClassMember>> readMembers(QSqlDatabase db, int classId, QSqlError *error) {
    auto q = run(db,
                 QStringLiteral("SELECT id, class_id, given_name, picture FROM sumwick.children "
                                "WHERE class_id = ? ORDER BY picture"),
                 {classId}, error);
    if (!q)
        return std::nullopt;
    QList<ClassMember> out;
    while (q->next())
        out << ClassMember{q->value(0).toInt(), q->value(1).toInt(), q->value(2).toString(),
                           q->value(3).toInt()};
    return out;
}

namespace {

// The local time of a moment since the epoch: the zone's offset looked up once per hour of
// rows, not once per row (a class's term is 200,000 of them).
class LocalTimes {
public:
    // Example: ms 7,200,500 is hour 2; offsets at 7,200,000 and 10,799,999 are looked up once, and
    // every later row of that hour reuses the cached offset. The result carries a fixed UTC offset
    // rather than the local zone, but shows the same instant and wall-clock time.
    QDateTime at(qint64 ms) {
        const qint64 hour = ms / 3600000;
        auto it = offsets_.constFind(hour);
        if (it == offsets_.cend()) {
            const int start = QDateTime::fromMSecsSinceEpoch(hour * 3600000).offsetFromUtc();
            const int end = QDateTime::fromMSecsSinceEpoch(hour * 3600000 + 3599999).offsetFromUtc();
            it = offsets_.insert(hour, start == end ? std::optional(start) : std::nullopt);
        }
        // An hour in which the zone's offset changes: that row's own look-up.
        return *it ? QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, **it) : QDateTime::fromMSecsSinceEpoch(ms);
    }

private:
    // Key is whole hours since the epoch; value is the offset in seconds, or nullopt for an hour
    // in which the offset changes.
    QHash<qint64, std::optional<int>> offsets_;
};

} // namespace

// since limits rows to those received at or after it, and idsFrom limits which of them carry their
// id; either one unset becomes 0, the epoch, so all rows come back and all carry ids. Milliseconds
// are divided by 1000.0 because to_timestamp takes seconds.
std::optional<QList<ClassRow>> readRows(QSqlDatabase db, int classId, const std::optional<QDateTime> &since,
                                        QSqlError *error, const std::optional<QDateTime> &idsFrom) {
    // One result for the lot (row by row costs more than the rows' memory), unsorted: each
    // child's rows are put in order here.
    auto found = run(db, QStringLiteral(
        "SELECT CASE WHEN received_at >= to_timestamp(CAST(? AS bigint) / 1000.0) THEN id::text END, "
        "child_id, pc_login::text, "
        "(extract(epoch FROM corrected_time) * 1000)::bigint, clock_offset_ms, "
        "(extract(epoch FROM received_at) * 1000)::bigint, kind, operand1, operand2, operand3, "
        "signs, blank, answer, outcome, ms, number_range, time_limit, practice, assignment_id, "
        "typing, answer2, form, brackets, right_side FROM sumwick.class_answers "
        "WHERE child_id IN (SELECT id FROM sumwick.children WHERE class_id = ?) "
        "AND received_at >= to_timestamp(CAST(? AS bigint) / 1000.0)"),
        {idsFrom ? idsFrom->toMSecsSinceEpoch() : qint64(0), classId,
         since ? since->toMSecsSinceEpoch() : qint64(0)},
        error);
    if (!found)
        return std::nullopt;
    QSqlQuery &q = *found;
    QList<ClassRow> out;
    // size() is -1 when the driver cannot tell the row count, so memory is reserved only for a
    // known count.
    if (q.size() > 0)
        out.reserve(q.size());
    LocalTimes local;
    while (q.next()) {
        ClassRow r;
        history::Entry &e = r.entry;
        // A row received before idsFrom has a NULL id, which becomes an empty uuid here.
        e.uuid = q.value(0).toString();
        e.child = q.value(1).toInt();
        r.pc = q.value(2).toString();
        // The corrected time is shown in local time via the cache; the received time stays in UTC.
        e.time = local.at(q.value(3).toLongLong());
        r.clockOffsetMs = q.value(4).toLongLong();
        r.received = QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC);
        // Every column from 6 on is read by readAnswerColumns, so its order must match the SELECT
        // list above.
        readAnswerColumns(q, 6, e);
        out << r;
    }
    // next() also returns false when fetching fails part way, so the error is checked after the
    // loop.
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return std::nullopt;
    }
    return out;
}

std::optional<QDateTime> newestReceived(QSqlDatabase db, int classId, QSqlError *error) {
    // An aggregate always gives one row, hence firstRow.
    auto found = run(db,
                     QStringLiteral("SELECT (extract(epoch FROM max(received_at)) * 1000)::bigint "
                                    "FROM sumwick.answers WHERE child_id IN "
                                    "(SELECT id FROM sumwick.children WHERE class_id = ?)"),
                     {classId}, error, true);
    if (!found)
        return std::nullopt;
    const QSqlQuery &q = *found;
    // max over no rows is NULL: a class without answers gives the epoch, not nullopt, so nullopt
    // means only a failed query.
    return q.value(0).isNull() ? QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)
                               : QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
}

std::optional<QList<ClassRow>> readLastAnswers(QSqlDatabase db, int classId, QSqlError *error) {
    // The lateral join drops children with no answers, so there is one row per child who has
    // answered; the latest answer is chosen by pc_time and its time is shifted by that row's clock
    // offset.
    auto found = run(db, QStringLiteral(
        "SELECT c.id, a.pc_login::text, (extract(epoch FROM a.t) * 1000)::bigint FROM sumwick.children c "
        "CROSS JOIN LATERAL (SELECT pc_login, pc_time + clock_offset_ms * interval '1 millisecond' AS t "
        "FROM sumwick.answers WHERE child_id = c.id ORDER BY pc_time DESC LIMIT 1) a WHERE c.class_id = ?"),
        {classId}, error);
    if (!found)
        return std::nullopt;
    QSqlQuery &q = *found;
    QList<ClassRow> out;
    while (q.next()) {
        ClassRow r;
        // Only the child, the computer login and the time are filled in; the rest of the entry
        // keeps its defaults apart from operands.
        r.entry.child = q.value(0).toInt();
        r.pc = q.value(1).toString();
        r.entry.time = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong());
        r.entry.operands = {0, 0};
        out << r;
    }
    return out;
}

std::optional<QList<AssignmentInfo>> readAssignments(QSqlDatabase db, int classId, QSqlError *error) {
    // Newest first by id; a NULL child_id is the row assignSet writes for an empty child list, and
    // leaves childId unset.
    auto found = run(db,
                     QStringLiteral("SELECT id, child_id, set_text, created_at FROM sumwick.assignments "
                                    "WHERE class_id = ? ORDER BY id DESC"),
                     {classId}, error);
    if (!found)
        return std::nullopt;
    QSqlQuery &q = *found;
    QList<AssignmentInfo> out;
    while (q.next()) {
        AssignmentInfo a;
        a.id = q.value(0).toInt();
        if (!q.value(1).isNull())
            a.childId = q.value(1).toInt();
        a.setText = q.value(2).toString();
        // The name and round length come from parsing the stored set text; only the parsed set is
        // used, whatever else the parse reports.
        const engine::PracticeSet set = storage::parsePracticeSet(a.setText.toUtf8()).set;
        a.setName = set.name;
        a.roundLength = set.roundLength;
        a.created = q.value(3).toDateTime();
        out << a;
    }
    return out;
}

std::optional<QList<SetAsideRow>> readSetAside(QSqlDatabase db, int classId, QSqlError *error) {
    // At most the 200 most recent reports.
    auto found = run(db,
                     QStringLiteral("SELECT pc_login::text, child_id, sqlstate, reason, reported_at "
                                    "FROM sumwick.set_aside WHERE child_id IN "
                                    "(SELECT id FROM sumwick.children WHERE class_id = ?) "
                                    "ORDER BY reported_at DESC LIMIT 200"),
                     {classId}, error);
    if (!found)
        return std::nullopt;
    QSqlQuery &q = *found;
    QList<SetAsideRow> out;
    while (q.next())
        out << SetAsideRow{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toDateTime()};
    return out;
}

// ---- changes

std::optional<QList<int>> assignSet(QSqlDatabase db, int classId, const QList<int> &children,
                                    const QString &setText, QSqlError *error) {
    // All inserts share one transaction, so either each target gets its row or none does.
    if (!db.transaction()) {
        *error = db.lastError();
        return std::nullopt;
    }
    QList<int> ids;
    // An empty list gives one target with no child, one row with NULL child_id; children {4, 7}
    // give two inserts, and their ids come back in that order.
    const QList<std::optional<int>> targets = [&] {
        QList<std::optional<int>> t;
        if (children.isEmpty())
            t << std::nullopt;
        for (int c : children)
            t << c;
        return t;
    }();
    for (const std::optional<int> &child : targets) {
        const auto q = run(db,
                           QStringLiteral("INSERT INTO sumwick.assignments (class_id, child_id, set_text) "
                                          "VALUES (?, ?, ?) RETURNING id"),
                           {classId, child ? QVariant(*child) : QVariant(QMetaType::fromType<int>()), setText},
                           error, true);
        // The first failed insert rolls back the ones before it.
        if (!q) {
            db.rollback();
            return std::nullopt;
        }
        ids << q->value(0).toInt();
    }
    // A failed commit is rolled back so the connection is not left inside the transaction.
    if (!db.commit()) {
        *error = db.lastError();
        db.rollback();
        return std::nullopt;
    }
    return ids;
}

// Length counts UTF-16 units after trimming: "  小明  " is 2, while a character outside the Basic
// Multilingual Plane counts as 2.
QString nameProblem(const QString &name) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请填写孩子的名字");
    if (n.size() > 8)
        return QStringLiteral("名字最多 8 个字");
    return {};
}

// The name is trimmed as nameProblem trimmed it; the server's unique and check constraints answer
// with 23505 or 23514, which teacherLine words.
std::optional<int> addChild(QSqlDatabase db, int classId, const QString &name, int picture, QSqlError *error) {
    const auto q = run(db,
                       QStringLiteral("INSERT INTO sumwick.children (class_id, given_name, picture) "
                                      "VALUES (?, ?, ?) RETURNING id"),
                       {classId, name.trimmed(), picture}, error, true);
    if (!q)
        return std::nullopt;
    return q->value(0).toInt();
}

namespace {

// An UPDATE the policies may quietly skip: a row not changed is a refusal.
bool updateOne(QSqlDatabase db, const QString &sql, const QVariantList &values, QSqlError *error) {
    // A row id that does not exist also affects 0 rows, so it reads as "not yours" too.
    const auto q = run(db, sql, values, error);
    if (!q)
        return false;
    if (q->numRowsAffected() != 1) {
        *error = notYours();
        return false;
    }
    return true;
}

} // namespace

// Refused through updateOne when the row is hidden by policy or gone.
bool renameChild(QSqlDatabase db, int childId, const QString &name, QSqlError *error) {
    return updateOne(db, QStringLiteral("UPDATE sumwick.children SET given_name = ? WHERE id = ?"),
                     {name.trimmed(), childId}, error);
}

// Success means only that the function gave a row; its value is not used.
bool moveChild(QSqlDatabase db, int childId, int toClassId, QSqlError *error) {
    // The child and their open assignments in one statement on the server.
    return run(db, QStringLiteral("SELECT sumwick.move_child(?, ?)"), {childId, toClassId}, error, true)
        .has_value();
}

std::optional<qint64> answersOf(QSqlDatabase db, int childId, QSqlError *error) {
    // The second count is 1 only when the child row is visible; without it, a hidden child would
    // look like one with 0 answers.
    const auto q = run(db,
                       QStringLiteral("SELECT count(*), (SELECT count(*) FROM sumwick.children WHERE id = ?) "
                                      "FROM sumwick.answers WHERE child_id = ?"),
                       {childId, childId}, error, true);
    if (!q)
        return std::nullopt;
    if (q->value(1).toInt() != 1) {
        *error = notYours();
        return std::nullopt;
    }
    return q->value(0).toLongLong();
}

std::optional<qint64> removeChild(QSqlDatabase db, int childId, qint64 expected, QSqlError *error) {
    // expected is the count answersOf gave; the server's 22023 is worded by teacherLine as a
    // request to confirm again.
    const auto q = run(db, QStringLiteral("SELECT sumwick.remove_child(?, ?)"), {childId, expected}, error, true);
    if (!q)
        return std::nullopt;
    return q->value(0).toLongLong();
}

QString teacherLine(const QSqlError &error) {
    const QString state = sqlState(error);
    // The known states are matched before classify, so they get their own lines instead of the
    // general ones.
    if (state == QLatin1String("42501"))
        return QStringLiteral("学校服务器不允许：这不是您的班级");
    if (state == QLatin1String("23505"))
        return QStringLiteral("这个班里已有孩子用这个图案，请换一个图案");
    if (state == QLatin1String("23514"))
        return QStringLiteral("名字或图案不合要求：名字 1 到 8 个字，图案 1 到 40 号");
    if (state == QLatin1String("22023"))
        return QStringLiteral("这期间又有新的答题，请再确认一次");
    const ErrorKind kind = classify(error);
    if (kind == ErrorKind::Connection)
        return QStringLiteral("连不上学校服务器，稍后再试");
    if (kind == ErrorKind::Login)
        return QStringLiteral("学校服务器不接受这个登录名或密码");
    // The fallback names the SQLSTATE, or "?" when the error carries none.
    return QStringLiteral("学校服务器出了问题（%1）").arg(state.isEmpty() ? QStringLiteral("?") : state);
}

} // namespace sumwick::school
