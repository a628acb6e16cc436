/*
 * Runs the teacher's class page: a login check, parameter-bound reads and changes against the
 * school's PostgreSQL server, functions that turn fetched rows into a ClassView (roster, mastery
 * map, assignment progress, clock warnings), and the TeacherDesk worker that ties them together.
 * TeacherDesk methods run on the caller's thread and only queue lambdas onto Worker. Worker owns
 * the connection, the cached rows, each child's briefs and grid, the tally and a single-shot
 * timer, and sends results back as queued lambdas that set desk fields and emit signals. Refreshes
 * run only once a class is opened after login. Each change goes through one path that posts done
 * and then reads the view again.
 */
#include "sumwick/school/teacher.h"
#include "workerthread.h"

#include "sumwick/history/connectionname.h"
#include "sumwick/school/connection.h"
#include "sumwick/storage/practicesetfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentMap>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace sumwick::school {

namespace {

// The list is taken by value, so sorting never touches the caller's copy. An even count averages
// the two middle values with integer division: {1000, 2000, 4000, 9000} gives (2000 + 4000) / 2 =
// 3000. An odd count {3, 1, 2} gives the middle value, 2.
std::optional<qint64> median(QList<qint64> values) {
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Milliseconds shown as seconds with one decimal: 12300 gives "12.3" and 800 gives "0.8".
QString secondsText(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

// ---- logging in

QString teacherPasswordFile() {
    // qEnvironmentVariable returns an empty string both when PGPASSFILE is unset and when it is
    // set to nothing, so both fall back to .pgpass in the home directory, the same order libpq
    // uses.
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : env;
}

// Every setting of the school's config is kept. Only the login, trimmed of surrounding spaces, and
// the password file are replaced, so host, port, database and the other options stay the school's.
Config teacherConfig(const Config &school, const QString &login, const QString &passwordFile) {
    Config c = school;
    c.login = login.trimmed();
    c.passwordFile = passwordFile;
    return c;
}

bool openTeacherConnection(const Config &config, const QString &password, const QString &name,
                           QSqlError *error, QString *line) {
    // Static, so the pattern is compiled once. It admits 1 to 63 characters that start with a
    // lowercase letter or underscore: "teacher_3" passes, while "Teacher" and "3a" fail. The check
    // runs before any driver call, so a login that fails it never reaches the server.
    static const QRegularExpression loginPattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!loginPattern.match(config.login).hasMatch()) {
        *line = QStringLiteral("登录名只能是小写字母、数字和下划线");
        return false;
    }
    // Without a typed password the file is the only source, so it is checked first and its
    // complaint becomes the line. With a typed password the file is not checked at all.
    if (password.isEmpty()) {
        if (const QString why = checkPasswordFile(config.passwordFile); !why.isEmpty()) {
            *line = why;
            return false;
        }
    }
    {
        // The handle lives only inside this inner block, so it is destroyed before removeDatabase
        // runs below; Qt warns when a connection is removed while a QSqlDatabase still refers to
        // it.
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
                // The options form a semicolon-separated list; every entry starting with
                // "passfile=" is dropped, so "a;passfile=x;b" becomes "a;b" and libpq has only the
                // typed password to use.
                QStringList parts = options.split(QLatin1Char(';'));
                parts.removeIf([](const QString &p) { return p.startsWith(QLatin1String("passfile=")); });
                options = parts.join(QLatin1Char(';'));
                db.setPassword(password);
            }
            db.setConnectOptions(options);
            if (db.open()) {
                // The password has done its work: the connection object keeps no copy.
                db.setPassword(QString());
                // The role test uses session_user, the login that connected, which a later SET
                // ROLE does not change. A false result means the server took the login but it is
                // not a member of sumwick_teacher.
                QSqlQuery q(db);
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
                    // The only way out with true. The connection stays open and registered under
                    // `name` for the caller, who reaches it later through
                    // QSqlDatabase::database(name).
                    return true;
                }
                // Each refusal after a successful open closes the connection here before the name
                // is removed below.
                db.close();
            } else {
                *error = db.lastError();
                // A login refusal gets the teacher's own line. Any other kind reuses the shared
                // line for that kind, with two phrases about answers held on the PC cut out, so
                // the remaining text still reads as a sentence.
                const ErrorKind kind = classify(*error);
                *line = kind == ErrorKind::Login
                            ? QStringLiteral("学校服务器不接受这个登录名或密码")
                            : lineFor(kind, *error).replace(QStringLiteral("，答题先存在本机"), QString())
                                  .replace(QStringLiteral("，稍后再发"), QString());
            }
        }
    }
    // Every failing path ends here, so a failed attempt leaves no connection named `name` and the
    // next attempt can register it again.
    QSqlDatabase::removeDatabase(name);
    return false;
}

// ---- reading

namespace {

// A statement with its values bound, run; nullopt (and the error) when it fails, or when it
// must give a row and gives none.
std::optional<QSqlQuery> run(QSqlDatabase db, const QString &sql, const QVariantList &values,
                             QSqlError *error, bool firstRow = false) {
    // Values bind positionally, in the order of the ? marks, so the list must match them in count
    // and order. With firstRow the query is already on its first row, so callers read value(0) at
    // once, and a result with no row counts as a failure.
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
    // SQLSTATE 42501 is PostgreSQL's insufficient_privilege. This error is made up when a row
    // policy silently filters a row out, so teacherLine shows it with the same "not your class"
    // line as a real permission refusal.
    return QSqlError(QStringLiteral("not a child of your classes"), {}, QSqlError::StatementError,
                     QStringLiteral("42501"));
}

} // namespace

