/*
 * Gives a teacher's screen a database-backed view of one class, with all database work done on a
 * separate worker thread. Each public TeacherDesk method only queues a call to the Worker, and the
 * Worker sends its results back through post lambdas that set the desk's fields and emit its
 * signals. After openClass, a timer makes the worker read the class again on every turn. The first
 * read after opening takes every row. Later reads take only rows near a received_at watermark,
 * growing per-child tallies, then publish a ClassView. The desk drops any view whose class id no
 * longer matches classId_.
 */
#include "sumwick/school/teacherdesk.h"
#include "workerthread.h"

#include "sumwick/history/connectionname.h"
#include "sumwick/school/connection.h"
#include "sumwick/school/teacherqueries.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtConcurrent/QtConcurrentMap>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace sumwick::school {

// ---- the worker

class TeacherDesk::Worker : public SchoolWorker<TeacherDesk> {
public:
    // The clock is held by reference, so it must outlive the worker.
    Worker(TeacherDesk *owner, const engine::Clock &clock) : SchoolWorker(owner), clock(clock) {}

    void finishing() override {
        close();
        password.clear();
    }

    // Any earlier connection is closed first. On either failure the password is dropped and only
    // loginFailed is posted, so loggedIn_ and classes_ change only on success, inside the posted
    // lambda on the desk's side.
    void logIn(const Config &c, const QString &typed) {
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
        const auto classes = readClasses(db(), &error);
        if (!classes) {
            close();
            password.clear();
            const QString l = teacherLine(error);
            post([l](TeacherDesk *o) { emit o->loginFailed(l); });
            return;
        }
        const QList<TeacherClass> list = *classes;
        post([list](TeacherDesk *o) {
            o->loggedIn_ = true;
            o->classes_ = list;
            emit o->loggedIn(list);
        });
    }

    // Stopping the timer and zeroing classId keeps turn from reading again. The watermark and
    // recent ids stay as they are until openClass resets them.
    void logOut() {
        timer->stop();
        close();
        password.clear();
        classId = 0;
        rows.clear();
        members.clear();
    }

    // An invalid watermark makes the next read a full one, so the first turn here reads every row
    // of the new class.
    void openClass(int id, int ms) {
        classId = id;
        refreshMs = ms;
        rows.clear();
        members.clear();
        watermark = {};
        recent.clear();
        turn();
    }

    // One refresh: it always stops the timer first and restarts it at the end, so a manual refresh
    // also moves the next timed one.
    void turn() override {
        timer->stop();
        if (classId == 0)
            return;
        QString line;
        if (!open && !connectNow(&line)) {
            post([line](TeacherDesk *o) { emit o->readFailed(line); });
            // A failed connect retries no sooner than every 5 s; for example, refreshMs 3000 gives
            // 5000.
            timer->start(qMax(refreshMs, 5000));
            return;
        }
        QSqlError error;
        if (!read(&error)) {
            const QString l = teacherLine(error);
            // Only connection-kind errors drop the connection, so the next turn reconnects; other
            // errors keep it open.
            if (classify(error) == ErrorKind::Connection)
                close();
            post([l](TeacherDesk *o) { emit o->readFailed(l); });
        }
        timer->start(refreshMs);
    }

