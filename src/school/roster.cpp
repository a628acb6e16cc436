/*
 * Keeps this PC's copy of the class roster and assignments in step with the school's server, on a
 * worker thread, with a JSON cache so a start without a network still has them. Classroom::start
 * loads the cache into roster_ and assignments_ and then starts the Worker. On each turn the
 * Worker connects if it has to, fetches both lists, rewrites the cache when either has changed,
 * and posts the change back so Classroom stores it and emits its signals. The worker's timer
 * drives the turns: 0 ms for at once, pollMs between polls, growing waits after failures. A LISTEN
 * notification or refresh() brings a turn forward, and a probe every kProbeMs catches a connection
 * that died quietly. pullChild queues a child's answer rows, which come back through
 * childRowsPulled.
 */
#include "sumwick/school/roster.h"
#include "workerthread.h"

#include "sumwick/history/connectionname.h"
#include "sumwick/school/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <cstdio>

namespace sumwick::school {

namespace {

// Compared in the notification handler, so notifications on other channels of the same driver
// start no turn.
const QString channel = QStringLiteral("sumwick_assignments");

} // namespace

// An assignment fits when its class matches and it is either class-wide (no childId) or meant for
// this child. The highest id wins among those, so a class-wide id 7 beats a personal id 5. No fit
// gives nullopt.
std::optional<Assignment> assignmentFor(const QList<Assignment> &assignments,
                                        const RosterChild &child) {
    std::optional<Assignment> best;
    for (const Assignment &a : assignments) {
        if (a.classId != child.classId || (a.childId && *a.childId != child.id))
            continue;
        if (!best || a.id > best->id)
            best = a;
    }
    return best;
}

QString cachePath(const QString &dataRoot) {
    return dataRoot + QStringLiteral("/inc/data/school-cache.json");
}

// Compact JSON with "created" in UTC with milliseconds; the "child" key is written only for
// personal assignments, and readCache keys on its presence to restore childId.
QByteArray cacheBytes(const QList<RosterChild> &roster, const QList<Assignment> &assignments) {
    QJsonArray children;
    for (const RosterChild &c : roster)
        children.append(QJsonObject{{QStringLiteral("id"), c.id},
                                    {QStringLiteral("class"), c.classId},
                                    {QStringLiteral("className"), c.className},
                                    {QStringLiteral("name"), c.givenName},
                                    {QStringLiteral("picture"), c.picture}});
    QJsonArray sets;
    for (const Assignment &a : assignments) {
        QJsonObject o{{QStringLiteral("id"), a.id},
                      {QStringLiteral("class"), a.classId},
                      {QStringLiteral("text"), a.setText},
                      {QStringLiteral("created"), a.created.toUTC().toString(Qt::ISODateWithMs)}};
        if (a.childId)
            o.insert(QStringLiteral("child"), *a.childId);
        sets.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("roster"), children},
                                     {QStringLiteral("assignments"), sets}})
        .toJson(QJsonDocument::Compact);
}

// All or nothing: the outputs change only when the whole document passes. One child with an id of
// 0 or less, a picture outside 1..40, or an empty name or one longer than 8 characters rejects
// everything; so does one assignment with an id of 0 or less. A missing field reads as 0 or empty
// and fails these checks, while a missing array just gives an empty list.
bool readCache(const QByteArray &bytes, QList<RosterChild> *roster, QList<Assignment> *assignments) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    QList<RosterChild> children;
    for (const QJsonValue &v : doc[QStringLiteral("roster")].toArray()) {
        const QJsonObject o = v.toObject();
        RosterChild c{o[QStringLiteral("id")].toInt(), o[QStringLiteral("class")].toInt(),
                      o[QStringLiteral("className")].toString(), o[QStringLiteral("name")].toString(),
                      o[QStringLiteral("picture")].toInt()};
        if (c.id <= 0 || c.picture < 1 || c.picture > 40 || c.givenName.isEmpty() || c.givenName.size() > 8)
            return false;
        children << c;
    }
    QList<Assignment> sets;
    for (const QJsonValue &v : doc[QStringLiteral("assignments")].toArray()) {
        const QJsonObject o = v.toObject();
        Assignment a;
        a.id = o[QStringLiteral("id")].toInt();
        a.classId = o[QStringLiteral("class")].toInt();
        if (o.contains(QStringLiteral("child")))
            a.childId = o[QStringLiteral("child")].toInt();
        a.setText = o[QStringLiteral("text")].toString();
        // An unparsable date gives an invalid QDateTime, which does not reject the cache.
        a.created = QDateTime::fromString(o[QStringLiteral("created")].toString(), Qt::ISODateWithMs);
        if (a.id <= 0)
            return false;
        sets << a;
    }
    *roster = children;
    *assignments = sets;
    return true;
}

// Its state is used only from the worker's slots and timers; results reach Classroom only through
// post.
class Classroom::Worker : public SchoolWorker<Classroom> {
public:
    Worker(const Config &config, const QString &cacheFile, int pollMs, Classroom *owner)
        : SchoolWorker(owner), config(config), cacheFile(cacheFile), pollMs(pollMs) {}