std::optional<QList<TeacherClass>> readClasses(QSqlDatabase db, QSqlError *error) {
    // No WHERE clause: the classes returned are whatever the server lets this login read, sorted
    // by name.
    auto q = run(db, QStringLiteral("SELECT id, name FROM sumwick.classes ORDER BY name"), {}, error);
    if (!q)
        return std::nullopt;
    QList<TeacherClass> out;
    while (q->next())
        out << TeacherClass{q->value(0).toInt(), q->value(1).toString()};
    return out;
}

std::optional<QList<ClassMember>> readMembers(QSqlDatabase db, int classId, QSqlError *error) {
    // Ordered by picture so that an unchanged roster compares equal between refreshes. read() uses
    // that comparison to decide whether every row must be fetched again, so a changing order would
    // force full reads.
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
    // Rows are grouped by whole UTC hour: every ms from 7,200,000 to 10,799,999 falls in hour 2.
    // The zone offset is read at the hour's first and last millisecond. If the two match, that
    // hour's rows are built with the fixed offset and no zone lookup. If they differ, nullopt is
    // cached and each row of that hour gets its own local conversion. QDateTime compares instants,
    // so fixed-offset and local values still sort and compare together.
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
    // Lives only for one readRows call, so its cache never spans two results.
    QHash<qint64, std::optional<int>> offsets_;
};

} // namespace

// The first column is the id as text only for rows received at or after idsFrom; older rows give
// NULL, which becomes an empty uuid. A missing idsFrom or since binds 0, the epoch, so every row
// then has its id, or every row is read. Binding order is idsFrom, classId, since, matching the
// three ? marks. Both times come back as epoch milliseconds and are turned into QDateTime here.
std::optional<QList<ClassRow>> readRows(QSqlDatabase db, int classId, const std::optional<QDateTime> &since,
                                        QSqlError *error, const std::optional<QDateTime> &idsFrom) {
    // One result for the lot (row by row costs more than the rows' memory), unsorted: each
    // child's rows are put in order here.
    auto found = run(db, QStringLiteral(
        "SELECT CASE WHEN received_at >= to_timestamp(CAST(? AS bigint) / 1000.0) THEN id::text END, "
        "child_id, pc_login::text, "
        "(extract(epoch FROM corrected_time) * 1000)::bigint, clock_offset_ms, "
        "(extract(epoch FROM received_at) * 1000)::bigint, kind, operand1, operand2, operand3, "
        "signs, blank, answer, outcome, ms, number_range, time_limit, practice, assignment_id "
        "FROM sumwick.class_answers "
        "WHERE child_id IN (SELECT id FROM sumwick.children WHERE class_id = ?) "
        "AND received_at >= to_timestamp(CAST(? AS bigint) / 1000.0)"),
        {idsFrom ? idsFrom->toMSecsSinceEpoch() : qint64(0), classId,
         since ? since->toMSecsSinceEpoch() : qint64(0)},
        error);
    if (!found)
        return std::nullopt;
    QSqlQuery &q = *found;
    QList<ClassRow> out;
    // size() is -1 when the driver cannot report a count, so space is reserved only for a real
    // count.
    if (q.size() > 0)
        out.reserve(q.size());
    LocalTimes local;
    while (q.next()) {
        ClassRow r;
        history::Entry &e = r.entry;
        e.uuid = q.value(0).toString();
        e.child = q.value(1).toInt();
        r.pc = q.value(2).toString();
        // The corrected time becomes local time through the hour cache; the received time below
        // stays in UTC, which is how read() compares it with the watermark.
        e.time = local.at(q.value(3).toLongLong());
        r.clockOffsetMs = q.value(4).toLongLong();
        r.received = QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC);
        // The answer columns start at index 6 (kind) and run to assignment_id. Adding a column
        // before kind in the SELECT shifts that index.
        readAnswerColumns(q, 6, e);
        out << r;
    }
    // An error met while stepping through rows shows only after the loop. The rows gathered so far
    // are then dropped, and the caller keeps its old state.
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return std::nullopt;
    }
    return out;
}

// max() over no rows gives one row holding NULL, so firstRow always succeeds and a class without
// answers yields the epoch rather than a failure.
std::optional<QDateTime> newestReceived(QSqlDatabase db, int classId, QSqlError *error) {
    auto found = run(db,
                     QStringLiteral("SELECT (extract(epoch FROM max(received_at)) * 1000)::bigint "
                                    "FROM sumwick.answers WHERE child_id IN "
                                    "(SELECT id FROM sumwick.children WHERE class_id = ?)"),
                     {classId}, error, true);
    if (!found)
        return std::nullopt;
    const QSqlQuery &q = *found;
    return q.value(0).isNull() ? QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)
                               : QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
}

std::optional<QList<ClassRow>> readLastAnswers(QSqlDatabase db, int classId, QSqlError *error) {
    // LATERAL picks each child's single row with the latest pc_time and shifts it by
    // clock_offset_ms. A child with no answers has no row from the subquery and drops out of the
    // cross join. Each ClassRow built here carries only child, PC and time.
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
        r.entry.child = q.value(0).toInt();
        r.pc = q.value(1).toString();
        r.entry.time = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong());
        r.entry.operands = {0, 0};
        out << r;
    }
    return out;
}

std::optional<QList<AssignmentInfo>> readAssignments(QSqlDatabase db, int classId, QSqlError *error) {
    // Newest first by id. A NULL child_id leaves childId unset, which makeProgress reads as a
    // class-wide assignment.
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
        // Name and round length come from parsing the stored set text each time. A roundLength of
        // 0 means makeProgress never counts anyone as finished.
        const engine::PracticeSet set = storage::parsePracticeSet(a.setText.toUtf8()).set;
        a.setName = set.name;
        a.roundLength = set.roundLength;
        a.created = q.value(3).toDateTime();
        out << a;
    }
    return out;
}

