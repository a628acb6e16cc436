#include "sumwick/school/sender.h"
#include "workerthread.h"

#include "sumwick/history/connectionname.h"
#include "sumwick/history/history.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <cstdio>

namespace sumwick::school {

namespace {

constexpr int kMinBackoffMs = 1000;
constexpr int kMaxBackoffMs = 60000;
// Batches per turn of the worker's loop: a stop() waits for at most this many.
constexpr int kBatchesPerTurn = 5;

void warn(const QString &line) {
    std::fprintf(stderr, "sumwick: class mode: %s\n", qPrintable(line.simplified()));
}

// libpq's own words, on one line: never a password, which libpq does not repeat.
QString textOf(const QSqlError &error) {
    const QString db = error.databaseText().simplified();
    return db.isEmpty() ? error.driverText().simplified() : db;
}

// One history row on its way to the server.
struct Row {
    qint64 id = 0;
    QString uuid;
    QString pcTime; // UTC, ISO 8601
    int child = 0;  // the server's id
    int kind = 1;
    QVariant operand1, operand2, operand3;
    QVariant signs;
    int blank = 0;
    QVariant answer;
    QString outcome;
    qint64 ms = 0;
    int range = 0;
    int limit = 0;
    bool missedFact = false;
    QVariant assignment;
    QVariant typing; // ms; NULL where none was measured
    // The newer forms' columns as the history keeps them; NULL for today's questions.
    QVariant answer2, form, brackets, rightSide;
};

const QString insertHead = QStringLiteral(
    "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, "
    "operand1, operand2, operand3, signs, blank, answer, outcome, ms, number_range, time_limit, "
    "practice, assignment_id, typing, answer2, form, brackets, right_side) VALUES ");
const QString insertRow = QStringLiteral(
    "(CAST(? AS uuid), ?, CAST(? AS timestamptz), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "CAST(? AS boolean), ?, ?, ?, ?, ?, ?)");
const QString insertTail = QStringLiteral(" ON CONFLICT (id) DO NOTHING");

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

class Sender::Worker : public SchoolWorker<Sender> {
public:
    Worker(const SenderOptions &options, Sender *owner) : SchoolWorker(owner), o(options) {}

    void began() override { timer->start(0); }

    void finishing() override {
        closePg();
        if (liteOpen) {
            {
                QSqlDatabase d = QSqlDatabase::database(liteName, false);
                if (d.isValid())
                    d.close();
            }
            QSqlDatabase::removeDatabase(liteName);
            liteOpen = false;
        }
        st.state = SenderState::Off;
        publish();
    }

    void wake() {
        if (away || !timer || (timer->isActive() && timer->remainingTime() == 0))
            return;
        timer->start(0);
    }

private:
    SenderOptions o;
    const QString pgName = history::newConnectionName(u"school-pg");
    const QString liteName = history::newConnectionName(u"school-history");
    bool pgOpen = false;
    bool broken = false; // the connection failed; closed at the end of the turn
    bool liteOpen = false;
    bool liteOlder = false; // the history is of an older layout, not yet brought up to date
    bool away = false;
    int backoffMs = 0;
    int retryMs = 0; // when to come back after the last failure
    qint64 cursor = 0; // rows up to here had no child on the server; looked at again at connect
    qint64 offsetMs = 0;
    SenderStatus st;
    QString lastWarned;

    QSqlDatabase pg() const { return QSqlDatabase::database(pgName, false); }
    QSqlDatabase lite() const { return QSqlDatabase::database(liteName, false); }

    void publish() {
        const SenderStatus copy = st;
        st.commitsMs.clear();
        post([copy](Sender *s) {
            s->status_ = copy;
            emit s->statusChanged(copy);
        });
    }

    void say(const QString &line, const QString &detail) {
        st.line = line;
        if (detail != lastWarned) {
            lastWarned = detail;
            warn(detail);
        }
    }

