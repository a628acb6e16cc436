#include "sumwick/history/history.h"
#include "sumwick/history/connectionname.h"
#include "schema.h"
#include "sumwick/storage/datafiles.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QUuid>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cstdio>

namespace sumwick::history {

namespace {

// SQLite's result codes, as the driver reports them in nativeErrorCode().
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// A locked file must never hold the window for long: a row that cannot be written at once
// is given up, the game goes on.
const QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=50");
constexpr int busyMs = 50;

// A merge of pulled rows, the child's answers and the sender's marks share the file within
// this program. The merge writes in short transactions and stands aside between them while a
// write waits (WriteTurn); an answer that meets the merge's lock tries again for this long, a
// bounded wait that is still far shorter than a question.
std::atomic<int> writesWaiting{0};
std::atomic<int> mergesRunning{0};
constexpr int answerPatienceMs = 3000;
// A merge transaction ends after this many rows or this long, whichever comes first.
constexpr int mergeBatchRows = 200;
constexpr int mergeBatchMs = 15;
// The merge's own patience with other writers (the sender, an answer).
constexpr int mergeBusyMs = 5000;
constexpr int sqliteBusy = 5;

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

Outcome outcomeOf(const QString &text) {
    return engine::outcomeFromName(text).value_or(Outcome::Wrong);
}

QList<int> operandsOf(const QSqlQuery &q, int first) {
    QList<int> ops{q.value(first).toInt(), q.value(first + 1).toInt()};
    if (!q.value(first + 2).isNull())
        ops << q.value(first + 2).toInt();
    return ops;
}

// The newer forms' columns of a row (NULL on a plain one and on a file of an older layout).
void readForm(engine::Answer *a, const QVariant &form, const QVariant &brackets,
              const QVariant &right) {
    if (form.isNull() && brackets.isNull()) // today's questions: most rows of a long history
        return;
    a->form = formFromName(form.toString());
    a->brackets = bracketsFromName(brackets.toString());
    if (a->form == engine::Form::Compare)
        rightSideFromText(right.toString(), &a->right, &a->rightSigns);
}

// The fact of a stored row; a row without signs had the kind's sign in every gap.
Fact factOfRow(const QSqlQuery &q, int kind, int operands, int signs, int form) {
    engine::Answer a;
    a.kind = q.value(kind).toInt();
    a.operands = operandsOf(q, operands);
    a.signs = q.value(signs).toString();
    readForm(&a, q.value(form), q.value(form + 1), q.value(form + 2));
    return engine::factOf(a);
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

} // namespace

struct Store::Impl {
    QString path;
    QString connection = newConnectionName(u"history");
    bool readOnly = false;
    bool open = false;
    bool warned = false;
    int version = 0;
    QString movedAside;
    std::optional<QSqlQuery> inserting;
    // The 错题重练 rule's state, kept up to date at each record() once it has been read:
    // it holds the rows up to missedLastId, as of the file's missedVersion (PRAGMA
    // data_version, which only other connections' commits change).
    mutable std::optional<MissedFacts> missed;
    qint64 missedLastId = 0;
    qint64 missedVersion = -1;

    ~Impl() { close(); }

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    void close() {
        inserting.reset();
        {
            QSqlDatabase d = db();
            if (d.isValid())
                d.close();
        }
        QSqlDatabase::removeDatabase(connection);
        open = false;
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
        // A read-only connection to a WAL file makes the -wal and -shm files when they are
        // not there, and cannot remove them again. They are there while any program has the
        // file open; without them no one does, and the file alone is the whole history.
        if (readOnly && !QFileInfo::exists(path + QStringLiteral("-wal")) &&
            !QFileInfo::exists(path + QStringLiteral("-shm"))) {
            d.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                              QStringLiteral("?immutable=1"));
            d.setConnectOptions(connectOptions +
                                QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        }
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
            // Deleted rows are overwritten, not left readable in free pages.
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
                !q.exec(QStringLiteral("PRAGMA secure_delete=ON")) || !upgradeSchema(db(), q, &version)) {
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
        movedAside = aside;
        missed = MissedFacts();
        missedLastId = 0;
        missedVersion = -1;
        return true;
    }