std::optional<QList<SetAsideRow>> readSetAside(QSqlDatabase db, int classId, QSqlError *error) {
    // Only the 200 newest reports of the class come back; older ones are not shown.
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

// ---- the view

RowsByChild byChild(const QList<ClassRow> &rows) {
    // Rows are grouped per child, then each group is sorted by entry time. The sort is stable, so
    // rows with equal times keep their arrival order. makeRoster and the incremental path in
    // read() both rely on each list running oldest first.
    RowsByChild out;
    for (const ClassRow &r : rows)
        out[r.entry.child] << r;
    for (QList<ClassRow> &list : out)
        std::stable_sort(list.begin(), list.end(),
                         [](const ClassRow &a, const ClassRow &b) { return a.entry.time < b.entry.time; });
    return out;
}

QList<RosterLine> makeRoster(const QList<ClassMember> &members, const RowsByChild &rows,
                             const QDateTime &now) {
    // Two windows back from `now`: rows newer than stuckFrom feed the miss and speed checks. A
    // last answer newer than hereFrom marks the child as at that PC now; otherwise pcNow stays
    // empty.
    const QDateTime stuckFrom = now.addSecs(-kStuckMinutes * 60);
    const QDateTime hereFrom = now.addSecs(-kHereMinutes * 60);
    const QDate today = now.date();
    QList<RosterLine> out;
    for (const ClassMember &m : members) {
        RosterLine line;
        line.child = m;
        const QList<ClassRow> list = rows.value(m.id);
        if (!list.isEmpty()) {
            line.lastAnswer = list.last().entry.time;
            line.lastPc = list.last().pc;
            if (line.lastAnswer > hereFrom)
                line.pcNow = line.lastPc;
        }
        QHash<history::Fact, int> misses;
        QList<qint64> ms;
        int limit = 0;
        // Newest first: the rows of today and of the last minutes are at the end.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            const history::Entry &e = it->entry;
            // Walking from newest to oldest, the loop stops at the first row that is both from an
            // earlier day and outside the stuck window, so a long history costs only today's rows
            // plus the window. Just after midnight, yesterday's rows inside the window still count
            // toward misses and speed, but not toward today's totals.
            if (e.time.date() < today && e.time <= stuckFrom)
                break;
            if (e.time.date() == today) {
                ++line.todayAnswered;
                // The comparison adds 1 for a right answer and 0 otherwise.
                line.todayRight += e.outcome == engine::Outcome::Right;
            }
            if (e.time > stuckFrom) {
                if (engine::isMiss(e.outcome)) {
                    history::Fact f = engine::factOf(e);
                    // 7 × 8 and 8 × 7 are one rhyme.
                    if (f.kind == 3 && f.operands.size() == 2 && f.operands[0] > f.operands[1])
                        std::swap(f.operands[0], f.operands[1]);
                    // For example, 7 × 8 missed twice and 8 × 7 missed once give one count of 3
                    // under (7, 8).
                    ++misses[f];
                }
                ms << e.ms;
                if (limit == 0)
                    limit = e.limit; // the newest row's, the limit the child plays with now
            }
        }
        std::optional<std::pair<history::Fact, int>> worst;
        // Keeps the fact with the most misses among those reaching kStuckMisses. Between tied
        // facts, the first met in hash order wins, so which of two equal facts is named can differ
        // between refreshes.
        for (auto it = misses.cbegin(); it != misses.cend(); ++it)
            if (it.value() >= kStuckMisses && (!worst || it.value() > worst->second))
                worst = std::pair{it.key(), it.value()};
        if (worst) {
            line.stuck = true;
            line.stuckWhy = QStringLiteral("%1 错了 %2 次").arg(history::factText(worst->first)).arg(worst->second);
        } else if (const auto med = median(ms); med && limit > 0 && *med > qint64(limit) * 1000) {
            line.stuck = true;
            line.stuckWhy = QStringLiteral("答题太慢：中位 %1 秒").arg(secondsText(*med));
        }
        out << line;
    }
    return out;
}

history::MasteryGrid childGrid(const QList<ClassRow> &rows) {
    // The rows are turned into briefs in the order given, so the caller must pass them oldest
    // first, as byChild leaves them.
    QList<history::Brief> briefs;
    briefs.reserve(rows.size());
    for (const ClassRow &r : rows)
        briefs << history::briefOf(r.entry);
    return history::makeMastery(briefs);
}

// Staircase and Addition pick their lists, and any other grid value picks subtraction. An unknown
// child or an index outside the list gives nullptr, which makeClassMap skips.
const history::FactRecord *ClassMap::cell(int childId, const MapFact &fact) const {
    const auto it = grids.constFind(childId);
    if (it == grids.cend())
        return nullptr;
    const QList<history::FactRecord> &list = fact.grid == MapFact::Staircase  ? it->staircase
                                             : fact.grid == MapFact::Addition ? it->addition
                                                                              : it->subtraction;
    return fact.index >= 0 && fact.index < list.size() ? &list.at(fact.index) : nullptr;
}