    // A change, then the view read again.
    void change(const std::function<std::optional<QString>(QSqlDatabase, QSqlError *)> &run) {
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

    // Unlike change and turn, a failed query here leaves the connection open.
    void count(int childId) {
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
    const engine::Clock &clock;
    // A connection name of this worker's own, which db() looks up.
    const QString name = history::newConnectionName(u"teacher");
    Config config;
    // It is kept so that connectNow can reconnect after close.
    QString password; // in memory for a reconnect only; dropped at log-out
    bool open = false;
    // It is added to the local clock in read; 0 when the measurement fails.
    qint64 offsetMs = 0;
    int classId = 0;
    // This is used until openClass sets the class's own rate.
    int refreshMs = 3000;
    QList<ClassMember> members;
    RowsByChild rows;
    QHash<int, history::MasteryGrid> grids;
    // Each child's grid counts, grown by the new rows at a refresh rather than made again
    // from the whole term.
    QHash<int, history::MasteryTally> tallies;
    // The class-wide counts, built again on a full read and grown by each added row otherwise.
    ClassTally tally;
    QDateTime watermark;   // the newest received_at seen
    QHash<QString, QDateTime> recent; // the rows received near the watermark, by id

    // false asks Qt not to open the connection on lookup; connectNow does the opening.
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }

    bool connectNow(QString *line) {
        QSqlError error;
        if (!openTeacherConnection(config, password, name, &error, line))
            return false;
        open = true;
        // The offset is measured again on every connect.
        const auto offset = measureClockOffset(db(), [this] { return clock.now(); }, &error);
        offsetMs = offset.value_or(0);
        return true;
    }

    void close() {
        if (open)
            closeConnection(name);
        open = false;
    }

    // Returns false on the first failed query, with error set and no field changed, since every
    // read comes before any assignment.
    bool read(QSqlError *error) {
        const QDateTime now = clock.now().addMSecs(offsetMs);
        const auto newMembers = readMembers(db(), classId, error);
        if (!newMembers)
            return false;
        // A roster changed (a child removed, moved): every row is read again.
        const bool full = !watermark.isValid() || *newMembers != members;
        // Rows of transactions still open when the last read ran come with an older
        // received_at: look back a minute, and skip the rows already here.
        const std::optional<QDateTime> since =
            full ? std::nullopt : std::optional(watermark.addSecs(-60));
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
            const auto today = readRows(db(), classId, from, error);
            const auto lasts = readLastAnswers(db(), classId, error);
            if (!today || !lasts)
                return false;
            // A child's last answer is added only when they have no row today.
            RowsByChild first = byChild(*today);
            for (const ClassRow &r : *lasts)
                if (!first.contains(r.entry.child))
                    first[r.entry.child] << r;
            ClassView v;
            v.classId = classId;
            v.now = now;
            v.members = *newMembers;
            v.roster = makeRoster(*newMembers, first, now);
            // With no grids given, this first map has no mastery yet; complete false marks the
            // view as partial.
            v.map = makeClassMap(*newMembers, {});
            v.setAside = *aside;
            v.complete = false;
            publish(v);
        }
        // Ids only where a row could come again (near the newest): a term's 200,000 ids
        // would cost the first look a good part of its time.
        std::optional<QDateTime> idsFrom;
        if (full) {
            const auto newest = newestReceived(db(), classId, error);
            if (!newest)
                return false;
            // Ids are asked for only from three minutes before the newest received_at.
            idsFrom = newest->addSecs(-180);
        }
        // since is nullopt on a full read, so every row comes back.
        const auto fresh = readRows(db(), classId, since, error, idsFrom);
        if (!fresh)
            return false;
        if (full) {
            // A full read rebuilds rows, grids, tallies and recent ids from scratch.
            rows = byChild(*fresh);
            grids.clear();
            tallies.clear();
            recent.clear();
            tally = tallyOf(rows);
        }
        QSet<int> changed;
        if (full) {
            for (const ClassMember &m : *newMembers)
                changed.insert(m.id);
        } else {
            QList<ClassRow> added;
            for (const ClassRow &r : *fresh)
                if (!r.entry.uuid.isEmpty() && !recent.contains(r.entry.uuid))
                    added << r;
            const RowsByChild more = byChild(added);
            for (auto it = more.cbegin(); it != more.cend(); ++it) {
                QList<ClassRow> &list = rows[it.key()];
                // It compares the first new row with the child's last kept row, e.g. last 10:05
                // and new 10:02 is out of order. Then the list is sorted and the tally dropped, to
                // be rebuilt from every row below. A child with no kept tally takes the same path.
                const bool inOrder = list.isEmpty() || it->first().entry.time >= list.last().entry.time;
                list += *it;
                for (const ClassRow &r : *it)
                    tally.add(r);
                if (inOrder && tallies.contains(it.key())) {
                    history::MasteryTally &t = tallies[it.key()];
                    for (const ClassRow &r : *it)
                        t.add(history::briefOf(r.entry));
                } else {
                    // A PC that was away sent older rows: this child's order is made again.
                    std::stable_sort(list.begin(), list.end(), [](const ClassRow &a, const ClassRow &b) {
                        // A stable sort keeps rows of equal time in the order they were added.
                        return a.entry.time < b.entry.time;
                    });
                    tallies.remove(it.key());
                }
                changed.insert(it.key());
            }
        }
        // The watermark only moves forward, to the largest received_at read.
        for (const ClassRow &r : *fresh)
            if (!watermark.isValid() || r.received > watermark)
                watermark = r.received;
        // With no rows at all, the watermark starts a minute back, so the next read is not full
        // and looks back from two minutes before now.
        if (!watermark.isValid())
            watermark = now.addSecs(-60);
        // Only the rows near the watermark can come again.
        const QDateTime keepFrom = watermark.addSecs(-120);
        for (const ClassRow &r : *fresh)
            if (!r.entry.uuid.isEmpty())
                recent.insert(r.entry.uuid, r.received);
        recent.removeIf([&](const auto &it) { return it.value() < keepFrom; });
        // members is replaced only after the full-read comparison above has used the old list.
        members = *newMembers;
        // The grids of the children with new rows, on every core: in a lesson that is most
        // of the class at every refresh.
        const QList<int> ids(changed.cbegin(), changed.cend());
        const RowsByChild &all = rows;
        const QHash<int, history::MasteryTally> &known = tallies;
        // A child's counts are made once from every row (a fact per row is the costly part),
        // then grown.
        const QList<std::pair<history::MasteryTally, history::MasteryGrid>> made = QtConcurrent::blockingMapped(
            ids, [&all, &known](int id) {
                const auto it = known.constFind(id);
                // A known tally is copied and only its grid made again; an unknown one is counted
                // from every row of the child.
                history::MasteryTally t = it != known.cend() ? *it : history::MasteryTally();
                if (it == known.cend())
                    for (const ClassRow &r : all.value(id))
                        t.add(history::briefOf(r.entry));
                history::MasteryGrid grid = t.grid();
                return std::pair{t, grid};
            });
        for (qsizetype i = 0; i < ids.size(); ++i) {
            tallies.insert(ids.at(i), made.at(i).first);
            grids.insert(ids.at(i), made.at(i).second);
        }
        // Rows of children who are no longer members are erased.
        for (auto it = rows.begin(); it != rows.end();)
            it = std::any_of(members.cbegin(), members.cend(), [&](const ClassMember &m) { return m.id == it.key(); })
                     ? std::next(it)
                     : rows.erase(it);

        ClassView v;
        v.classId = classId;
        v.now = now;
        v.members = members;
        v.roster = makeRoster(members, rows, now);
        v.map = makeClassMap(members, grids);
        // Assignment progress comes from the class-wide tally.
        v.assignments = makeProgress(*sets, members, tally);
        v.setAside = *aside;
        v.clocksOff = clocksOff(tally);
        v.rows = rows;
        for (const QList<ClassRow> &list : std::as_const(rows))
            v.rowCount += list.size();
        publish(v);
        return true;
    }

