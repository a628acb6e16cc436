// Rights live on the server: each login is tried against the shipped schema, loaded by the
// shipped setup script into a real PostgreSQL, and every refusal has its SQLSTATE.

#include "pgserver.h"
#include "sumwick/school/connection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace sumwick::school;
using sumwick::school::test::PgServer;
using Session = sumwick::school::test::PgSession;

namespace {

// Five placeholders are bound in order: the row id as text cast to uuid, child_id, pc_login,
// pc_order and outcome; every other column is fixed. Because pc_login comes from the caller, a
// test can claim another login's name for the row.
const QString insertAnswer = QStringLiteral(
    "INSERT INTO sumwick.answers (id, child_id, pc_login, pc_time, pc_order, clock_offset_ms, "
    "kind, operand1, operand2, outcome, ms, number_range, time_limit) "
    "VALUES (CAST(? AS uuid), ?, ?, now(), ?, 0, 1, 3, 4, ?, 900, 20, 20)");

} // namespace

// One PgServer serves every slot, and QtTest runs the slots in the order they are declared, so
// later checks see the rows earlier ones added. For example, nothingLeaks expects pca2's answer
// written by pcWrites, and teacherAssigns runs before the assignment counts are read.
class TestSchoolRights : public QObject {
    Q_OBJECT
    PgServer server;
    // Keyed by login name. Each Config is the one returned when the PC or teacher was made; it
    // opens Sessions and names the password file that passwordsStayOutOfTheLog reads.
    QMap<QString, Config> logins;
    // Keys a1 and a2 are children of the first class, b1 of the second; a value of 0 marks a
    // failed add-child.
    QMap<QString, int> children;
    // Raised before each insert, so no two rows from this class share a pc_order.
    qint64 order = 0;