// The fact lists come from an empty mastery grid, so each fact the grids can hold appears once
// even if no child was asked it. Each child's record is then found by the same index, which holds
// only while every MasteryGrid lists its facts in the same order.
ClassMap makeClassMap(const QList<ClassMember> &members, QHash<int, history::MasteryGrid> grids) {
    ClassMap map;
    map.grids = std::move(grids);
    const history::MasteryGrid empty = history::makeMastery({});
    const auto column = [&](MapFact::Grid grid, const QList<history::FactRecord> &records) {
        QList<MapFact> out;
        for (int i = 0; i < records.size(); ++i) {
            MapFact f;
            f.fact = records.at(i).fact;
            f.grid = grid;
            f.index = i;
            for (const ClassMember &m : members)
                if (const history::FactRecord *r = map.cell(m.id, f)) {
                    f.asked += r->asked;
                    f.missed += r->missed;
                    f.childrenMissed += r->state == history::Mastery::Missed;
                }
            out << f;
        }
        // Facts asked at least once come first, then higher missRate(), then more misses. The
        // stable sort keeps grid order for full ties.
        std::stable_sort(out.begin(), out.end(), [](const MapFact &a, const MapFact &b) {
            if ((a.asked > 0) != (b.asked > 0))
                return a.asked > 0;
            if (a.missRate() != b.missRate())
                return a.missRate() > b.missRate();
            return a.missed > b.missed;
        });
        return out;
    };
    map.rhymes = column(MapFact::Staircase, empty.staircase);
    // Addition and subtraction are joined and sorted again together, so the sums column mixes both
    // kinds under one order.
    QList<MapFact> sums = column(MapFact::Addition, empty.addition);
    sums += column(MapFact::Subtraction, empty.subtraction);
    std::stable_sort(sums.begin(), sums.end(), [](const MapFact &a, const MapFact &b) {
        if ((a.asked > 0) != (b.asked > 0))
            return a.asked > 0;
        if (a.missRate() != b.missRate())
            return a.missRate() > b.missRate();
        return a.missed > b.missed;
    });
    map.sums = sums;
    // Rhymes before sums where the counts tie: the 口诀 is what a class learns by heart.
    QList<MapFact> candidates;
    for (const QList<MapFact> *list : {&map.rhymes, &map.sums})
        for (const MapFact &f : *list)
            if (f.childrenMissed > 0)
                candidates << f;
    // Only facts that at least one child is in the Missed state for take part. They are ranked by
    // how many children missed them, then by total misses.
    std::stable_sort(candidates.begin(), candidates.end(), [](const MapFact &a, const MapFact &b) {
        if (a.childrenMissed != b.childrenMissed)
            return a.childrenMissed > b.childrenMissed;
        return a.missed > b.missed;
    });
    // mid gives at most three facts, and fewer, or none, when fewer facts were missed.
    map.teachToday = candidates.mid(0, 3);
    return map;
}

void ClassTally::add(const ClassRow &r) {
    // Only rows tied to an assignment count, per assignment and per child.
    if (r.entry.assignment)
        ++assignmentAnswers[*r.entry.assignment][r.entry.child];
    // For each PC this keeps the offset sent with its most recently received row. A row added
    // later but received earlier does not replace it, and an equal time keeps the first one.
    auto it = pcClocks.find(r.pc);
    if (it == pcClocks.end() || r.received > it->first)
        pcClocks.insert(r.pc, {r.received, r.clockOffsetMs});
}

ClassTally tallyOf(const RowsByChild &rows) {
    ClassTally t;
    for (const QList<ClassRow> &list : rows)
        for (const ClassRow &r : list)
            t.add(r);
    return t;
}

QList<AssignmentProgress> makeProgress(const QList<AssignmentInfo> &assignments,
                                       const QList<ClassMember> &members, const ClassTally &tally) {
    QList<AssignmentProgress> out;
    for (const AssignmentInfo &a : assignments) {
        AssignmentProgress p;
        p.assignment = a;
        const QHash<int, int> answers = tally.assignmentAnswers.value(a.id);
        for (const ClassMember &m : members) {
            if (a.childId && *a.childId != m.id)
                continue;
            p.children << m.id;
            const int answered = answers.value(m.id);
            if (answered > 0)
                p.started << m.id;
            if (answered > 0 && a.roundLength > 0 && answered >= a.roundLength)
                p.finished << m.id;
        }
        out << p;
    }
    return out;
}

QList<ClockOff> clocksOff(const ClassTally &tally) {
    // Only PCs whose latest offset exceeds kClockFlagMs in size are listed, sorted by PC name. An
    // offset exactly at the limit is not flagged.
    QList<ClockOff> out;
    for (auto it = tally.pcClocks.cbegin(); it != tally.pcClocks.cend(); ++it)
        if (std::llabs(it->second) > kClockFlagMs)
            out << ClockOff{it.key(), it->second};
    std::sort(out.begin(), out.end(), [](const ClockOff &a, const ClockOff &b) { return a.pc < b.pc; });
    return out;
}

ClassView makeView(int classId, const QList<ClassMember> &members, const RowsByChild &rows,
                   const QList<AssignmentInfo> &assignments, const QList<SetAsideRow> &setAside,
                   const QDateTime &now) {
    // Builds every part at once from the full row set. The worker's read() fills the same fields
    // itself, reusing its cached grids and tally.
    ClassView v;
    v.classId = classId;
    v.now = now;
    v.members = members;
    v.roster = makeRoster(members, rows, now);
    QHash<int, history::MasteryGrid> grids;
    for (const ClassMember &m : members)
        grids.insert(m.id, childGrid(rows.value(m.id)));
    v.map = makeClassMap(members, std::move(grids));
    const ClassTally tally = tallyOf(rows);
    v.assignments = makeProgress(assignments, members, tally);
    v.setAside = setAside;
    v.clocksOff = clocksOff(tally);
    v.rows = rows;
    for (const QList<ClassRow> &list : rows)
        v.rowCount += list.size();
    return v;
}

