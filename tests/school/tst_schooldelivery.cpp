// Delivery of the PC's history to a real server: every row arrives once, whatever happens
// to the server or the link, and the PC's rows end marked sent.

#include "pgserver.h"
#include "sumwick/history/history.h"
#include "sumwick/school/roster.h"
#include "sumwick/school/sender.h"
#include "sumwick/school/teacherqueries.h"

#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace sumwick::school;
using sumwick::school::test::PgServer;
using sumwick::school::test::PgSession;
namespace history = sumwick::history;

namespace {

// The PC's own view of its history file, beside the window's store.
struct Local {
    QString name = QUuid::createUuid().toString();
    explicit Local(const QString &path) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.open();
    }
    ~Local() {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QStringList column(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(name));
        QStringList out;
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    int count(const QString &where) {
        return column(QStringLiteral("SELECT count(*) FROM answers WHERE ") + where).value(0).toInt();
    }
    bool exec(const QString &sql) { return QSqlQuery(QSqlDatabase::database(name)).exec(sql); }
};

// A loopback relay between the PC and the server that, once, drops the server's reply
// that follows the moment `committed` turns true, and cuts both sides: the COMMIT went
// through, its answer never reaches the PC.
class Relay : public QObject {
public:
    Relay(int target, std::function<bool()> committed) : target(target), committed(std::move(committed)) {
        listener.listen(QHostAddress::LocalHost, 0);
        connect(&listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = listener.nextPendingConnection()) {
                auto *up = new QTcpSocket(client);
                up->connectToHost(QHostAddress::LocalHost, quint16(this->target));
                if (!up->waitForConnected(3000)) {
                    client->abort();
                    continue;
                }
                connect(client, &QTcpSocket::readyRead, up, [client, up] { up->write(client->readAll()); });
                connect(up, &QTcpSocket::readyRead, client, [this, client, up] {
                    const QByteArray bytes = up->readAll();
                    if (!cutDone && this->committed()) {
                        cutDone = true;
                        up->abort();
                        client->abort();
                        return;
                    }
                    client->write(bytes);
                });
                connect(client, &QTcpSocket::disconnected, up, &QTcpSocket::disconnectFromHost);
                connect(up, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    int port() const { return listener.serverPort(); }
    bool cutDone = false;

private:
    QTcpServer listener;
    int target;
    std::function<bool()> committed;
};

} // namespace

class TestSchoolDelivery : public QObject {
    Q_OBJECT
    PgServer server;
    QTemporaryDir dir;
    QMap<QString, Config> pcs;
    Config teacher;
    QList<int> children; // the class's children on the server, by picture
    int otherRoomChild = 0;
    int files = 0;

    // A fresh history file with n rows of the given family children, recorded with the clock.
    QString history(int n, QList<int> localChildren = {1}, qint64 skewMs = 0) {
        const QString path = dir.filePath(QStringLiteral("history-%1.db").arg(++files));
        record(path, n, localChildren, skewMs);
        return path;
    }
    void record(const QString &path, int n, QList<int> localChildren = {1}, qint64 skewMs = 0) {
        history::Store store(path);
        QList<history::Entry> entries;
        for (int i = 0; i < n; ++i) {
            history::Entry e;
            e.time = QDateTime::currentDateTime().addMSecs(skewMs);
            e.kind = 1 + i % 4;
            e.operands = {i % 10 + 1, 3};
            e.signs = QString(QLatin1Char("+-x/"[(e.kind - 1) % 4]));
            e.answer = QString::number(i);
            e.outcome = i % 3 ? history::Outcome::Right : history::Outcome::Wrong;
            e.ms = 1000 + i;
            e.child = localChildren.at(i % localChildren.size());
            e.typingMs = i % 4 ? 300 + i : -1;
            entries << e;
        }
        QVERIFY(store.recordAll(entries));
    }

    SenderOptions options(const QString &pc, const QString &path) {
        SenderOptions o;
        o.config = pcs.value(pc);
        o.historyPath = path;
        const QList<int> kids = children;
        const int other = otherRoomChild;
        // Family child 1 and 2 are the class's first two children; 9 sits in another room.
        o.resolver = [kids, other](int local) -> std::optional<int> {
            if (local == 9)
                return other;
            if (local >= 1 && local <= kids.size())
                return kids.at(local - 1);
            return std::nullopt;
        };
        return o;
    }

    // The server's rows of one PC, as "uuid" strings, and the PC's own.
    QSet<QString> serverIds(const QString &pc) {
        const QStringList ids = server.admin(QStringLiteral("SELECT id FROM sumwick.answers WHERE pc_login = '%1'").arg(pc))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return QSet<QString>(ids.begin(), ids.end());
    }
    static QSet<QString> localIds(Local &l, const QString &where = QStringLiteral("1")) {
        const QStringList ids = l.column(QStringLiteral("SELECT uuid FROM answers WHERE ") + where);
        return QSet<QString>(ids.begin(), ids.end());
    }
    int serverCount(const QString &pc) {
        return server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE pc_login = '%1'").arg(pc)).toInt();
    }

    // Every row on the server exactly once, every row marked sent on the PC.
    void verifyDelivered(const QString &pc, const QString &path, int rows) {
        Local l(path);
        QTRY_COMPARE_WITH_TIMEOUT(l.count(QStringLiteral("sent = 1")), rows, 90000);
        QCOMPARE(serverCount(pc), rows);
        QCOMPARE(serverIds(pc), localIds(l));
        // The PC's order and time travel with each row.
        QCOMPARE(server.admin(QStringLiteral("SELECT string_agg(pc_order::text, ',' ORDER BY pc_order) FROM sumwick.answers WHERE pc_login = '%1'").arg(pc)),
                 l.column(QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM answers ORDER BY id)")).value(0));
        // So does the typing time it was graded with, none staying none.
        QCOMPARE(server.admin(QStringLiteral("SELECT string_agg(coalesce(typing::text, '-'), ',' ORDER BY pc_order) FROM sumwick.answers WHERE pc_login = '%1'").arg(pc)),
                 l.column(QStringLiteral("SELECT group_concat(ifnull(typing, '-'), ',') FROM (SELECT typing FROM answers ORDER BY id)")).value(0));
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start() && server.init(), qPrintable(server.error()));
        bool ok = true;
        for (const QStringList &args : {QStringList{"add-class", "三年级1班"}, QStringList{"add-class", "三年级2班"},
                                        QStringList{"add-room", "机房", "三年级1班"}, QStringList{"add-room", "二楼", "三年级2班"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        for (int picture : {1, 2}) {
            children << server.setup({QStringLiteral("add-child"), QStringLiteral("三年级1班"),
                                      QStringLiteral("孩子%1").arg(picture), QString::number(picture)}, {}, &ok).trimmed().toInt();
            QVERIFY(ok);
        }
        otherRoomChild = server.setup({QStringLiteral("add-child"), QStringLiteral("三年级2班"), QStringLiteral("别班"), QStringLiteral("1")}, {}, &ok).trimmed().toInt();
        for (const char *pc : {"pc01", "pc02", "pc03", "pc04", "pc05", "pc06", "pc07", "pc08", "pc09", "pc10", "pc11", "pc12"}) {
            pcs[QLatin1String(pc)] = server.addPc(QStringLiteral("机房"), QLatin1String(pc), &ok);
            QVERIFY(ok);
        }
        teacher = server.addTeacher(QStringLiteral("zhao"), {QStringLiteral("三年级1班")}, &ok);
        QVERIFY(ok);
    }

    // The newer forms travel whole: what a PC sends, the teacher's page and another PC's pull
    // read back as the same question and answer.
    void newFormsTravel() {
        using namespace sumwick::engine;
        const QString pc = QStringLiteral("pc11");
        const auto make = [](const std::optional<Question> &q, const QString &typed, std::optional<QString> second) {
            history::Entry e;
            static_cast<Answer &>(e) = answerOf(*q);
            e.time = QDateTime::currentDateTime();
            e.answer = typed;
            e.answer2 = second;
            e.outcome = judgeAnswer(*q, typed, second) ? history::Outcome::Right : history::Outcome::Wrong;
            e.ms = 2500;
            e.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            return e;
        };
        const QChar times(0x00D7), divide(0x00F7);
        const QList<history::Entry> sent = {
            make(makeQuestion(Kind::Division, {17, 5}, {divide}, 0, Form::Remainder, Brackets::None), QStringLiteral("3"),
                 QStringLiteral("2")),
            make(makeQuestion(Kind::Addition, {8, 5}, {QLatin1Char('+')}, 0, Form::Compare, Brackets::None, {9, 3},
                              {QLatin1Char('+')}),
                 QStringLiteral(">"), std::nullopt),
            make(makeQuestion(Kind::Subtraction, {15, 6, 3}, {QLatin1Char('-'), times}, 0, Form::Plain, Brackets::First),
                 QStringLiteral("26"), std::nullopt),
            make(makeQuestion(Kind::Addition, {7, 5}, {QLatin1Char('+')}), QStringLiteral("12"), std::nullopt),
        };
        const QString path = dir.filePath(QStringLiteral("forms.db"));
        {
            history::Store store(path);
            QVERIFY(store.recordAll(sent));
        }
        Sender sender;
        sender.start(options(pc, path));
        verifyDelivered(pc, path, int(sent.size()));
        QCOMPARE(server.admin(QStringLiteral(
                     "SELECT string_agg(concat_ws('/', coalesce(answer2, '-'), coalesce(form, '-'), coalesce(brackets, '-'), "
                     "coalesce(right_side, '-')), ',' ORDER BY pc_order) FROM sumwick.answers WHERE pc_login = '%1'").arg(pc)),
                 QStringLiteral("2/remainder/-/-,-/compare/-/9+3,-/-/first/-,-/-/-/-"));

        const auto same = [&sent](const history::Entry &read) {
            for (const history::Entry &e : sent)
                if (e.uuid == read.uuid)
                    return read.question() == e.question() && read.answer == e.answer && read.answer2 == e.answer2 &&
                           read.outcome == e.outcome;
            return false;
        };
        // The teacher's page.
        PgSession t(teacher);
        QSqlError error;
        const int classId = server.admin(QStringLiteral("SELECT id FROM sumwick.classes WHERE name = '三年级1班'")).toInt();
        const auto rows = readRows(t.db(), classId, std::nullopt, &error);
        QVERIFY2(rows, qPrintable(error.text()));
        int found = 0;
        for (const ClassRow &r : *rows)
            if (r.pc == pc) {
                QVERIFY2(same(r.entry), qPrintable(r.entry.uuid));
                ++found;
            }
        QCOMPARE(found, sent.size());

        // Another PC of the room, the child chosen there.
        Classroom room;
        room.start(pcs.value(QStringLiteral("pc12")), dir.filePath(QStringLiteral("forms-cache.json")));
        QTRY_VERIFY_WITH_TIMEOUT(!room.roster().isEmpty(), 10000);
        QSignalSpy pulled(&room, &Classroom::childRowsPulled);
        room.pullChild(children.first());
        QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 1, 10000);
        found = 0;
        for (const history::Entry &e : pulled.first().at(1).value<QList<history::Entry>>())
            if (std::any_of(sent.begin(), sent.end(), [&e](const history::Entry &x) { return x.uuid == e.uuid; })) {
                QVERIFY2(same(e), qPrintable(e.uuid));
                ++found;
            }
        QCOMPARE(found, sent.size());
    }

    void sendsEveryRowOnce() {
        const QString path = history(450, {1, 2});
        Sender sender;
        sender.start(options(QStringLiteral("pc01"), path));
        verifyDelivered(QStringLiteral("pc01"), path, 450);
        QTRY_COMPARE(sender.status().sent, 450);
        QCOMPARE(sender.status().waiting, 0);
        QCOMPARE(sender.status().state, SenderState::Online);
        QVERIFY(sender.status().line.isEmpty());
        QVERIFY(sender.status().clockOffsetMs && std::abs(*sender.status().clockOffsetMs) < 5000);
        // Each row's child is the server's, by the resolver.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(DISTINCT child_id) FROM sumwick.answers WHERE pc_login = 'pc01'")),
                 QStringLiteral("2"));
        // New rows go when the window says so.
        record(path, 3);
        sender.wake();
        verifyDelivered(QStringLiteral("pc01"), path, 453);
    }

    // A PC with no answer yet: the sender waits for the window's store to make the file.
    void noHistoryYet() {
        const QString path = dir.filePath(QStringLiteral("not-yet.db"));
        Sender sender;
        sender.start(options(QStringLiteral("pc01"), path));
        QTest::qWait(500);
        QVERIFY(!QFile::exists(path));
        const int before = serverCount(QStringLiteral("pc01"));
        record(path, 4);
        sender.wake();
        QTRY_COMPARE_WITH_TIMEOUT(serverCount(QStringLiteral("pc01")), before + 4, 10000);
    }

    void serverAwayAtStart() {
        const QString path = history(30);
        QVERIFY(server.stop());
        Sender sender;
        sender.start(options(QStringLiteral("pc02"), path));
        QTRY_COMPARE_WITH_TIMEOUT(sender.status().state, SenderState::Away, 15000);
        QVERIFY(sender.status().line.contains(QStringLiteral("连不上")));
        QCOMPARE(sender.status().waiting, 30);
        QVERIFY(server.start());
        verifyDelivered(QStringLiteral("pc02"), path, 30);
        QTRY_VERIFY(sender.status().line.isEmpty());
    }

    // The server crashes while a long outbox is on its way, and comes back later.
    void serverCrashesMidBatch() {
        const QString path = history(4000);
        Sender sender;
        sender.start(options(QStringLiteral("pc03"), path));
        QTRY_VERIFY_WITH_TIMEOUT(serverCount(QStringLiteral("pc03")) > 0, 30000);
        QVERIFY(server.stop(QStringLiteral("immediate")));
        QTRY_COMPARE_WITH_TIMEOUT(sender.status().state, SenderState::Away, 15000);
        QTest::qWait(2000);
        QVERIFY(server.start());
        verifyDelivered(QStringLiteral("pc03"), path, 4000);
        QTRY_VERIFY(sender.status().reconnects >= 2);
    }

    void backendTerminated() {
        const QString path = history(20);
        Sender sender;
        sender.start(options(QStringLiteral("pc04"), path));
        verifyDelivered(QStringLiteral("pc04"), path, 20);
        QCOMPARE(server.admin(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = 'pc04'")),
                 QStringLiteral("1"));
        record(path, 5);
        sender.wake();
        verifyDelivered(QStringLiteral("pc04"), path, 25);
        QTRY_COMPARE(sender.status().reconnects, 2);
    }

    // The COMMIT is done on the server, its reply lost: the rows go again and add nothing.
    void replyLostAfterCommit() {
        const QString path = history(50);
        PgSession observer(teacher);
        QVERIFY(observer.open);
        Relay relay(server.port(), [&] {
            return observer.column(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE pc_login = 'pc05'")).value(0) != QStringLiteral("0");
        });
        SenderOptions o = options(QStringLiteral("pc05"), path);
        // This PC reaches the server through the relay only.
        o.config = server.configFor(QStringLiteral("pc05"), server.passwordOf(pcs[QStringLiteral("pc05")]), relay.port());
        Sender sender;
        sender.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(relay.cutDone, 20000);
        // On the server, not yet marked sent here.
        QCOMPARE(serverCount(QStringLiteral("pc05")), 50);
        verifyDelivered(QStringLiteral("pc05"), path, 50);
        QTRY_VERIFY(sender.status().reconnects >= 2);
    }

    // Every mark lost: the whole outbox goes a second time and the server has each row once.
    void outboxSentTwice() {
        const QString path = history(300);
        {
            Sender sender;
            sender.start(options(QStringLiteral("pc06"), path));
            verifyDelivered(QStringLiteral("pc06"), path, 300);
        }
        Local l(path);
        QVERIFY(l.exec(QStringLiteral("UPDATE answers SET sent = 0")));
        Sender again;
        again.start(options(QStringLiteral("pc06"), path));
        verifyDelivered(QStringLiteral("pc06"), path, 300);
        QTRY_COMPARE(again.status().sent, 300); // sent, and added nothing
    }

    // A row the server refuses is kept on the PC, reported, and holds back no other row.
    void refusedRowsSetAside() {
        const QString path = history(12, {1, 1, 9, 2}); // every fourth row a child of another room
        Sender sender;
        sender.start(options(QStringLiteral("pc07"), path));
        Local l(path);
        QTRY_COMPARE_WITH_TIMEOUT(l.count(QStringLiteral("sent = 1")), 9, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(l.count(QStringLiteral("sent = 3")), 3, 10000);
        QCOMPARE(l.count(QStringLiteral("1")), 12); // nothing deleted
        QCOMPARE(l.column(QStringLiteral("SELECT DISTINCT substr(refusal, 1, 5) FROM answers WHERE sent = 3")),
                 QStringList{QStringLiteral("42501")});
        QCOMPARE(serverCount(QStringLiteral("pc07")), 9);
        QCOMPARE(serverIds(QStringLiteral("pc07")), localIds(l, QStringLiteral("sent = 1")));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) || ' ' || min(sqlstate) FROM sumwick.set_aside WHERE pc_login = 'pc07'")),
                 QStringLiteral("3 42501"));
        QTRY_COMPARE(sender.status().setAside, 3);
        QVERIFY(sender.status().line.contains(QStringLiteral("拒收")));
    }

    // A server of another schema version gets nothing, and the PC says so.
    void otherSchemaVersionGetsNothing() {
        server.admin(QStringLiteral("UPDATE sumwick.schema_version SET version = %1").arg(kSchemaVersion + 1));
        const QString path = history(5);
        Sender sender;
        sender.start(options(QStringLiteral("pc08"), path));
        QTRY_COMPARE_WITH_TIMEOUT(sender.status().state, SenderState::WrongSchema, 10000);
        QVERIFY(sender.status().line.contains(QStringLiteral("版本")));
        QCOMPARE(serverCount(QStringLiteral("pc08")), 0);
        QCOMPARE(sender.status().waiting, 5);
        sender.stop();
        server.admin(QStringLiteral("UPDATE sumwick.schema_version SET version = %1").arg(kSchemaVersion));
    }

    // The same child at two PCs whose clocks are 5 minutes either side of the server's.
    void twoPcsClocksApart() {
        const qint64 skew = 5 * 60 * 1000;
        const QString ahead = history(0), behind = history(0);
        Sender a, b;
        SenderOptions oa = options(QStringLiteral("pc09"), ahead);
        SenderOptions ob = options(QStringLiteral("pc10"), behind);
        oa.clock = [skew] { return QDateTime::currentDateTime().addMSecs(skew); };
        ob.clock = [skew] { return QDateTime::currentDateTime().addMSecs(-skew); };
        a.start(oa);
        b.start(ob);
        for (int round = 0; round < 4; ++round) {
            record(ahead, 3, {1}, skew);
            a.wake();
            record(behind, 3, {1}, -skew);
            b.wake();
            QTest::qWait(300);
        }
        verifyDelivered(QStringLiteral("pc09"), ahead, 12);
        verifyDelivered(QStringLiteral("pc10"), behind, 12);
        QVERIFY(!a.status().clockLine.isEmpty());
        QVERIFY(a.status().clockLine.contains(QStringLiteral("快")));
        QVERIFY(b.status().clockLine.contains(QStringLiteral("慢")));
        PgSession t(teacher);
        // Corrected times are the server's within a few seconds; each PC's rows in order.
        QCOMPARE(t.column(QStringLiteral("SELECT count(*) FROM sumwick.class_answers WHERE pc_login IN ('pc09', 'pc10') "
                                         "AND clock_flagged AND abs(extract(epoch FROM corrected_time - received_at)) < 10")),
                 QStringList{QStringLiteral("24")});
        QCOMPARE(t.column(QStringLiteral("SELECT count(*) FROM (SELECT pc_order, lag(pc_order) OVER w AS before, pc_time, "
                                         "lag(pc_time) OVER w AS t_before FROM sumwick.class_answers WHERE pc_login IN ('pc09', 'pc10') "
                                         "WINDOW w AS (PARTITION BY pc_login ORDER BY pc_order)) s "
                                         "WHERE before IS NOT NULL AND (pc_order <= before OR pc_time < t_before)")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(t.column(QStringLiteral("SELECT count(DISTINCT child_id) FROM sumwick.class_answers WHERE pc_login IN ('pc09', 'pc10')")),
                 QStringList{QStringLiteral("1")});
    }
};

QTEST_GUILESS_MAIN(TestSchoolDelivery)
#include "tst_schooldelivery.moc"
