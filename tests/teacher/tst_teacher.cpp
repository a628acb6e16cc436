// The teacher's side of class mode against a real server: the roster and the class map from
// the rows several children left, the "stuck now" rule at its edges, an assignment reaching a
// PC, each child's worksheet from their own facts, and a teacher of one class seeing and
// changing nothing of another.

#include "pgserver.h"
#include "sumwick/engine/clock.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/teacher/classpage.h"
#include "sumwick/teacher/classprint.h"
#include "sumwick/school/connection.h"
#include "sumwick/school/roster.h"
#include "sumwick/school/teacher.h"
#include "sumwick/storage/practicesetfile.h"
#include "sumwick/storage/homeworkfile.h"
#include "sumwick/parents/practiceseteditor.h"
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>

#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QLineEdit>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace sumwick;
using namespace sumwick::school;
using school::test::PgServer;
using school::test::PgSession;

namespace {

// One answer as a PC sends it: its time `minutesAgo` before the server's now, from a PC whose
// clock is `offsetMs` behind the server's (so the answer came that much later in fact).
struct Row {
    double minutesAgo;
    int a, b;
    const char *outcome;
    int ms = 2000;
    int kind = 3;
    int limit = 20;
    qint64 offsetMs = 0;
    std::optional<int> assignment = {};
    std::optional<int> typing = {}; // the typing time the PC stored with the answer
};

QString pdfText(const QByteArray &pdf) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.pdf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(sumwick::history::Mastery)

class TestTeacher : public QObject {
    Q_OBJECT
    PgServer server;
    Config pc, teacherA, teacherB;
    QMap<QString, int> classes; // name -> id
    QMap<QString, int> kids;    // given name -> id
    qint64 order = 0;
    int nextPicture = 10;

    int addKid(const QString &cls, const QString &name, int picture) {
        bool ok = false;
        const int id = server.setup({"add-child", cls, name, QString::number(picture)}, {}, &ok).trimmed().toInt();
        kids.insert(name, id);
        return ok ? id : 0;
    }

    bool send(int child, const QList<Row> &rows) {
        PgSession s(pc);
        if (!s.open)
            return false;
        for (const Row &r : rows) {
            const QString st = s.state(
                QStringLiteral("INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, "
                               "operand1, operand2, answer, outcome, ms, number_range, time_limit, assignment_id, typing) "
                               "VALUES (CAST(? AS uuid), ?, now() - CAST(? AS double precision) * interval '1 minute', "
                               "?, ?, ?, ?, ?, ?, ?, ?, 20, ?, ?, ?)"),
                {QUuid::createUuid().toString(QUuid::WithoutBraces), child, r.minutesAgo, ++order,
                 r.offsetMs, r.kind, r.a, r.b, QStringLiteral("1"), QString::fromLatin1(r.outcome), r.ms, r.limit,
                 r.assignment ? QVariant(*r.assignment) : QVariant(QMetaType::fromType<int>()),
                 r.typing ? QVariant(*r.typing) : QVariant(QMetaType::fromType<int>())});
            if (!st.isEmpty()) {
                qWarning() << "insert refused" << st;
                return false;
            }
        }
        return true;
    }

    ClassView viewOf(PgSession &s, int classId) {
        QSqlError e;
        const auto members = readMembers(s.db(), classId, &e);
        const auto rows = readRows(s.db(), classId, std::nullopt, &e);
        const auto sets = readAssignments(s.db(), classId, &e);
        const auto aside = readSetAside(s.db(), classId, &e);
        if (!members || !rows || !sets || !aside) {
            qWarning() << "read failed" << e.text();
            return {};
        }
        return makeView(classId, *members, byChild(*rows), *sets, *aside, QDateTime::currentDateTime());
    }