    // sent: 1 for a row that came from the school's server.
    bool insert(const Entry &e, QSqlError *error, int sent = 0) {
        // Prepared once per connection: a merge adds thousands of rows.
        if (!inserting) {
            inserting.emplace(db());
            if (!inserting->prepare(QStringLiteral(
                    "INSERT INTO answers (time, kind, operand1, operand2, operand3, answer, "
                    "outcome, ms, number_range, time_limit, practice, child, blank, signs, uuid, "
                    "assignment, sent, typing, answer2, form, brackets, right_side) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))) {
                *error = inserting->lastError();
                inserting.reset();
                return false;
            }
        }
        QSqlQuery &q = *inserting;
        q.addBindValue(e.time.toString(timeFormat));
        q.addBindValue(e.kind);
        q.addBindValue(e.operands.value(0));
        q.addBindValue(e.operands.value(1));
        q.addBindValue(e.operands.size() > 2 ? QVariant(e.operands.at(2))
                                             : QVariant(QMetaType::fromType<int>()));
        q.addBindValue(e.answer ? QVariant(*e.answer) : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(engine::outcomeName(e.outcome));
        q.addBindValue(e.ms);
        q.addBindValue(e.range);
        q.addBindValue(e.limit);
        q.addBindValue(e.missedFact ? 1 : 0);
        q.addBindValue(e.child);
        q.addBindValue(e.blank);
        q.addBindValue(engine::asciiSigns(e.printedSigns()));
        q.addBindValue(e.uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                        : e.uuid);
        q.addBindValue(e.assignment ? QVariant(*e.assignment) : QVariant(QMetaType::fromType<int>()));
        q.addBindValue(sent);
        q.addBindValue(e.typingMs >= 0 ? QVariant(e.typingMs) : QVariant(QMetaType::fromType<qint64>()));
        const auto textOrNull = [](const QString &t) {
            return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
        };
        q.addBindValue(e.answer2 ? QVariant(*e.answer2) : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(textOrNull(formName(e.form)));
        q.addBindValue(textOrNull(bracketsName(e.brackets)));
        q.addBindValue(textOrNull(e.form == engine::Form::Compare
                                      ? rightSideText(e.right, e.rightSigns)
                                      : QString()));
        const bool ok = q.exec();
        if (ok && missed)
            missedLastId = q.lastInsertId().toLongLong();
        if (!ok)
            *error = q.lastError();
        q.finish();
        return ok;
    }

    qint64 dataVersion() const {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("PRAGMA data_version")) && q.next() ? q.value(0).toLongLong()
                                                                         : -1;
    }

    bool hasRow(qint64 id) const {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT 1 FROM answers WHERE id = ?"));
        q.addBindValue(id);
        return q.exec() && q.next();
    }

    // Brings the 错题重练 state up to date with what other connections wrote since: the
    // rows they added after the last one it holds, or all rows again after a clear.
    // Costs one PRAGMA when nothing changed.
    bool syncMissedFacts() {
        const qint64 v = dataVersion();
        if (missed && v >= 0 && v == missedVersion)
            return true;
        if (missed && missedLastId > 0 && !hasRow(missedLastId))
            missed.reset();
        MissedFacts p = missed.value_or(MissedFacts());
        qint64 lastId = missed ? missedLastId : 0;
        QSqlError error;
        if (!addMissedFacts(&p, lastId, &lastId, &error)) {
            readFailed(error);
            return false;
        }
        missed = p;
        missedLastId = lastId;
        missedVersion = v;
        return true;
    }

    // Every row; false, with the error, when the statement or any step of the scan failed:
    // a step that fails ends the loop just as the last row does.
    bool read(QList<Entry> *rows, QSqlError *error) const {
        if (version == 0) // a file without the table yet
            return true;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        const QString practiceColumn =
            version >= 2 ? QStringLiteral("practice") : QStringLiteral("0");
        const QString childBlank =
            version >= 3 ? QStringLiteral("child, blank") : QStringLiteral("1, 0");
        const QString signsUuid =
            version >= 4 ? QStringLiteral("signs, uuid") : QStringLiteral("NULL, NULL");
        const QString assignment =
            version >= 6 ? QStringLiteral("assignment") : QStringLiteral("NULL");
        if (!q.exec(QStringLiteral("SELECT time, kind, operand1, operand2, operand3, answer, "
                                   "outcome, ms, number_range, time_limit, %1, %2, %3, %4, %5, %6 "
                                   "FROM answers ORDER BY id")
                        .arg(practiceColumn, childBlank, signsUuid, assignment, typingColumn(),
                             formColumns(true)))) {
            *error = q.lastError();
            return false;
        }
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
            e.missedFact = q.value(10).toInt() != 0;
            e.child = q.value(11).toInt();
            e.blank = q.value(12).toInt();
            e.signs = q.value(13).toString();
            e.signs = engine::asciiSigns(e.printedSigns()); // an older row: the kind's sign
            e.uuid = q.value(14).toString();
            if (!q.value(15).isNull())
                e.assignment = q.value(15).toInt();
            e.typingMs = typingOf(q.value(16));
            if (!q.value(17).isNull())
                e.answer2 = q.value(17).toString();
            readForm(&e, q.value(18), q.value(19), q.value(20));
            *rows << e;
        }
        return scanEnded(q, error);
    }

    static bool scanEnded(const QSqlQuery &q, QSqlError *error) {
        if (q.lastError().type() == QSqlError::NoError)
            return true;
        *error = q.lastError();
        return false;
    }

    // What the figures read of every row; the same failure rule as read().
    bool answers(QList<Brief> *rows, QSqlError *error) const {
        if (version == 0)
            return true;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // The outcome comes as a number, cheaper than text for each of 100,000 rows.
        if (!q.exec(QStringLiteral(
                        "SELECT time, kind, operand1, operand2, operand3, CASE outcome WHEN "
                        "'right' THEN 0 WHEN 'timeout' THEN 2 ELSE 1 END, ms, %1, %2, %3, %4 FROM "
                        "answers ORDER BY id")
                        .arg(version >= 3 ? QStringLiteral("child") : QStringLiteral("1"),
                             version >= 4 ? QStringLiteral("signs") : QStringLiteral("NULL"),
                             typingColumn(), formColumns(false)))) {
            *error = q.lastError();
            return false;
        }
        while (q.next()) {
            Brief a;
            a.date = dateOf(q.value(0).toString());
            a.fact = factOfRow(q, 1, 2, 8, 10);
            a.outcome = outcomeFromNumber(q.value(5).toInt());
            a.ms = q.value(6).toLongLong();
            a.child = q.value(7).toInt();
            a.typingMs = typingOf(q.value(9));
            *rows << a;
        }
        return scanEnded(q, error);
    }

    // Deleted rows are zeroed in the pages (secure_delete), but the journal still holds the
    // pages as they were until a checkpoint: copied back and emptied, then the file rebuilt
    // without its free pages and the journal emptied again.
    void wipeDeleted() {
        QSqlQuery q(db());
        const auto checkpoint = [&q] {
            return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() &&
                   q.value(0).toInt() == 0;
        };
        const bool wiped = checkpoint() && q.exec(QStringLiteral("VACUUM")) && checkpoint();
        if (!wiped)
            warn(QStringLiteral("the removed answers of %1 may still be in its journal until "
                                "the game closes (%2)")
                     .arg(QDir::toNativeSeparators(path), q.lastError().text()));
    }

    // Every row as the figures read it; none, after saying so, when the read fails.
    QList<Brief> allAnswers() {
        QList<Brief> rows;
        QSqlError error;
        if (open && !answers(&rows, &error)) {
            readFailed(error);
            rows.clear();
        }
        return rows;
    }

    // A file read read-only before its upgrade has no typing column: none stored.
    QString typingColumn() const {
        return version >= 7 ? QStringLiteral("typing") : QStringLiteral("NULL");
    }
    // The newer forms' columns (answer2 with the answer), NULL before the file has them.
    QString formColumns(bool withAnswer2) const {
        if (version >= 8)
            return withAnswer2 ? QStringLiteral("answer2, form, brackets, right_side")
                               : QStringLiteral("form, brackets, right_side");
        return withAnswer2 ? QStringLiteral("NULL, NULL, NULL, NULL")
                           : QStringLiteral("NULL, NULL, NULL");
    }
    static qint64 typingOf(const QVariant &v) {
        const qint64 ms = v.isNull() ? -1 : v.toLongLong();
        return ms >= 0 ? ms : -1;
    }

    static Outcome outcomeFromNumber(int n) {
        return n == 0 ? Outcome::Right : n == 2 ? Outcome::Timeout : Outcome::Wrong;
    }

    // The 错题重练 rule's state brought up to date with the rows after `afterId`.
    bool addMissedFacts(MissedFacts *p, qint64 afterId, qint64 *lastId, QSqlError *error) const {
        if (version == 0)
            return true;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, kind, operand1, operand2, operand3, CASE outcome "
                                 "WHEN 'right' THEN 0 WHEN 'timeout' THEN 2 ELSE 1 END, %1, %2, %3 "
                                 "FROM answers WHERE id > ? ORDER BY id")
                      .arg(version >= 3 ? QStringLiteral("child") : QStringLiteral("1"),
                           version >= 4 ? QStringLiteral("signs") : QStringLiteral("NULL"),
                           formColumns(false)));
        q.addBindValue(afterId);
        if (!q.exec()) {
            *error = q.lastError();
            return false;
        }
        while (q.next()) {
            *lastId = q.value(0).toLongLong();
            p->add(factOfRow(q, 1, 2, 7, 8),
                   outcomeFromNumber(q.value(5).toInt()), q.value(6).toInt());
        }
        return scanEnded(q, error);
    }