    // Runs the setup script's add-child and reads the new id from its trimmed output; a failure,
    // or output that is not a number, gives 0, which initTestCase rejects.
    int childId(const QString &cls, const QString &name, int picture) {
        bool ok = false;
        const QString id = server.setup({QStringLiteral("add-child"), cls, name, QString::number(picture)}, {}, &ok);
        return ok ? id.trimmed().toInt() : 0;
    }

private slots:
    // The server must be running and loaded with the schema before any other step here.
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY2(server.init(), qPrintable(server.error()));
        // The administrator's statements are never logged with a password in them.
        server.admin(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
        // The setting is applied without a restart; neither admin call's result is checked.
        server.admin(QStringLiteral("SELECT pg_reload_conf()"));
        bool ok = false;
        // Two classes, each later given its own room and teacher.
        for (const QString &c : {QStringLiteral("一年级1班"), QStringLiteral("一年级2班")}) {
            server.setup({QStringLiteral("add-class"), c}, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        server.setup({QStringLiteral("add-room"), QStringLiteral("机房A"), QStringLiteral("一年级1班")}, {}, &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        server.setup({QStringLiteral("add-room"), QStringLiteral("机房B"), QStringLiteral("一年级2班")}, {}, &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        // pca1 and pca2 share room A and pcb is alone in room B; the pcWrites and nothingLeaks
        // rows expect exactly this layout.
        for (const auto &[login, room] : {std::pair{"pca1", "机房A"}, {"pca2", "机房A"}, {"pcb", "机房B"}}) {
            logins[QLatin1String(login)] = server.addPc(QString::fromUtf8(room), QLatin1String(login), &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        // Each teacher is given one class, so neither may see or assign to the other's.
        logins[QStringLiteral("ta")] = server.addTeacher(QStringLiteral("ta"), {QStringLiteral("一年级1班")}, &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        logins[QStringLiteral("tb")] = server.addTeacher(QStringLiteral("tb"), {QStringLiteral("一年级2班")}, &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        children[QStringLiteral("a1")] = childId(QStringLiteral("一年级1班"), QStringLiteral("小明"), 1);
        children[QStringLiteral("a2")] = childId(QStringLiteral("一年级1班"), QStringLiteral("小红"), 2);
        children[QStringLiteral("b1")] = childId(QStringLiteral("一年级2班"), QStringLiteral("小刚"), 1);
        // Iterating a QMap yields its values, so this checks the three child ids.
        for (int id : children)
            QVERIFY(id > 0);
        // Rows of both classes for the reading tests.
        Session a(logins[QStringLiteral("pca1")]);
        // Two sessions from different rooms, so the reading tests have one answer from each class.
        Session b(logins[QStringLiteral("pcb")]);
        // Both error texts are joined so whichever session failed shows up.
        QVERIFY2(a.open && b.open, qPrintable(a.error.text() + b.error.text()));
        // An empty SQLSTATE means the insert was accepted.
        QCOMPARE(a.state(insertAnswer, {QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        children[QStringLiteral("a1")], QStringLiteral("pca1"), ++order,
                                        QStringLiteral("right")}),
                 QString());
        QCOMPARE(b.state(insertAnswer, {QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        children[QStringLiteral("b1")], QStringLiteral("pcb"), ++order,
                                        QStringLiteral("wrong")}),
                 QString());
    }

    // Who may not even connect: the refusal comes before any SQL, and says nothing secret.
    void loginRefused_data() {
        // An empty password means the login's own stored Config is used; otherwise configFor
        // builds one with the given password.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // Empty options means connectOptions(c) is used unchanged; otherwise these options replace
        // it.
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("kind");
        QTest::newRow("wrong password") << "pca1" << "not-the-password-123" << QString() << int(ErrorKind::Login);
        QTest::newRow("no such login") << "pc99" << "whatever-password-1" << QString() << int(ErrorKind::Login);
        // The right password over a connection with TLS turned off is still classified as a login
        // refusal.
        QTest::newRow("no TLS") << "pca1" << QString() << "sslmode=disable" << int(ErrorKind::Login);
        // Checking the server against the system's CA bundle fails before any login is tried, so
        // this row expects a connection error instead.
        QTest::newRow("another CA") << "pca1" << QString() << "sslmode=verify-full;sslrootcert=/etc/ssl/certs/ca-certificates.crt"
                                    << int(ErrorKind::Connection);
        // The administrator's role must be refused when it comes over the network like any other
        // client.
        QTest::newRow("administrator over the network")
            << "postgres" << "whatever-password-2" << QString() << int(ErrorKind::Login);
    }
    void loginRefused() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, options);
        QFETCH(int, kind);
        // For the first two rows the password is deliberately wrong or the login unknown; for the
        // others it is the real one.
        Config c = password.isEmpty() ? logins[login] : server.configFor(login, password);
        const QString name = QStringLiteral("refused");
        QSqlError error;
        bool opened = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(c.host);
            db.setPort(c.port);
            db.setDatabaseName(c.database);
            db.setUserName(c.login);
            // With custom options the passfile is still appended, single-quoted as libpq expects,
            // so only the named option changes and not how the password is found.
            db.setConnectOptions(options.isEmpty() ? connectOptions(c)
                                                   : options + QStringLiteral(";passfile='") + c.passwordFile +
                                                         QStringLiteral("'"));
            opened = db.open();
            error = db.lastError();
        }
        QSqlDatabase::removeDatabase(name);
        QVERIFY(!opened);
        // The error must map to the expected ErrorKind, and lineFor must give the user a non-empty
        // line for it.
        QCOMPARE(int(classify(error)), kind);
        QVERIFY(!lineFor(classify(error), error).isEmpty());
        // Only rows that typed a password can check it is not echoed back in the error text.
        if (!password.isEmpty())
            QVERIFY(!error.text().contains(password));
    }

    // What a PC may add: its own rows for its room's children, nothing else.
    void pcWrites_data() {
        QTest::addColumn<QString>("pc");
        QTest::addColumn<QString>("child");
        // asLogin is written into the pc_login column, while pc is the login the session actually
        // uses.
        QTest::addColumn<QString>("asLogin");
        QTest::addColumn<QString>("outcome");
        // The expected SQLSTATE: empty for success, 42501 for a PostgreSQL privilege refusal,
        // 23514 for a failed check constraint.
        QTest::addColumn<QString>("state");
        QTest::newRow("own room's child") << "pca1" << "a2" << "pca1" << "right" << "";
        // A second PC of the same room may write for that room's children; timeout is an accepted
        // outcome.
        QTest::newRow("second PC of the room") << "pca2" << "a1" << "pca2" << "timeout" << "";
        QTest::newRow("child of another room") << "pca1" << "b1" << "pca1" << "right" << "42501";
        QTest::newRow("other room's PC, this room's child") << "pcb" << "a1" << "pcb" << "right" << "42501";
        QTest::newRow("under another PC's name") << "pca1" << "a1" << "pca2" << "right" << "42501";
        QTest::newRow("under a teacher's name") << "pca1" << "a1" << "ta" << "right" << "42501";
        // The key none is not in children, so the row uses 99999. The refusal is expected as a
        // rights error, not a key error.
        QTest::newRow("no such child") << "pca1" << "none" << "pca1" << "right" << "42501";
        // A word outside the accepted outcomes is stopped by a check constraint, even though the
        // rights allow the row.
        QTest::newRow("outcome not a word of ours") << "pca1" << "a1" << "pca1" << "maybe" << "23514";
        QTest::newRow("teacher adds a row") << "ta" << "a1" << "ta" << "right" << "42501";
    }
    void pcWrites() {
        QFETCH(QString, pc);
        QFETCH(QString, child);
        QFETCH(QString, asLogin);
        QFETCH(QString, outcome);
        QFETCH(QString, state);
        Session s(logins[pc]);
        QVERIFY2(s.open, qPrintable(s.error.text()));
        // A fresh uuid per row lets the admin count below find this row alone.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(s.state(insertAnswer, {id, children.value(child, 99999), asLogin, ++order, outcome}), state);
        // A refused row left nothing behind.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE id = '%1'").arg(id)),
                 state.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // No one but the owner changes what was sent, or reads the school's layout.
    void pcCannot_data() {
        // Each statement must be refused with 42501.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sql");
        QTest::newRow("PC updates") << "pca1" << "UPDATE sumwick.answers SET outcome = 'right'";
        QTest::newRow("PC deletes") << "pca1" << "DELETE FROM sumwick.answers";
        QTest::newRow("PC truncates") << "pca1" << "TRUNCATE sumwick.answers";
        // This row names received_at itself, a column the PC may not supply, and leaves out
        // pc_login.
        QTest::newRow("PC sets the server's time")
            << "pca1" << "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, "
                         "operand1, operand2, outcome, ms, number_range, time_limit, received_at) VALUES "
                         "(gen_random_uuid(), 1, now(), 999999, 0, 1, 1, 1, 'right', 1, 20, 20, now())";
        QTest::newRow("PC reads the rooms") << "pca1" << "SELECT * FROM sumwick.pcs";
        QTest::newRow("PC reads teachers") << "pca1" << "SELECT * FROM sumwick.teacher_classes";
        QTest::newRow("PC reads the teachers' view") << "pca1" << "SELECT * FROM sumwick.class_answers";
        // A PC may not write assignments at all.
        QTest::newRow("PC assigns") << "pca1" << "INSERT INTO sumwick.assignments (class_id, set_text) VALUES (1, 'x')";
        QTest::newRow("teacher updates") << "ta" << "UPDATE sumwick.answers SET outcome = 'right'";
        QTest::newRow("teacher deletes") << "ta" << "DELETE FROM sumwick.answers";
        // Their own classes' rosters are theirs to keep (tst_teacher), another's not.
        QTest::newRow("teacher adds a child to another's class")
            << "ta" << "INSERT INTO sumwick.children (class_id, given_name, picture) VALUES (2, 'x', 9)";
        // Making a role needs a right no teacher holds.
        QTest::newRow("teacher makes a login") << "ta" << "CREATE ROLE intruder LOGIN";
    }
    void pcCannot() {
        QFETCH(QString, login);
        QFETCH(QString, sql);
        Session s(logins[login]);
        QVERIFY2(s.open, qPrintable(s.error.text()));
        // The before and after snapshots join the total and the count of right rows, as in 2,1.
        // They show an UPDATE, DELETE or TRUNCATE touched no row even though it was refused.
        const QString before = server.admin(QStringLiteral("SELECT count(*) || ',' || count(*) FILTER (WHERE outcome = 'right') FROM sumwick.answers"));
        QCOMPARE(s.state(sql), QStringLiteral("42501"));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) || ',' || count(*) FILTER (WHERE outcome = 'right') FROM sumwick.answers")), before);
    }

    // A teacher assigns to their own classes only.
    void teacherAssigns_data() {
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("state");
        QTest::newRow("own class") << "ta" << "一年级1班" << "";
        // tb assigning to the first class is refused. So after ta's row here, the assignment
        // counts in nothingLeaks show only whether another class's rows are visible.
        QTest::newRow("another's class") << "tb" << "一年级1班" << "42501";
    }
    void teacherAssigns() {
        QFETCH(QString, teacher);
        QFETCH(QString, className);
        QFETCH(QString, state);
        Session s(logins[teacher]);
        // The class id is looked up with administrator rights, since a teacher may not see every
        // class.
        const QString classId = server.admin(QStringLiteral("SELECT id FROM sumwick.classes WHERE name = '%1'").arg(className));
        QCOMPARE(s.state(QStringLiteral("INSERT INTO sumwick.assignments (class_id, set_text) VALUES (?, ?)"),
                         {classId.toInt(), QStringLiteral("[练习单]")}),
                 state);
    }

    // Teacher B reads nothing of teacher A's class, through any table or view they may read;
    // a PC reads only its room's classes.
    void nothingLeaks_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sql");
        // Rows that expect a single value need no ORDER BY; those that expect several sort, so the
        // list comparison does not depend on row order.
        QTest::addColumn<QStringList>("expected");
        const QString b = QStringLiteral("小刚");
        const QString a1 = QStringLiteral("小明");
        QTest::newRow("tb: class_answers") << "tb" << "SELECT DISTINCT given_name FROM sumwick.class_answers" << QStringList{b};
        QTest::newRow("tb: class_children") << "tb" << "SELECT given_name FROM sumwick.class_children" << QStringList{b};
        // tb sees only the clock of the PC in its class's room.
        QTest::newRow("tb: pc_clocks") << "tb" << "SELECT pc_login FROM sumwick.pc_clocks" << QStringList{"pcb"};
        QTest::newRow("tb: answers") << "tb" << "SELECT DISTINCT pc_login FROM sumwick.answers" << QStringList{"pcb"};
        QTest::newRow("tb: children") << "tb" << "SELECT given_name FROM sumwick.children" << QStringList{b};
        QTest::newRow("tb: classes") << "tb" << "SELECT name FROM sumwick.classes" << QStringList{"一年级2班"};
        // A count of 0 shows that ta's assignment from teacherAssigns stays hidden from tb.
        QTest::newRow("tb: assignments") << "tb" << "SELECT count(*) FROM sumwick.assignments" << QStringList{"0"};
        QTest::newRow("ta: class_children") << "ta" << "SELECT given_name FROM sumwick.class_children ORDER BY picture"
                                            << QStringList{a1, QStringLiteral("小红")};
        QTest::newRow("ta: pc_clocks") << "ta" << "SELECT pc_login FROM sumwick.pc_clocks ORDER BY 1" << QStringList{"pca1", "pca2"};
        QTest::newRow("pcb: children") << "pcb" << "SELECT given_name FROM sumwick.children" << QStringList{b};
        QTest::newRow("pcb: answers") << "pcb" << "SELECT DISTINCT pc_login FROM sumwick.answers" << QStringList{"pcb"};
        QTest::newRow("pcb: assignments") << "pcb" << "SELECT count(*) FROM sumwick.assignments" << QStringList{"0"};
        // pca2 sees pca1's rows because both serve the same room; pca2's own row comes from
        // pcWrites.
        QTest::newRow("pca2: answers of pca1") << "pca2" << "SELECT DISTINCT pc_login FROM sumwick.answers ORDER BY 1"
                                               << QStringList{"pca1", "pca2"};
        // set_aside must show pcb nothing of the other room.
        QTest::newRow("pcb: set_aside of others") << "pcb" << "SELECT count(*) FROM sumwick.set_aside" << QStringList{"0"};
    }
    void nothingLeaks() {
        QFETCH(QString, login);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        Session s(logins[login]);
        QVERIFY2(s.open, qPrintable(s.error.text()));
        QCOMPARE(s.column(sql), expected);
    }

    // Names reach SQL quoted; logins the script cannot keep plain, or that are not its own,
    // are refused; loading the schema again changes nothing.
    void setupScript() {
        bool ok = false;
        // The name holds a quote, a semicolon, a comment marker and a double quote. If it reached
        // SQL unquoted it would end the statement and drop the answers table.
        const QString odd = QStringLiteral("x'); DROP TABLE sumwick.answers; --\"");
        server.setup({QStringLiteral("add-class"), odd}, {}, &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        // Dollar quoting lets this check carry the same name without escaping it, and exactly one
        // class must hold it verbatim.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.classes WHERE name = $q$%1$q$").arg(odd)),
                 QStringLiteral("1"));
        // Each of these must fail: a login with a quote in it, the administrator's name, a
        // teacher's name, an unknown room, a name the script judges too long, picture 1 already
        // held by a1 in that class, and picture 41.
        for (const QStringList &args : {QStringList{"add-pc", "机房A", "Robert'); --"},
                                        QStringList{"add-pc", "机房A", "postgres"},
                                        QStringList{"add-pc", "机房A", "ta"},
                                        QStringList{"add-pc", "no such room", "pc77"},
                                        QStringList{"add-child", "一年级1班", "名字太长了的孩子名字", "3"},
                                        QStringList{"add-child", "一年级1班", "小明二", "1"},
                                        QStringList{"add-child", "一年级1班", "小明三", "41"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(!ok, qPrintable(args.join(' ')));
        }
        // The refused quoted login left no role behind.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'Robert%'")),
                 QStringLiteral("0"));
        // Offering the administrator's name as a PC login did not strip the administrator's own
        // superuser right.
        QCOMPARE(server.admin(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")),
                 QStringLiteral("t"));
        // Loading the schema again must keep the version and every stored row.
        const QString rows = server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers"));
        QVERIFY(server.init());
        QCOMPARE(server.admin(QStringLiteral("SELECT version FROM sumwick.schema_version")), QString::number(kSchemaVersion));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers")), rows);
        // Every function that runs with the owner's rights looks names up only where it says.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                             "WHERE n.nspname = 'sumwick' AND p.prosecdef AND NOT coalesce("
                                             "'search_path=pg_catalog, pg_temp' = ANY (p.proconfig), false)")),
                 QStringLiteral("0"));
        // Every table keeps its rights on the server side, the owner included.
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                             "WHERE n.nspname = 'sumwick' AND c.relkind = 'r' AND NOT (c.relrowsecurity AND c.relforcerowsecurity)")),
                 QStringLiteral("0"));
    }

