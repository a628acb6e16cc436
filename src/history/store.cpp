#include "sumwick/history/history.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

namespace sumwick::history {

namespace {

// SQLite's result codes, as the driver reports them in nativeErrorCode().
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// A locked file must never hold the window for long: a row that cannot be written at once
// is given up, the game goes on.
const QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=50");

// Version 1 had no practice column; rows of that time were all drawn questions.
const char *const createV1 = "CREATE TABLE answers ("
                             " id INTEGER PRIMARY KEY,"
                             " time TEXT NOT NULL,"
                             " kind INTEGER NOT NULL,"
                             " operand1 INTEGER NOT NULL,"
                             " operand2 INTEGER NOT NULL,"
                             " operand3 INTEGER,"
                             " answer TEXT,"
                             " outcome TEXT NOT NULL,"
                             " ms INTEGER NOT NULL,"
                             " number_range INTEGER NOT NULL,"
                             " time_limit INTEGER NOT NULL)";
const char *const addPracticeV2 =
    "ALTER TABLE answers ADD COLUMN practice INTEGER NOT NULL DEFAULT 0";

const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "2026-12-13 08:05:09" read at its fixed places: a general date parser costs seconds on a
// long history.
int digits(QStringView t, qsizetype from, qsizetype count) {
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i)
        v = v * 10 + qMax(0, t[i].digitValue());
    return v;
}
QDate dateOf(QStringView t) {
    if (t.size() < 10)
        return {};
    return QDate(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
}
// The local time of a stored text. Local times are made with the day's offset, looked up
// once per day: a look-up per row asks the C library for the zone each time, seconds on a
// long history. The text reads back exactly as it was stored.
QDateTime timeOf(QStringView t, QDate *lastDay, int *lastOffset) {
    if (t.size() < 19)
        return {};
    const QDate day = dateOf(t);
    if (day != *lastDay) {
        *lastDay = day;
        *lastOffset = QDateTime(day, QTime(12, 0)).offsetFromUtc();
    }
    return QDateTime(day, QTime(digits(t, 11, 2), digits(t, 14, 2), digits(t, 17, 2)),
                     Qt::OffsetFromUTC, *lastOffset);
}

QString outcomeText(Outcome o) {
    switch (o) {
    case Outcome::Right:
        return QStringLiteral("right");
    case Outcome::Wrong:
        return QStringLiteral("wrong");
    case Outcome::Timeout:
        return QStringLiteral("timeout");
    }
    return QStringLiteral("wrong");
}

Outcome outcomeOf(const QString &text) {
    if (text == QLatin1String("right"))
        return Outcome::Right;
    if (text == QLatin1String("timeout"))
        return Outcome::Timeout;
    return Outcome::Wrong;
}

int nativeCode(const QSqlError &e) {
    return e.nativeErrorCode().toInt();
}

bool isCorrupt(const QSqlError &e) {
    const int code = nativeCode(e) & 0xff; // extended codes keep the primary one below
    return code == sqliteCorrupt || code == sqliteNotADatabase;
}

void warn(const QString &line) {
    std::fprintf(stderr, "sumwick: %s\n", qPrintable(line));
}

QString newConnectionName() {
    static QAtomicInt next;
    return QStringLiteral("sumwick-history-%1").arg(next.fetchAndAddRelaxed(1));
}

// A free name beside the file for a corrupt copy: history.db.corrupt-20261213-080509.
QString asideName(const QString &path) {
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal"));
         ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QList<int> operandsOf(const QSqlQuery &q, int first) {
    QList<int> ops{q.value(first).toInt(), q.value(first + 1).toInt()};
    if (!q.value(first + 2).isNull())
        ops << q.value(first + 2).toInt();
    return ops;
}

} // namespace

struct Store::Impl {
    QString path;
    QString connection = newConnectionName();
    bool readOnly = false;
    bool open = false;
    bool warned = false;
    int version = 0;
    // Every row as the figures and the practice rule read them, kept after the first read
    // so a question click does not read a long history again. Valid while no other
    // connection has changed the file (PRAGMA data_version).
    mutable std::optional<QList<Answer>> cache;
    mutable qint64 cacheVersion = -1;

    ~Impl() { close(); }

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    void close() {
        {
            QSqlDatabase d = db();
            if (d.isValid())
                d.close();
        }
        QSqlDatabase::removeDatabase(connection);
        open = false;
        cache.reset();
    }

    void warnOnce(const QString &line) {
        if (warned)
            return;
        warned = true;
        warn(line);
    }

    // Opens the file, moving a corrupt one aside once and starting afresh.
    void start() {
        QSqlError error;
        if (tryOpen(&error))
            return;
        if (!readOnly && isCorrupt(error) && moveAside())
            tryOpen(&error);
        if (!open)
            warnOnce(QStringLiteral("the answer history %1 cannot be used (%2); the game goes "
                                    "on without it")
                         .arg(QDir::toNativeSeparators(path), error.text()));
    }

    bool tryOpen(QSqlError *error) {
        close();
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!d.isValid()) {
            *error = QSqlError(QStringLiteral("no SQLite driver"), {}, QSqlError::ConnectionError);
            return false;
        }
        d.setDatabaseName(path);
        d.setConnectOptions(readOnly ? connectOptions + QStringLiteral(";QSQLITE_OPEN_READONLY")
                                     : connectOptions);
        if (!d.open()) {
            *error = d.lastError();
            return false;
        }
        QSqlQuery q(d);
        // The file's header is read at the first statement: a file that is no database
        // fails here.
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            *error = q.lastError();
            return false;
        }
        version = q.value(0).toInt();
        if (version > schemaVersion && !readOnly) {
            // Written by a later program: left as it is.
            *error = QSqlError(
                QStringLiteral("layout version %1 is newer than this program's").arg(version), {},
                QSqlError::StatementError);
            return false;
        }
        if (!readOnly) {
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !migrate(q)) {
                *error = q.lastError();
                return false;
            }
        }
        // The schema check reads a page of the file: a damaged header shows here.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            *error = q.lastError();
            return false;
        }
        open = true;
        return true;
    }

    // Brings the file to the current layout in one transaction per step.
    bool migrate(QSqlQuery &q) {
        const auto step = [&](const char *sql, int to) {
            QSqlDatabase d = db();
            if (!d.transaction())
                return false;
            if (!q.exec(QString::fromLatin1(sql)) ||
                !q.exec(QStringLiteral("PRAGMA user_version=%1").arg(to)) || !d.commit()) {
                d.rollback();
                return false;
            }
            version = to;
            return true;
        };
        if (version < 1 && !step(createV1, 1))
            return false;
        if (version < 2 && !step(addPracticeV2, 2))
            return false;
        return true;
    }

    bool moveAside() {
        close();
        const QString aside = asideName(path);
        if (!QFile::rename(path, aside))
            return false;
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString side = path + QLatin1String(suffix);
            if (QFileInfo::exists(side))
                QFile::rename(side, aside + QLatin1String(suffix));
        }
        warn(QStringLiteral("the answer history %1 was damaged; it was kept as %2 and a new "
                            "one started")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)));
        return true;
    }

    bool insert(const Entry &e, QSqlError *error) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "INSERT INTO answers (time, kind, operand1, operand2, operand3, answer, outcome, "
            "ms, number_range, time_limit, practice) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        q.addBindValue(e.time.toString(timeFormat));
        q.addBindValue(e.kind);
        q.addBindValue(e.operands.value(0));
        q.addBindValue(e.operands.value(1));
        q.addBindValue(e.operands.size() > 2 ? QVariant(e.operands.at(2))
                                             : QVariant(QMetaType::fromType<int>()));
        q.addBindValue(e.answer ? QVariant(*e.answer) : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(outcomeText(e.outcome));
        q.addBindValue(e.ms);
        q.addBindValue(e.range);
        q.addBindValue(e.limit);
        q.addBindValue(e.practice ? 1 : 0);
        if (q.exec())
            return true;
        *error = q.lastError();
        return false;
    }

    std::optional<QList<Entry>> read() const {
        if (version == 0) // a file without the table yet
            return QList<Entry>();
        QSqlQuery q(db());
        q.setForwardOnly(true);
        const QString practice = version >= 2 ? QStringLiteral("practice") : QStringLiteral("0");
        if (!q.exec(QStringLiteral("SELECT time, kind, operand1, operand2, operand3, answer, "
                                   "outcome, ms, number_range, time_limit, %1 FROM answers "
                                   "ORDER BY id")
                        .arg(practice)))
            return std::nullopt;
        QList<Entry> rows;
        QDate lastDay;
        int lastOffset = 0;
        while (q.next()) {
            Entry e;
            e.time = timeOf(q.value(0).toString(), &lastDay, &lastOffset);
            e.kind = q.value(1).toInt();
            e.operands = operandsOf(q, 2);
            if (!q.value(5).isNull())
                e.answer = q.value(5).toString();
            e.outcome = outcomeOf(q.value(6).toString());
            e.ms = q.value(7).toLongLong();
            e.range = q.value(8).toInt();
            e.limit = q.value(9).toInt();
            e.practice = q.value(10).toInt() != 0;
            rows << e;
        }
        return rows;
    }

    qint64 dataVersion() const {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("PRAGMA data_version")) && q.next() ? q.value(0).toLongLong()
                                                                         : -1;
    }

    const QList<Answer> &allAnswers() const {
        const qint64 v = open ? dataVersion() : -1;
        if (!cache || v < 0 || v != cacheVersion) {
            cache = answers(std::nullopt);
            cacheVersion = v;
        }
        return *cache;
    }

    // Rows this connection committed: its own commits leave data_version as it is.
    void remember(const QList<Entry> &entries) {
        if (!cache)
            return;
        for (const Entry &e : entries)
            cache->append(answerOf(e));
    }

    QList<Answer> answers(std::optional<int> kind) const {
        QList<Answer> rows;
        if (!open)
            return rows;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // The outcome comes as a number, cheaper than text for each of 100,000 rows.
        QString sql = QStringLiteral(
            "SELECT time, kind, operand1, "
            "operand2, operand3, CASE outcome WHEN 'right' THEN 0 WHEN 'timeout' THEN 2 ELSE 1 "
            "END, ms FROM answers");
        if (kind)
            sql += QStringLiteral(" WHERE kind = ?");
        q.prepare(sql + QStringLiteral(" ORDER BY id"));
        if (kind)
            q.addBindValue(*kind);
        if (!q.exec())
            return rows;
        while (q.next()) {
            Answer a;
            a.date = dateOf(q.value(0).toString());
            a.fact.kind = q.value(1).toInt();
            a.fact.operands = operandsOf(q, 2);
            const int outcome = q.value(5).toInt();
            a.outcome = outcome == 0   ? Outcome::Right
                        : outcome == 2 ? Outcome::Timeout
                                       : Outcome::Wrong;
            a.ms = q.value(6).toLongLong();
            rows << a;
        }
        return rows;
    }
};

