// The teacher's 班级 page against a throwaway PostgreSQL holding a class of 40 with 200,000
// answers (5,000 each, over the last 4 weeks):
//   classpage_login_ms: 登录 pressed to the class chooser shown (TLS, SCRAM, the classes);
//   classpage_first_paint_ms: the class opened to its roster painted (today's rows and each
//     child's last answer, from the indexes);
//   classpage_map_ms: the class opened to the map painted (every row read);
//   classpage_refresh_ms: 40 new answers on the server, a refresh asked, to their view painted
//     (median of 10);
//   classpage_refresh_max_ms: the slowest of those;
//   classpage_stall_max_ms: the longest gap in the window's loop over all of it (a 2 ms timer);
//   classpage_sheets_pdf_ms: the class's 40 worksheets as one PDF, from the page's rows.
// Goals: first paint < 1000 ms, refresh < 200 ms, stall < 50 ms.
// Usage: bench_classpage [--quick]   (--quick: 10 children of 1,000 rows)
//        bench_classpage --shots DIR  the page of a class of 40 in a lesson (some stuck, a set
//          assigned and under way) held on screen for 15 s to be photographed, and the class's
//          sheets and weekly report written to DIR

#include "pgserver.h"
#include "sumwick/teacher/classpage.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/practicesetfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace sumwick;
using school::test::PgServer;