    // The probe is made here but started only once connect() has succeeded.
    void began() override {
        // A connection that died quietly (the server restarted) would take LISTEN with it
        // until the next poll: ask it a trivial question often enough to notice.
        probe = new QTimer(this);
        probe->setInterval(kProbeMs);
        QObject::connect(probe, &QTimer::timeout, this, [this] { checkAlive(); });
        timer->start(0);
    }

    // The probe is stopped first so no probe fires while the connection is being closed.
    void finishing() override {
        probe->stop();
        close();
    }

    void refresh() { timer->start(0); }

    // Kept until the rows have come: a pull asked for while the connection is down or dies
    // under it is made as soon as the worker is connected again.
    void pull(int childId) {
        // Removing before appending collapses repeats and moves the child to the back: pending [3,
        // 5] and pull(3) give [5, 3].
        pending.removeAll(childId);
        pending << childId;
        if (!open) {
            timer->start(0);
            return;
        }
        // When this fails, lost() keeps the unserved children pending for the next connect.
        if (!pullPending()) {
            lost();
            return;
        }
        // The assignments too, as at every choice of child.
        timer->start(0);
    }

private:
    static constexpr int kProbeMs = 2000;
    // Reconnects stay frequent: assignments reach a PC only over this connection, and a
    // school's server is back within seconds of a restart.
    static constexpr int kMaxBackoffMs = 5000;

    Config config;
    QString cacheFile;
    int pollMs;
    QTimer *probe = nullptr;
    const QString name = history::newConnectionName(u"school-classroom");
    bool open = false;
    // 0 means the last turn succeeded, so the next failure starts again at 1 s.
    int backoffMs = 0;
    QList<RosterChild> roster;
    QList<Assignment> assignments;
    // Makes the first successful fetch count as new even when both lists are empty, so the cache
    // is written and the owner told at least once.
    bool haveFetched = false;
    QList<int> pending; // children whose rows were asked for and have not come yet

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }

    // The notification handler is disconnected before the connection is removed, so a reconnect
    // adds exactly one handler. It does nothing harmful when already closed.
    void close() {
        if (open) {
            if (QSqlDriver *driver = db().driver())
                QObject::disconnect(driver, nullptr, this, nullptr);
            closeConnection(name);
        }
        open = false;
        if (probe)
            probe->stop();
    }

    // The connection failed: drop it and connect again soon.
    void lost() {
        close();
        setOnline(false);
        // Retries after a fixed 1 s; if that connect fails, turn() doubles this to 2 s.
        backoffMs = 1000;
        timer->start(backoffMs);
    }

    // Runs every kProbeMs while open; a closed handle or a failed "SELECT 1" counts as lost.
    void checkAlive() {
        if (!open)
            return;
        QSqlDatabase d = db();
        QSqlQuery q(d);
        if (!d.isOpen() || !q.exec(QStringLiteral("SELECT 1")))
            lost();
    }

    // Each pending pull in turn; false when the connection failed, with the rest still
    // pending.
    bool pullPending() {
        while (!pending.isEmpty()) {
            // The head is removed only after its rows are read, so a failure leaves it and those
            // behind it pending.
            const int childId = pending.first();
            QSqlDatabase d = db();
            if (!d.isOpen())
                return false;
            QSqlQuery q(d);
            q.setForwardOnly(true);
            // The second column is pc_time in epoch milliseconds plus the stored clock offset,
            // that is, the moment on the server's clock. Rows are ordered by that adjusted time,
            // with pc_login and pc_order breaking ties.
            q.prepare(QStringLiteral(
                "SELECT id, (extract(epoch FROM pc_time) * 1000)::bigint + clock_offset_ms, kind, "
                "operand1, operand2, operand3, signs, blank, answer, outcome, ms, number_range, "
                "time_limit, practice, assignment_id, typing, answer2, form, brackets, right_side "
                "FROM sumwick.answers WHERE child_id = ? "
                "ORDER BY pc_time + clock_offset_ms * interval '1 millisecond', pc_login, pc_order"));
            q.addBindValue(childId);
            if (!q.exec())
                return false;
            QList<history::Entry> rows;
            while (q.next()) {
                history::Entry e;
                e.uuid = q.value(0).toString();
                e.time = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong()).toLocalTime();
                readAnswerColumns(q, 2, e);
                // Every pulled row gets child 0; the child travels as childId in the signal.
                e.child = 0;
                rows << e;
            }
            pending.removeFirst();
            post([childId, rows](Classroom *o) { emit o->childRowsPulled(childId, rows); });
        }
        return true;
    }

    void setOnline(bool on) {
        // The check runs on the owner's side, so repeated setOnline(false) during backoff emits
        // onlineChanged only once.
        post([on](Classroom *o) {
            if (o->online_ == on)
                return;
            o->online_ = on;
            emit o->onlineChanged(on);
        });
    }

    // Opening, then a schema version equal to kSchemaVersion, then LISTEN; any failure after
    // opening closes the connection again. The probe starts only when all three steps have
    // succeeded.
    bool connect() {
        QSqlError error;
        if (!openConnection(config, name, &error))
            return false;
        open = true;
        const auto version = serverSchemaVersion(db(), &error);
        if (!version || *version != kSchemaVersion) {
            close();
            return false;
        }
        QSqlDriver *driver = db().driver();
        // A new assignment wakes this worker at once; the poll covers a lost notification.
        if (!driver->subscribeToNotification(channel)) {
            close();
            return false;
        }
        QObject::connect(driver, &QSqlDriver::notification, this,
                         [this](const QString &which, QSqlDriver::NotificationSource, const QVariant &) {
                             if (which == channel)
                                 timer->start(0);
                         });
        probe->start();
        return true;
    }

    void turn() override {
        if (!open && !connect()) {
            setOnline(false);
            // Waits grow 1, 2, 4, 5, 5 s, each scaled by 0.8 to 1.2: a 4 s step waits 3.2 to 4.8
            // s.
            backoffMs = backoffMs == 0 ? 1000 : qMin(backoffMs * 2, kMaxBackoffMs);
            timer->start(int(backoffMs * (0.8 + 0.4 * QRandomGenerator::global()->generateDouble())));
            return;
        }
        // Pending pulls ride on every successful fetch; success resets the backoff and schedules
        // the next poll after pollMs.
        if (!fetch() || !pullPending()) {
            lost();
            return;
        }
        backoffMs = 0;
        setOnline(true);
        timer->start(pollMs);
    }

    bool fetch() {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral(
                "SELECT c.id, c.class_id, cl.name, c.given_name, c.picture FROM sumwick.children c "
                "JOIN sumwick.classes cl ON cl.id = c.class_id ORDER BY cl.name, c.picture")))
            return false;
        QList<RosterChild> children;
        while (q.next())
            children << RosterChild{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toInt()};
        QSqlQuery a(db());
        a.setForwardOnly(true);
        if (!a.exec(QStringLiteral("SELECT id, class_id, child_id, set_text, created_at "
                                   "FROM sumwick.assignments ORDER BY id")))
            return false;
        QList<Assignment> sets;
        while (a.next()) {
            Assignment s;
            s.id = a.value(0).toInt();
            s.classId = a.value(1).toInt();
            if (!a.value(2).isNull())
                s.childId = a.value(2).toInt();
            s.setText = a.value(3).toString();
            s.created = a.value(4).toDateTime();
            sets << s;
        }
        // Lists are compared with the last fetch; the cache and the owner hear only of a change.
        const bool rosterNew = !haveFetched || children != roster;
        const bool setsNew = !haveFetched || sets != assignments;
        haveFetched = true;
        roster = children;
        assignments = sets;
        if (rosterNew || setsNew) {
            // QSaveFile writes to a temporary file and replaces the cache only on commit, so a
            // failed write leaves the old cache. The failure is only logged, and the owner still
            // gets the new lists.
            QDir().mkpath(QFileInfo(cacheFile).path());
            QSaveFile f(cacheFile);
            const QByteArray bytes = cacheBytes(roster, assignments);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                std::fprintf(stderr, "sumwick: class mode: cannot write %s\n", qPrintable(cacheFile));
            post([children, sets, rosterNew, setsNew](Classroom *o) {
                if (rosterNew) {
                    o->roster_ = children;
                    emit o->rosterChanged(children);
                }
                if (setsNew) {
                    o->assignments_ = sets;
                    emit o->assignmentsChanged(sets);
                }
            });
        }
        return true;
    }
};