void loadDriver() {
    const QString name = newConnectionName();
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QSqlDatabase::removeDatabase(name);
}

QString historyPath(const QString &dataRoot) {
    return dataRoot + QStringLiteral("/inc/data/history.db");
}

Store::Store(const QString &path) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->start();
}

Store::~Store() = default;

bool Store::isOpen() const {
    return d->open;
}

bool Store::record(const Entry &entry) {
    // A file that was locked or unreadable a moment ago may be usable now.
    if (!d->open)
        d->start();
    if (!d->open)
        return false;
    QSqlError error;
    if (d->insert(entry, &error)) {
        d->remember({entry});
        return true;
    }
    if (isCorrupt(error) && d->moveAside()) {
        d->start();
        if (d->open && d->insert(entry, &error))
            return true;
    }
    d->warnOnce(QStringLiteral("an answer could not be added to the history %1 (%2)")
                    .arg(QDir::toNativeSeparators(d->path), error.text()));
    return false;
}

bool Store::recordAll(const QList<Entry> &entries) {
    if (!d->open)
        return false;
    QSqlDatabase db = d->db();
    if (!db.transaction())
        return false;
    QSqlError error;
    for (const Entry &e : entries) {
        if (!d->insert(e, &error)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit())
        return false;
    d->remember(entries);
    return true;
}

QList<Entry> Store::entries() const {
    if (!d->open)
        return {};
    return d->read().value_or(QList<Entry>());
}

Report Store::report(const QDate &today) const {
    return makeReport(d->allAnswers(), today);
}

bool Store::clear() {
    if (!d->open)
        return false;
    d->cache.reset();
    QSqlQuery q(d->db());
    return q.exec(QStringLiteral("DELETE FROM answers"));
}

std::optional<Fact> Store::practiceFact(int kind, int range) const {
    const QList<Fact> due = dueFacts(d->allAnswers(), kind, range);
    if (due.isEmpty())
        return std::nullopt;
    return due.first();
}

std::optional<QList<Entry>> Store::readEntries(const QString &path) {
    if (!QFileInfo::exists(path))
        return QList<Entry>();
    // On the heap: GCC 12 at -O3 takes the empty cache of one on the stack for uninitialised.
    const auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->readOnly = true;
    QSqlError error;
    if (!impl->tryOpen(&error)) {
        warn(QStringLiteral("the answer history %1 cannot be read (%2)")
                 .arg(QDir::toNativeSeparators(path), error.text()));
        return std::nullopt;
    }
    return impl->read();
}

} // namespace sumwick::history
