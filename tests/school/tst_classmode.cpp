// Class mode on a PC, against a real server: the picker shows the class roster, a child's
// rows from another PC come along when the child is picked (so 错题重练 follows the child),
// and a teacher's assignment applies from the next question, its id sent with the answer.

#include "classmode.h"
#include "family.h"
#include "formfixture.h"
#include "pgserver.h"
#include "session.h"
#include "sessionhooks.h"

#include "sumwick/storage/parentsettings.h"
#include "sumwick/storage/practicesetfile.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QUuid>

using namespace sumwick;
using school::test::PgServer;
using school::test::PgSession;

// All test functions share one server, started in initTestCase, and run in declaration order. Rows
// that one test inserts stay for later ones; for example, the rows for 安安 from the clock test are
// still on the server in the busy-history test.
class TestClassMode : public QObject {
    Q_OBJECT
    PgServer server;
    // The logins are made by the setup script: two PCs of the room and a teacher of the class.
    school::Config pc1, pc2, teacher;
    int classId = 0;
    // Filled from the server's children table as given name to id; initTestCase expects exactly
    // three entries.
    QMap<QString, int> ids; // given name -> server id

    // A PC of the room, with its own data folder, its session and its picker.
    struct Pc {
        // Each Pc gets its own data folder from the fixture, so a new Pc starts with no local
        // history.
        FormFixture fx;
        app::Session session;
        // hooks is built from session, so session must be declared before it.
        app::SessionHooks hooks{session};
        std::unique_ptr<app::ClassMode> mode;
        std::unique_ptr<app::FamilyStart> start;
        // The data root is set before ClassMode is built, and ClassMode is attached to the start
        // screen before that screen starts.
        Pc(const school::Config &config) {
            session.setDataRoot(fx.dir.path());
            mode = std::make_unique<app::ClassMode>(config, fx.dir.path(), session);
            // Runs when a child is picked: it makes that child the session's current one and
            // builds the game form with an environment naming that child and this PC's hooks.
            start = std::make_unique<app::FamilyStart>(mode->children(), [this](int child) {
                session.setChild(child, true);
                fx.adjust = [this, child](form::FormEnv &e) {
                    e.child = child;
                    e.hooks = &hooks;
                };
                return std::make_unique<form::MainForm>(fx.env());
            });
            mode->start(*start);
            start->start();
        }
        QStringList names() const {
            QStringList out;
            for (const storage::Child &c : start->picker().children())
                out << c.name;
            return out;
        }
        // Clicks the centre of each tile whose name matches; does nothing when no child has that
        // name.
        void pick(const QString &name) {
            const auto &children = start->picker().children();
            for (qsizetype i = 0; i < children.size(); ++i)
                if (children.at(i).name == name)
                    QTest::mouseClick(&start->picker(), Qt::LeftButton, {},
                                      start->picker().tileRect(i).center());
        }
    };