history::FactRecord factRecord(const QList<ClassRow> &rows, const history::Fact &fact) {
    // The grid is rebuilt from these rows on each call. Kinds 3, 1 and 2 pick the staircase,
    // addition and subtraction lists, and a negative index means the fact is not in that list.
    // Anything else, or a fact without exactly two operands, gives an empty record carrying only
    // the fact.
    const history::MasteryGrid g = childGrid(rows);
    const QList<int> &ops = fact.operands;
    int i = -1;
    if (ops.size() == 2) {
        if (fact.kind == 3 && (i = history::staircaseIndex(ops[0], ops[1])) >= 0)
            return g.staircase.at(i);
        if (fact.kind == 1 && (i = history::additionIndex(ops[0], ops[1])) >= 0)
            return g.addition.at(i);
        if (fact.kind == 2 && (i = history::subtractionIndex(ops[0], ops[1])) >= 0)
            return g.subtraction.at(i);
    }
    history::FactRecord r;
    r.fact = fact;
    return r;
}

QList<history::Entry> entriesOf(const QList<ClassRow> &rows) {
    QList<history::Entry> out;
    out.reserve(rows.size());
    for (const ClassRow &r : rows)
        out << r.entry;
    return out;
}

// ---- changes

std::optional<QList<int>> assignSet(QSqlDatabase db, int classId, const QList<int> &children,
                                    const QString &setText, QSqlError *error) {
    // Every insert runs inside one transaction, and the first failure rolls back. Either every
    // target gets its assignment or none does.
    if (!db.transaction()) {
        *error = db.lastError();
        return std::nullopt;
    }
    QList<int> ids;
    // No children yields one class-wide target (NULL child_id). Otherwise there is one target per
    // child, in the given order, and a child listed twice gets two assignments.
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
        if (!q) {
            db.rollback();
            return std::nullopt;
        }
        ids << q->value(0).toInt();
    }
    // The commit's error is taken before the rollback, so the rollback cannot overwrite it.
    if (!db.commit()) {
        *error = db.lastError();
        db.rollback();
        return std::nullopt;
    }
    return ids;
}

QString nameProblem(const QString &name) {
    // Trimmed the same way addChild and renameChild trim before writing. Length is in QString
    // units: "  小明  " passes as two characters, and nine characters are refused.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请填写孩子的名字");
    if (n.size() > 8)
        return QStringLiteral("名字最多 8 个字");
    return {};
}