    // The class id is taken when posting. openClass and logOut change classId_ on the desk at
    // once, so a view of an older class is dropped on arrival.
    void publish(const ClassView &v) {
        const int id = classId;
        Worker *self = this;
        post([v, id, self](TeacherDesk *o) {
            if (o->classId_ != id)
                return;
            // The old view is swapped out and queued back to the worker's thread to be destroyed
            // there.
            ClassView old = std::exchange(o->view_, v);
            emit o->viewChanged(v);
            // The last view's rows may be theirs alone now: freed on the worker, not here.
            QMetaObject::invokeMethod(self, [old = std::move(old)] { Q_UNUSED(old) }, Qt::QueuedConnection);
        });
    }
};

// The metatypes are registered so ClassView and the class list can pass through queued signals.
TeacherDesk::TeacherDesk(const engine::Clock &clock, QObject *parent) : QObject(parent) {
    qRegisterMetaType<ClassView>();
    qRegisterMetaType<QList<TeacherClass>>();
    startWorker(thread_, worker_, new Worker(this, clock), QStringLiteral("sumwick-teacher"));
}

// stopWorker stops the worker, after which finishing drops its connection and password.
TeacherDesk::~TeacherDesk() {
    stopWorker(thread_, worker_);
}

// config and password are copied into the queued lambda.
void TeacherDesk::logIn(const Config &config, const QString &password) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w, config, password] { w->logIn(config, password); }, Qt::QueuedConnection);
}

// The desk's state is cleared at once on the caller's side. The worker's clean-up runs later, in
// queue order.
void TeacherDesk::logOut() {
    loggedIn_ = false;
    classes_.clear();
    classId_ = 0;
    view_ = {};
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w] { w->logOut(); }, Qt::QueuedConnection);
}

// classId_ is set before queuing, so views still in flight for the previous class are dropped.
void TeacherDesk::openClass(int classId, int refreshMs) {
    classId_ = classId;
    view_ = {};
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w, classId, refreshMs] { w->openClass(classId, refreshMs); },
                              Qt::QueuedConnection);
}

// The refresh runs as soon as the worker reaches it, and the timer is restarted from then.
void TeacherDesk::refresh() {
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w] { w->turn(); }, Qt::QueuedConnection);
}

// The class id is taken when called; an empty children list gives the whole-class message.
void TeacherDesk::assign(const QList<int> &children, const QString &setText) {
    Worker *w = worker_;
    const int cls = classId_;
    QMetaObject::invokeMethod(
        w, [w, cls, children, setText] {
            // The inner lambda can capture by reference because change calls it before returning.
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!assignSet(db, cls, children, setText, e))
                    return std::nullopt;
                return children.isEmpty() ? QStringLiteral("已布置给全班")
                                          : QStringLiteral("已布置给 %1 个孩子").arg(children.size());
            });
        },
        Qt::QueuedConnection);
}

// The message shows the trimmed name.
void TeacherDesk::addChild(const QString &name, int picture) {
    Worker *w = worker_;
    const int cls = classId_;
    QMetaObject::invokeMethod(
        w, [w, cls, name, picture] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                if (!school::addChild(db, cls, name, picture, e))
                    return std::nullopt;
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
                return QStringLiteral("已转到别的班");
            });
        },
        Qt::QueuedConnection);
}

// The result arrives through counted, and a failure through done(false, ...).
void TeacherDesk::countAnswers(int childId) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(w, [w, childId] { w->count(childId); }, Qt::QueuedConnection);
}

// expected is passed on to removeChild as it stands. The count that removeChild returns goes into
// the message.
void TeacherDesk::removeChild(int childId, qint64 expected) {
    Worker *w = worker_;
    QMetaObject::invokeMethod(
        w, [w, childId, expected] {
            w->change([&](QSqlDatabase db, QSqlError *e) -> std::optional<QString> {
                const auto n = school::removeChild(db, childId, expected, e);
                if (!n)
                    return std::nullopt;
                return QStringLiteral("已删除，连同 %1 条答题记录").arg(*n);
            });
        },
        Qt::QueuedConnection);
}

} // namespace sumwick::school