    static const RosterLine *lineOf(const ClassView &v, int child) {
        for (const RosterLine &l : v.roster)
            if (l.child.id == child)
                return &l;
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start() && server.init(), qPrintable(server.error()));
        bool ok = true;
        for (const QStringList &args : {QStringList{"add-class", "一年级1班"}, QStringList{"add-class", "一年级2班"},
                                        QStringList{"add-class", "一年级3班"},
                                        QStringList{"add-room", "机房", "一年级1班", "一年级2班", "一年级3班"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        pc = server.addPc(QStringLiteral("机房"), QStringLiteral("pc01"), &ok);
        QVERIFY(ok);
        teacherA = server.addTeacher(QStringLiteral("wang"), {"一年级1班", "一年级3班"}, &ok);
        QVERIFY(ok);
        teacherB = server.addTeacher(QStringLiteral("zhao"), {"一年级2班"}, &ok);
        QVERIFY(ok);
        for (const QString &line : server.admin(QStringLiteral("SELECT name || '=' || id FROM sumwick.classes")).split('\n'))
            classes.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
        QVERIFY(addKid("一年级1班", "小明", 1) && addKid("一年级1班", "小红", 2) && addKid("一年级1班", "小刚", 3));
        QVERIFY(addKid("一年级2班", "小兰", 1));

        // 小明 keeps missing 7 x 8 and knows 3 x 3; 小红 misses 7 x 8 once and 6 x 7, and is slow
        // at 3 x 3; 小刚 misses 6 x 7 and 4 x 8. 小兰 of the other class misses 9 x 9.
        QVERIFY(send(kids["小明"], {{300, 7, 8, "wrong"}, {299, 8, 7, "wrong"}, {298, 7, 8, "timeout"},
                                    {297, 7, 8, "wrong"}, {296, 3, 3, "right", 1500}}));
        QVERIFY(send(kids["小红"], {{300, 7, 8, "wrong"}, {299, 6, 7, "wrong"}, {298, 3, 3, "right", 5000},
                                    {297, 3, 3, "right", 6000}}));
        QVERIFY(send(kids["小刚"], {{300, 6, 7, "wrong"}, {299, 4, 8, "wrong"}, {298, 9, 9, "right"}}));
        QVERIFY(send(kids["小兰"], {{300, 9, 9, "wrong"}, {299, 9, 9, "wrong"}, {298, 9, 9, "wrong"}}));
    }

    void rosterAndMapOfTheClass() {
        PgSession s(teacherA);
        QVERIFY2(s.open, qPrintable(s.error.text()));
        const ClassView v = viewOf(s, classes["一年级1班"]);
        QCOMPARE(v.roster.size(), 3);
        QCOMPARE(v.roster.at(0).child.name, QStringLiteral("小明"));
        QCOMPARE(v.rowCount, 12);
        // Five hours ago is not "now": nobody sits at a PC, nobody is stuck, the PC is named.
        for (const RosterLine &l : v.roster) {
            QVERIFY(l.pcNow.isEmpty());
            QCOMPARE(l.lastPc, QStringLiteral("pc01"));
            QVERIFY(!l.stuck);
        }
        const RosterLine *ming = lineOf(v, kids["小明"]);
        // His five answers were 300 to 296 minutes ago: shortly after five in the morning some
        // of them are yesterday's.
        int today = 0;
        for (int minutesAgo = 296; minutesAgo <= 300; ++minutesAgo)
            today += QDateTime::currentDateTime().addSecs(-60 * minutesAgo).date() == QDate::currentDate() ? 1 : 0;
        QCOMPARE(ming->todayAnswered + 0, today);

        // The map: the cells in the mastery grid's states, the facts by the class's miss rate.
        const ClassMap &map = v.map;
        const auto cellOf = [&](const QString &kid, int a, int b) {
            for (const MapFact &f : map.rhymes)
                if (f.fact.operands == QList<int>{a, b})
                    return map.cell(kids[kid], f)->state;
            return history::Mastery::NotAsked;
        };
        QCOMPARE(cellOf("小明", 7, 8), history::Mastery::Missed);
        QCOMPARE(cellOf("小明", 3, 3), history::Mastery::Quick);
        QCOMPARE(cellOf("小红", 3, 3), history::Mastery::Slow);
        QCOMPARE(cellOf("小刚", 2, 2), history::Mastery::NotAsked);
        QCOMPARE(cellOf("小刚", 9, 9), history::Mastery::Quick);
        QCOMPARE(map.rhymes.size(), 45);
        QCOMPARE(map.rhymes.at(0).fact.operands, (QList<int>{7, 8})); // 5 of 5 missed
        QCOMPARE(map.rhymes.at(0).missed, 5);
        QCOMPARE(map.rhymes.at(1).fact.operands, (QList<int>{6, 7})); // 2 of 2
        QCOMPARE(map.rhymes.at(2).fact.operands, (QList<int>{4, 8})); // 1 of 1
        QCOMPARE(map.rhymes.at(5).asked, 0); // then 9 x 9 and 3 x 3, none missed; then the rest
        // 9 x 9 is missed only in the other class.
        QStringList teach;
        for (const MapFact &f : map.teachToday)
            teach << history::factText(f.fact);
        QCOMPARE(teach, (QStringList{"7 × 8", "6 × 7", "4 × 8"}));
        QCOMPARE(map.sums.size(), 462);

        // A click on 小明's 7 x 8: both orders of the rhyme.
        const history::FactRecord r = factRecord(v.rows.value(kids["小明"]), history::Fact{3, {8, 7}});
        QCOMPARE(r.asked, 4);
        QCOMPARE(r.missed, 4);
    }

    // Each case is a new child of 一年级3班 with these rows alone.
    void stuckNow_data() {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("stuck");
        QTest::addColumn<QString>("why");
        QTest::newRow("two misses") << QList<Row>{{5, 7, 8, "wrong"}, {4, 7, 8, "wrong"}, {3, 2, 2, "right"}} << false << "";
        QTest::newRow("three misses") << QList<Row>{{5, 7, 8, "wrong"}, {4, 8, 7, "timeout"}, {3, 7, 8, "wrong"}}
                                      << true << "7 × 8 错了 3 次";
        QTest::newRow("third miss 11 minutes ago")
            << QList<Row>{{11, 7, 8, "wrong"}, {4, 7, 8, "wrong"}, {3, 7, 8, "wrong"}} << false << "";
        QTest::newRow("third miss 9 minutes ago")
            << QList<Row>{{9, 7, 8, "wrong"}, {4, 7, 8, "wrong"}, {3, 7, 8, "wrong"}} << true << "7 × 8 错了 3 次";
        // 14 minutes before the server's now by a PC 5 minutes slow: 9 minutes ago in fact;
        // 9 minutes by a PC 5 minutes fast: 14 minutes ago.
        QTest::newRow("slow PC's clock")
            << QList<Row>{{14, 7, 8, "wrong", 2000, 3, 20, 5 * 60000}, {4, 7, 8, "wrong"}, {3, 7, 8, "wrong"}}
            << true << "7 × 8 错了 3 次";
        QTest::newRow("fast PC's clock")
            << QList<Row>{{9, 7, 8, "wrong", 2000, 3, 20, -5 * 60000}, {4, 7, 8, "wrong"}, {3, 7, 8, "wrong"}}
            << false << "";
        QTest::newRow("misses of three facts") << QList<Row>{{5, 7, 8, "wrong"}, {4, 6, 8, "wrong"}, {3, 7, 9, "wrong"}}
                                               << false << "";
        QTest::newRow("median just under the limit")
            << QList<Row>{{5, 2, 3, "right", 19900}, {4, 2, 4, "right", 19950}, {3, 2, 5, "right", 1000}} << false << "";
        QTest::newRow("median just over the limit")
            << QList<Row>{{5, 2, 3, "right", 20100}, {4, 2, 4, "right", 20200}, {3, 2, 5, "right", 1000}} << true
            << "答题太慢：中位 20.1 秒";
        QTest::newRow("slow 11 minutes ago") << QList<Row>{{11, 2, 3, "right", 25000}, {12, 2, 4, "right", 25000}}
                                             << false << "";
    }
    void stuckNow() {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, stuck);
        QFETCH(QString, why);
        const int child = addKid("一年级3班", QStringLiteral("童%1").arg(nextPicture), nextPicture);
        ++nextPicture;
        QVERIFY(child > 0);
        QVERIFY(send(child, rows));
        PgSession s(teacherA);
        const ClassView v = viewOf(s, classes["一年级3班"]);
        const RosterLine *l = lineOf(v, child);
        QVERIFY(l);
        QCOMPARE(l->stuck, stuck);
        QCOMPARE(l->stuckWhy, why);
        // At the PC now, unless the last answer is over 10 minutes old.
        QCOMPARE(l->pcNow, QTest::currentDataTag() == QLatin1String("slow 11 minutes ago") ? QString()
                                                                                           : QStringLiteral("pc01"));
    }

    // The map grades a right answer as the child's game did: within 3 s plus the typing time
    // the PC stored with it, 3 s flat where it stored none.
    void mapGradesWithTheStoredTypingTime_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("typing"); // -1: none stored
        QTest::addColumn<history::Mastery>("state");
        QTest::newRow("within its typing time") << 3600 << 600 << history::Mastery::Quick;
        QTest::newRow("past its typing time") << 3601 << 600 << history::Mastery::Slow;
        QTest::newRow("none stored") << 3600 << -1 << history::Mastery::Slow;
        QTest::newRow("none stored, within 3 s") << 3000 << -1 << history::Mastery::Quick;
    }
    void mapGradesWithTheStoredTypingTime() {
        QFETCH(int, ms);
        QFETCH(int, typing);
        QFETCH(history::Mastery, state);
        const int child = addKid("一年级3班", QStringLiteral("童%1").arg(nextPicture), nextPicture);
        ++nextPicture;
        QVERIFY(child > 0);
        Row r{30, 6, 7, "right", ms};
        if (typing >= 0)
            r.typing = typing;
        QVERIFY(send(child, {r}));
        PgSession s(teacherA);
        const ClassView v = viewOf(s, classes["一年级3班"]);
        const auto row = v.rows.value(child);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0].entry.typingMs, qint64(typing));
        for (const MapFact &f : v.map.rhymes)
            if (f.fact.operands == QList<int>{6, 7})
                QCOMPARE(v.map.cell(child, f)->state, state);
    }

    // Through the worker, as the page does: log in with the typed password, open the class,
    // assign a set to one child; the PC's classroom gets it, and the child's answers to it
    // show as started, then finished.
    void assignmentReachesThePc() {
        TeacherDesk desk;
        QSignalSpy in(&desk, &TeacherDesk::loggedIn);
        QSignalSpy failed(&desk, &TeacherDesk::loginFailed);
        Config typed = teacherA;
        typed.passwordFile.clear();
        desk.logIn(typed, QStringLiteral("not-the-password-1"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("学校服务器不接受这个登录名或密码"));
        desk.logIn(typed, PgServer::passwordOf(teacherA));
        QTRY_COMPARE_WITH_TIMEOUT(in.size(), 1, 10000);
        QCOMPARE(desk.classes().size(), 2); // 一年级1班 and 一年级3班, not 一年级2班
        QVERIFY(!desk.classes().contains(TeacherClass{classes["一年级2班"], "一年级2班"}));

        Classroom room;
        QTemporaryDir dir;
        room.start(pc, dir.filePath("cache.json"), 60000);

        QSignalSpy views(&desk, &TeacherDesk::viewChanged);
        desk.openClass(classes["一年级1班"], 500);
        QTRY_VERIFY_WITH_TIMEOUT(views.size() >= 1, 10000);
        engine::PracticeSet set;
        set.name = QStringLiteral("七的乘法");
        set.kinds = {false, false, true, false};
        set.tables.fill(false);
        set.tables[7] = true;
        set.roundLength = 2;
        QSignalSpy done(&desk, &TeacherDesk::done);
        desk.assign({kids["小红"]}, QString::fromUtf8(storage::practiceSetBytes(set)));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
        QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(!desk.view().assignments.isEmpty(), 10000);
        const AssignmentProgress p = desk.view().assignments.first();
        QCOMPARE(p.assignment.setName, set.name);
        QCOMPARE(p.children, QList<int>{kids["小红"]});
        QVERIFY(p.started.isEmpty());

        // The PC's classroom wakes on the notification, well before its minute's poll.
        QTRY_VERIFY_WITH_TIMEOUT(!room.assignments().isEmpty(), 10000);
        const Assignment got = room.assignments().last();
        QCOMPARE(got.id, p.assignment.id);
        QCOMPARE(got.childId, std::optional<int>(kids["小红"]));
        QCOMPARE(storage::parsePracticeSet(got.setText.toUtf8()).set, set);

        QVERIFY(send(kids["小红"], {{0.2, 7, 3, "right", 2000, 3, 20, 0, got.id}}));
        QTRY_VERIFY_WITH_TIMEOUT(!desk.view().assignments.first().started.isEmpty(), 10000);
        QVERIFY(desk.view().assignments.first().finished.isEmpty());
        QVERIFY(send(kids["小红"], {{0.1, 7, 4, "right", 2000, 3, 20, 0, got.id}}));
        QTRY_COMPARE_WITH_TIMEOUT(desk.view().assignments.first().finished, QList<int>{kids["小红"]}, 10000);
        // The rows came one refresh at a time, each once.
        PgSession s(teacherA);
        QCOMPARE(desk.view().rowCount, viewOf(s, classes["一年级1班"]).rowCount);

        // A row after the others, then a PC's late one from before them: the refreshed map is
        // the one a read of every row makes.
        const auto sameMap = [&] {
            const ClassView all = viewOf(s, classes["一年级1班"]);
            const ClassView &now = desk.view();
            if (now.rowCount != all.rowCount)
                return false;
            for (const ClassMember &m : all.members)
                for (const MapFact &f : all.map.rhymes + all.map.sums) {
                    const history::FactRecord *a = all.map.cell(m.id, f), *b = now.map.cell(m.id, f);
                    if (!a || !b || a->state != b->state || a->asked != b->asked || a->missed != b->missed ||
                        a->recent != b->recent || a->recentSeconds != b->recentSeconds)
                        return false;
                }
            return true;
        };
        QVERIFY(send(kids["小红"], {{0.05, 7, 5, "wrong", 2500}}));
        QTRY_VERIFY_WITH_TIMEOUT(sameMap(), 10000);
        QVERIFY(send(kids["小红"], {{400, 5, 7, "right", 1500}, {399, 7, 5, "right", 1200}}));
        QTRY_VERIFY_WITH_TIMEOUT(sameMap(), 10000);
        const history::FactRecord *cell = nullptr;
        for (const MapFact &f : desk.view().map.rhymes)
            if (f.fact.operands == QList<int>{5, 7})
                cell = desk.view().map.cell(kids["小红"], f);
        QVERIFY(cell);
        QCOMPARE(cell->asked, 3);
        QCOMPARE(cell->recent.last(), engine::Outcome::Wrong);
        room.stop();
    }

    // The sheets come from each child's own rows: 小明's own facts are 7 x 8 (missed), 小刚's
    // 6 x 7 and 4 x 8; neither gets the other's.
    void worksheetsFromEachChildsOwnFacts() {
        PgSession s(teacherA);
        const ClassView v = viewOf(s, classes["一年级1班"]);
        const QList<teacher::ClassChild> children = teacher::printChildren(v, QStringLiteral("一年级1班"));
        QCOMPARE(children.size(), 3);
        engine::PracticeSet set;
        set.kinds = {false, false, true, false};
        const auto own = [&](int index) {
            QStringList out;
            for (const engine::FactKey &k : teacher::ownFacts(set, children.at(index), QDateTime::currentDateTime()))
                out << QString::number(k.x) + "x" + QString::number(k.y);
            out.sort();
            return out;
        };
        QCOMPARE(children.at(0).name, QStringLiteral("小明"));
        QCOMPARE(children.at(2).name, QStringLiteral("小刚"));
        QVERIFY2(own(0).join(' ').contains("7x8") && !own(0).join(' ').contains("6x7"), qPrintable(own(0).join(' ')));
        QVERIFY2(own(2).join(' ').contains("6x7") && !own(2).join(' ').contains("7x8"), qPrintable(own(2).join(' ')));

        teacher::ClassSheetsRequest request;
        request.set = set;
        request.questions = 50;
        request.now = QDateTime::currentDateTime();
        const QString text = pdfText(teacher::classWorksheetPdf(children, request));
        for (const QString &name : QStringList{"小明", "小红", "小刚"})
            QVERIFY2(text.contains(name), qPrintable(name));
    }

    // 一年级1班's teacher sees nothing of 一年级2班: not in a read, the map, the CSV or the PDFs.
    void nothingOfAnotherClass() {
        PgSession s(teacherA);
        QSqlError e;
        QCOMPARE(readMembers(s.db(), classes["一年级2班"], &e)->size(), 0);
        QCOMPARE(readRows(s.db(), classes["一年级2班"], std::nullopt, &e)->size(), 0);
        QCOMPARE(readAssignments(s.db(), classes["一年级2班"], &e)->size(), 0);
        QCOMPARE(readSetAside(s.db(), classes["一年级2班"], &e)->size(), 0);
        const ClassView b = viewOf(s, classes["一年级2班"]);
        QVERIFY(b.roster.isEmpty() && b.map.teachToday.isEmpty() && b.rows.isEmpty());

        const ClassView a = viewOf(s, classes["一年级1班"]);
        for (const RosterLine &l : a.roster)
            QVERIFY(l.child.name != QStringLiteral("小兰"));
        const QList<teacher::ClassChild> children = teacher::printChildren(a, QStringLiteral("一年级1班"));
        const QString csv = QString::fromUtf8(teacher::classCsv(children));
        QCOMPARE(csv.count(QStringLiteral("\r\n")), 1 + int(a.rowCount));
        QVERIFY(!csv.contains(QStringLiteral("小兰")) && !csv.contains(QStringLiteral("一年级2班")));
        const QString report = pdfText(teacher::classReportPdf(children, QStringLiteral("一年级1班"), QDate::currentDate()));
        QVERIFY(report.contains(QStringLiteral("小明")));
        QVERIFY(!report.contains(QStringLiteral("小兰")));
        teacher::ClassSheetsRequest request;
        request.set.kinds = {false, false, true, false};
        request.now = QDateTime::currentDateTime();
        const QString sheets = pdfText(teacher::classWorksheetPdf(children, request));
        QVERIFY(sheets.contains(QStringLiteral("小刚")) && !sheets.contains(QStringLiteral("小兰")));
        // The other teacher's class view of 一年级2班 has its own child and rows only.
        PgSession t(teacherB);
        const ClassView own = viewOf(t, classes["一年级2班"]);
        QCOMPARE(own.roster.size(), 1);
        QCOMPARE(own.rowCount, 3);
        QCOMPARE(viewOf(t, classes["一年级1班"]).rowCount, 0);
    }

    // Every change to 一年级2班 is refused by the server, and nothing changes.
    void noChangesToAnotherClass() {
        PgSession s(teacherA);
        const int lan = kids["小兰"];
        const int b = classes["一年级2班"];
        QSqlError e;
        QVERIFY(!addChild(s.db(), b, QStringLiteral("新来的"), 5, &e));
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!renameChild(s.db(), lan, QStringLiteral("改名"), &e));
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!moveChild(s.db(), lan, classes["一年级1班"], &e));
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!moveChild(s.db(), kids["小刚"], b, &e)); // into a class not theirs
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!answersOf(s.db(), lan, &e));
        QVERIFY(!removeChild(s.db(), lan, 3, &e));
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!assignSet(s.db(), b, {}, QStringLiteral("name=x\r\n"), &e));
        QCOMPARE(sqlState(e), QStringLiteral("42501"));
        QVERIFY(!assignSet(s.db(), classes["一年级1班"], {lan}, QStringLiteral("name=x\r\n"), &e));
        // Nor straight at the tables.
        QCOMPARE(s.state(QStringLiteral("DELETE FROM sumwick.answers WHERE child_id = ?"), {lan}), QStringLiteral("42501"));
        QCOMPARE(s.state(QStringLiteral("DELETE FROM sumwick.children WHERE id = ?"), {kids["小刚"]}), QStringLiteral("42501"));
        QCOMPARE(server.admin(QStringLiteral("SELECT given_name || class_id || ' ' || (SELECT count(*) FROM sumwick.answers "
                                             "WHERE child_id = %1) FROM sumwick.children WHERE id = %1").arg(lan)),
                 QStringLiteral("小兰%1 3").arg(b));
        QCOMPARE(server.admin(QStringLiteral("SELECT class_id FROM sumwick.children WHERE id = %1").arg(kids["小刚"])),
                 QString::number(classes["一年级1班"]));
    }

    // The roster of one's own class: the server's checks on names and pictures, a move between
    // one's classes, a removal that names its answers and takes them all.
    void rosterEditing() {
        PgSession s(teacherA);
        const int a = classes["一年级1班"], c = classes["一年级3班"];
        QSqlError e;
        QCOMPARE(nameProblem(QStringLiteral("八个字的名字呀呀")), QString());
        QCOMPARE(nameProblem(QStringLiteral("九个字的名字呀呀呀")), QStringLiteral("名字最多 8 个字"));
        QVERIFY(!addChild(s.db(), a, QStringLiteral("九个字的名字呀呀呀"), 30, &e));
        QCOMPARE(sqlState(e), QStringLiteral("23514"));
        QVERIFY(!addChild(s.db(), a, QStringLiteral("小新"), 1, &e)); // 小明's picture
        QCOMPARE(sqlState(e), QStringLiteral("23505"));
        QCOMPARE(teacherLine(e), QStringLiteral("这个班里已有孩子用这个图案，请换一个图案"));
        const auto id = addChild(s.db(), a, QStringLiteral(" 小新 "), 30, &e);
        QVERIFY2(id, qPrintable(e.text()));
        QVERIFY(renameChild(s.db(), *id, QStringLiteral("新新"), &e));
        QVERIFY(moveChild(s.db(), *id, c, &e));
        QCOMPARE(server.admin(QStringLiteral("SELECT given_name || ' ' || class_id FROM sumwick.children WHERE id = %1").arg(*id)),
                 QStringLiteral("新新 %1").arg(c));

        // Someone's set-aside rows show to their teacher, with the reason.
        {
            PgSession p(pc);
            QCOMPARE(p.state(QStringLiteral("INSERT INTO sumwick.set_aside (answer_id, child_id, sqlstate, reason) "
                                            "VALUES (CAST(? AS uuid), ?, '23514', 'a check refused it')"),
                             {QUuid::createUuid().toString(QUuid::WithoutBraces), kids["小刚"]}),
                     QString());
        }
        const auto aside = readSetAside(s.db(), a, &e);
        QCOMPARE(aside->size(), 1);
        QCOMPARE(aside->first().reason, QStringLiteral("a check refused it"));
        PgSession t(teacherB);
        QCOMPARE(readSetAside(t.db(), classes["一年级2班"], &e)->size(), 0);

        // 小刚 goes with his 3 answers, after a confirmation of 3: one of 2 removes nothing.
        const int gang = kids["小刚"];
        QCOMPARE(answersOf(s.db(), gang, &e), std::optional<qint64>(3));
        QVERIFY(!removeChild(s.db(), gang, 2, &e));
        QCOMPARE(sqlState(e), QStringLiteral("22023"));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE child_id = %1").arg(gang)),
                 QStringLiteral("3"));
        QCOMPARE(removeChild(s.db(), gang, 3, &e), std::optional<qint64>(3));
        QCOMPARE(server.admin(QStringLiteral("SELECT (SELECT count(*) FROM sumwick.answers WHERE child_id = %1) || ' ' || "
                                             "(SELECT count(*) FROM sumwick.children WHERE id = %1) || ' ' || "
                                             "(SELECT count(*) FROM sumwick.set_aside WHERE child_id = %1)")
                                  .arg(gang)),
                 QStringLiteral("0 0 0"));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers")).toInt() > 0, true);
    }

    // A typed password goes to libpq quoted: quotes, backslashes, spaces and semicolons in it
    // neither break the login nor add options.
    void typedPasswordWithQuotes() {
        const QString password = QStringLiteral("it's a \\ pass;word=1 sslmode=disable");
        bool ok = false;
        server.admin(QStringLiteral("ALTER ROLE zhao PASSWORD 'it''s a \\ pass;word=1 sslmode=disable'"), &ok);
        QVERIFY(ok);
        TeacherDesk desk;
        QSignalSpy in(&desk, &TeacherDesk::loggedIn);
        Config typed = teacherB;
        typed.passwordFile.clear();
        desk.logIn(typed, password);
        QTRY_COMPARE_WITH_TIMEOUT(in.size(), 1, 10000);
        QCOMPARE(desk.classes(), (QList<TeacherClass>{{classes["一年级2班"], "一年级2班"}}));
        // Still over TLS: the password's "sslmode=disable" was a password, not an option.
        QCOMPARE(server.admin(QStringLiteral("SELECT bool_and(ssl) FROM pg_stat_ssl s JOIN pg_stat_activity a "
                                             "USING (pid) WHERE a.usename = 'zhao'")),
                 QStringLiteral("t"));
    }

    // The page as the teacher uses it: logging in with the password file, the roster with a
    // child stuck now, the map's three facts and a cell's record, and a removal whose
    // confirmation names the child's answers.
    void thePage() {
        QVERIFY(send(kids["小明"], {{2, 6, 6, "wrong"}, {1.5, 6, 6, "wrong"}, {1, 6, 6, "wrong"}}));
        qputenv("PGPASSFILE", QFile::encodeName(teacherA.passwordFile));
        QStringList asked, said;
        parents::CornerEnv env;
        env.message = [&](QWidget *, const QString &, const QString &text) { said << text; };
        env.confirm = [&](QWidget *, const QString &, const QString &text, const QString &) {
            asked << text;
            return true;
        };
        Config school = teacherA;
        school.login = QStringLiteral("pc01"); // school.ini names the PC's login, not the teacher's
        teacher::ClassPage page(env, school);
        page.show();
        QVERIFY(page.useFileBox()->text().contains(teacherA.passwordFile));
        page.loginEdit()->setText(QStringLiteral("wang"));
        page.useFileBox()->setChecked(true);
        page.logIn();
        QTRY_VERIFY_WITH_TIMEOUT(page.desk().view().complete && page.desk().view().classId == classes["一年级1班"],
                                 15000);
        QTableWidget *roster = page.rosterTable();
        QTRY_COMPARE(roster->rowCount(), 2);
        QCOMPARE(roster->item(0, 0)->text(), QStringLiteral("小明"));
        QCOMPARE(roster->item(0, 1)->text(), QStringLiteral("在 pc01"));
        QCOMPARE(roster->item(0, 4)->text(), QStringLiteral("卡住了：6 × 6 错了 3 次"));
        QCOMPARE(roster->item(1, 4)->text(), QString());
        QVERIFY2(page.teachLine().contains(QStringLiteral("7 × 8")), qPrintable(page.teachLine()));
        QVERIFY(page.deliveryLine().contains(QStringLiteral("都已送到")));

        // The map's key: 还没练过's pale swatch has an edge that stands out from the window.
        const QImage key = page.mapKey()->grab().toImage();
        const qreal dpr = key.devicePixelRatio();
        const QRect swatch = page.mapKey()->swatchRect(history::Mastery::NotAsked);
        QVERIFY(!swatch.isEmpty());
        const auto at = [&](int x, int y) { return QColor(key.pixel(QPoint(int(x * dpr), int(y * dpr)))); };
        QCOMPARE(at(swatch.center().x(), swatch.center().y()), parents::MasteryView::colour(history::Mastery::NotAsked));
        const QColor ground = at(swatch.left() - 2, swatch.center().y());
        for (const QPoint edge : {QPoint(swatch.left(), swatch.center().y()), QPoint(swatch.right(), swatch.center().y()),
                                  QPoint(swatch.center().x(), swatch.top()), QPoint(swatch.center().x(), swatch.bottom())})
            QVERIFY2(std::abs(at(edge.x(), edge.y()).lightness() - ground.lightness()) >= 60,
                     qPrintable(QStringLiteral("edge %1 on ground %2").arg(at(edge.x(), edge.y()).name(), ground.name())));

        // The top left cell: 小明 and the class's most missed fact.
        QWidget *map = page.findChild<QWidget *>(QStringLiteral("classMap"));
        QVERIFY(map);
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(64 + 5, 44 + 5));
        QVERIFY2(page.recordText().startsWith(QStringLiteral("小明：")), qPrintable(page.recordText()));
        QVERIFY2(page.recordText().contains(QStringLiteral("7 × 8")), qPrintable(page.recordText()));

        const int hong = kids["小红"];
        const QString answers = server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE child_id = %1").arg(hong));
        roster->selectRow(1);
        page.removeChild();
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QVERIFY2(asked.first().contains(QStringLiteral("小红 的 %1 条答题记录").arg(answers)), qPrintable(asked.first()));
        QTRY_COMPARE_WITH_TIMEOUT(roster->rowCount(), 1, 10000);
        QVERIFY2(page.status().contains(QStringLiteral("已删除")) || page.status().contains(QStringLiteral("更新")),
                 qPrintable(page.status()));
        QCOMPARE(server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers WHERE child_id = %1").arg(hong)),
                 QStringLiteral("0"));
        QVERIFY(said.isEmpty());
        qunsetenv("PGPASSFILE");
    }

    // "Stuck now" reads the desk's clock: three misses a minute ago are stuck now, and the same
    // rows a quarter of an hour later are not, with no answer in between.
    void stuckNowFollowsTheDesksClock() {
        const int child = addKid("一年级3班", QStringLiteral("童%1").arg(nextPicture), nextPicture);
        ++nextPicture;
        QVERIFY(child > 0);
        QVERIFY(send(child, {{3, 6, 8, "wrong"}, {2, 8, 6, "wrong"}, {1, 6, 8, "timeout"}}));
        engine::ManualClock clock(QDateTime::currentDateTime());
        TeacherDesk desk(clock);
        QSignalSpy in(&desk, &TeacherDesk::loggedIn);
        Config typed = teacherA;
        typed.passwordFile.clear();
        desk.logIn(typed, PgServer::passwordOf(teacherA));
        QTRY_COMPARE_WITH_TIMEOUT(in.size(), 1, 15000);
        const auto lineNow = [&]() -> std::optional<RosterLine> {
            if (!desk.view().complete)
                return std::nullopt;
            if (const RosterLine *l = lineOf(desk.view(), child))
                return *l;
            return std::nullopt;
        };
        // No refresh of its own: the clock moves only between the reads the test asks for.
        desk.openClass(classes["一年级3班"], 3600 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(lineNow(), 15000);
        QVERIFY(lineNow()->stuck);
        QCOMPARE(lineNow()->stuckWhy, QStringLiteral("6 × 8 错了 3 次"));
        QCOMPARE(lineNow()->pcNow, QStringLiteral("pc01"));

        clock.advance(15 * 60 * 1000);
        const QDateTime before = desk.view().now;
        desk.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(desk.view().now > before.addSecs(14 * 60), 15000);
        QVERIFY(lineNow());
        QVERIFY(!lineNow()->stuck);
        QVERIFY(lineNow()->pcNow.isEmpty());
    }

    // 添加孩子… offers the class's free pictures, the first free one chosen; the one the
    // teacher picks is the one the server keeps.
    void addChildWithChosenPicture() {
        parents::CornerEnv env;
        QStringList said;
        env.message = [&](QWidget *, const QString &, const QString &text) { said << text; };
        teacher::ClassPage page(env, teacherA);
        page.show();
        page.loginEdit()->setText(teacherA.login);
        page.passwordEdit()->setText(PgServer::passwordOf(teacherA));
        page.logIn();
        const int a = classes["一年级1班"];
        QTRY_VERIFY_WITH_TIMEOUT(page.desk().view().complete && page.desk().view().classId == a, 15000);
        QList<int> free;
        for (int p = 1; p <= 40; ++p)
            free << p;
        for (const QString &p : server.admin(QStringLiteral("SELECT picture FROM sumwick.children WHERE class_id = %1").arg(a))
                                    .split('\n', Qt::SkipEmptyParts))
            free.removeAll(p.toInt());
        QVERIFY(free.size() >= 3);

        QList<int> offered;
        int shownFirst = 0;
        QTimer::singleShot(0, &page, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *pictures = dialog->findChild<QListWidget *>(QStringLiteral("pictures"));
            QVERIFY(pictures);
            for (int i = 0; i < pictures->count(); ++i)
                offered << pictures->item(i)->data(Qt::UserRole).toInt();
            shownFirst = pictures->currentItem() ? pictures->currentItem()->data(Qt::UserRole).toInt() : 0;
            pictures->setCurrentRow(2);
            dialog->findChild<QLineEdit *>(QStringLiteral("childName"))->setText(QStringLiteral("选图"));
            dialog->findChild<QPushButton *>(QStringLiteral("add"))->click();
        });
        page.addChild();
        QCOMPARE(offered, free);
        QCOMPARE(shownFirst, free.first());
        QTRY_COMPARE_WITH_TIMEOUT(server.admin(QStringLiteral("SELECT picture FROM sumwick.children "
                                                              "WHERE given_name = '选图' AND class_id = %1").arg(a)),
                                  QString::number(free.at(2)), 10000);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    }

    // 布置练习… can save the set as a homework file for families: the class's and the
    // teacher's names, the days and the amount, the set's keys; no child's name.
    void homeworkFileFromTheClass() {
        parents::CornerEnv env;
        QStringList said;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("作业.sumwick-homework"));
        env.message = [&](QWidget *, const QString &, const QString &text) { said << text; };
        env.saveFileName = [&](QWidget *, const QString &, const QString &suggested, const QString &) {
            said << suggested;
            return path;
        };
        teacher::ClassPage page(env, teacherA);
        page.show();
        page.loginEdit()->setText(teacherA.login);
        page.passwordEdit()->setText(PgServer::passwordOf(teacherA));
        page.logIn();
        QTRY_VERIFY_WITH_TIMEOUT(page.desk().view().complete && page.desk().view().classId == classes["一年级1班"],
                                 15000);
        QTimer::singleShot(0, &page, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *editor = dialog->findChild<parents::PracticeSetEditor *>();
            engine::PracticeSet set;
            set.name = QStringLiteral("乘法口诀");
            set.kinds = {false, false, true, false};
            editor->setSet(set);
            dialog->findChild<QDateEdit *>(QStringLiteral("homeworkFrom"))->setDate(QDate(2026, 12, 14));
            dialog->findChild<QDateEdit *>(QStringLiteral("homeworkTo"))->setDate(QDate(2026, 12, 18));
            dialog->findChild<QComboBox *>(QStringLiteral("homeworkMeasure"))->setCurrentIndex(1);
            dialog->findChild<QSpinBox *>(QStringLiteral("homeworkAmount"))->setValue(10);
            dialog->findChild<QLineEdit *>(QStringLiteral("homeworkTeacher"))->setText(QStringLiteral("王老师"));
            dialog->findChild<QPushButton *>(QStringLiteral("saveHomework"))->click();
        });
        page.assignSet();
        QCOMPARE(said, QStringList{QStringLiteral("乘法口诀-1214.sumwick-homework")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto read = storage::parseHomework(bytes);
        QVERIFY2(read.homework, qPrintable(read.why));
        QCOMPARE(read.homework->className, QStringLiteral("一年级1班"));
        QCOMPARE(read.homework->teacher, QStringLiteral("王老师"));
        QCOMPARE(read.homework->from, QDate(2026, 12, 14));
        QCOMPARE(read.homework->to, QDate(2026, 12, 18));
        QCOMPARE(read.homework->measure, storage::Homework::Measure::Minutes);
        QCOMPARE(read.homework->amount, 10);
        QCOMPARE(read.homework->title(), QStringLiteral("乘法口诀"));
        QVERIFY(!QString::fromUtf8(bytes).contains(QStringLiteral("小明")));
        QCOMPARE(page.status(), QStringLiteral("作业文件已保存，可以发给家长。"));
    }

    // A move takes along the assignments made for the child alone that are still in force;
    // the class's and the child's own that a later one replaced stay with the old class.
    // Each case: a new child of 一年级1班, the assignments in order ("own", "class", or
    // "other" for another child's own), and which of them move to 一年级3班.
    void moveTakesOpenAssignments_data() {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QList<int>>("moved");
        QTest::newRow("own, open") << QStringList{"own"} << QList<int>{0};
        QTest::newRow("own, replaced by the class's") << QStringList{"own", "class"} << QList<int>{};
        QTest::newRow("class's, then own") << QStringList{"class", "own"} << QList<int>{1};
        QTest::newRow("own, replaced by a newer own") << QStringList{"own", "own"} << QList<int>{1};
        QTest::newRow("another child's own closes nothing") << QStringList{"own", "other"} << QList<int>{0};
    }
    void moveTakesOpenAssignments() {
        QFETCH(QStringList, made);
        QFETCH(QList<int>, moved);
        const int a = classes["一年级1班"], c = classes["一年级3班"];
        const int child = addKid("一年级1班", QStringLiteral("转%1").arg(nextPicture), nextPicture);
        const int other = kids["小明"];
        ++nextPicture;
        QVERIFY(child > 0);
        PgSession s(teacherA);
        QSqlError e;
        QList<int> ids;
        for (const QString &m : made) {
            const QList<int> who = m == "own" ? QList<int>{child} : m == "other" ? QList<int>{other} : QList<int>{};
            const auto id = assignSet(s.db(), a, who, QStringLiteral("name=%1\r\n").arg(m), &e);
            QVERIFY2(id, qPrintable(e.text()));
            ids << id->first();
        }
        QVERIFY2(moveChild(s.db(), child, c, &e), qPrintable(e.text()));
        QCOMPARE(server.admin(QStringLiteral("SELECT class_id FROM sumwick.children WHERE id = %1").arg(child)),
                 QString::number(c));
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(server.admin(QStringLiteral("SELECT class_id FROM sumwick.assignments WHERE id = %1").arg(ids[i])),
                     QString::number(moved.contains(i) ? c : a));
        // In the new class the child plays the set that came along, if one did.
        const auto sets = readAssignments(s.db(), c, &e);
        QVERIFY(sets);
        QList<Assignment> all;
        for (const AssignmentInfo &i : *sets)
            all << Assignment{i.id, c, i.childId, i.setText, i.created};
        const auto now = assignmentFor(all, RosterChild{child, c, QString(), QString(), 1});
        if (moved.isEmpty())
            QVERIFY(!now || !now->childId);
        else
            QCOMPARE(now ? now->id : 0, ids.at(moved.last()));
    }

    // A move into a class whose picture is taken moves nothing, the child's assignment neither.
    void moveRefusedMovesNothing() {
        const int a = classes["一年级1班"], c = classes["一年级3班"];
        const int taken = server.admin(QStringLiteral("SELECT min(picture) FROM sumwick.children WHERE class_id = %1").arg(c))
                              .toInt();
        QVERIFY(taken > 0);
        const QString free = server.admin(QStringLiteral("SELECT min(g) FROM generate_series(1, 40) g WHERE g NOT IN "
                                                         "(SELECT picture FROM sumwick.children WHERE class_id = %1)")
                                              .arg(a));
        QVERIFY(!free.isEmpty());
        bool ok = false;
        server.admin(QStringLiteral("UPDATE sumwick.children SET picture = %1 WHERE picture = %2 AND class_id = %3")
                         .arg(free).arg(taken).arg(a), &ok);
        QVERIFY(ok);
        const int child = addKid("一年级1班", QStringLiteral("撞图"), taken);
        QVERIFY(child > 0);
        PgSession s(teacherA);
        QSqlError e;
        const auto id = assignSet(s.db(), a, {child}, QStringLiteral("name=own\r\n"), &e);
        QVERIFY(id);
        QVERIFY(!moveChild(s.db(), child, c, &e));
        QCOMPARE(sqlState(e), QStringLiteral("23505"));
        QCOMPARE(server.admin(QStringLiteral("SELECT (SELECT class_id FROM sumwick.children WHERE id = %1) || ' ' || "
                                             "(SELECT class_id FROM sumwick.assignments WHERE id = %2)")
                                  .arg(child).arg(id->first())),
                 QStringLiteral("%1 %1").arg(a));
    }
};

QTEST_MAIN(TestTeacher)
#include "tst_teacher.moc"