// Registered so these lists can cross threads in queued signals.
Classroom::Classroom(QObject *parent) : QObject(parent) {
    qRegisterMetaType<QList<RosterChild>>();
    qRegisterMetaType<QList<Assignment>>();
    qRegisterMetaType<QList<history::Entry>>();
}

Classroom::~Classroom() {
    stop();
}

// The cache is loaded before the worker starts, so roster_ and assignments_ have values before any
// connection; no signal is emitted for them, and a rejected cache leaves them as they were.
void Classroom::start(const Config &config, const QString &cacheFile, int pollMs) {
    stop();
    QFile f(cacheFile);
    if (f.open(QIODevice::ReadOnly))
        readCache(f.readAll(), &roster_, &assignments_);
    startWorker(thread_, worker_, new Worker(config, cacheFile, pollMs, this), QStringLiteral("sumwick-school-classroom"));
}

// Does nothing when no worker runs; online_ is cleared without onlineChanged.
void Classroom::stop() {
    if (!thread_)
        return;
    stopWorker(thread_, worker_);
    online_ = false;
}

void Classroom::pullChild(int childId) {
    // Queued onto the worker's thread; nothing happens when no worker runs.
    if (Worker *w = worker_)
        QMetaObject::invokeMethod(w, [w, childId] { w->pull(childId); }, Qt::QueuedConnection);
}

void Classroom::refresh() {
    if (Worker *w = worker_)
        QMetaObject::invokeMethod(w, [w] { w->refresh(); }, Qt::QueuedConnection);
}

} // namespace sumwick::school