    // Counts every row the server holds for the child, from any PC and any test.
    int onServerCount(int child) {
        return server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE child_id = %1")
                                .arg(child))
            .toInt();
    }

    // Returns an empty list when the history cannot be read, for example before any row has been
    // merged.
    QList<history::Entry> localRows(const Pc &pc) {
        const auto read = history::Store::readEntries(storage::DataPaths{pc.fx.dir.path(), 1}.history());
        return read ? *read : QList<history::Entry>{};
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start() && server.init(), qPrintable(server.error()));
        bool ok = true;
        // One class, a room bound to it, and three children in that class. ok keeps the last
        // result, and each step is checked before the next one runs.
        for (const QStringList &args :
             {QStringList{"add-class", "二年级3班"}, QStringList{"add-room", "机房", "二年级3班"},
              QStringList{"add-child", "二年级3班", "小雨", "12"},
              QStringList{"add-child", "二年级3班", "乐乐", "3"},
              QStringList{"add-child", "二年级3班", "安安", "40"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        pc1 = server.addPc(QStringLiteral("机房"), QStringLiteral("pc01"), &ok);
        QVERIFY(ok);
        pc2 = server.addPc(QStringLiteral("机房"), QStringLiteral("pc02"), &ok);
        QVERIFY(ok);
        teacher = server.addTeacher(QStringLiteral("li"), {QStringLiteral("二年级3班")}, &ok);
        QVERIFY(ok);
        // Only one class exists, so the bare query returns its id.
        classId = server.admin(QStringLiteral("SELECT id FROM sumwick.classes")).toInt();
        // Each output line looks like "小雨=7"; the text before '=' is the name and the text after
        // it is the id.
        for (const QString &line :
             server.admin(QStringLiteral("SELECT given_name || '=' || id FROM sumwick.children"))
                 .split(QLatin1Char('\n')))
            ids.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        QCOMPARE(ids.size(), 3);
    }

    void missedFactFollowsTheChildFromAnotherPc() {
        // 小雨 missed 7 x 8 at pc02 yesterday, then answered two other products (it is due
        // again after two others of its kind).
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The session is closed at the end of this block, before the PC starts.
            PgSession other(pc2);
            QVERIFY(other.open);
            // Values bind in order: uuid, child, minutes added to a time one day back, pc_order,
            // first and second operand, typed answer, outcome. Kind 3 and number range 10 are
            // fixed in the statement.
            const QString insert = QStringLiteral(
                "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, "
                "kind, operand1, operand2, answer, outcome, ms, number_range, time_limit) VALUES "
                "(CAST(? AS uuid), ?, now() - interval '1 day' + ? * interval '1 minute', ?, 0, 3, "
                "?, ?, ?, ?, 4000, 10, 20)");
            const int child = ids.value(QStringLiteral("小雨"));
            QCOMPARE(other.state(insert, {uuid, child, 0, 1, 7, 8, "54", "wrong"}), QString());
            QCOMPARE(other.state(insert, {QUuid::createUuid().toString(QUuid::WithoutBraces), child,
                                          1, 2, 2, 3, "6", "right"}),
                     QString());
            QCOMPARE(other.state(insert, {QUuid::createUuid().toString(QUuid::WithoutBraces), child,
                                          2, 3, 4, 5, "20", "right"}),
                     QString());
        }

        // The picker fills from the server asynchronously, hence the wait of up to 10 s for three
        // names.
        Pc pc(pc1);
        QTRY_COMPARE_WITH_TIMEOUT(pc.names().size(), 3, 10000);
        QStringList names = pc.names();
        names.sort();
        QCOMPARE(names, (QStringList{"乐乐", "安安", "小雨"}));
        // Local history uses the local number mapped from the server id, not the server id itself.
        const int local = app::localChildOf(ids.value(QStringLiteral("小雨")));
        // The child's folder and the missedFacts parent switch are needed before the pick, so the
        // session will offer missed facts.
        QVERIFY(QDir().mkpath(storage::childFolder(pc.fx.dir.path(), local)));
        QVERIFY(storage::writeParentSwitch(storage::DataPaths{pc.fx.dir.path(), local}.parents(),
                                           &storage::ParentSettings::missedFacts, true));
        // The spy is created before the pick so it cannot miss the merge signal; its first
        // argument is the number of rows merged.
        QSignalSpy merged(pc.mode.get(), &app::ClassMode::rowsMerged);
        pc.pick(QStringLiteral("小雨"));
        QVERIFY(pc.start->game());
        QCOMPARE(pc.session.child(), local);
        QTRY_COMPARE_WITH_TIMEOUT(merged.size(), 1, 10000);
        QCOMPARE(merged.at(0).at(0).toInt(), 3);

        // The missed row, inserted first and a minute before the others, comes first locally.
        const QList<history::Entry> rows = localRows(pc);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).uuid, uuid);
        QCOMPARE(rows.at(0).child, local);
        QCOMPARE(rows.at(0).operands, (QList<int>{7, 8}));
        // The missed fact comes back at this PC's next multiplication.
        QTRY_VERIFY(pc.session.practiceReady());
        const engine::ChoiceSources sources = pc.session.choiceSources();
        QVERIFY(sources.missedFact);
        // Asked with the same kind (3) and number range (10) the rows were stored with, it must
        // return 7 x 8.
        const auto fact = sources.missedFact(3, 10);
        QVERIFY(fact);
        QCOMPARE(fact->operands, (QList<int>{7, 8}));

        // Picked again, nothing is added twice.
        QSignalSpy again(pc.mode.get(), &app::ClassMode::rowsMerged);
        // Pulling again reports 0 merged rows and leaves three local rows, because all three are
        // already here.
        pc.mode->classroom().pullChild(ids.value(QStringLiteral("小雨")));
        QTRY_COMPARE_WITH_TIMEOUT(again.size(), 1, 10000);
        QCOMPARE(again.at(0).at(0).toInt(), 0);
        QCOMPARE(localRows(pc).size(), 3);
    }

    // 安安 missed 7 x 8 at a PC 5 minutes fast, then got it right twice at a PC 5 minutes
    // slow. By the PCs' own clocks the miss came last (and 7 x 8 would be due again); by the
    // corrected times it was learnt. A third PC must see it learnt.
    void clocksApartMergeInCorrectedOrder() {
        const int child = ids.value(QStringLiteral("安安"));
        const QString insert = QStringLiteral(
            "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, "
            "operand1, operand2, answer, outcome, ms, number_range, time_limit) VALUES "
            "(CAST(? AS uuid), ?, now() - interval '1 hour' + ? * interval '1 second', ?, ?, 3, "
            "?, ?, ?, ?, 3000, 10, 20)");
        // 5 minutes in milliseconds, 300000, used as each PC's clock offset.
        const qint64 skew = 5 * 60 * 1000;
        struct Row { bool fast; int second; int a, b; const char *typed; const char *outcome; };
        // second is the true server-time second of each answer. On corrected times the miss at 0
        // is followed by rights at 60 and 120, so 7 x 8 counts as learnt.
        const QList<Row> rows{{true, 0, 7, 8, "54", "wrong"},   {false, 60, 7, 8, "56", "right"},
                              {false, 120, 7, 8, "56", "right"}, {true, 180, 2, 3, "6", "right"},
                              {true, 210, 3, 3, "9", "right"},   {false, 240, 4, 5, "20", "right"}};
        QStringList corrected;
        {
            PgSession fast(pc1), slow(pc2);
            // Each PC numbers its rows from 101 on, separately.
            int order[2] = {100, 100};
            for (const Row &r : rows) {
                const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                corrected << uuid;
                // A fast PC's time is ahead of the server's: its offset is negative.
                const int pcSecond = r.second + (r.fast ? 300 : -300);
                QCOMPARE((r.fast ? fast : slow)
                             .state(insert, {uuid, child, pcSecond, ++order[r.fast ? 0 : 1],
                                             r.fast ? -skew : skew, r.a, r.b, r.typed, r.outcome}),
                         QString());
            }
        }
        // A new PC has an empty folder, so everything it holds comes from the merge.
        const school::Config third = server.addPc(QStringLiteral("机房"), QStringLiteral("pc03"));
        Pc pc(third);
        QTRY_COMPARE_WITH_TIMEOUT(pc.names().size(), 3, 10000);
        const int local = app::localChildOf(child);
        QVERIFY(QDir().mkpath(storage::childFolder(pc.fx.dir.path(), local)));
        QVERIFY(storage::writeParentSwitch(storage::DataPaths{pc.fx.dir.path(), local}.parents(),
                                           &storage::ParentSettings::missedFacts, true));
        QSignalSpy merged(pc.mode.get(), &app::ClassMode::rowsMerged);
        pc.pick(QStringLiteral("安安"));
        QTRY_COMPARE_WITH_TIMEOUT(merged.size(), 1, 10000);
        // All six rows are merged, and the local order must equal the corrected order in which
        // corrected was built.
        QCOMPARE(merged.at(0).at(0).toInt(), rows.size());
        QStringList kept;
        for (const history::Entry &e : localRows(pc))
            kept << e.uuid;
        QCOMPARE(kept, corrected);
        QTRY_VERIFY(pc.session.practiceReady());
        // With 7 x 8 learnt on corrected times, no missed fact remains.
        QCOMPARE(pc.session.choiceSources().missedFact(3, 10).has_value(), false);
    }

    void assignmentAppliesAndIsRecordedWithTheAnswer() {
        // A new Pc object for pc01, with a fresh data folder and empty history.
        Pc pc(pc1);
        QTRY_COMPARE_WITH_TIMEOUT(pc.names().size(), 3, 10000);
        pc.pick(QStringLiteral("乐乐"));
        form::MainForm *game = pc.start->game();
        QVERIFY(game);
        QVERIFY(QTest::qWaitForWindowExposed(game));
        // Waits until the status line reports the connection to the school's server, so the
        // assignment can be seen when it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(pc.mode->statusLine().contains(QStringLiteral("已连接学校的服务器")),
                                 10000);

        // The teacher gives the class the 2 times table only.
        engine::PracticeSet set;
        set.name = QStringLiteral("二的乘法");
        // Only the third kind flag and only table 2 are set.
        set.kinds = {false, false, true, false};
        set.tables.fill(false);
        set.tables[2] = true;
        {
            PgSession t(teacher);
            // Inserted as the teacher's login, for the class made in initTestCase.
            QCOMPARE(t.state(QStringLiteral("INSERT INTO sumwick.assignments (class_id, set_text) "
                                            "VALUES (?, ?)"),
                             {classId, QString::fromUtf8(storage::practiceSetBytes(set))}),
                     QString());
        }
        // The newest assignment has the highest id.
        const int assignment =
            server.admin(QStringLiteral("SELECT max(id) FROM sumwick.assignments")).toInt();
        // The PC applies the assignment by itself, with no pick or restart needed.
        QTRY_VERIFY_WITH_TIMEOUT(pc.session.assignmentInForce() == assignment, 10000);

        // The next question is the set's, and its answer names the assignment on the server.
        click(game->JS3);
        finishWarmUp(*game);
        QVERIFY(game->questionOnScreen());
        const QStringList operands{game->JSText[0].Caption(), game->JSText[1].Caption()};
        // With table 2 only, one of the two operands must be 2.
        QVERIFY2(operands.contains(QStringLiteral("2")), qPrintable(operands.join(',')));
        // The typed answer may be wrong; only how the answer is recorded is checked.
        QTest::keyClicks(game->JSResult.edit(), QStringLiteral("4"));
        click(game->JSBtn);
        const QList<history::Entry> rows = localRows(pc);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).assignment, std::optional<int>(assignment));
        // The upload is asynchronous, so the test waits up to 15 s for the server row to name the
        // assignment.
        QTRY_COMPARE_WITH_TIMEOUT(
            server.admin(QStringLiteral("SELECT assignment_id FROM sumwick.answers WHERE id = '%1'")
                             .arg(rows.at(0).uuid)),
            QString::number(assignment), 15000);

        // A parent's own set file on this PC does not stand in for the teacher's.
        QCOMPARE(pc.session.practiceSet()->tables, set.tables);
    }

    // The history is held by another program when 安安's rows come: they are added once it
    // lets go, not lost until the child is picked again.
    void rowsForABusyHistoryComeOnceItIsFree() {
        const int child = ids.value(QStringLiteral("安安"));
        QStringList pulled;
        {
            PgSession other(pc2);
            // Three rows two days back, with pc_order 200 to 202 and operands 0, 1 and 2 each
            // times 5.
            for (int i = 0; i < 3; ++i) {
                pulled << QUuid::createUuid().toString(QUuid::WithoutBraces);
                QCOMPARE(other.state(QStringLiteral(
                                         "INSERT INTO sumwick.answers (id, child_id, pc_time, "
                                         "pc_order, clock_offset_ms, kind, operand1, operand2, "
                                         "answer, outcome, ms, number_range, time_limit) VALUES "
                                         "(CAST(? AS uuid), ?, now() - interval '2 days', ?, 0, 1, "
                                         "?, 5, '9', 'right', 2500, 10, 20)"),
                                     {pulled.last(), child, 200 + i, i}),
                         QString());
            }
        }
        // A new PC login with an empty folder, so the merge has no existing rows to skip.
        Pc pc(server.addPc(QStringLiteral("机房"), QStringLiteral("pc04")));
        QTRY_COMPARE_WITH_TIMEOUT(pc.names().size(), 3, 10000);
        const QString path = storage::DataPaths{pc.fx.dir.path(), 1}.history();
        { history::Store made(path); }
        const QString lockName = QStringLiteral("holder");
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            // An exclusive SQLite transaction locks the history file, so the merge cannot write to
            // it.
            QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QSignalSpy merged(pc.mode.get(), &app::ClassMode::rowsMerged);
            pc.pick(QStringLiteral("安安"));
            QTRY_COMPARE_WITH_TIMEOUT(merged.size(), 1, 20000);
            // -1 reports a failed merge, and nothing has been written locally.
            QCOMPARE(merged.at(0).at(0).toInt(), -1);
            QVERIFY(localRows(pc).isEmpty());
            // Releasing the lock should trigger a second merge without picking the child again.
            QVERIFY(QSqlQuery(holder).exec(QStringLiteral("ROLLBACK")));
            holder.close();
            QTRY_COMPARE_WITH_TIMEOUT(merged.size(), 2, 20000);
            // The second merge brings every row the server holds for 安安, including rows left by
            // earlier tests.
            QCOMPARE(merged.at(1).at(0).toInt(), onServerCount(child));
        }
        QSqlDatabase::removeDatabase(lockName);
        QStringList kept;
        for (const history::Entry &e : localRows(pc))
            kept << e.uuid;
        kept.sort();
        QStringList onServer =
            server.admin(QStringLiteral("SELECT id FROM sumwick.answers WHERE child_id = %1")
                             .arg(child))
                .split(QLatin1Char('\n'));
        onServer.sort();
        // At least three, since earlier tests in this run also left rows for 安安.
        QVERIFY(onServer.size() >= 3);
        // Both lists are sorted, so only membership is compared, not order.
        QCOMPARE(kept, onServer);
    }
};

// QtTest runs the private slots in declaration order, starting with initTestCase.
QTEST_MAIN(TestClassMode)
#include "tst_classmode.moc"
