// The roster and the teacher's assignments reach the PC: live through LISTEN/NOTIFY, at
// reconnect after the server was away, and from the cache when it is away at start.

#include "pgserver.h"
#include "sumwick/school/roster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace sumwick::school;
using sumwick::school::test::PgServer;
using sumwick::school::test::PgSession;

class TestSchoolClassroom : public QObject {
    Q_OBJECT
    PgServer server;
    QTemporaryDir dir;
    Config pc, teacher;
    int classId = 0;

    QString names(const QList<RosterChild> &roster) {
        QStringList out;
        for (const RosterChild &c : roster)
            out << QStringLiteral("%1:%2").arg(c.picture).arg(c.givenName);
        return out.join(QLatin1Char(','));
    }

    bool assign(const QString &text, std::optional<int> child = {}) {
        PgSession t(teacher);
        return t.state(QStringLiteral("INSERT INTO sumwick.assignments (class_id, child_id, set_text) VALUES (?, ?, ?)"),
                       {classId, child ? QVariant(*child) : QVariant(QMetaType::fromType<int>()), text})
            .isEmpty();
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start() && server.init(), qPrintable(server.error()));
        bool ok = true;
        for (const QStringList &args : {QStringList{"add-class", "二年级3班"}, QStringList{"add-class", "二年级4班"},
                                        QStringList{"add-room", "机房", "二年级3班"},
                                        QStringList{"add-child", "二年级3班", "小雨", "12"},
                                        QStringList{"add-child", "二年级3班", "乐乐", "3"},
                                        QStringList{"add-child", "二年级4班", "别班", "3"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        pc = server.addPc(QStringLiteral("机房"), QStringLiteral("pc01"), &ok);
        QVERIFY(ok);
        teacher = server.addTeacher(QStringLiteral("li"), {QStringLiteral("二年级3班")}, &ok);
        QVERIFY(ok);
        classId = server.admin(QStringLiteral("SELECT id FROM sumwick.classes WHERE name = '二年级3班'")).toInt();
        QVERIFY(classId > 0);
    }

    void assignmentForAChild_data() {
        QTest::addColumn<QList<Assignment>>("sets");
        QTest::addColumn<int>("expected"); // id, 0 for none
        const auto set = [](int id, int cls, std::optional<int> child) {
            Assignment a;
            a.id = id;
            a.classId = cls;
            a.childId = child;
            return a;
        };
        QTest::newRow("none") << QList<Assignment>{} << 0;
        QTest::newRow("whole class") << QList<Assignment>{set(1, 7, {})} << 1;
        QTest::newRow("another class only") << QList<Assignment>{set(1, 8, {})} << 0;
        QTest::newRow("the child's own, newer") << QList<Assignment>{set(1, 7, {}), set(2, 7, 5)} << 2;
        QTest::newRow("class-wide, newer than the child's") << QList<Assignment>{set(2, 7, 5), set(3, 7, {})} << 3;
        QTest::newRow("another child's") << QList<Assignment>{set(1, 7, {}), set(2, 7, 6)} << 1;
    }
    void assignmentForAChild() {
        QFETCH(QList<Assignment>, sets);
        QFETCH(int, expected);
        RosterChild child;
        child.id = 5;
        child.classId = 7;
        const auto got = assignmentFor(sets, child);
        QCOMPARE(got ? got->id : 0, expected);
    }

    void rosterAndLiveAssignment() {
        Classroom room;
        QSignalSpy sets(&room, &Classroom::assignmentsChanged);
        const QString cache = dir.filePath(QStringLiteral("school-cache.json"));
        room.start(pc, cache);
        // Only the room's classes, pictures and given names.
        QTRY_COMPARE_WITH_TIMEOUT(names(room.roster()), QStringLiteral("3:乐乐,12:小雨"), 10000);
        QVERIFY(room.isOnline());
        QVERIFY(room.assignments().isEmpty());
        sets.clear();
        QElapsedTimer took;
        took.start();
        QVERIFY(assign(QStringLiteral("[练习单]\nname=两位数加法\n")));
        // The notification brings it; the poll alone would take a minute.
        QTRY_VERIFY_WITH_TIMEOUT(!sets.isEmpty(), 5000);
        qInfo("assignment reached the PC after %lld ms", took.elapsed());
        QCOMPARE(room.assignments().size(), 1);
        QCOMPARE(room.assignments().first().setText, QStringLiteral("[练习单]\nname=两位数加法\n"));
        const auto forChild = assignmentFor(room.assignments(), room.roster().first());
        QVERIFY(forChild);
        QCOMPARE(forChild->classId, classId);
        // The cache holds what the PC last had.
        QFile f(cache);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<RosterChild> cachedRoster;
        QList<Assignment> cachedSets;
        QVERIFY(readCache(f.readAll(), &cachedRoster, &cachedSets));
        QCOMPARE(cachedRoster, room.roster());
        QCOMPARE(cachedSets.size(), 1);
    }

    // Away: the cache at start; a set made meanwhile arrives once the server is back.
    void offlineThenReconnect() {
        const QString cache = dir.filePath(QStringLiteral("school-cache.json"));
        QVERIFY(QFile::exists(cache));
        QVERIFY(server.stop());
        Classroom room;
        room.start(pc, cache, 1000);
        QCOMPARE(names(room.roster()), QStringLiteral("3:乐乐,12:小雨"));
        QCOMPARE(room.assignments().size(), 1);
        QTest::qWait(1500);
        QVERIFY(!room.isOnline());
        QVERIFY(server.start());
        const int child = room.roster().first().id;
        QVERIFY(assign(QStringLiteral("[练习单]\nname=乐乐的\n"), child));
        QTRY_COMPARE_WITH_TIMEOUT(room.assignments().size(), 2, 15000);
        QVERIFY(room.isOnline());
        QCOMPARE(assignmentFor(room.assignments(), room.roster().first())->setText, QStringLiteral("[练习单]\nname=乐乐的\n"));
        QCOMPARE(assignmentFor(room.assignments(), room.roster().last())->setText, QStringLiteral("[练习单]\nname=两位数加法\n"));
    }

    // A child chosen at this PC brings their rows from every PC, in the order the server's
    // corrected clock gives them.
    void pullChildRows() {
        Classroom room;
        room.start(pc, dir.filePath(QStringLiteral("pull-cache.json")));
        QTRY_COMPARE_WITH_TIMEOUT(room.roster().size(), 2, 10000);
        const int chosen = room.roster().first().id, other = room.roster().last().id;
        PgSession s(pc);
        const QString insert = QStringLiteral(
            "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, operand1, "
            "operand2, operand3, signs, blank, answer, outcome, ms, number_range, time_limit, practice, typing) VALUES "
            "(CAST(? AS uuid), ?, now() - CAST(? AS interval), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1500, 20, 20, false, ?)");
        const QVariant noTyping(QMetaType::fromType<int>());
        const QString late = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString early = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Recorded 10 minutes ago by a PC 9 minutes slow: a minute ago by the server's clock.
        QCOMPARE(s.state(insert, {late, chosen, QStringLiteral("10 minutes"), 1, 9 * 60 * 1000, 2, 9, 3, 2,
                                  QStringLiteral("-+"), 2, QVariant(QMetaType::fromType<QString>()),
                                  QStringLiteral("timeout"), noTyping}),
                 QString());
        QCOMPARE(s.state(insert, {early, chosen, QStringLiteral("5 minutes"), 2, 0, 3, 7, 8,
                                  QVariant(QMetaType::fromType<int>()), QStringLiteral("x"), 0,
                                  QStringLiteral("56"), QStringLiteral("right"), 700}),
                 QString());
        QCOMPARE(s.state(insert, {QUuid::createUuid().toString(QUuid::WithoutBraces), other, QStringLiteral("1 minute"), 3,
                                  0, 1, 1, 1, QVariant(QMetaType::fromType<int>()), QStringLiteral("+"), 0,
                                  QStringLiteral("2"), QStringLiteral("right"), noTyping}),
                 QString());
        QSignalSpy pulled(&room, &Classroom::childRowsPulled);
        room.pullChild(chosen);
        QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 1, 5000);
        QCOMPARE(pulled.first().at(0).toInt(), chosen);
        const auto rows = pulled.first().at(1).value<QList<sumwick::history::Entry>>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).uuid, early);
        QCOMPARE(rows.at(0).operands, (QList<int>{7, 8}));
        QCOMPARE(rows.at(0).answer, std::optional<QString>(QStringLiteral("56")));
        QCOMPARE(rows.at(0).outcome, sumwick::engine::Outcome::Right);
        QCOMPARE(rows.at(0).typingMs, qint64(700));
        QCOMPARE(rows.at(1).typingMs, qint64(-1));
        QCOMPARE(rows.at(1).uuid, late);
        QCOMPARE(rows.at(1).operands, (QList<int>{9, 3, 2}));
        QCOMPARE(rows.at(1).signs, QStringLiteral("-+"));
        QCOMPARE(rows.at(1).blank, 2);
        QVERIFY(!rows.at(1).answer);
        QCOMPARE(rows.at(1).outcome, sumwick::engine::Outcome::Timeout);
        QVERIFY(std::abs(rows.at(1).time.secsTo(QDateTime::currentDateTime()) - 60) < 20);
    }

    // A server restart costs a PC nothing it asked for: a child chosen while the server is
    // down, or before the PC has noticed it came back, still gets their rows, and a set
    // assigned afterwards arrives within seconds, not at the next minute's poll.
    void serverRestart_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("chosenWhileDown");
        QTest::newRow("fast, chosen while down") << QStringLiteral("fast") << true;
        QTest::newRow("fast, chosen once back") << QStringLiteral("fast") << false;
        QTest::newRow("immediate, chosen while down") << QStringLiteral("immediate") << true;
        QTest::newRow("immediate, chosen once back") << QStringLiteral("immediate") << false;
    }
    void serverRestart() {
        QFETCH(QString, mode);
        QFETCH(bool, chosenWhileDown);
        Classroom room;
        room.start(pc, dir.filePath(QStringLiteral("restart-%1.json").arg(QTest::currentDataTag())));
        QTRY_VERIFY_WITH_TIMEOUT(room.isOnline() && room.roster().size() == 2, 10000);
        const int chosen = room.roster().first().id;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            PgSession s(pc);
            QCOMPARE(s.state(QStringLiteral(
                                 "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, "
                                 "clock_offset_ms, kind, operand1, operand2, answer, outcome, ms, "
                                 "number_range, time_limit) VALUES (CAST(? AS uuid), ?, now(), 1, 0, 3, "
                                 "6, 7, '42', 'right', 2000, 10, 20)"),
                             {uuid, chosen}),
                     QString());
        }
        QSignalSpy pulled(&room, &Classroom::childRowsPulled);
        QVERIFY(server.stop(mode));
        if (chosenWhileDown) {
            room.pullChild(chosen);
            QTest::qWait(300);
        }
        QVERIFY(server.start());
        if (!chosenWhileDown)
            room.pullChild(chosen);
        QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 1, 15000);
        const auto rows = pulled.first().at(1).value<QList<sumwick::history::Entry>>();
        QStringList ids;
        for (const auto &e : rows)
            ids << e.uuid;
        QVERIFY2(ids.contains(uuid), qPrintable(ids.join(QLatin1Char(','))));

        QTRY_VERIFY_WITH_TIMEOUT(room.isOnline(), 10000);
        const qsizetype before = room.assignments().size();
        QElapsedTimer took;
        took.start();
        QVERIFY(assign(QStringLiteral("[练习单]\nname=重启之后\n")));
        QTRY_VERIFY_WITH_TIMEOUT(room.assignments().size() == before + 1, 10000);
        qInfo("assignment reached the PC %lld ms after it was made", took.elapsed());
    }

    void damagedCacheReadsAsNothing() {
        QList<RosterChild> roster{{1, 1, QStringLiteral("c"), QStringLiteral("a"), 1}};
        QList<Assignment> sets;
        QVERIFY(!readCache("{\"roster\":[{\"id\":1", &roster, &sets));
        QVERIFY(!readCache("{\"roster\":[{\"id\":1,\"picture\":99,\"name\":\"x\"}]}", &roster, &sets));
        QCOMPARE(roster.size(), 1); // left as it was
    }
};

QTEST_GUILESS_MAIN(TestSchoolClassroom)
#include "tst_schoolclassroom.moc"