namespace {

// Runs the loop until `done`, or gives up after `ms`.
bool waitFor(const std::function<bool()> &done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const qsizetype shotsAt = app.arguments().indexOf(QStringLiteral("--shots"));
    const QString shots = shotsAt > 0 ? app.arguments().value(shotsAt + 1) : QString();
    const int children = quick ? 10 : 40;
    const int rows = quick || !shots.isEmpty() ? 1000 : 5000;

    PgServer server;
    if (!server.start() || !server.init()) {
        std::fprintf(stderr, "bench_classpage: %s\n", qPrintable(server.error()));
        return 1;
    }
    bool ok = true;
    server.setup({QStringLiteral("add-class"), QStringLiteral("二年级3班")}, {}, &ok);
    server.setup({QStringLiteral("add-room"), QStringLiteral("机房"), QStringLiteral("二年级3班")}, {}, &ok);
    const school::Config teacher = server.addTeacher(QStringLiteral("li"), {QStringLiteral("二年级3班")}, &ok);
    const school::Config pc = server.addPc(QStringLiteral("机房"), QStringLiteral("pc01"), &ok);
    if (!ok) {
        std::fprintf(stderr, "bench_classpage: %s\n", qPrintable(server.error()));
        return 1;
    }
    // The class and its term straight in, as the PCs would have sent it.
    server.admin(QStringLiteral("INSERT INTO sumwick.children (class_id, given_name, picture) "
                                "SELECT 1, '孩子' || g, g FROM generate_series(1, %1) g")
                     .arg(children));
    server.admin(QStringLiteral(
        "INSERT INTO sumwick.answers (id, child_id, pc_login, pc_time, pc_order, clock_offset_ms, received_at, "
        "kind, operand1, operand2, answer, outcome, ms, number_range, time_limit) "
        "SELECT gen_random_uuid(), c.id, 'pc' || lpad(c.picture::text, 2, '0'), "
        "now() - g * interval '8 minutes', %1 - g + 1, 0, now() - g * interval '8 minutes' + interval '1 second', "
        "CASE WHEN g % 4 = 0 THEN 1 ELSE 3 END, 1 + (random() * 8)::int, 1 + (random() * 8)::int, '1', "
        "CASE WHEN random() < 0.2 THEN 'wrong' ELSE 'right' END, 1500 + (random() * 6000)::int, 20, 20 "
        "FROM sumwick.children c, generate_series(1, %1) g")
                     .arg(rows));
    server.admin(QStringLiteral("ANALYZE"));
    const QString total = server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers"));

    // The window's loop, watched for its longest gap.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, stall = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        stall = std::max(stall, now - last);
        last = now;
    });

    parents::CornerEnv env = parents::CornerEnv::system(QString());
    teacher::ClassPage page(env, teacher);
    page.show();
    waitFor([] { return false; }, 200);
    page.loginEdit()->setText(teacher.login);
    page.passwordEdit()->setText(PgServer::passwordOf(teacher));

    if (!shots.isEmpty()) {
        page.move(0, 0);
        std::printf("shots: login\n");
        std::fflush(stdout);
        waitFor([] { return false; }, 4000);
    }
    int painted = 0;
    QObject::connect(&page.desk(), &school::TeacherDesk::viewChanged, &page, [&] {
        page.repaint();
        ++painted;
    });
    bool classesShown = false;
    QObject::connect(&page.desk(), &school::TeacherDesk::loggedIn, &page, [&] {
        page.repaint();
        classesShown = true;
    });
    last = clock.elapsed();
    tick.start();
    QElapsedTimer t;
    t.start();
    page.logIn();
    if (!waitFor([&] { return classesShown; })) {
        std::fprintf(stderr, "bench_classpage: no login: %s\n", qPrintable(page.status()));
        return 1;
    }
    const qint64 loginMs = t.elapsed();
    const qint64 loginStall = stall;
    stall = 0;
    t.restart();
    if (!waitFor([&] { return painted >= 1; })) {
        std::fprintf(stderr, "bench_classpage: no view: %s\n", qPrintable(page.status()));
        return 1;
    }
    const qint64 firstMs = t.elapsed();
    if (!waitFor([&] { return page.desk().view().complete && page.desk().view().classId != 0; })) {
        std::fprintf(stderr, "bench_classpage: no map: %s\n", qPrintable(page.status()));
        return 1;
    }
    const qint64 mapMs = t.elapsed();
    const qint64 loadStall = std::max(loginStall, stall);
    const qint64 viewStall = stall;
    stall = 0;
    if (page.desk().view().rowCount != total.toLongLong() || page.rosterTable()->rowCount() != children) {
        std::fprintf(stderr, "bench_classpage: the view has %lld rows, the server %s\n",
                     page.desk().view().rowCount, qPrintable(total));
        return 1;
    }

    // Refreshes: 40 new answers each, one per child, then the view asked for at once.
    QList<qint64> refresh;
    for (int round = 0; round < (shots.isEmpty() ? 10 : 0); ++round) {
        // The PC's insert blocks this thread, not the page's: the watch stops for it.
        tick.stop();
        school::test::PgSession s(pc);
        QSqlQuery q(s.db());
        q.exec(QStringLiteral(
            "INSERT INTO sumwick.answers (id, child_id, pc_time, pc_order, clock_offset_ms, kind, operand1, "
            "operand2, answer, outcome, ms, number_range, time_limit) "
            "SELECT gen_random_uuid(), id, now(), 100000 + %1, 0, 3, 7, 8, '56', 'right', 2100, 20, 20 "
            "FROM sumwick.children")
                   .arg(round));
        const qint64 want = page.desk().view().rowCount + children;
        const int before = painted;
        last = clock.elapsed();
        tick.start();
        t.restart();
        page.desk().refresh();
        if (!waitFor([&] { return painted > before && page.desk().view().rowCount == want; })) {
            std::fprintf(stderr, "bench_classpage: the refresh never came\n");
            return 1;
        }
        refresh << t.elapsed();
    }
    tick.stop();
    std::sort(refresh.begin(), refresh.end());
    if (refresh.isEmpty())
        refresh << 0;

    if (!shots.isEmpty()) {
        // A lesson: 7 x 8 assigned to the class in rounds of 10; some children done, some
        // under way, two stuck.
        engine::PracticeSet set;
        set.name = QStringLiteral("七八的乘法");
        set.kinds = {false, false, true, false};
        set.tables.fill(false);
        set.tables[7] = set.tables[8] = true;
        set.roundLength = 10;
        page.desk().assign({}, QString::fromUtf8(storage::practiceSetBytes(set)));
        waitFor([&] { return !page.desk().view().assignments.isEmpty(); });
        const int assignment = page.desk().view().assignments.first().assignment.id;
        server.admin(QStringLiteral(
            "INSERT INTO sumwick.answers (id, child_id, pc_login, pc_time, pc_order, clock_offset_ms, kind, operand1, "
            "operand2, answer, outcome, ms, number_range, time_limit, assignment_id) "
            "SELECT gen_random_uuid(), c.id, 'pc' || lpad(c.picture::text, 2, '0'), now() - g * interval '10 seconds', "
            "200000 + g, 0, 3, 7, 1 + g % 9, '1', CASE WHEN g % 5 = 0 THEN 'wrong' ELSE 'right' END, 2500, 20, 20, %1 "
            "FROM sumwick.children c, generate_series(1, 12) g WHERE c.picture % 3 = 0 "
            "UNION ALL SELECT gen_random_uuid(), c.id, 'pc' || lpad(c.picture::text, 2, '0'), "
            "now() - g * interval '20 seconds', 300000 + g, 0, 3, 7, 8, '54', 'wrong', 6000, 20, 20, %1 "
            "FROM sumwick.children c, generate_series(1, 3) g WHERE c.picture IN (4, 11) "
            "UNION ALL SELECT gen_random_uuid(), c.id, 'pc' || lpad(c.picture::text, 2, '0'), "
            "now() - g * interval '15 seconds', 400000 + g, 0, 3, 8, 1 + g, '1', 'right', 3000, 20, 20, %1 "
            "FROM sumwick.children c, generate_series(1, 4) g WHERE c.picture % 3 = 1")
                         .arg(assignment));
        // One PC five minutes slow.
        server.admin(QStringLiteral("UPDATE sumwick.answers SET clock_offset_ms = 300000 WHERE pc_login = 'pc07'"));
        server.admin(QStringLiteral("INSERT INTO sumwick.set_aside (answer_id, pc_login, child_id, sqlstate, reason) "
                                    "SELECT gen_random_uuid(), 'pc12', id, '23514', 'check violation' "
                                    "FROM sumwick.children WHERE picture = 12"));
        page.desk().openClass(page.desk().openClassId(), 2000);
        waitFor([&] { return page.desk().view().complete && page.desk().view().classId != 0 &&
                             !page.desk().view().assignments.isEmpty(); });
        page.move(0, 0);
        page.resize(1280, 1000);
        QTableWidget *table = page.rosterTable();
        table->item(1, 0)->setCheckState(Qt::Checked);
        table->selectRow(3);
        if (auto *map = page.findChild<QWidget *>(QStringLiteral("classMap"))) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(64 + 17 * 0 + 5, 44 + 17 * 3 + 5), map->mapToGlobal(QPointF(69, 100)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(map, &press);
        }
        const QList<teacher::ClassChild> cls = teacher::printChildren(page.desk().view(), QStringLiteral("二年级3班"));
        teacher::ClassSheetsRequest sheets;
        sheets.set = set;
        sheets.questions = 50;
        sheets.now = QDateTime::currentDateTime();
        storage::replaceFile(shots + QStringLiteral("/class-sheets.pdf"), teacher::classWorksheetPdf(cls, sheets));
        storage::replaceFile(shots + QStringLiteral("/class-report.pdf"),
                             teacher::classReportPdf(cls, QStringLiteral("二年级3班"), QDate::currentDate()));
        std::printf("shots: ready\n");
        std::fflush(stdout);
        waitFor([] { return false; }, 15000);
        return 0;
    }

    // The class's worksheets from the rows on the page.
    teacher::ClassSheetsRequest request;
    request.set.kinds = {false, false, true, false};
    request.questions = 100;
    request.now = QDateTime::currentDateTime();
    t.restart();
    const QByteArray pdf =
        teacher::classWorksheetPdf(teacher::printChildren(page.desk().view(), QStringLiteral("二年级3班")), request);
    const qint64 sheetsMs = t.elapsed();

    std::printf("classpage_children: %d\n", children);
    std::printf("classpage_rows: %s rows\n", qPrintable(total));
    std::printf("classpage_login_ms: %lld ms\n", loginMs);
    std::printf("classpage_first_paint_ms: %lld ms\n", firstMs);
    std::printf("classpage_map_ms: %lld ms\n", mapMs);
    std::printf("classpage_refresh_ms: %lld ms\n", refresh.at(refresh.size() / 2));
    std::printf("classpage_refresh_max_ms: %lld ms\n", refresh.last());
    std::printf("classpage_stall_max_ms: %lld ms\n", std::max(loadStall, stall));
    std::printf("classpage_stall_login_ms: %lld ms\n", loginStall);
    std::printf("classpage_stall_load_ms: %lld ms\n", viewStall);
    std::printf("classpage_stall_refresh_ms: %lld ms\n", stall);
    std::printf("classpage_sheets_pdf_ms: %lld ms\n", sheetsMs);
    std::printf("classpage_sheets_pdf_bytes: %lld bytes\n", qint64(pdf.size()));
    return 0;
}