    // A database of the version before typing times were kept is brought up by init: its
    // rows stay, with no typing time; a PC then sends one and a teacher reads it.
    void upgradeKeepsRowsAndAddsTheTypingTime() {
        PgServer old;
        QVERIFY2(old.start(), qPrintable(old.error()));
        // This server has its own folder, so rewriting its shipped schema does not touch the
        // shared server's copy.
        const QString shipped = old.folder() + QStringLiteral("/ship/schema.sql");
        QFile f(shipped);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray full = f.readAll();
        f.close();
        // The schema as it stood at version 2: its steps up to the one that adds the column.
        const qsizetype cut = full.indexOf("-- Version 3:"), tail = full.indexOf("-- Later versions");
        QVERIFY(cut > 0 && tail > cut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes everything before the version 3 step, then everything from the later steps on.
        f.write(full.left(cut) + full.mid(tail));
        f.close();
        QVERIFY2(old.init(), qPrintable(old.error()));
        QCOMPARE(old.admin(QStringLiteral("SELECT version FROM sumwick.schema_version")), QStringLiteral("2"));
        bool ok = false;
        old.setup({QStringLiteral("add-class"), QStringLiteral("一年级1班")}, {}, &ok);
        QVERIFY(ok);
        old.setup({QStringLiteral("add-room"), QStringLiteral("机房A"), QStringLiteral("一年级1班")}, {}, &ok);
        QVERIFY(ok);
        const Config pc = old.addPc(QStringLiteral("机房A"), QStringLiteral("pca1"), &ok);
        QVERIFY(ok);
        const Config teacher = old.addTeacher(QStringLiteral("ta"), {QStringLiteral("一年级1班")}, &ok);
        QVERIFY(ok);
        const int child = old.setup({QStringLiteral("add-child"), QStringLiteral("一年级1班"), QStringLiteral("小明"),
                                     QStringLiteral("1")}, {}, &ok).trimmed().toInt();
        QVERIFY(ok && child > 0);
        {
            Session s(pc);
            QVERIFY2(s.open, qPrintable(s.error.text()));
            // The pre-upgrade row is given pc_order 1, so it sorts first in the teacher's read.
            QCOMPARE(s.state(insertAnswer, {QUuid::createUuid().toString(QUuid::WithoutBraces), child,
                                            QStringLiteral("pca1"), 1, QStringLiteral("right")}),
                     QString());
        }

        // Restoring the full schema and running init again is what performs the upgrade.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(full);
        f.close();
        QVERIFY2(old.init(), qPrintable(old.error()));
        QCOMPARE(old.admin(QStringLiteral("SELECT version FROM sumwick.schema_version")), QString::number(kSchemaVersion));
        {
            Session s(pc);
            QVERIFY2(s.open, qPrintable(s.error.text()));
            // Sent after the upgrade with a typing time of 650 and pc_order 2.
            QCOMPARE(s.state(QStringLiteral("INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, "
                                            "clock_offset_ms, kind, operand1, operand2, outcome, ms, number_range, "
                                            "time_limit, typing) VALUES (CAST(? AS uuid), ?, now(), 2, 0, 3, 6, 7, "
                                            "'right', 3500, 20, 20, 650)"),
                             {QUuid::createUuid().toString(QUuid::WithoutBraces), child}),
                     QString());
            // A typing time below zero is no time.
            QCOMPARE(s.state(QStringLiteral("INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, "
                                            "clock_offset_ms, kind, operand1, operand2, outcome, ms, number_range, "
                                            "time_limit, typing) VALUES (CAST(? AS uuid), ?, now(), 3, 0, 3, 6, 7, "
                                            "'right', 3500, 20, 20, -1)"),
                             {QUuid::createUuid().toString(QUuid::WithoutBraces), child}),
                     QStringLiteral("23514"));
        }
        Session t(teacher);
        QVERIFY2(t.open, qPrintable(t.error.text()));
        // The old row reads as no typing time, shown as -, and the new one as 650.
        QCOMPARE(t.column(QStringLiteral("SELECT coalesce(typing::text, '-') FROM sumwick.class_answers ORDER BY pc_order")),
                 (QStringList{QStringLiteral("-"), QStringLiteral("650")}));
    }

    // A password given on standard input works, and no password reaches the server's log,
    // though it logs every statement.
    void passwordsStayOutOfTheLog() {
        bool ok = false;
        // Used both as the new PC's password and as the text searched for in the log.
        const QByteArray password = "Stdin-Password-4711";
        const QString out = server.setup({QStringLiteral("add-pc"), QStringLiteral("机房A"), QStringLiteral("pca3"),
                                          QStringLiteral("--password-stdin")},
                                         password + "\n", &ok);
        QVERIFY2(ok, qPrintable(server.error()));
        // The setup script's output ends with the login and the password, joined by colons.
        QVERIFY(out.trimmed().endsWith(QString::fromLatin1(":pca3:") + QString::fromLatin1(password)));
        // Opening a session proves that the password given on standard input is the one the server
        // accepted.
        Session s(server.configFor(QStringLiteral("pca3"), QString::fromLatin1(password)));
        QVERIFY2(s.open, qPrintable(s.error.text()));
        QFile log(server.folder() + QStringLiteral("/server.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // Without statements in the log, the absence check below would prove nothing.
        QVERIFY(text.contains("statement:")); // statements are being logged
        QVERIFY(!text.contains(password));
        // pca3 is not in logins, so this loop checks the passwords made in initTestCase.
        for (const Config &c : logins) {
            QFile f(c.passwordFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The password is the last colon-separated field of the file's trimmed text, as in the
            // pgpass format.
            QVERIFY(!text.contains(f.readAll().trimmed().split(':').last()));
        }
    }
};

// No GUI is needed, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestSchoolRights)
#include "tst_schoolrights.moc"