std::optional<int> addChild(QSqlDatabase db, int classId, const QString &name, int picture, QSqlError *error) {
    // The stored name is trimmed, matching what nameProblem checked. RETURNING id with firstRow
    // gives the new child's id.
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
    // Exactly one row must change. Zero means the id does not exist or a policy hid the row; both
    // are reported as notYours, which teacherLine shows as "not your class".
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

bool renameChild(QSqlDatabase db, int childId, const QString &name, QSqlError *error) {
    // The name is trimmed before it is stored.
    return updateOne(db, QStringLiteral("UPDATE sumwick.children SET given_name = ? WHERE id = ?"),
                     {name.trimmed(), childId}, error);
}

bool moveChild(QSqlDatabase db, int childId, int toClassId, QSqlError *error) {
    // A single UPDATE of class_id; a row the policies do not let this login change comes back as
    // notYours through updateOne.
    return updateOne(db, QStringLiteral("UPDATE sumwick.children SET class_id = ? WHERE id = ?"),
                     {toClassId, childId}, error);
}

std::optional<qint64> answersOf(QSqlDatabase db, int childId, QSqlError *error) {
    // The second column counts the child rows this login can see. Unless it is exactly 1, the
    // child is out of reach and notYours is reported, instead of the answer count of 0 that a
    // hidden child would give.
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
    // `expected` is passed to the server's function with the id. A refusal whose SQLSTATE is 22023
    // gets the "answers came in meanwhile, confirm again" line from teacherLine.
    const auto q = run(db, QStringLiteral("SELECT sumwick.remove_child(?, ?)"), {childId, expected}, error, true);
    if (!q)
        return std::nullopt;
    return q->value(0).toLongLong();
}

QString teacherLine(const QSqlError &error) {
    // The four SQLSTATEs are checked first: 42501 insufficient privilege, 23505 unique violation,
    // 23514 check violation and 22023 invalid parameter value. The broader kind is consulted next,
    // and anything else shows its state, or "?" when the state is empty.
    const QString state = sqlState(error);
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
    return QStringLiteral("学校服务器出了问题（%1）").arg(state.isEmpty() ? QStringLiteral("?") : state);
}

// ---- the worker

class TeacherDesk::Worker : public QObject {
public:
    explicit Worker(TeacherDesk *owner) : owner(owner) {}

    void begin() {
        // The timer is single-shot and restarted by turn() after each read, so a slow read never
        // overlaps the next one.
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { turn(); });
    }

    // Stops the timer, closes the connection and drops the password kept for reconnects.
    void finish() {
        timer->stop();
        close();
        password.clear();
    }

    void logIn(const Config &c, const QString &typed) {
        // Closes any earlier connection first, so the connection name is free to register again.
        close();
        config = c;
        password = typed;
        QString line;
        if (!connectNow(&line)) {
            password.clear();
            post([line](TeacherDesk *o) { emit o->loginFailed(line); });
            return;
        }
        QSqlError error;
        // Reading the classes is part of logging in: a failure here closes the connection and is
        // reported as loginFailed, not as a read error.
        const auto classes = readClasses(db(), &error);
        if (!classes) {
            close();
            password.clear();
            const QString l = teacherLine(error);
            post([l](TeacherDesk *o) { emit o->loginFailed(l); });
            return;
        }
        const QList<TeacherClass> list = *classes;
        // loggedIn_ and classes_ are set inside the posted lambda, on the desk's thread, just
        // before the signal, so a slot reading them sees the new values.
        post([list](TeacherDesk *o) {
            o->loggedIn_ = true;
            o->classes_ = list;
            emit o->loggedIn(list);
        });
    }

    // Grids, briefs, tally and watermark are not cleared here; openClass clears the watermark, and
    // the read that follows is then a full one that replaces them.
    void logOut() {
        timer->stop();
        close();
        password.clear();
        classId = 0;
        rows.clear();
        members.clear();
    }

    void openClass(int id, int ms) {
        // A cleared watermark makes the next read full. turn() runs at once rather than waiting
        // for the timer.
        classId = id;
        refreshMs = ms;
        rows.clear();
        members.clear();
        watermark = {};
        recent.clear();
        turn();
    }

    void turn() {
        timer->stop();
        // A class id of 0 means no class is open, as after logOut. Returning before the restart
        // below ends the refresh loop.
        if (classId == 0)
            return;
        QString line;
        if (!open && !connectNow(&line)) {
            post([line](TeacherDesk *o) { emit o->readFailed(line); });
            // A failed reconnect retries after at least five seconds: a refreshMs of 3000 retries
            // after 5000.
            timer->start(qMax(refreshMs, 5000));
            return;
        }
        QSqlError error;
        if (!read(&error)) {
            const QString l = teacherLine(error);
            // Only a connection error closes the connection, so the next turn reconnects. Other
            // errors keep it open. Either way the next read is scheduled refreshMs later.
            if (classify(error) == ErrorKind::Connection)
                close();
            post([l](TeacherDesk *o) { emit o->readFailed(l); });
        }
        timer->start(refreshMs);
    }

    // A change, then the view read again.
    void change(const std::function<std::optional<QString>(QSqlDatabase, QSqlError *)> &run) {
        // `run` returns the success line, or nullopt with the error filled in. turn() then reads
        // the view again and does nothing if no class is open.
        QString line;
        if (!open && !connectNow(&line)) {
            post([line](TeacherDesk *o) { emit o->done(false, line); });
            return;
        }
        QSqlError error;
        const std::optional<QString> ok = run(db(), &error);
        const QString l = ok ? *ok : teacherLine(error);
        const bool good = ok.has_value();
        if (!good && classify(error) == ErrorKind::Connection)
            close();
        post([good, l](TeacherDesk *o) { emit o->done(good, l); });
        turn();
    }

    void count(int childId) {
        // The count is reported through counted rather than done, so the page can put it in the
        // removal confirmation and pass it back as `expected`.
        QString line;
        if (!open && !connectNow(&line)) {
            post([line](TeacherDesk *o) { emit o->done(false, line); });
            return;
        }
        QSqlError error;
        const auto n = answersOf(db(), childId, &error);
        if (!n) {
            const QString l = teacherLine(error);
            post([l](TeacherDesk *o) { emit o->done(false, l); });
            return;
        }
        const qint64 answers = *n;
        post([childId, answers](TeacherDesk *o) { emit o->counted(childId, answers); });
    }

    int currentClass() const { return classId; }

private:
    TeacherDesk *owner;
    QTimer *timer = nullptr;
    const QString name = history::newConnectionName(u"teacher");
    Config config;
    QString password; // in memory for a reconnect only; dropped at log-out
    bool open = false;
    // The server's clock minus this PC's, measured at each connect; read() adds it to the local
    // time to get the view's "now".
    qint64 offsetMs = 0;
    int classId = 0;
    int refreshMs = 3000;
    QList<ClassMember> members;
    // Each child's rows, oldest first. They are kept between turns so an incremental read only
    // appends.
    RowsByChild rows;
    QHash<int, history::MasteryGrid> grids;
    QHash<int, QList<history::Brief>> briefs; // each child's rows as the grid takes them
    ClassTally tally;
    QDateTime watermark;   // the newest received_at seen
    // Holds ids received within two minutes of the watermark. Rows the one-minute look-back
    // returns again are found here and skipped.
    QHash<QString, QDateTime> recent; // the rows received near the watermark, by id

    // The false argument returns the registered connection without trying to open it.
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }

    template <typename F> void post(F f) {
        TeacherDesk *o = owner;
        // Queued onto the desk's thread. f is copied into the lambda, so every value it captures
        // must be copyable.
        QMetaObject::invokeMethod(o, [o, f] { f(o); }, Qt::QueuedConnection);
    }

    bool connectNow(QString *line) {
        QSqlError error;
        if (!openTeacherConnection(config, password, name, &error, line))
            return false;
        open = true;
        // The offset is measured after every connect. A failed measurement leaves it at 0 and is
        // not reported.
        const auto offset = measureClockOffset(db(), [] { return QDateTime::currentDateTime(); }, &error);
        offsetMs = offset.value_or(0);
        return true;
    }

    void close() {
        if (open)
            closeConnection(name);
        open = false;
    }

    bool read(QSqlError *error) {
        // The view's time is this PC's clock shifted by the offset measured at the last connect.
        const QDateTime now = QDateTime::currentDateTime().addMSecs(offsetMs);
        const auto newMembers = readMembers(db(), classId, error);
        if (!newMembers)
            return false;
        // A roster changed (a child removed, moved): every row is read again.
        const bool full = !watermark.isValid() || *newMembers != members;
        // Rows of transactions still open when the last read ran come with an older
        // received_at: look back a minute, and skip the rows already here.
        const std::optional<QDateTime> since =
            full ? std::nullopt : std::optional(watermark.addSecs(-60));
        // Assignments and set-aside rows are read in full every turn. A failure here returns
        // before the cached rows, grids or tally change.
        const auto sets = readAssignments(db(), classId, error);
        if (!sets)
            return false;
        const auto aside = readSetAside(db(), classId, error);
        if (!aside)
            return false;
        if (full) {
            // The first paint comes from the indexes: today's rows and each child's last
            // answer. Every row follows for the map; a child with no row today shows their
            // last answer's time and PC meanwhile (a row of no other use, never counted).
            const QDateTime from = QDateTime(now.date(), QTime(0, 0)).addSecs(-3600);
            // readRows filters on received_at, so at any time today this fetches rows received
            // since 23:00 yesterday, local time.
            const auto today = readRows(db(), classId, from, error);
            const auto lasts = readLastAnswers(db(), classId, error);
            if (!today || !lasts)
                return false;
            RowsByChild first = byChild(*today);
            // A last-answer row is added only for a child with no row in that window, so it never
            // doubles a real row.
            for (const ClassRow &r : *lasts)
                if (!first.contains(r.entry.child))
                    first[r.entry.child] << r;
            ClassView v;
            v.classId = classId;
            v.now = now;
            v.members = *newMembers;
            v.roster = makeRoster(*newMembers, first, now);
            v.map = makeClassMap(*newMembers, {});
            v.setAside = *aside;
            v.complete = false;
            // This first view is sent before the full row read, which can take much longer.
            publish(v);
        }
        // Ids only where a row could come again (near the newest): a term's 200,000 ids
        // would cost the first look a good part of its time.
        std::optional<QDateTime> idsFrom;
        if (full) {
            const auto newest = newestReceived(db(), classId, error);
            if (!newest)
                return false;
            // Ids go to rows received from three minutes before the newest one: newest at 10:00:00
            // gives ids from 09:57:00. That is wider than the one-minute look-back and the
            // two-minute keep window, so every row the next read can return again has its id in
            // recent.
            idsFrom = newest->addSecs(-180);
        }
        const auto fresh = readRows(db(), classId, since, error, idsFrom);
        if (!fresh)
            return false;
        if (full) {
            // A full read replaces every cache at once; grids and briefs are rebuilt below for
            // every member.
            rows = byChild(*fresh);
            grids.clear();
            briefs.clear();
            recent.clear();
            tally = tallyOf(rows);
        }
        QSet<int> changed;
        if (full) {
            for (const ClassMember &m : *newMembers)
                changed.insert(m.id);
        } else {
            // An incremental read leaves idsFrom unset, so every row has its id. Rows already in
            // recent came back through the look-back and are skipped.
            QList<ClassRow> added;
            for (const ClassRow &r : *fresh)
                if (!r.entry.uuid.isEmpty() && !recent.contains(r.entry.uuid))
                    added << r;
            const RowsByChild more = byChild(added);
            for (auto it = more.cbegin(); it != more.cend(); ++it) {
                QList<ClassRow> &list = rows[it.key()];
                // Appending keeps the list sorted only when the earliest new row is no older than
                // the newest held one. The child's briefs then just grow. Held last at 10:02 with
                // new rows at 10:01 and 10:03 fails the test; the list is sorted again, and the
                // briefs are dropped so the parallel step rebuilds them from every row.
                const bool inOrder = list.isEmpty() || it->first().entry.time >= list.last().entry.time;
                list += *it;
                for (const ClassRow &r : *it)
                    tally.add(r);
                if (inOrder && briefs.contains(it.key())) {
                    for (const ClassRow &r : *it)
                        briefs[it.key()] << history::briefOf(r.entry);
                } else {
                    // A PC that was away sent older rows: this child's order is made again.
                    std::stable_sort(list.begin(), list.end(), [](const ClassRow &a, const ClassRow &b) {
                        return a.entry.time < b.entry.time;
                    });
                    briefs.remove(it.key());
                }
                changed.insert(it.key());
            }
        }
        // The watermark moves to the latest received time in this read, and never back.
        for (const ClassRow &r : *fresh)
            if (!watermark.isValid() || r.received > watermark)
                watermark = r.received;
        // A class with no rows at all still gets a watermark, here now minus 60 s, so the next
        // read is incremental and looks back to now minus two minutes.
        if (!watermark.isValid())
            watermark = now.addSecs(-60);
        // Only the rows near the watermark can come again.
        const QDateTime keepFrom = watermark.addSecs(-120);
        for (const ClassRow &r : *fresh)
            if (!r.entry.uuid.isEmpty())
                recent.insert(r.entry.uuid, r.received);
        // Ids older than two minutes before the watermark are dropped, which bounds recent to the
        // rows the look-back can return.
        recent.removeIf([&](const auto &it) { return it.value() < keepFrom; });
        // Set only after the comparison above, so a roster change is seen once and triggers
        // exactly one full read.
        members = *newMembers;
        // The grids of the children with new rows, on every core: in a lesson that is most
        // of the class at every refresh.
        const QList<int> ids(changed.cbegin(), changed.cend());
        const RowsByChild &all = rows;
        const QHash<int, QList<history::Brief>> &known = briefs;
        // A child's briefs are made once (a fact per row is the costly part), then grown.
        const QList<std::pair<QList<history::Brief>, history::MasteryGrid>> made = QtConcurrent::blockingMapped(
            ids, [&all, &known](int id) {
                QList<history::Brief> list = known.value(id);
                if (!known.contains(id)) {
                    const QList<ClassRow> child = all.value(id);
                    list.reserve(child.size());
                    for (const ClassRow &r : child)
                        list << history::briefOf(r.entry);
                }
                history::MasteryGrid grid = history::makeMastery(list);
                return std::pair{list, grid};
            });
        // blockingMapped keeps input order, so made[i] belongs to ids[i].
        for (qsizetype i = 0; i < ids.size(); ++i)
            briefs.insert(ids.at(i), made.at(i).first);
        for (qsizetype i = 0; i < ids.size(); ++i)
            grids.insert(ids.at(i), made.at(i).second);
        // Drops held rows of children no longer on the roster. Their grids may stay cached, but
        // makeClassMap looks up only current members.
        for (auto it = rows.begin(); it != rows.end();)
            it = std::any_of(members.cbegin(), members.cend(), [&](const ClassMember &m) { return m.id == it.key(); })
                     ? std::next(it)
                     : rows.erase(it);

        // The same fields as makeView, but the grids and tally come from the caches instead of
        // being rebuilt from every row.
        ClassView v;
        v.classId = classId;
        v.now = now;
        v.members = members;
        v.roster = makeRoster(members, rows, now);
        v.map = makeClassMap(members, grids);
        v.assignments = makeProgress(*sets, members, tally);
        v.setAside = *aside;
        v.clocksOff = clocksOff(tally);
        v.rows = rows;
        // std::as_const keeps the range-for from detaching `rows`, whose data v.rows now shares.
        for (const QList<ClassRow> &list : std::as_const(rows))
            v.rowCount += list.size();
        publish(v);
        return true;
    }

    void publish(const ClassView &v) {
        // The class id is captured now. If the desk has opened another class before this lambda
        // runs, the view is dropped.
        const int id = classId;
        Worker *self = this;
        post([v, id, self](TeacherDesk *o) {
            if (o->classId_ != id)
                return;
            ClassView old = std::exchange(o->view_, v);
            emit o->viewChanged(v);
            // The last view's rows may be theirs alone now: freed on the worker, not here.
            QMetaObject::invokeMethod(self, [old = std::move(old)] { Q_UNUSED(old) }, Qt::QueuedConnection);
        });
    }
};