    // A read of the window's own store that failed: a damaged file goes aside, as at open.
    void readFailed(const QSqlError &error) {
        if (isCorrupt(error) && moveAside())
            start();
        else
            warnOnce(QStringLiteral("the answer history %1 cannot be read (%2)")
                         .arg(QDir::toNativeSeparators(path), error.text()));
    }

    // Opens a file read-only for one of the static reads; the result's state when it fails.
    template <typename T>
    static bool openToRead(Impl &impl, const QString &path, ReadResult<T> *result) {
        if (!QFileInfo::exists(path)) {
            result->state = ReadState::NoFile;
            return false;
        }
        impl.path = path;
        impl.readOnly = true;
        QSqlError error;
        if (impl.tryOpen(&error))
            return true;
        failed(path, error, result);
        return false;
    }

    template <typename T>
    static void failed(const QString &path, const QSqlError &error, ReadResult<T> *result) {
        result->state = isCorrupt(error) ? ReadState::Damaged : ReadState::Failed;
        result->error = QStringLiteral("the answer history %1 cannot be read (%2)")
                            .arg(QDir::toNativeSeparators(path), error.text());
    }
};

WriteTurn::WriteTurn() {
    ++writesWaiting;
}

WriteTurn::~WriteTurn() {
    --writesWaiting;
}

void loadDriver() {
    const QString name = newConnectionName(u"history");
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QSqlDatabase::removeDatabase(name);
}

QString historyPath(const QString &dataRoot) {
    return storage::DataPaths{dataRoot}.history();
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
    bool written = false;
    {
        const WriteTurn turn;
        QElapsedTimer waited;
        waited.start();
        // Behind this program's own merge the wait is one short batch; behind another
        // program's lock the answer is given up after the usual moment.
        while (!(written = d->insert(entry, &error)) && (nativeCode(error) & 0xff) == sqliteBusy &&
               mergesRunning.load() > 0 && waited.elapsed() < answerPatienceMs) {
        }
    }
    if (written) {
        if (d->missed)
            d->missed->add(engine::factOf(entry), entry.outcome, entry.child);
        return true;
    }
    if (isCorrupt(error) && d->moveAside()) {
        d->start();
        if (d->open && d->insert(entry, &error)) {
            d->missed->add(engine::factOf(entry), entry.outcome, entry.child);
            return true;
        }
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
    if (d->missed)
        for (const Entry &e : entries)
            d->missed->add(engine::factOf(e), e.outcome, e.child);
    return true;
}

int Store::merge(const QList<Entry> &pulled) {
    if (!d->open)
        return -1;
    QSqlDatabase db = d->db();
    QSqlQuery pragma(db);
    ++mergesRunning;
    const auto done = qScopeGuard([&] {
        pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyMs));
        --mergesRunning;
    });
    if (!pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(mergeBusyMs)))
        return -1;
    QList<Entry> added;
    // Two looks, each on its own index: rows on the server already, then the few still to
    // send. A row of this PC whose "sent" mark was lost is the same answer: the server
    // has it, so it is marked, never stored twice.
    QSqlQuery known(db);
    known.prepare(QStringLiteral("SELECT 1 FROM answers WHERE uuid = ? AND sent = 1"));
    QSqlQuery unsent(db);
    unsent.prepare(QStringLiteral("UPDATE answers SET sent = 1 WHERE sent <> 1 AND uuid = ?"));
    QSqlQuery tx(db);
    QSqlError error;
    // A term of rows is thousands: short transactions, each committed on its own, so a
    // child's answer never waits behind the whole term. A merge that stops part-way leaves
    // what it committed, and a later merge of the same rows adds only the rest.
    qsizetype next = 0;
    while (next < pulled.size()) {
        for (int i = 0; writesWaiting.load() > 0 && i < answerPatienceMs; ++i)
            QThread::msleep(1);
        // Immediate: a deferred one that read first could not take the lock later once
        // another connection had written meanwhile.
        if (!tx.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return -1;
        qsizetype batchAdded = 0;
        const auto rollback = [&] {
            tx.exec(QStringLiteral("ROLLBACK"));
            added.resize(added.size() - batchAdded);
            return -1;
        };
        QElapsedTimer batch;
        batch.start();
        for (int n = 0; next < pulled.size() && n < mergeBatchRows &&
                        (n == 0 || batch.elapsed() < mergeBatchMs);
             ++n, ++next) {
            const Entry &e = pulled.at(next);
            if (e.uuid.isEmpty())
                continue;
            known.addBindValue(e.uuid);
            if (!known.exec())
                return rollback();
            const bool here = known.next();
            known.finish();
            if (here)
                continue;
            unsent.addBindValue(e.uuid);
            if (!unsent.exec())
                return rollback();
            if (unsent.numRowsAffected() > 0)
                continue;
            if (!d->insert(e, &error, 1))
                return rollback();
            added << e;
            ++batchAdded;
        }
        if (!tx.exec(QStringLiteral("COMMIT")))
            return rollback();
    }
    if (d->missed)
        for (const Entry &e : added)
            d->missed->add(engine::factOf(e), e.outcome, e.child);
    return int(added.size());
}

QList<Entry> Store::entries() const {
    if (!d->open)
        return {};
    QList<Entry> rows;
    QSqlError error;
    if (d->read(&rows, &error))
        return rows;
    d->readFailed(error);
    return {};
}

Report Store::report(const QDate &today) const {
    return makeReport(d->allAnswers(), today);
}

Report Store::report(const QDate &today, int child) const {
    return makeReport(answersOfChild(d->allAnswers(), child), today);
}

QMap<int, Totals> Store::weekByChild(const QDate &today) const {
    return history::weekByChild(d->allAnswers(), today);
}

bool Store::removeChild(int child) {
    if (!d->open)
        return false;
    QSqlQuery q(d->db());
    q.prepare(QStringLiteral("DELETE FROM answers WHERE child = ?"));
    q.addBindValue(child);
    if (!q.exec())
        return false;
    d->missed.reset(); // read again at the next question
    d->wipeDeleted();
    return true;
}

bool Store::clear() {
    if (!d->open)
        return false;
    QSqlQuery q(d->db());
    if (!q.exec(QStringLiteral("DELETE FROM answers")))
        return false;
    d->missed = MissedFacts();
    d->missedLastId = 0;
    d->missedVersion = d->dataVersion();
    d->wipeDeleted();
    return true;
}

std::optional<Fact> Store::missedFact(int kind, int range, int child) const {
    if (!d->open || !d->syncMissedFacts())
        return std::nullopt;
    const QList<Fact> due = d->missed->due(kind, range, child);
    if (due.isEmpty())
        return std::nullopt;
    return due.first();
}

bool Store::missedFactsLoaded() const {
    return d->missed.has_value();
}

void Store::adoptMissedFacts(const MissedFactsRead &read) {
    if (!d->open)
        return;
    // The rows written since the worker's read are added here; a clear meanwhile makes
    // the store read them all again.
    d->missed = read.missedFacts;
    d->missedLastId = read.lastId;
    d->missedVersion = -1;
    d->syncMissedFacts();
}

QString Store::moveAsideDamaged() {
    const QString before = d->movedAside;
    if (!d->open)
        d->start(); // an open that finds the damage moves the file aside itself
    if (d->movedAside != before)
        return d->movedAside;
    if (!d->open)
        return {};
    // Only a file this connection finds damaged too: the damaged one may already have been
    // replaced by a new one since the other read.
    MissedFacts scratch;
    qint64 lastId = 0;
    QSqlError error;
    if (d->addMissedFacts(&scratch, 0, &lastId, &error) || !isCorrupt(error) || !d->moveAside())
        return {};
    const QString aside = d->movedAside;
    d->start();
    return aside;
}

QString Store::movedAside() const {
    return d->movedAside;
}

ReadResult<QList<Entry>> Store::readEntries(const QString &path) {
    ReadResult<QList<Entry>> result;
    Impl impl;
    if (!Impl::openToRead(impl, path, &result))
        return result;
    QSqlError error;
    if (impl.read(&result.value, &error))
        result.state = ReadState::Read;
    else
        Impl::failed(path, error, &result), result.value.clear();
    return result;
}

ReadResult<Report> Store::readReport(const QString &path, const QDate &today,
                                     std::optional<int> child) {
    ReadResult<Report> result;
    Impl impl;
    QList<Brief> rows;
    if (Impl::openToRead(impl, path, &result)) {
        QSqlError error;
        if (!impl.answers(&rows, &error)) {
            Impl::failed(path, error, &result);
            return result;
        }
        result.state = ReadState::Read;
    }
    if (result.ok())
        result.value = makeReport(child ? answersOfChild(rows, *child) : rows, today);
    return result;
}

ReadResult<MissedFactsRead> Store::readMissedFacts(const QString &path) {
    ReadResult<MissedFactsRead> result;
    Impl impl;
    if (!Impl::openToRead(impl, path, &result))
        return result;
    QSqlError error;
    if (impl.addMissedFacts(&result.value.missedFacts, 0, &result.value.lastId, &error))
        result.state = ReadState::Read;
    else
        Impl::failed(path, error, &result), result.value = {};
    return result;
}

} // namespace sumwick::history
