/*
 * Drives a seeded fault-injection run against a school deployment. It sets up a PostgreSQL server
 * with one class, one room, its children and a teacher, plus several PC agent processes, each
 * reaching the server only through its own loopback Relay. makePlan turns the seed into a
 * time-sorted list of Steps, and Run pumps the Qt event loop up to each step's time and executes
 * it. Meanwhile the agents report over stdout lines, which heard records as acks, merges, arrivals
 * and sender status. After the plan, quietPhase heals every fault, waits for outboxes to empty and
 * has each PC choose every child again; check then compares the server's rows, each PC's SQLite
 * history, the teacher's view and the recorded times against deadlines measured from each PC's
 * connected windows, filling the Result that run returns.
 */
#include "faultrun.h"

#include "pgserver.h"
#include "sumwick/school/connection.h"
#include "sumwick/school/teacher.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/practicesetfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace sumwick::school::faultrun {

namespace {

using test::PgServer;

// Sentinel for "no time": an unset deadline, a choice never superseded, or no chunk waiting in
// Relay::pass.
constexpr qint64 kNever = std::numeric_limits<qint64>::max();
// The classroom tries again at most 5 s (with a fifth of jitter) after a failure, so an
// assignment or a pull waits at most that long beyond the PC being connected again.
qint64 backoffSlack(qint64 gapMs) {
    // The slack is the outage plus a quarter, capped: a 2000 ms gap gives 2500 ms, a 4000 ms gap
    // 5000 ms, and any gap from 4800 ms up gives 6000 ms.
    return qMin<qint64>(6000, gapMs * 5 / 4);
}

// Formats milliseconds with one decimal, so 1234 becomes "1.2 s"; used in every log line and
// anomaly.
QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// ---------------------------------------------------------------- the link of one PC

// A loopback relay between one PC and the server. It can refuse the PC for a while (cut),
// drop what is open (reset), hold every chunk back by some milliseconds (delay), and once
// lose the server's reply to a COMMIT: armed, it drops the first chunk towards the PC seen
// after the server's count of the PC's rows has grown, and aborts both sides.
class Relay : public QObject {
public:
    // target is the server's port. rowsOnServer returns the server's count of this PC's answer
    // rows, or nothing when it cannot be read, and is only asked while a reply loss is armed.
    Relay(int target, std::function<std::optional<qint64>()> rowsOnServer)
        : target(target), rowsOnServer(std::move(rowsOnServer)) {
        // Port 0 lets the system choose a free loopback port, which port() then reports for the
        // PC's configuration.
        listener.listen(QHostAddress::LocalHost, 0);
        connect(&listener, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    // Destroying the relay drops every open link, so no relayed connection outlives it.
    ~Relay() override { reset(); }

    int port() const { return listener.serverPort(); }
    bool isCut() const { return cut; }

    // Cutting also drops the links already open, so the PC loses its current connections and not
    // only new ones; clearing the cut just lets new connections through again.
    void setCut(bool on) {
        cut = on;
        if (on)
            reset();
    }
    // The delay is stamped on each chunk as it is queued, so a change affects only chunks that
    // arrive afterwards.
    void setDelay(int ms) { delayMs = ms; }
    // Iterates over a copy and skips links already deleted (their QPointer is null); unlike a cut,
    // the PC may reconnect at once.
    void reset() {
        const auto open = links;
        for (const QPointer<Link> &l : open)
            if (l)
                l->drop();
        links.clear();
    }
    // True when armed; false when the server's count could not be read.
    bool armLoseReply() {
        // The baseline is the count at arming. The loss fires on the first server chunk seen once
        // the count is above it, which tells a reply following a committed insert apart from
        // earlier traffic.
        const auto now = rowsOnServer();
        if (!now)
            return false;
        baseline = *now;
        armed = true;
        return true;
    }
    void disarm() { armed = false; }
    // Counts losses over the relay's life; Run compares it with the value saved at the LoseReply
    // step to tell whether this arming lost a reply.
    int repliesLost = 0;

private:
    // Both sockets of one connection, with what waits to be passed on each way.
    struct Link : QObject {
        // Both sockets are children of the Link, so deleting the Link deletes them too.
        QTcpSocket *client = nullptr;
        QTcpSocket *up = nullptr;
        // Queues of (due time on clock, bytes) in arrival order: toUp goes to the server, toClient
        // to the PC.
        QList<std::pair<qint64, QByteArray>> toUp, toClient;
        // Single-shot timer set for the earliest chunk that pass found not yet due.
        QTimer flush;
        QElapsedTimer clock;
        // Set by drop or close, so later signals, such as the disconnected an abort emits, do
        // nothing more.
        bool dropped = false;
        // Both sides at once, what waits lost.
        void drop() {
            // Aborting both sockets loses anything queued or unwritten, which is what a reset or a
            // lost reply needs.
            if (dropped)
                return;
            dropped = true;
            flush.stop();
            up->abort();
            client->abort();
            deleteLater();
        }
        // One side closed: the other gets what was on its way, then the end.
        void close() {
            // Everything still queued is written at once, ignoring its due time, but only to
            // sockets that are connected; bytes for a server socket that never connected are lost.
            if (dropped)
                return;
            dropped = true;
            flush.stop();
            for (const auto &[due, bytes] : toClient)
                if (client->state() == QAbstractSocket::ConnectedState)
                    client->write(bytes);
            for (const auto &[due, bytes] : toUp)
                if (up->state() == QAbstractSocket::ConnectedState)
                    up->write(bytes);
            toClient.clear();
            toUp.clear();
            client->disconnectFromHost();
            up->disconnectFromHost();
            // Two seconds give the graceful disconnects time to flush before the Link and its
            // sockets are deleted.
            QTimer::singleShot(2000, this, &QObject::deleteLater);
        }
    };

    QTcpServer listener;
    int target;
    std::function<std::optional<qint64>()> rowsOnServer;
    // Weak pointers, so links deleted by drop or close show up as null and are pruned on the next
    // accept.
    QList<QPointer<Link>> links;
    bool cut = false;
    int delayMs = 0;
    bool armed = false;
    qint64 baseline = 0;

    // Takes every pending connection; while cut, each is aborted right away, so the PC sees its
    // connection fail.
    void accept() {
        while (QTcpSocket *client = listener.nextPendingConnection()) {
            if (cut) {
                client->abort();
                client->deleteLater();
                continue;
            }
            // The Link is owned by the relay and the PC's socket by the Link, so deleting the
            // relay removes everything left.
            auto *link = new Link;
            link->setParent(this);
            client->setParent(link);
            link->client = client;
            link->up = new QTcpSocket(link);
            link->clock.start();
            link->flush.setSingleShot(true);
            links << link;
            // Forgets links that have already deleted themselves, keeping the list from growing
            // over a long run.
            links.removeIf([](const QPointer<Link> &l) { return !l; });
            // The upstream connect is asynchronous; the PC's bytes wait in toUp until connected
            // fires and pass sends them.
            link->up->connectToHost(QHostAddress::LocalHost, quint16(target));
            connect(&link->flush, &QTimer::timeout, link, [this, link] { pass(link); });
            connect(client, &QTcpSocket::readyRead, link, [this, link] {
                queue(link, link->toUp, link->client->readAll());
            });
            connect(link->up, &QTcpSocket::connected, link, [this, link] { pass(link); });
            connect(link->up, &QTcpSocket::readyRead, link, [this, link] {
                const QByteArray bytes = link->up->readAll();
                // While armed, every chunk from the server costs one count query on the teacher's
                // connection; if the count cannot be read, the chunk is passed on.
                if (armed) {
                    const auto rows = rowsOnServer();
                    if (rows && *rows > baseline) {
                        armed = false;
                        ++repliesLost;
                        // Dropping the whole link, not just the chunk, leaves the PC with a broken
                        // connection after its COMMIT, so it cannot know its rows were stored.
                        link->drop();
                        return;
                    }
                }
                queue(link, link->toClient, bytes);
            });
            // Either side ending, or an error on the server side, closes the link the graceful
            // way.
            connect(client, &QTcpSocket::disconnected, link, [link] { link->close(); });
            connect(link->up, &QTcpSocket::disconnected, link, [link] { link->close(); });
            connect(link->up, &QTcpSocket::errorOccurred, link, [link] { link->close(); });
        }
    }

    // Empty reads and ended links are ignored. The chunk falls due delayMs from now and pass is
    // tried at once, so with no delay it goes straight through.
    void queue(Link *link, QList<std::pair<qint64, QByteArray>> &to, const QByteArray &bytes) {
        if (link->dropped || bytes.isEmpty())
            return;
        const qint64 now = link->clock.elapsed();
        to << std::pair{now + delayMs, bytes};
        pass(link);
    }

    // Passes on what is due, in order, and comes back for the rest.
    void pass(Link *link) {
        // A link being dropped or closed sends nothing more.
        if (link->dropped)
            return;
        const qint64 now = link->clock.elapsed();
        qint64 next = kNever;
        // Sends from the front only, so a chunk queued under a shorter delay still waits behind an
        // earlier one and byte order is kept; chunks for the server also wait while its socket is
        // not connected.
        const auto out = [&](QList<std::pair<qint64, QByteArray>> &q, QTcpSocket *to) {
            while (!q.isEmpty() && q.first().first <= now &&
                   (to != link->up || link->up->state() == QAbstractSocket::ConnectedState)) {
                to->write(q.first().second);
                q.removeFirst();
            }
            // Only a head that is not yet due sets the timer; a due head held back by an
            // unconnected server socket waits for the connected signal instead.
            if (!q.isEmpty() && q.first().first > now)
                next = qMin(next, q.first().first);
        };
        out(link->toUp, link->up);
        out(link->toClient, link->client);
        // next is later than now here, so the timer interval is positive.
        if (next != kNever)
            link->flush.start(int(next - now));
    }
};

// ---------------------------------------------------------------- the plan

enum class Op {
    // Choose, Answer and Assign are the classroom's own actions; the rest are faults and their
    // healing, each turned into one call by Run::execute.
    Choose, Answer, Assign,
    ServerStop, ServerStart, Terminate,
    Cut, Uncut, Delay, Undelay, Reset, LoseReply, Disarm,
    Kill, Restart,
};

struct Step {
    // Milliseconds from the moment every PC was first online with its roster, not from process
    // start.
    qint64 at = 0;
    Op op = Op::Answer;
    // Index into the PCs, or -1 for steps of the server or the teacher.
    int pc = -1;
    int child = -1;  // index into the class's children
    int n = 0;       // answers, milliseconds of delay
    bool flag = false; // stop: immediate; assign: one child; kill: mid-burst; choose: after the lost reply
};

// Builds a Step in one expression so makePlan can chain steps with <<.
Step step(qint64 at, Op op, int pc = -1, int child = -1, int n = 0, bool flag = false) {
    Step s;
    s.at = at;
    s.op = op;
    s.pc = pc;
    s.child = child;
    s.n = n;
    s.flag = flag;
    return s;
}

QString describe(const Step &s) {
    // PCs and children are shown counted from 1, so PC index 0 reads as pc1.
    const QString pc = QStringLiteral("pc%1").arg(s.pc + 1);
    switch (s.op) {
    case Op::Choose: return QStringLiteral("child %1 chooses at %2").arg(s.child + 1).arg(pc);
    case Op::Answer: return QStringLiteral("%1 answers %2").arg(pc).arg(s.n);
    case Op::Assign:
        return s.flag ? QStringLiteral("teacher assigns a set to child %1").arg(s.child + 1)
                      : QStringLiteral("teacher assigns a set to the class");
    case Op::ServerStop: return s.flag ? QStringLiteral("server crashes") : QStringLiteral("server stops");
    case Op::ServerStart: return QStringLiteral("server starts");
    case Op::Terminate: return QStringLiteral("%1's backends terminated").arg(pc);
    case Op::Cut: return QStringLiteral("%1's link cut").arg(pc);
    case Op::Uncut: return QStringLiteral("%1's link back").arg(pc);
    case Op::Delay: return QStringLiteral("%1's link slowed by %2 ms").arg(pc).arg(s.n);
    case Op::Undelay: return QStringLiteral("%1's link at full speed").arg(pc);
    case Op::Reset: return QStringLiteral("%1's link reset").arg(pc);
    case Op::LoseReply: return QStringLiteral("%1's next COMMIT reply to be lost").arg(pc);
    case Op::Disarm: return QStringLiteral("%1's reply loss disarmed").arg(pc);
    case Op::Kill: return QStringLiteral("%1 killed%2").arg(pc, s.flag ? QStringLiteral(" mid-burst") : QString());
    case Op::Restart: return QStringLiteral("%1 restarted").arg(pc);
    }
    return {};
}

// The fault kinds makePlan deals from its shuffled deck. Stop and Crash differ only in how the
// server is stopped; Kill and KillMidBurst differ only in whether a burst of answers goes first.
enum class Fault { Stop, Crash, Terminate, Cut, Delay, Reset, LoseReply, Kill, KillMidBurst };

// The whole run's operations from the seed: a model of the room (who sits where, which PC is
// down, whether the server is) keeps them possible; nothing real is looked at.
QList<Step> makePlan(QRandomGenerator &rng, const Options &o) {
    // seat[pc] is the child index sitting at a PC and at[child] the PC a child sits at, both -1
    // when none; seatChild keeps them each other's inverse.
    QList<Step> plan;
    QList<int> seat(o.pcs, -1), at(o.children, -1);
    // Each busy time is when that PC, child, link or the server may next be given a step, so
    // faults that need a quiet stretch do not overlap.
    QList<qint64> pcBusy(o.pcs, 0), childBusy(o.children, 0), linkBusy(o.pcs, 0);
    qint64 serverBusy = 0;
    // A shuffled bag of faults drawn one at a time; a fault that cannot run yet goes to its back
    // and is drawn again later.
    QList<Fault> deck;
    // A length in [low, maxOutageMs); with maxOutageMs at most low + 1 it is exactly low. With low
    // 500 and a maximum of 8000 it lies between 500 and 7999 ms.
    const auto outage = [&](int low) { return qint64(low + int(rng.bounded(qMax(1, o.maxOutageMs - low)))); };
    // Unseats whoever sat at the PC and takes the child from any PC it sat at before, then records
    // the choice.
    const auto seatChild = [&](qint64 t, int pc, int child) {
        if (seat[pc] >= 0)
            at[seat[pc]] = -1;
        if (at[child] >= 0)
            seat[at[child]] = -1;
        seat[pc] = child;
        at[child] = pc;
        plan << step(t, Op::Choose, pc, child);
    };
    // A PC is free when it is not busy, is seated if that is asked for, and its seated child is
    // not busy either.
    const auto freePcs = [&](qint64 t, bool seated) {
        QList<int> out;
        for (int p = 0; p < o.pcs; ++p)
            if (pcBusy[p] <= t && (!seated || seat[p] >= 0) && (seat[p] < 0 || childBusy[seat[p]] <= t))
                out << p;
        return out;
    };
    // Precondition: from is not empty; every caller checks this first.
    const auto pick = [&](const QList<int> &from) { return from.at(int(rng.bounded(from.size()))); };

    // The first PCs each get the child of the same index, 50 ms apart, starting 300 ms into the
    // run.
    qint64 t = 300;
    for (int p = 0; p < o.pcs && p < o.children; ++p)
        seatChild(t + 50 * p, p, p);
    t += 500;
    while (t < o.runMs) {
        // Events come 150 to 899 ms apart until runMs. Follow-up steps, such as a restart, may
        // fall after runMs and are still executed.
        t += 150 + rng.bounded(750);
        // Out of 100: 50 answer bursts, 8 new seatings, 8 assignments and 34 faults.
        const int roll = int(rng.bounded(100));
        if (roll < 50) {
            const QList<int> pcs = freePcs(t, true);
            // A burst of 1 to 6 answers at a seated, free PC; none when no PC qualifies.
            if (!pcs.isEmpty())
                plan << step(t, Op::Answer, pick(pcs), -1, 1 + int(rng.bounded(6)));
        } else if (roll < 58) {
            QList<int> kids;
            // A child can move only when neither it nor the PC it sits at is busy.
            for (int c = 0; c < o.children; ++c)
                if (childBusy[c] <= t && (at[c] < 0 || pcBusy[at[c]] <= t))
                    kids << c;
            const QList<int> pcs = freePcs(t, false);
            if (kids.isEmpty() || pcs.isEmpty())
                continue;
            const int child = pick(kids), pc = pick(pcs);
            seatChild(t, pc, child);
        } else if (roll < 66) {
            // No assignment is planned during a server outage; it is skipped, not retried.
            if (t < serverBusy)
                continue;
            const bool one = rng.bounded(4) == 0;
            // One assignment in four goes to a single random child, the rest to the whole class.
            plan << step(t, Op::Assign, -1, one ? int(rng.bounded(o.children)) : -1, 0, one);
        } else {
            if (deck.isEmpty()) {
                // LoseReply appears twice, so each full deck deals it twice as often as any other
                // fault.
                deck = {Fault::Stop, Fault::Crash, Fault::Terminate, Fault::Cut, Fault::Delay,
                        Fault::Reset, Fault::LoseReply, Fault::LoseReply, Fault::Kill, Fault::KillMidBurst};
                // A Fisher-Yates shuffle driven by the seeded generator, so the same seed gives
                // the same order.
                for (qsizetype i = deck.size() - 1; i > 0; --i)
                    deck.swapItemsAt(i, qsizetype(rng.bounded(int(i + 1))));
            }
            const Fault f = deck.takeFirst();
            // The PC for Terminate, Cut, Delay and Reset; LoseReply and both kills pick their own
            // among free PCs.
            const int pc = int(rng.bounded(o.pcs));
            switch (f) {
            case Fault::Stop:
            case Fault::Crash: {
                if (t < serverBusy) {
                    deck << f;
                    break;
                }
                // The outage lasts at least 500 ms. An assignment follows 500 to 2999 ms after the
                // restart, and no other server step is planned until 2 s after it.
                const qint64 d = outage(500);
                // The teacher, not knowing, assigns while the PCs find the server again.
                plan << step(t, Op::ServerStop, -1, -1, 0, f == Fault::Crash)
                     << step(t + d, Op::ServerStart)
                     << step(t + d + 500 + rng.bounded(2500), Op::Assign);
                serverBusy = t + d + 2000;
                break;
            }
            case Fault::Terminate:
                // Terminating backends during a server outage is dropped, not put back in the
                // deck.
                if (t >= serverBusy)
                    plan << step(t, Op::Terminate, pc);
                break;
            case Fault::Cut:
            case Fault::Delay: {
                // One fault on a link at a time; a busy link sends the fault back to the deck.
                if (t < linkBusy[pc]) {
                    deck << f;
                    break;
                }
                const qint64 d = outage(300);
                // A Cut is healed by Uncut, and a Delay of 30 to 399 ms by Undelay, after the same
                // outage; the link then stays busy 500 ms more.
                if (f == Fault::Cut)
                    plan << step(t, Op::Cut, pc) << step(t + d, Op::Uncut, pc);
                else
                    plan << step(t, Op::Delay, pc, -1, 30 + int(rng.bounded(370))) << step(t + d, Op::Undelay, pc);
                linkBusy[pc] = t + d + 500;
                break;
            }
            case Fault::Reset:
                // A reset is skipped, not retried, while the link is under a cut or delay.
                if (t >= linkBusy[pc])
                    plan << step(t, Op::Reset, pc);
                break;
            case Fault::LoseReply: {
                // A burst whose COMMIT reply is lost, and the same child back at the picker
                // while the sender waits to try again: the pull brings rows this PC has
                // not marked sent.
                const QList<int> pcs = freePcs(t, true);
                // The disarm comes 4 s later and must fall inside the run; otherwise this draw is
                // dropped.
                if (t + 4000 > o.runMs)
                    break;
                const int p = pcs.isEmpty() ? -1 : pick(pcs);
                if (p < 0 || t < serverBusy || t < linkBusy[p]) {
                    deck << f; // after the outage in hand
                    break;
                }
                // freePcs with seated set guarantees a child here.
                const int child = seat[p];
                // Arms at t and sends 1 to 3 answers 50 ms later. At t + 100 the same child is
                // chosen again with the flag set, so execute waits for the loss, and the relay is
                // disarmed at t + 4000.
                plan << step(t, Op::LoseReply, p) << step(t + 50, Op::Answer, p, -1, 1 + int(rng.bounded(3)))
                     << step(t + 100, Op::Choose, p, child, 0, true) << step(t + 4000, Op::Disarm, p);
                linkBusy[p] = t + 4500;
                // The PC and its child stay out of other steps for 800 ms, the link for 4.5 s, the
                // server for at least 1.5 s.
                pcBusy[p] = childBusy[child] = t + 800;
                serverBusy = qMax(serverBusy, t + 1500);
                break;
            }
            case Fault::Kill:
            case Fault::KillMidBurst: {
                // A mid-burst kill needs a seated PC, so the burst has a child to answer for.
                const QList<int> pcs = freePcs(t, f == Fault::KillMidBurst);
                if (pcs.isEmpty())
                    break;
                const int p = pick(pcs);
                const int child = seat[p];
                qint64 k = t;
                if (f == Fault::KillMidBurst) {
                    // 10 to 17 answers, then the kill 80 to 329 ms later, while some of them may
                    // still be on the way.
                    plan << step(t, Op::Answer, p, -1, 10 + int(rng.bounded(8)));
                    k = t + 80 + rng.bounded(250);
                }
                // The restart comes at least 300 ms after the kill and before min(maxOutageMs,
                // 15000); with a maximum of 8000 ms that is 300 to 7999 ms after.
                const qint64 back = k + 300 + rng.bounded(qMax(1, qMin(o.maxOutageMs, 15000) - 300));
                plan << step(k, Op::Kill, p, -1, 0, f == Fault::KillMidBurst) << step(back, Op::Restart, p);
                // The child waits and sits down again at the same PC.
                seat[p] = -1;
                if (child >= 0) {
                    at[child] = -1;
                    // The child sits down again 300 to 1199 ms after the restart; PC and child
                    // stay busy until 1 ms past that.
                    const qint64 again = back + 300 + rng.bounded(900);
                    seatChild(again, p, child);
                    childBusy[child] = again + 1;
                    pcBusy[p] = again + 1;
                } else {
                    // A PC with no child is busy only until just after its restart.
                    pcBusy[p] = back + 1;
                }
                break;
            }
            }
        }
    }
    // Follow-up steps were added out of time order; a stable sort puts them in time while keeping
    // the written order of steps at the same time.
    std::stable_sort(plan.begin(), plan.end(), [](const Step &a, const Step &b) { return a.at < b.at; });
    return plan;
}

// ---------------------------------------------------------------- one PC process

struct Pc {
    // index is the PC's position in both Run::pcs and Run::relays.
    int index = 0;
    QString login, folder, ini;
    qint64 skewMs = 0;
    QProcess *process = nullptr;
    // Stdout bytes after the last newline, kept until the rest of the line comes.
    QByteArray partial;
    bool alive = false;
    bool stopping = false; // killed or told to quit: its end is no news
    // Counts starts of the process, the first included.
    int life = 0;
    // Count from the last roster line, -1 until one arrives in this life.
    int rosterSize = -1;
    QString senderState;
    // Answers waiting to be sent, as the last status or sender line said; -1 until then.
    int waiting = -1;
    qint64 idleAt = -1;   // when it said no more answers come
    qint64 statusAt = -1; // when its last status reply came
    // Alternating (time, connected) entries, each recorded only when the state changes; verdict
    // reads the connected windows from them.
    QList<std::pair<qint64, bool>> connected; // when the orchestrator's view changed
};

// Stored in Run::acks under the answer's uuid, from an "answered" line; child is the server's id
// the PC reported.
struct Ack {
    int pc = 0;
    int child = 0;
    int assignment = 0;
    qint64 at = 0;
};

struct Choice {
    int pc = 0;
    int child = 0; // the server's id
    qint64 at = 0;
    // When the PC said it merged this child; -1 until then.
    qint64 merged = -1;
    // When a later choice at the same PC, or a kill of it, replaced this one; check leaves a
    // choice unjudged when its deadline falls after this.
    qint64 superseded = kNever;
    // Made in the quiet phase, and marked as such in anomalies.
    bool quiet = false;
};

struct Made {
    // The assignment id the server returned.
    int id = 0;
    qint64 at = 0;
    QString to;
    // First arrival only; a later "assignments" line from the same PC does not move it.
    QHash<int, qint64> arrived; // pc -> when its classroom first had it
};

// ---------------------------------------------------------------- the run

class Run {
public:
    // The generator is seeded once, so the PC clock skews and then the plan are drawn in the same
    // order and come out the same for the same seed and options.
    explicit Run(const Options &o) : o(o), rng(o.seed), server(true) {}

    // Every return goes through finish, so processes, relays and the server are torn down and the
    // summary logged on every path.
    Result go() {
        result.seed = o.seed;
        say(QStringLiteral("fault run, seed %1: %2 PCs, %3 children, %4 of faults, outages up to %5")
                .arg(o.seed)
                .arg(o.pcs)
                .arg(o.children)
                .arg(seconds(o.runMs), seconds(o.maxOutageMs)));
        if (!setUp())
            return finish();
        plan = makePlan(rng, o);
        clock.start();
        for (Pc &pc : pcs)
            startPc(pc);
        // Up to 30 s for every PC to report a roster of all the class's children and an online
        // sender before any step runs.
        if (!waitFor([&] {
                for (const Pc &pc : pcs)
                    if (pc.rosterSize != o.children || pc.senderState != QLatin1String("online"))
                        return false;
                return true;
            }, 30000)) {
            result.failure = QStringLiteral("the PCs did not come online with the roster");
            return finish();
        }
        // Plan times count from this moment. A step that comes late, for example after a wait in
        // execute, runs at once, because pump returns when its time has passed.
        const qint64 base = clock.elapsed();
        for (const Step &s : plan) {
            pump(base + s.at);
            execute(s);
        }
        // Lets the last steps play out to the end of the run before the healing starts.
        pump(base + o.runMs);
        quietPhase();
        check();
        return finish();
    }

private:
    Options o;
    QRandomGenerator rng;
    PgServer server;
    QTemporaryDir dir;
    Result result;
    QList<Step> plan;
    QList<Pc> pcs;
    std::vector<std::unique_ptr<Relay>> relays;
    // Filled in setup order, so a Step's child index maps to the server id here.
    QList<int> kids; // the server's ids of the class's children
    int classId = 0;
    Config teacher;
    // A unique connection name, so several runs in one process do not share a QSqlDatabase
    // connection.
    QString teacherDb = QStringLiteral("faultrun-teacher-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool teacherOpen = false;
    QElapsedTimer clock;
    // Keyed by answer uuid; a repeated "answered" line for the same uuid replaces the earlier ack.
    QHash<QString, Ack> acks;
    QList<Choice> choices;
    QList<Made> made;
    // Numbers practice sets from 1; it also decides which kind each set has.
    int setNumber = 0;

    // Goes to the caller's log function when one is given, else to stdout, flushed at once so
    // lines appear as they happen.
    void say(const QString &line) {
        if (o.log) {
            o.log(line);
            return;
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    // Keeps the line in the result and prints it with the seed, so the run can be repeated.
    void anomaly(const QString &what, qint64 at) {
        const QString line = QStringLiteral("%1, at t=%2").arg(what, seconds(at));
        result.anomalies << line;
        say(QStringLiteral("ANOMALY seed %1: ").arg(o.seed) + line);
    }

    // PCs still running, such as one that ignored quit, are killed here; each QProcess is deleted
    // either way.
    Result finish() {
        for (Pc &pc : pcs)
            if (pc.process) {
                pc.process->kill();
                pc.process->waitForFinished(3000);
                delete pc.process;
                pc.process = nullptr;
            }
        // Destroying the relays drops every open link.
        relays.clear();
        closeTeacher();
        if (server.isRunning())
            server.stop(QStringLiteral("immediate"));
        if (!result.failure.isEmpty())
            say(QStringLiteral("seed %1: the run failed: %2").arg(o.seed).arg(result.failure));
        say(QStringLiteral("seed %1: operations: %2").arg(o.seed).arg(counts(result.operations)));
        say(QStringLiteral("seed %1: faults: %2").arg(o.seed).arg(counts(result.faults)));
        say(QStringLiteral("seed %1: anomalies: %2").arg(o.seed).arg(result.anomalies.size()));
        return result;
    }

    // ---- setting up

    bool setUp() {
        // Needs a valid temporary folder and a started, initialised server; the server's own error
        // is reported if either step fails.
        if (!dir.isValid() || !server.start() || !server.init()) {
            result.failure = QStringLiteral("no server: ") + server.error();
            return false;
        }
        const QString cls = QStringLiteral("四年级2班");
        bool ok = true;
        // Each setup step runs only while the previous ones succeeded; add-child prints the new
        // child's server id, which goes into kids.
        server.setup({QStringLiteral("add-class"), cls}, {}, &ok);
        if (ok)
            server.setup({QStringLiteral("add-room"), QStringLiteral("机房"), cls}, {}, &ok);
        for (int c = 0; ok && c < o.children; ++c)
            kids << server.setup({QStringLiteral("add-child"), cls, QStringLiteral("孩子%1").arg(c + 1),
                                  QString::number(c + 1)}, {}, &ok).trimmed().toInt();
        // The class is the only one created, so its id is the single value the query returns.
        classId = server.admin(QStringLiteral("SELECT id FROM sumwick.classes"), &ok).toInt();
        if (ok)
            teacher = server.addTeacher(QStringLiteral("teacher"), {cls}, &ok);
        if (!ok) {
            result.failure = QStringLiteral("setup: ") + server.error();
            return false;
        }
        for (int p = 0; p < o.pcs; ++p) {
            Pc pc;
            pc.index = p;
            // Logins pc01, pc02 and so on, zero-padded to two digits.
            pc.login = QStringLiteral("pc%1").arg(p + 1, 2, 10, QLatin1Char('0'));
            const Config direct = server.addPc(QStringLiteral("机房"), pc.login, &ok);
            if (!ok) {
                result.failure = QStringLiteral("add-pc: ") + server.error();
                return false;
            }
            const QString login = pc.login;
            // Each relay counts rows of its own PC's login through Run's teacher connection.
            relays.push_back(std::make_unique<Relay>(server.port(), [this, login] { return rowsOf(login); }));
            // The PC knows the server by its relay only.
            const Config c = server.configFor(pc.login, PgServer::passwordOf(direct), relays.back()->port());
            pc.folder = dir.filePath(pc.login);
            pc.ini = pc.folder + QStringLiteral("/school.ini");
            QDir().mkpath(pc.folder);
            QFile ini(pc.ini);
            if (!ini.open(QIODevice::WriteOnly)) {
                result.failure = QStringLiteral("cannot write ") + pc.ini;
                return false;
            }
            // The agent's configuration, written fresh in the PC's own folder under the temporary
            // directory.
            ini.write(QStringLiteral("[school]\nhost=%1\nport=%2\ndatabase=%3\nlogin=%4\nca_file=%5\npassword_file=%6\n")
                          .arg(c.host)
                          .arg(c.port)
                          .arg(c.database, c.login, c.caFile, c.passwordFile)
                          .toUtf8());
            // A clock skew in [-420000, 420000] ms, up to seven minutes either way, passed to the
            // agent with --skew-ms.
            pc.skewMs = qint64(rng.bounded(2 * 420000 + 1)) - 420000;
            pcs << pc;
        }
        QStringList skews;
        for (const Pc &pc : pcs)
            skews << QStringLiteral("%1 %2%3 s").arg(pc.login, pc.skewMs >= 0 ? QStringLiteral("+") : QString())
                         .arg(double(pc.skewMs) / 1000.0, 0, 'f', 0);
        say(QStringLiteral("seed %1: clocks: %2").arg(o.seed).arg(skews.join(QStringLiteral(", "))));
        return true;
    }

    // ---- the teacher's connection, also what the relays ask the server's count with

    bool openTeacher() {
        // One cached connection serves assignments, the relays' counts and the teacher's view; its
        // error details are not kept.
        if (teacherOpen)
            return true;
        QSqlError error;
        QString line;
        teacherOpen = openTeacherConnection(teacher, QString(), teacherDb, &error, &line);
        return teacherOpen;
    }
    void closeTeacher() {
        // Closing on the flag alone lets callers force a fresh connection on next use, as after a
        // server stop.
        if (teacherOpen)
            closeConnection(teacherDb);
        teacherOpen = false;
    }
    std::optional<qint64> rowsOf(const QString &login) {
        // Returns nothing while the server is down, so an armed relay passes every chunk on during
        // an outage.
        if (!server.isRunning() || !openTeacher())
            return std::nullopt;
        QSqlQuery q(QSqlDatabase::database(teacherDb, false));
        q.prepare(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE pc_login = ?"));
        q.addBindValue(login);
        if (!q.exec() || !q.next()) {
            // The query is released before the connection is closed, so the connection is not in
            // use when removed; the next call opens a new one.
            q = QSqlQuery();
            closeTeacher();
            return std::nullopt;
        }
        return q.value(0).toLongLong();
    }

    // ---- the PC processes

    void startPc(Pc &pc) {
        // A new QProcess for each life; stderr of all lives is appended to the same agent.log in
        // the PC's folder.
        pc.process = new QProcess;
        pc.process->setStandardErrorFile(pc.folder + QStringLiteral("/agent.log"), QIODevice::Append);
        const int index = pc.index;
        // Handlers look the PC up by index at call time instead of holding a reference to it.
        QObject::connect(pc.process, &QProcess::readyReadStandardOutput, pc.process, [this, index] { read(pcs[index]); });
        QObject::connect(pc.process, &QProcess::finished, pc.process, [this, index](int code, QProcess::ExitStatus how) {
            Pc &p = pcs[index];
            // Ends that were asked for (kill or quit) and processes that never came alive are not
            // anomalies.
            if (p.stopping || !p.alive)
                return;
            anomaly(QStringLiteral("%1 ended by itself (%2 %3)")
                        .arg(p.login, how == QProcess::CrashExit ? QStringLiteral("crashed, signal") : QStringLiteral("exit code"))
                        .arg(code),
                    now());
            p.alive = false;
            noteLinks();
        });
        // Cleared, so only a later kill or quit makes this life's end expected.
        pc.stopping = false;
        pc.process->start(o.agent, {QStringLiteral("--dir"), pc.folder, QStringLiteral("--ini"), pc.ini,
                                    QStringLiteral("--skew-ms"), QString::number(pc.skewMs)});
        // Waits up to 10 s for the start. The fields after it describe the new life and are reset
        // whether or not it started.
        pc.alive = pc.process->waitForStarted(10000);
        ++pc.life;
        pc.rosterSize = -1;
        pc.senderState.clear();
        pc.waiting = -1;
        pc.idleAt = pc.statusAt = -1;
        if (!pc.alive)
            anomaly(QStringLiteral("%1 could not be started: %2").arg(pc.login, pc.process->errorString()), now());
        noteLinks();
    }

    // A dead PC is left as it is, so a Kill step on it does nothing.
    void killPc(Pc &pc) {
        if (!pc.alive)
            return;
        pc.stopping = true;
        pc.process->kill(); // SIGKILL
        pc.process->waitForFinished(5000);
        // Lines flushed before the kill are still parsed, so acks given just before death are
        // checked; an incomplete last line is thrown away.
        read(pc); // what it said before it died still counts
        pc.partial.clear();
        // Deleted later rather than now, once control is back in the event loop.
        pc.process->deleteLater();
        pc.process = nullptr;
        pc.alive = false;
        // A dead process cannot merge its open choices, so they count as replaced from now and are
        // judged only against a deadline that has already passed.
        for (Choice &c : choices)
            if (c.pc == pc.index && c.merged < 0 && c.superseded == kNever)
                c.superseded = now();
        noteLinks();
    }

    // Where a PC that hangs is waiting, when gdb is there to say.
    static QString stacksOf(qint64 pid) {
        // Attaches gdb in batch mode to print every thread's backtrace; if gdb cannot start or
        // takes over 60 s, a note says so instead.
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
        if (!gdb.waitForStarted(5000) || !gdb.waitForFinished(60000))
            return QStringLiteral("(no stacks: gdb did not run)");
        return QString::fromLocal8Bit(gdb.readAllStandardOutput());
    }

    void send(Pc &pc, const QString &line) {
        // Lines to a dead PC are dropped silently.
        if (pc.alive)
            pc.process->write((line + QLatin1Char('\n')).toUtf8());
    }

    // 0 before the clock starts, as during setUp.
    qint64 now() const { return clock.isValid() ? clock.elapsed() : 0; }

    void read(Pc &pc) {
        if (!pc.process)
            return;
        // Output is split on newlines; a trailing partial line waits for the next read.
        pc.partial += pc.process->readAllStandardOutput();
        qsizetype end;
        while ((end = pc.partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pc.partial.left(end));
            pc.partial.remove(0, end + 1);
            heard(pc, line);
        }
    }

    void heard(Pc &pc, const QString &line) {
        // Words are split on spaces. Each verb is recognised only with its exact word count;
        // anything else just goes to the verbose log.
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = w.value(0);
        const qint64 t = now();
        if (verb == QLatin1String("answered") && w.size() == 4) {
            // "answered <uuid> <child> <assignment>" records an ack keyed by uuid.
            acks.insert(w.at(1), Ack{pc.index, w.at(2).toInt(), w.at(3).toInt(), t});
            ++result.operations[QStringLiteral("answers")];
        } else if (verb == QLatin1String("unrecorded")) {
            ++result.operations[QStringLiteral("answers not recorded")];
        } else if (verb == QLatin1String("merged") && w.size() == 3) {
            const int child = w.at(1).toInt();
            // "merged <child> <n>" with a negative n is the PC reporting a failed merge; the
            // choices are still marked merged.
            if (w.at(2).toInt() < 0)
                anomaly(QStringLiteral("%1 could not merge child %2's rows").arg(pc.login).arg(child), t);
            // Every unmerged choice of that child at this PC, superseded or not, takes this merge
            // time.
            for (Choice &c : choices)
                if (c.pc == pc.index && c.child == child && c.merged < 0)
                    c.merged = t;
        } else if (verb == QLatin1String("assignments") && w.size() == 2) {
            // "assignments <id,id,...>" lists what the classroom holds. Only ids the teacher made
            // in this run are recorded, each at its first sighting per PC.
            for (const QString &id : w.at(1).split(QLatin1Char(','))) {
                for (Made &m : made)
                    if (m.id == id.toInt() && !m.arrived.contains(pc.index))
                        m.arrived.insert(pc.index, t);
            }
        } else if (verb == QLatin1String("idle")) {
            pc.idleAt = t;
        } else if (verb == QLatin1String("status") && w.size() == 4) {
            // A status line answers a status request and stamps statusAt, which the quiet phase
            // needs; sender lines update the same state without the stamp.
            pc.senderState = w.at(1);
            pc.waiting = w.at(2).toInt();
            pc.statusAt = t;
        } else if (verb == QLatin1String("sender") && w.size() == 5) {
            pc.senderState = w.at(1);
            pc.waiting = w.at(2).toInt();
        } else if (verb == QLatin1String("roster") && w.size() == 2) {
            // "-" stands for an empty roster; otherwise the count is the number of comma-separated
            // ids.
            pc.rosterSize = w.at(1) == QLatin1String("-") ? 0 : int(w.at(1).split(QLatin1Char(',')).size());
        } else if (verb == QLatin1String("error")) {
            anomaly(QStringLiteral("%1 said: %2").arg(pc.login, line), t);
        }
        // answered and sender lines come too often to print even when verbose.
        if (o.verbose && verb != QLatin1String("answered") && verb != QLatin1String("sender"))
            say(QStringLiteral("  t=%1 %2: %3").arg(seconds(t), pc.login, line));
    }

    // The orchestrator's view of each PC: connected while its process lives, the server runs
    // and its link is not cut.
    void noteLinks() {
        // Delays, resets and terminated backends do not count as being disconnected; only a dead
        // process, a stopped server or a cut link does.
        const qint64 t = now();
        for (Pc &pc : pcs) {
            const bool on = pc.alive && server.isRunning() && !relays[pc.index]->isCut();
            // Appends only on change, so entries alternate and each true entry starts a window
            // lasting until the next entry.
            if (pc.connected.isEmpty() || pc.connected.last().second != on)
                pc.connected << std::pair{t, on};
        }
    }

    // ---- driving

    void pump(qint64 until) {
        // Runs the event loop in slices of at most 100 ms until the time is reached, with the
        // guard capping the number of slices. Sockets, timers and process output are served only
        // while this runs.
        for (int guard = 0; guard < 1000000; ++guard) {
            const qint64 left = until - now();
            if (left <= 0)
                return;
            QEventLoop loop;
            QTimer::singleShot(int(qMin<qint64>(left, 100)), &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // The condition is checked before each slice of at most 50 ms; false means it still did not
    // hold at the timeout.
    bool waitFor(const std::function<bool()> &done, qint64 timeoutMs) {
        const qint64 until = now() + timeoutMs;
        while (!done()) {
            if (now() >= until)
                return false;
            pump(qMin(until, now() + 50));
        }
        return true;
    }

    void fault(const QString &kind) { ++result.faults[kind]; }

    void execute(const Step &s) {
        if (o.verbose)
            say(QStringLiteral("t=%1 %2").arg(seconds(now()), describe(s)));
        Pc *pc = s.pc >= 0 ? &pcs[s.pc] : nullptr;
        Relay *relay = s.pc >= 0 ? relays[s.pc].get() : nullptr;
        switch (s.op) {
        // With the flag set, waits up to 3 s for the armed relay to lose a reply; if none is lost
        // in time, the child is chosen anyway.
        case Op::Choose:
            // Right after the loss, before the sender's next try marks the rows sent.
            if (s.flag)
                waitFor([&] { return relay->repliesLost > lostBefore.value(s.pc); }, 3000);
            choose(*pc, s.child, false);
            break;
        case Op::Answer:
            send(*pc, QStringLiteral("answer %1").arg(s.n));
            break;
        case Op::Assign:
            assign(s.flag ? std::optional<int>(s.child) : std::nullopt);
            break;
        case Op::ServerStop:
            // The teacher's connection would be dead after the stop, so it is closed first and
            // reopened on next use.
            closeTeacher();
            // "fast" and "immediate" are the server's shutdown modes; immediate ends it without a
            // clean shutdown, like a crash. The fault counts only if the stop worked.
            if (server.stop(s.flag ? QStringLiteral("immediate") : QStringLiteral("fast")))
                fault(s.flag ? QStringLiteral("server crashed") : QStringLiteral("server stopped"));
            noteLinks();
            break;
        case Op::ServerStart:
            // A failed restart marks the run as failed, but the plan keeps going.
            if (!server.isRunning() && !server.start())
                result.failure = QStringLiteral("the server did not start again: ") + server.error();
            noteLinks();
            break;
        case Op::Terminate: {
            bool ok = false;
            // Ends every server session opened with this PC's login; it counts as a fault only
            // when at least one was ended.
            const int n = server.admin(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                      "WHERE usename = '%1'").arg(pc->login), &ok).toInt();
            if (ok && n > 0)
                fault(QStringLiteral("backend terminated"));
            break;
        }
        case Op::Cut:
            relay->setCut(true);
            fault(QStringLiteral("link cut"));
            noteLinks();
            break;
        case Op::Uncut:
            relay->setCut(false);
            noteLinks();
            break;
        case Op::Delay:
            relay->setDelay(s.n);
            fault(QStringLiteral("link slowed"));
            break;
        case Op::Undelay:
            relay->setDelay(0);
            break;
        case Op::Reset:
            relay->reset();
            fault(QStringLiteral("link reset"));
            break;
        case Op::LoseReply:
            // Saved before arming, so Choose and Disarm can see whether this arming lost a reply;
            // if arming fails, no loss happens and none is counted.
            lostBefore[s.pc] = relay->repliesLost;
            relay->armLoseReply();
            break;
        case Op::Disarm:
            relay->disarm();
            // The loss is counted as a fault only at the disarm, and only if it happened.
            if (relay->repliesLost > lostBefore.value(s.pc))
                fault(QStringLiteral("reply lost after COMMIT"));
            break;
        case Op::Kill:
            // Kill skips a PC that is already dead, and Restart skips one that is running.
            if (pc->alive) {
                killPc(*pc);
                fault(s.flag ? QStringLiteral("PC killed mid-burst") : QStringLiteral("PC killed"));
            }
            break;
        case Op::Restart:
            if (!pc->alive)
                startPc(*pc);
            break;
        }
    }
    // Per PC index, repliesLost as it was at that PC's last LoseReply step.
    QHash<int, int> lostBefore;

    void choose(Pc &pc, int child, bool quiet) {
        // Nothing is recorded for a dead PC, so a choice there is never judged.
        if (!pc.alive)
            return;
        // child is an index into kids; the PC is told the server's id.
        const int id = kids.at(child);
        const qint64 t = now();
        bool moved = false;
        // A new choice replaces every open one at this PC; merged ones keep their times.
        for (Choice &c : choices) {
            if (c.pc == pc.index && c.merged < 0 && c.superseded == kNever)
                c.superseded = t;
        }
        // A move is counted when the latest earlier choice of the same child was at another PC.
        for (auto it = choices.crbegin(); it != choices.crend(); ++it)
            if (it->child == id) {
                moved = it->pc != pc.index;
                break;
            }
        choices << Choice{pc.index, id, t, -1, kNever, quiet};
        ++result.operations[QStringLiteral("choices")];
        if (moved)
            ++result.operations[QStringLiteral("moves")];
        send(pc, QStringLiteral("choose %1").arg(id));
    }

    void assign(std::optional<int> child) {
        engine::PracticeSet set;
        set.name = QStringLiteral("练习%1").arg(++setNumber);
        // Each set has exactly one kind, cycling: set 1 has the first, set 4 the last, set 5 the
        // first again.
        set.kinds = {setNumber % 4 == 1, setNumber % 4 == 2, setNumber % 4 == 3, setNumber % 4 == 0};
        const QString text = QString::fromUtf8(storage::practiceSetBytes(set));
        // An empty list assigns to the whole class.
        const QList<int> to = child ? QList<int>{kids.at(*child)} : QList<int>{};
        // The time is taken before any retry, so a retry counts against the deadline.
        const qint64 t = now();
        // Two tries: the first may fail on a connection opened before a server restart, and
        // closing it makes the second open a new one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!openTeacher())
                continue;
            QSqlError error;
            const auto ids = assignSet(QSqlDatabase::database(teacherDb, false), classId, to, text, &error);
            if (ids) {
                // One Made per id returned; they all share the same time and label.
                for (int id : *ids)
                    made << Made{id, t, child ? QStringLiteral("child %1").arg(kids.at(*child)) : QStringLiteral("the class"), {}};
                ++result.operations[QStringLiteral("assignments")];
                return;
            }
            closeTeacher(); // a connection from before a restart: once more on a new one
        }
        // Counted rather than reported as an anomaly, because the plan may assign while the server
        // is down.
        ++result.operations[QStringLiteral("assignments the server did not take")];
    }

    // ---- the quiet phase: every fault healed, every PC up, each outbox emptied, then every
    // child chosen once more at every PC

    void quietPhase() {
        // Order matters: server up, relays healed, dead PCs restarted, then the outbox wait, the
        // late assignments, the rounds of choices and finally quit.
        say(QStringLiteral("seed %1: quiet phase at t=%2").arg(o.seed).arg(seconds(now())));
        if (!server.isRunning() && !server.start())
            result.failure = QStringLiteral("the server did not start again: ") + server.error();
        for (auto &r : relays) {
            r->setCut(false);
            r->setDelay(0);
            r->disarm();
        }
        for (Pc &pc : pcs)
            if (!pc.alive)
                startPc(pc);
        noteLinks();
        const qint64 settleFrom = now();
        // No answer after this, and an outbox judged by what the sender says a while after
        // the last one: a status from before the last answer's turn could still say 0.
        for (Pc &pc : pcs)
            send(pc, QStringLiteral("idle"));
        // When status was last requested of the PCs.
        qint64 asked = 0;
        // Settled means every PC said idle, sent a status at least 1 s after that, has nothing
        // waiting and has an online sender. Status is requested every 500 ms from each PC past
        // that second.
        if (!waitFor([&] {
                bool settled = true;
                for (const Pc &pc : pcs)
                    if (pc.idleAt < 0 || pc.statusAt < pc.idleAt + 1000 || pc.waiting != 0 ||
                        pc.senderState != QLatin1String("online"))
                        settled = false;
                if (!settled && now() - asked >= 500) {
                    asked = now();
                    for (Pc &pc : pcs)
                        if (pc.idleAt >= 0 && now() >= pc.idleAt + 1000)
                            send(pc, QStringLiteral("status"));
                }
                return settled;
            }, o.settleMs)) {
            // On timeout, each PC still not empty or not online is an anomaly; the phase carries
            // on regardless.
            for (const Pc &pc : pcs)
                if (pc.waiting != 0 || pc.senderState != QLatin1String("online"))
                    anomaly(QStringLiteral("%1 still had %2 answers waiting (sender %3) %4 after the faults were healed")
                                .arg(pc.login)
                                .arg(pc.waiting)
                                .arg(pc.senderState, seconds(o.settleMs)),
                            now());
        }
        say(QStringLiteral("seed %1: outboxes empty after %2").arg(o.seed).arg(seconds(now() - settleFrom)));
        // Sets made late in the run get their time before any choice asks the server again.
        qint64 last = 0;
        for (const Made &m : made)
            for (const Pc &pc : pcs)
                if (!m.arrived.contains(pc.index))
                    last = qMax(last, deadlineOf(pc.index, m.at));
        // Waits until every assignment has reached every PC, but no longer than that deadline, and
        // never more than three deadlines plus 60 s.
        if (last > 0)
            waitFor([&] {
                for (const Made &m : made)
                    if (m.arrived.size() < pcs.size())
                        return false;
                return true;
            }, qMin<qint64>(last - now(), 3 * o.deadlineMs + 60000));
        // In round r, PC i chooses child index (i + r) mod children, so over all rounds each PC
        // with an index below the number of children chooses every child once. With 3 PCs and 4
        // children, PC 0 goes through children 0, 1, 2, 3 and PC 2 through 2, 3, 0, 1.
        for (int round = 0; round < o.children; ++round) {
            const qsizetype first = choices.size();
            for (Pc &pc : pcs)
                if (pc.index < o.children)
                    choose(pc, (pc.index + round) % o.children, true);
            // Waits until each choice of this round has merged or passed its deadline; a choice
            // with no connected window has no deadline and holds the wait to the cap.
            waitFor([&] {
                for (qsizetype i = first; i < choices.size(); ++i)
                    if (choices[i].merged < 0 && now() < deadlineOf(choices[i].pc, choices[i].at))
                        return false;
                return true;
            }, 3 * o.deadlineMs + 60000);
        }
        // Marked stopping first, so an exit at quit is not an anomaly.
        for (Pc &pc : pcs) {
            pc.stopping = true;
            send(pc, QStringLiteral("quit"));
        }
        // With the event loop running: a PC finishing its last query needs its relay.
        waitFor([&] {
            for (const Pc &pc : pcs)
                if (pc.process && pc.process->state() != QProcess::NotRunning)
                    return false;
            return true;
        }, 20000);
        // A PC still running after 20 s is an anomaly, with its stacks logged, and finish later
        // kills it; its last output is read either way.
        for (Pc &pc : pcs) {
            if (!pc.process)
                continue;
            if (pc.process->state() != QProcess::NotRunning) {
                anomaly(QStringLiteral("%1 did not stop at quit").arg(pc.login), now());
                say(stacksOf(pc.process->processId()));
            }
            read(pc);
            pc.alive = false;
        }
        noteLinks();
    }

    // When something asked for at `at` should have reached the PC: `deadlineMs` after the
    // PC is connected, and after the back-off the outage before has earned; judged in the
    // first connected window long enough for it. kNever while there is none.
    struct Verdict {
        // judged is false when no window decides the case, as when the deadline falls after the
        // choice was superseded or the PC was never connected long enough; from is where the
        // judged window counts from.
        bool judged = false;
        bool late = false;
        qint64 from = 0, due = kNever;
    };
    // Walks the connected windows in order, and a window ended by at only sets the previous end.
    // Otherwise due is the later of at and the window's start plus the slack earned by the gap
    // before it, plus deadlineMs. Arriving by due is on time. A due after until is not judged, and
    // a window lasting until due makes it late; a shorter window passes on to the next. Example
    // with deadlineMs 5000 and at 10000: windows [0, 9000) and from 12000 give slack 3750 and due
    // 20750.
    Verdict verdict(int pc, qint64 at, qint64 got, qint64 until = kNever) const {
        const auto &changes = pcs[pc].connected;
        qint64 previousEnd = -1;
        for (qsizetype i = 0; i < changes.size(); ++i) {
            if (!changes[i].second)
                continue;
            const qint64 start = changes[i].first;
            const qint64 end = i + 1 < changes.size() ? changes[i + 1].first : kNever;
            if (end <= at) {
                previousEnd = end;
                continue;
            }
            // With no earlier connected window, no slack applies.
            const qint64 slack = previousEnd < 0 ? 0 : backoffSlack(start - previousEnd);
            const qint64 due = qMax(at, start + slack) + o.deadlineMs;
            if (got <= due)
                return {true, false, qMax(at, start), due};
            if (due > until)
                return {};
            if (end >= due)
                return {true, true, qMax(at, start), due};
            previousEnd = end;
        }
        return {};
    }
    // With nothing ever arriving, this is the due time in the first window long enough to reach
    // it, or kNever when there is none.
    qint64 deadlineOf(int pc, qint64 at) const { return verdict(pc, at, kNever).due; }

    // ---- the checks

    struct Row {
        // uuid is the answer's id, as on the server; child has storage::classChildBase taken off
        // so it compares with the server's child ids; sent is 0 when unsent, 1 when sent, and any
        // other value means set aside.
        QString uuid;
        int child = 0;
        int sent = 0;
        QString refusal;
    };

    std::optional<QList<Row>> historyOf(const Pc &pc) {
        // A unique connection name, since each call opens and removes its own connection.
        const QString name = QStringLiteral("faultrun-history-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QList<Row> rows;
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(pc.folder + QStringLiteral("/history.db"));
            // Opened read-only, so the check cannot change a PC's history.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(QStringLiteral("SELECT uuid, child, sent, coalesce(refusal, '') FROM answers"));
                while (ok && q.next())
                    rows << Row{q.value(0).toString(), q.value(1).toInt() - storage::classChildBase,
                                q.value(2).toInt(), q.value(3).toString()};
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // Nothing when the file cannot be opened or the query fails.
        if (!ok)
            return std::nullopt;
        return rows;
    }

    void checkLine(const QString &what, int bad, qint64 of) {
        // Reads as "<what>: FAILED (3 of 120)" or "<what>: ok (0 of 120)", after the seed.
        const QString line = QStringLiteral("seed %1: %2: %3 (%4 of %5)")
                                 .arg(o.seed)
                                 .arg(what, bad ? QStringLiteral("FAILED") : QStringLiteral("ok"))
                                 .arg(bad)
                                 .arg(of);
        result.checks << line;
        say(line);
    }

    void check() {
        const qint64 t = now();
        // The server may be down if the quiet phase failed to start it; it gets one more try here.
        if (!server.isRunning() && !server.start()) {
            result.failure = QStringLiteral("no server for the checks");
            return;
        }
        // The server's rows: uuid -> child, PC, assignment.
        struct ServerRow {
            int child = 0;
            QString pc;
            int assignment = 0;
        };
        QHash<QString, ServerRow> onServer;
        QHash<int, QSet<QString>> serverByChild;
        bool ok = false;
        // One row per line as id|child|pc|assignment; an answer with no assignment reads as 0.
        const QString all = server.admin(QStringLiteral("SELECT id || '|' || child_id || '|' || pc_login || '|' || "
                                                        "coalesce(assignment_id, 0) FROM sumwick.answers"), &ok);
        if (!ok) {
            result.failure = QStringLiteral("cannot read the server's rows: ") + server.error();
            return;
        }
        int serverRows = 0;
        for (const QString &line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            // Lines that do not split into four fields are skipped and not counted.
            if (f.size() != 4)
                continue;
            ++serverRows;
            // A duplicate id is reported, and the later line then replaces the earlier one in
            // onServer.
            if (onServer.contains(f.at(0)))
                anomaly(QStringLiteral("row %1 twice on the server").arg(f.at(0)), t);
            onServer.insert(f.at(0), ServerRow{f.at(1).toInt(), f.at(2), f.at(3).toInt()});
            serverByChild[f.at(1).toInt()].insert(f.at(0));
        }

        // 1. Every acknowledged answer on the server, once, for its child, from its PC.
        int bad = 0;
        // Each ack must match the server's row in child, PC login and assignment; a missing or
        // differing row counts once.
        for (auto it = acks.cbegin(); it != acks.cend(); ++it) {
            const Ack &a = it.value();
            const auto row = onServer.constFind(it.key());
            QString why;
            if (row == onServer.cend())
                why = QStringLiteral("is not on the server");
            else if (row->child != a.child || row->pc != pcs[a.pc].login || row->assignment != a.assignment)
                why = QStringLiteral("is on the server as child %1 from %2 with assignment %3, recorded as child %4 "
                                     "from %5 with assignment %6")
                          .arg(row->child).arg(row->pc).arg(row->assignment)
                          .arg(a.child).arg(pcs[a.pc].login).arg(a.assignment);
            if (!why.isEmpty()) {
                ++bad;
                anomaly(QStringLiteral("answer %1 acknowledged by %2 %3").arg(it.key(), pcs[a.pc].login, why), a.at);
            }
        }
        checkLine(QStringLiteral("every acknowledged answer on the server once, right child, PC and assignment"),
                  bad, acks.size());

        // 2. Each PC's history: its own answers kept, nothing left unsent, nothing set aside
        // without a refusal, no row twice, every child's rows those of the server.
        static const QRegularExpression refusal(QStringLiteral("^(42|23|22)[0-9A-Z]{3}"));
        // lostHere gathers unreadable histories, rows marked sent but not on the server, and acks
        // missing from a history; aside counts rows set aside, and asideBad those among them
        // without a refusal.
        int lostHere = 0, unsent = 0, asideBad = 0, doubles = 0, setsBad = 0, countsBad = 0, aside = 0;
        qint64 historyRows = 0;
        QHash<int, QHash<int, int>> countsByPc; // pc -> child -> rows
        for (const Pc &pc : pcs) {
            // An unreadable history counts once and skips that PC's other checks.
            const auto rows = historyOf(pc);
            if (!rows) {
                anomaly(QStringLiteral("%1's history cannot be read").arg(pc.login), t);
                ++lostHere;
                continue;
            }
            historyRows += rows->size();
            QHash<QString, int> seen;
            QHash<int, QSet<QString>> mine;
            for (const Row &r : *rows) {
                // A uuid counts as doubled once, at its second occurrence, however many more there
                // are.
                if (++seen[r.uuid] == 2) {
                    ++doubles;
                    anomaly(QStringLiteral("row %1 (child %2) twice in %3's history").arg(r.uuid).arg(r.child).arg(pc.login), t);
                }
                if (r.sent == 0) {
                    ++unsent;
                    anomaly(QStringLiteral("row %1 of %2 never sent").arg(r.uuid, pc.login), t);
                } else if (r.sent == 1) {
                    if (!onServer.contains(r.uuid)) {
                        ++lostHere;
                        anomaly(QStringLiteral("row %1 marked sent in %2's history is not on the server").arg(r.uuid, pc.login), t);
                    }
                } else {
                    ++aside;
                    // A refusal must begin with a SQLSTATE code of class 42, 23 or 22; set-aside
                    // rows are left out of the per-child sets and counts.
                    if (!refusal.match(r.refusal).hasMatch()) {
                        ++asideBad;
                        anomaly(QStringLiteral("row %1 of %2 set aside (%3) without a server refusal: '%4'")
                                    .arg(r.uuid, pc.login).arg(r.sent).arg(r.refusal), t);
                    }
                    continue;
                }
                // Sent and unsent rows both reach here, so an unsent row fails above and still
                // counts in its child's set.
                mine[r.child].insert(r.uuid);
                ++countsByPc[pc.index][r.child];
            }
            // Every answer this PC acknowledged must still be in its history, whatever its sent
            // state.
            for (auto it = acks.cbegin(); it != acks.cend(); ++it)
                if (it->pc == pc.index && !seen.contains(it.key())) {
                    ++lostHere;
                    anomaly(QStringLiteral("answer %1 acknowledged by %2 is missing from its history").arg(it.key(), pc.login), it->at);
                }
            // Compared for every child of the class, not only those this PC chose; the quiet
            // phase's rounds are what should bring them all in.
            for (int child : kids) {
                const QSet<QString> &server = serverByChild[child];
                const QSet<QString> &here = mine[child];
                if (server != here) {
                    ++setsBad;
                    anomaly(QStringLiteral("%1's history of child %2 differs from the server's after the last pull: "
                                           "%3 of the server's rows missing, %4 rows the server does not have")
                                .arg(pc.login)
                                .arg(child)
                                .arg(QSet<QString>(server).subtract(here).size())
                                .arg(QSet<QString>(here).subtract(server).size()),
                            t);
                }
            }
        }
        // One count over all rows held; missing acks and unreadable histories add to its failures
        // too.
        checkLine(QStringLiteral("every row a PC holds on the server or set aside with a refusal"),
                  lostHere + unsent + asideBad, historyRows);
        checkLine(QStringLiteral("no row twice in a PC's history"), doubles, historyRows);
        // Judged once per PC and child.
        checkLine(QStringLiteral("each PC's rows of each child the server's, once each"), setsBad,
                  qint64(pcs.size()) * kids.size());
        if (aside)
            say(QStringLiteral("seed %1: %2 rows set aside with a server refusal").arg(o.seed).arg(aside));

        // 3. Per child: the server, each PC and the teacher's page count the same.
        const auto view = teacherView();
        // Without the teacher's view, only the PCs are compared with the server.
        if (!view)
            anomaly(QStringLiteral("the teacher's page could not be read"), t);
        for (int child : kids) {
            // Distinct row ids on the server for this child. A PC's count includes duplicate rows
            // of its history, so a double shows up here as well.
            const int onServerCount = int(serverByChild.value(child).size());
            QStringList differ;
            for (const Pc &pc : pcs)
                if (countsByPc[pc.index].value(child) != onServerCount)
                    differ << QStringLiteral("%1 %2").arg(pc.login).arg(countsByPc[pc.index].value(child));
            // The teacher's count is the number of rows the view holds under the child's server
            // id.
            if (view && view->rows.value(child).size() != onServerCount)
                differ << QStringLiteral("teacher %1").arg(view->rows.value(child).size());
            if (!differ.isEmpty()) {
                ++countsBad;
                anomaly(QStringLiteral("child %1 has %2 answers on the server, but: %3")
                            .arg(child).arg(onServerCount).arg(differ.join(QStringLiteral(", "))), t);
            }
        }
        checkLine(QStringLiteral("per-child counts of server, PCs and teacher agree (%1 rows on the server)").arg(serverRows),
                  countsBad, kids.size());

        // 4. Every assignment at every PC within the deadline of the PC being connected.
        bad = 0;
        int judged = 0;
        // Each assignment is judged against each PC, by when that PC's classroom first listed it.
        for (const Made &m : made)
            for (const Pc &pc : pcs) {
                const qint64 got = m.arrived.value(pc.index, kNever);
                const Verdict v = verdict(pc.index, m.at, got);
                // judged counts only the cases some connected window decided.
                judged += v.judged;
                if (!v.late)
                    continue;
                ++bad;
                anomaly(QStringLiteral("assignment %1 (to %2, made at t=%3) reached %4 %5; connected from t=%6, due by t=%7")
                            .arg(m.id).arg(m.to, seconds(m.at), pc.login,
                                 got == kNever ? QStringLiteral("never") : QStringLiteral("at t=") + seconds(got),
                                 seconds(v.from), seconds(v.due)),
                        m.at);
            }
        checkLine(QStringLiteral("every assignment at every PC within %1 of it being connected").arg(seconds(o.deadlineMs)),
                  bad, judged);

        // 5. Every choice of a child followed by the child's rows, the same way; a choice
        // another one replaced before its time was up is not judged.
        bad = 0;
        judged = 0;
        for (const Choice &c : choices) {
            // A choice never merged has kNever as its arrival, so verdict finds it late in the
            // first window long enough to reach its due time.
            const qint64 got = c.merged < 0 ? kNever : c.merged;
            // The superseding time limits the judgment: a deadline after it leaves the choice
            // unjudged.
            const Verdict v = verdict(c.pc, c.at, got, c.superseded);
            judged += v.judged;
            if (!v.late)
                continue;
            ++bad;
            anomaly(QStringLiteral("child %1 chosen at %2%3 at t=%4: rows merged %5; connected from t=%6, due by t=%7")
                        .arg(c.child)
                        .arg(pcs[c.pc].login, c.quiet ? QStringLiteral(" (quiet phase)") : QString(), seconds(c.at),
                             got == kNever ? QStringLiteral("never") : QStringLiteral("at t=") + seconds(got),
                             seconds(v.from), seconds(v.due)),
                    c.at);
        }
        checkLine(QStringLiteral("every choice of a child merged within %1 of the PC being connected").arg(seconds(o.deadlineMs)),
                  bad, judged);
    }

    std::optional<ClassView> teacherView() {
        // Reads the members, all of the class's rows and its assignments over the teacher's
        // connection, then builds the class view from them at the current time; any read failing
        // gives nothing.
        if (!openTeacher())
            return std::nullopt;
        QSqlDatabase db = QSqlDatabase::database(teacherDb, false);
        QSqlError error;
        const auto members = readMembers(db, classId, &error);
        const auto rows = readRows(db, classId, std::nullopt, &error);
        const auto sets = readAssignments(db, classId, &error);
        if (!members || !rows || !sets)
            return std::nullopt;
        return makeView(classId, *members, byChild(*rows), *sets, {}, QDateTime::currentDateTime());
    }
};

} // namespace

// Each call builds its own Run, with its own server, temporary folder and processes, all gone when
// it returns.
Result run(const Options &options) {
    Run r(options);
    return r.go();
}

// "key value" pairs joined by commas in key order, or "none" for an empty map.
QString counts(const QMap<QString, int> &figures) {
    QStringList parts;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

} // namespace sumwick::school::faultrun