TeacherDesk::TeacherDesk(QObject *parent) : QObject(parent) {
    // Registered so the view and class list can pass through queued signal connections.
    qRegisterMetaType<ClassView>();
    qRegisterMetaType<QList<TeacherClass>>();
    startWorker(thread_, worker_, new Worker(this), QStringLiteral("sumwick-teacher"));
}

TeacherDesk::~TeacherDesk() {
    stopWorker(thread_, worker_);
}

void TeacherDesk::logIn(const Config &config, const QString &password) {
    Worker *w = worker_;
    // config and password are copied into the lambda, so the caller's copies can go at once.
    QMetaObject::invokeMethod(w, [w, config, password] { w->logIn(config, password); }, Qt::QueuedConnection);
}

void TeacherDesk::logOut() {
    // The desk's state is cleared at once. Any view still queued from the worker fails publish's
    // class check, since classId_ is now 0.
    loggedIn_ = false;
    classes_.clear();
    classId_ = 0;
    view_ = {};
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w] { w->logOut(); }, Qt::QueuedConnection);
}

void TeacherDesk::openClass(int classId, int refreshMs) {
    // Set before the worker hears of it, so a late view of the previous class is ignored and the
    // page starts empty.
    classId_ = classId;
    view_ = {};
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w, classId, refreshMs] { w->openClass(classId, refreshMs); },
                              Qt::QueuedConnection);
}