    void turn() override {
        const int next = work();
        if (broken) {
            closePg();
            broken = false;
        }
        countRows();
        publish();
        timer->start(next);
    }

    // 1 s growing by half at each failure to 60 s: a server back after a minute away is
    // tried again within about 25 s, and one away for long is asked once a minute.
    int backoff() {
        backoffMs = backoffMs == 0 ? kMinBackoffMs : qMin(backoffMs * 3 / 2, kMaxBackoffMs);
        // Jitter keeps forty PCs from knocking all at the same moment after an outage.
        const double spread = 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
        return int(backoffMs * spread);
    }

    void closePg() {
        if (pgOpen)
            closeConnection(pgName);
        pgOpen = false;
    }

    // After any failure but a refused row: drop the connection (once the turn's queries are
    // gone) and come back later.
    int failed(const QSqlError &error) {
        const ErrorKind kind = classify(error);
        broken = true;
        away = true;
        st.state = kind == ErrorKind::Login ? SenderState::NotAllowed : SenderState::Away;
        say(lineFor(kind, error), textOf(error));
        retryMs = backoff();
        return retryMs;
    }

    bool openLite() {
        if (liteOpen)
            return true;
        // The window's store makes the file at the first answer; opening it here first
        // would make an empty one.
        if (!QFileInfo::exists(o.historyPath))
            return false;
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), liteName);
        d.setDatabaseName(o.historyPath);
        // The window's own writes wait at most 50 ms: this side keeps its writes short.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (!d.open()) {
            say(QStringLiteral("班级模式：打不开本机的答题记录"), textOf(d.lastError()));
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(liteName);
            return false;
        }
        // An older layout is brought up to date by the window's store when it opens.
        liteOlder = false;
        {
            QSqlQuery v(d);
            if (!v.exec(QStringLiteral("PRAGMA user_version")) || !v.next() ||
                v.value(0).toInt() < history::Store::schemaVersion) {
                liteOlder = true;
                v = QSqlQuery();
                d.close();
                d = QSqlDatabase();
                QSqlDatabase::removeDatabase(liteName);
                return false;
            }
        }
        liteOpen = true;
        return true;
    }

    void countRows() {
        if (!liteOpen)
            return;
        QSqlQuery q(lite());
        if (q.exec(QStringLiteral("SELECT sum(sent = 0), sum(sent IN (2, 3)) FROM answers "
                                  "WHERE sent <> 1")) &&
            q.next()) {
            st.waiting = q.value(0).toInt();
            st.setAside = q.value(1).toInt();
        }
    }

    bool connectPg() {
        st.state = SenderState::Connecting;
        QSqlError error;
        if (!openConnection(o.config, pgName, &error)) {
            failed(error);
            return false;
        }
        pgOpen = true;
        const auto version = serverSchemaVersion(pg(), &error);
        if (!version) {
            failed(error);
            return false;
        }
        if (*version != kSchemaVersion) {
            closePg();
            away = true;
            st.state = SenderState::WrongSchema;
            say(QStringLiteral("班级模式：学校服务器的数据版本（%1）与本程序（%2）不符，答题先存在本机")
                    .arg(*version)
                    .arg(kSchemaVersion),
                QStringLiteral("the server's schema is version %1, this program writes version %2; "
                               "nothing is sent")
                    .arg(*version)
                    .arg(kSchemaVersion));
            return false;
        }
        const auto offset = measureClockOffset(pg(), o.clock, &error);
        if (!offset) {
            failed(error);
            return false;
        }
        offsetMs = *offset;
        st.clockOffsetMs = offsetMs;
        st.clockLine = clockLine(offsetMs);
        ++st.reconnects;
        st.state = SenderState::Online;
        st.line.clear();
        lastWarned.clear();
        away = false;
        backoffMs = 0;
        cursor = 0;
        return true;
    }

    int work() {
        const bool lite = openLite();
        // Connected before the first answer too, so the corner can say so and the clock is
        // known.
        if (!pgOpen && !connectPg())
            return st.state == SenderState::WrongSchema ? kMaxBackoffMs : retryMs;
        if (!lite)
            return QFileInfo::exists(o.historyPath) && !liteOlder ? backoff() : o.idlePollMs;
        if (!reportSetAside())
            return retryMs;
        for (int i = 0; i < kBatchesPerTurn; ++i) {
            switch (sendBatch()) {
            case Batch::Empty:
                return o.idlePollMs;
            case Batch::Failed:
                return retryMs;
            case Batch::Sent:
                break;
            }
        }
        return 0; // more waiting: next turn at once, after any stop() or wake() queued
    }

    enum class Batch { Empty, Sent, Failed };

    // The next rows to send, oldest first, each with its server child and a UUID. "sent <> 1"
    // is the history's index of unsent rows, which SQLite uses only when the term is there.
    std::optional<QList<Row>> readRows() {
        QList<Row> rows;
        QSqlQuery q(lite());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT id, uuid, time, kind, operand1, operand2, operand3, signs, blank, answer, "
            "outcome, ms, number_range, time_limit, practice, child, assignment, typing, answer2, "
            "form, brackets, right_side FROM answers WHERE sent <> 1 AND sent = 0 AND id > ? ORDER BY id LIMIT ?"));
        q.addBindValue(cursor);
        q.addBindValue(o.batchSize);
        if (!q.exec()) {
            say(QStringLiteral("班级模式：读不了本机的答题记录"), textOf(q.lastError()));
            return std::nullopt;
        }
        qint64 lastSkipped = 0;
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const auto child = o.resolver ? o.resolver(q.value(15).toInt()) : std::nullopt;
            if (!child) {
                lastSkipped = id;
                continue;
            }
            Row r;
            r.id = id;
            r.uuid = q.value(1).toString();
            const QDateTime local =
                QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.pcTime = local.toUTC().toString(Qt::ISODateWithMs);
            r.child = *child;
            r.kind = q.value(3).toInt();
            r.operand1 = q.value(4);
            r.operand2 = q.value(5);
            r.operand3 = q.value(6);
            r.signs = q.value(7);
            r.blank = q.value(8).toInt();
            r.answer = q.value(9);
            r.outcome = q.value(10).toString();
            r.ms = q.value(11).toLongLong();
            r.range = q.value(12).toInt();
            r.limit = q.value(13).toInt();
            r.missedFact = q.value(14).toInt() != 0;
            r.assignment = q.value(16).isNull() ? QVariant(QMetaType::fromType<int>())
                                                : QVariant(q.value(16).toInt());
            r.typing = q.value(17).isNull() ? QVariant(QMetaType::fromType<qint64>())
                                            : QVariant(q.value(17).toLongLong());
            const auto text = [&q](int column) {
                return q.value(column).isNull() ? QVariant(QMetaType::fromType<QString>())
                                                : QVariant(q.value(column).toString());
            };
            r.answer2 = text(18);
            r.form = text(19);
            r.brackets = text(20);
            r.rightSide = text(21);
            rows << r;
        }
        q.finish();
        // Rows of no child of the class are passed over until the next connect.
        if (rows.isEmpty() && lastSkipped > 0)
            cursor = lastSkipped;
        for (Row &r : rows) {
            if (!r.uuid.isEmpty())
                continue;
            // A row from before rows had UUIDs gets one, kept, so a resend is the same row.
            QSqlQuery u(lite());
            u.prepare(QStringLiteral("UPDATE answers SET uuid = ? WHERE id = ? AND uuid IS NULL"));
            u.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
            u.addBindValue(r.id);
            QSqlQuery s(lite());
            s.prepare(QStringLiteral("SELECT uuid FROM answers WHERE id = ?"));
            s.addBindValue(r.id);
            if (!u.exec() || !s.exec() || !s.next() || s.value(0).toString().isEmpty()) {
                say(QStringLiteral("班级模式：写不了本机的答题记录"), textOf(u.lastError()));
                return std::nullopt;
            }
            r.uuid = s.value(0).toString();
        }
        return rows;
    }

    void bind(QSqlQuery &q, const Row &r) const {
        q.addBindValue(r.uuid);
        q.addBindValue(r.child);
        q.addBindValue(r.pcTime);
        q.addBindValue(r.id);
        q.addBindValue(offsetMs);
        q.addBindValue(r.kind);
        q.addBindValue(r.operand1);
        q.addBindValue(r.operand2);
        q.addBindValue(r.operand3);
        q.addBindValue(r.signs.toString().isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                    : r.signs);
        q.addBindValue(r.blank);
        q.addBindValue(r.answer);
        q.addBindValue(r.outcome);
        q.addBindValue(r.ms);
        q.addBindValue(r.range);
        q.addBindValue(r.limit);
        q.addBindValue(r.missedFact);
        q.addBindValue(r.assignment);
        q.addBindValue(r.typing);
        q.addBindValue(r.answer2);
        q.addBindValue(r.form);
        q.addBindValue(r.brackets);
        q.addBindValue(r.rightSide);
    }

    bool markSent(const QList<qint64> &ids) {
        const history::WriteTurn turn;
        QSqlQuery q(lite());
        q.prepare(QStringLiteral("UPDATE answers SET sent = 1 WHERE sent = 0 AND id IN (%1)")
                      .arg(placeholders(int(ids.size()))));
        for (qint64 id : ids)
            q.addBindValue(id);
        if (q.exec())
            return true;
        // On the server already: the next turn sends them again, which adds nothing.
        say(QStringLiteral("班级模式：写不了本机的答题记录"), textOf(q.lastError()));
        return false;
    }

    Batch sendBatch() {
        const auto rows = readRows();
        if (!rows) {
            retryMs = backoff();
            return Batch::Failed;
        }
        if (rows->isEmpty())
            return Batch::Empty;
        QSqlDatabase db = pg();
        QElapsedTimer clock;
        clock.start();
        if (!db.transaction()) {
            failed(db.lastError());
            return Batch::Failed;
        }
        QStringList values;
        for (qsizetype i = 0; i < rows->size(); ++i)
            values << insertRow;
        QSqlQuery q(db);
        bool ok = q.prepare(insertHead + values.join(QLatin1Char(',')) + insertTail);
        if (ok) {
            for (const Row &r : *rows)
                bind(q, r);
            ok = q.exec();
        }
        if (!ok) {
            const QSqlError error = q.lastError();
            db.rollback();
            q.clear();
            if (classify(error) == ErrorKind::Refused)
                return oneByOne(*rows);
            failed(error);
            return Batch::Failed;
        }
        q.clear();
        if (!db.commit()) {
            // The rows may or may not be on the server: they stay unsent and go again.
            failed(db.lastError());
            return Batch::Failed;
        }
        st.lastCommitMs = clock.elapsed();
        st.commitsMs << st.lastCommitMs;
        QList<qint64> ids;
        for (const Row &r : *rows)
            ids << r.id;
        if (!markSent(ids)) {
            retryMs = backoff();
            return Batch::Failed;
        }
        st.sent += rows->size();
        return Batch::Sent;
    }

    // After a batch was refused: each row alone, so one bad row holds back no other.
    Batch oneByOne(const QList<Row> &rows) {
        for (const Row &r : rows) {
            QSqlQuery q(pg());
            bool ok = q.prepare(insertHead + insertRow + insertTail);
            if (ok) {
                bind(q, r);
                ok = q.exec();
            }
            if (ok) {
                if (!markSent({r.id})) {
                    retryMs = backoff();
                    return Batch::Failed;
                }
                ++st.sent;
                continue;
            }
            const QSqlError error = q.lastError();
            if (classify(error) != ErrorKind::Refused) {
                failed(error);
                return Batch::Failed;
            }
            setAside(r, error);
        }
        return Batch::Sent;
    }

    void setAside(const Row &r, const QSqlError &error) {
        const history::WriteTurn turn;
        const QString reason = sqlState(error) + QLatin1Char(' ') + textOf(error);
        QSqlQuery q(lite());
        q.prepare(QStringLiteral("UPDATE answers SET sent = ?, refusal = ? WHERE id = ?"));
        q.addBindValue(int(SentState::SetAside));
        q.addBindValue(reason.left(2000));
        q.addBindValue(r.id);
        if (!q.exec()) {
            say(QStringLiteral("班级模式：写不了本机的答题记录"), textOf(q.lastError()));
            return;
        }
        say(lineFor(ErrorKind::Refused, error),
            QStringLiteral("the server refused row %1 (%2); it is kept on this PC")
                .arg(r.id)
                .arg(reason));
    }

    // Tells the server's set_aside table about refused rows, when it can be reached.
    bool reportSetAside() {
        QSqlQuery q(lite());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral(
                "SELECT id, uuid, child, refusal, time, kind, operand1, operand2, operand3, "
                "answer, outcome FROM answers WHERE sent <> 1 AND sent = 2 ORDER BY id LIMIT 100")))
            return true; // the count says it; sending goes on
        struct Report {
            qint64 id;
            QString uuid, state, reason, text;
            std::optional<int> child;
        };
        QList<Report> reports;
        while (q.next()) {
            Report r;
            r.id = q.value(0).toLongLong();
            r.uuid = q.value(1).toString();
            r.child = o.resolver ? o.resolver(q.value(2).toInt()) : std::nullopt;
            const QString refusal = q.value(3).toString();
            r.state = refusal.left(5);
            r.reason = refusal.mid(6);
            QStringList fields;
            for (int i = 4; i < 11; ++i)
                fields << q.value(i).toString();
            r.text = fields.join(QLatin1Char(','));
            reports << r;
        }
        q.finish();
        for (const Report &r : reports) {
            QSqlQuery s(pg());
            s.prepare(QStringLiteral(
                "INSERT INTO sumwick.set_aside (answer_id, child_id, sqlstate, reason, row_text) "
                "VALUES (CAST(? AS uuid), ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
            s.addBindValue(r.uuid);
            s.addBindValue(r.child ? QVariant(*r.child) : QVariant(QMetaType::fromType<int>()));
            s.addBindValue(r.state.size() == 5 ? r.state : QStringLiteral("XX000"));
            s.addBindValue(r.reason.left(2000));
            s.addBindValue(r.text.left(4000));
            if (!s.exec() && classify(s.lastError()) != ErrorKind::Refused) {
                failed(s.lastError());
                return false;
            }
            // Reported, or a report the server will never take: either way not tried again.
            QSqlQuery u(lite());
            u.prepare(QStringLiteral("UPDATE answers SET sent = 3 WHERE id = ? AND sent = 2"));
            u.addBindValue(r.id);
            u.exec();
        }
        return true;
    }
};

Sender::Sender(QObject *parent) : QObject(parent) {
    qRegisterMetaType<SenderStatus>();
}

Sender::~Sender() {
    stop();
}

void Sender::start(const SenderOptions &options) {
    stop();
    startWorker(thread_, worker_, new Worker(options, this), QStringLiteral("sumwick-school-sender"));
}

void Sender::stop() {
    if (!thread_)
        return;
    stopWorker(thread_, worker_);
    status_.state = SenderState::Off;
}

bool Sender::isRunning() const {
    return thread_ != nullptr;
}

void Sender::wake() {
    if (Worker *w = worker_)
        QMetaObject::invokeMethod(w, [w] { w->wake(); }, Qt::QueuedConnection);
}

} // namespace sumwick::school