void TeacherDesk::refresh() {
    Worker *w = worker_;
    // turn() stops the timer, reads now and starts the timer again, so a manual refresh also
    // resets the interval.
    QMetaObject::invokeMethod(w, [w] { w->turn(); }, Qt::QueuedConnection);
}

void TeacherDesk::assign(const QList<int> &children, const QString &setText) {
    Worker *w = worker_;
    // The class is taken at call time, so the set goes to the class shown when the teacher chose
    // it. The inner lambda captures by reference the outer lambda's copies; change() calls it
    // before returning, so the references stay valid.
    const int cls = classId_;
    QMetaObject::invokeMethod(
        w, [w, cls, children, setText] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!assignSet(db, cls, children, setText, e))
                    return std::nullopt;
                return children.isEmpty() ? QStringLiteral("已布置给全班")
                                          : QStringLiteral("已布置给 %1 个孩子").arg(children.size());
            });
        },
        Qt::QueuedConnection);
}

void TeacherDesk::addChild(const QString &name, int picture) {
    Worker *w = worker_;
    const int cls = classId_;
    QMetaObject::invokeMethod(
        w, [w, cls, name, picture] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!school::addChild(db, cls, name, picture, e))
                    return std::nullopt;
                // The success line repeats the name trimmed, as stored.
                return QStringLiteral("已添加 %1").arg(name.trimmed());
            });
        },
        Qt::QueuedConnection);
}

void TeacherDesk::renameChild(int childId, const QString &name) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(
        w, [w, childId, name] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!school::renameChild(db, childId, name, e))
                    return std::nullopt;
                // Reports the trimmed name, as stored by renameChild.
                return QStringLiteral("已改名为 %1").arg(name.trimmed());
            });
        },
        Qt::QueuedConnection);
}

void TeacherDesk::moveChild(int childId, int toClassId) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(
        w, [w, childId, toClassId] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!school::moveChild(db, childId, toClassId, e))
                    return std::nullopt;
                // The moved child disappears from this class's view on the refresh change() runs
                // next.
                return QStringLiteral("已转到别的班");
            });
        },
        Qt::QueuedConnection);
}

void TeacherDesk::countAnswers(int childId) {
    Worker *w = worker_;
    // Answers only through counted or done(false). Nothing changes on the server, and no refresh
    // follows.
    QMetaObject::invokeMethod(w, [w, childId] { w->count(childId); }, Qt::QueuedConnection);
}

void TeacherDesk::removeChild(int childId, qint64 expected) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(
        w, [w, childId, expected] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                // The success line names how many answer rows were removed along with the child,
                // as the server's function reports.
                const auto n = school::removeChild(db, childId, expected, e);
                if (!n)
                    return std::nullopt;
                return QStringLiteral("已删除，连同 %1 条答题记录").arg(*n);
            });
        },
        Qt::QueuedConnection);
}

} // namespace sumwick::school
