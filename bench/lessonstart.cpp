// A lesson starts: forty PCs of a computer room switched on within 10 s against one school
// server (a throwaway PostgreSQL, fsync on), each the real program in class mode as a process
// of its own (sumwick_lessonpc, offscreen, with its own login, program folder and history).
// Each PC fetches the roster, its child taps their picture, asks for a question, gets their
// term of rows from every PC of the room merged into this PC's history, answers a few
// questions and sends them. The server holds 40 children × ROWS answers before the clock
// starts, spread over the room's 40 logins; each PC's history holds the rows it sent itself.
//   bench_lessonstart                  40 PCs, 20,000 rows a child
//   bench_lessonstart --quick          40 PCs, 2,000 rows a child
//   bench_lessonstart --rows N --pcs N --answers N --spread S
// Prints "lessonstart_…: value unit" lines and PASS/FAIL for each goal.

#include "pgserver.h"
#include "sumwick/history/history.h"
#include "sumwick/school/connection.h"
#include "sumwick/storage/parentsettings.h"
#include "sumwick/storage/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <thread>
#include <unistd.h>

using namespace sumwick;
using school::test::PgServer;

namespace {

constexpr int kClassChildBase = 100000; // a class child's number on a PC: this plus the server's id

qint64 monoNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void line(const QString &name, double value, const char *unit, const QString &note = {}) {
    std::printf("lessonstart_%s: %g %s%s\n", qPrintable(name), value, unit,
                note.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + note + QLatin1Char(')')));
    std::fflush(stdout);
}

void goal(const char *what, bool pass, const QString &detail) {
    std::printf("%s %s: %s\n", pass ? "PASS" : "FAIL", what, qPrintable(detail));
    std::fflush(stdout);
}

double percentile(QList<double> v, double p) {
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size()))));
}

// CPU seconds of the server: the postmaster with the backends it has reaped, and those alive.
double serverCpuSeconds(qint64 postmaster) {
    const double tick = double(sysconf(_SC_CLK_TCK));
    const auto fields = [](qint64 pid) -> QStringList {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray s = f.readAll();
        // After "pid (comm) ": state is field 3, ppid 4, utime 14, stime 15, cutime 16, cstime 17.
        return QString::fromLatin1(s.mid(s.lastIndexOf(')') + 2)).split(QLatin1Char(' '));
    };
    double sum = 0;
    const QStringList pm = fields(postmaster);
    if (pm.size() > 14)
        sum += pm[11].toDouble() + pm[12].toDouble() + pm[13].toDouble() + pm[14].toDouble();
    for (const QString &e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = e.toLongLong(&isPid);
        if (!isPid || pid == postmaster)
            continue;
        const QStringList f = fields(pid);
        if (f.size() > 12 && f[1].toLongLong() == postmaster)
            sum += f[11].toDouble() + f[12].toDouble();
    }
    return sum / tick;
}

struct Seeded {
    QString csv;                        // every row, for COPY
    QList<QList<history::Entry>> byPc;  // each PC's own rows, as its history keeps them
};

// A term of answers: each child's rows over 120 days, each answer at one of the room's PCs.
Seeded seed(const QList<int> &ids, const QStringList &logins, int rowsPerChild) {
    Seeded s;
    s.byPc.resize(logins.size());
    QList<qint64> order(logins.size(), 0);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-120);
    const qint64 stepMs = 120LL * 86400 * 1000 / rowsPerChild;
    QTextStream out(&s.csv);
    for (int k = 0; k < rowsPerChild; ++k)
        for (int c = 0; c < ids.size(); ++c) {
            const int pc = (k * 7 + c) % int(logins.size());
            history::Entry e;
            e.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            e.child = kClassChildBase + ids[c];
            e.time = start.addMSecs(k * stepMs + c * 1000);
            const int a = 2 + (k * 7 + c) % 8, b = 2 + (k * 5 + 3 * c) % 8;
            e.kind = 1 + k % 4;
            int result = 0;
            switch (e.kind) {
            case 1: e.operands = {a, b}; result = a + b; e.range = 20; break;
            case 2: e.operands = {a + b, b}; result = a; e.range = 20; break;
            case 3: e.operands = {a, b}; result = a * b; e.range = 10; break;
            default: e.operands = {a * b, b}; result = a; e.range = 10; break;
            }
            e.limit = 20;
            e.ms = 1200 + (k * 37 + c * 11) % 4000;
            if ((k * 17 + c) % 50 == 0) {
                e.outcome = engine::Outcome::Timeout;
                e.ms = 20000;
            } else if ((k * 13 + c) % 10 == 0) {
                e.outcome = engine::Outcome::Wrong;
                e.answer = QString::number(result + 1);
            } else {
                e.outcome = engine::Outcome::Right;
                e.answer = QString::number(result);
            }
            out << e.uuid << ',' << ids[c] << ',' << logins[pc] << ','
                << e.time.toString(Qt::ISODateWithMs) << ',' << ++order[pc] << ",0," << e.kind << ','
                << e.operands[0] << ',' << e.operands[1] << ",,,0,"
                << (e.answer ? *e.answer : QString()) << ',' << engine::outcomeName(e.outcome) << ','
                << e.ms << ',' << e.range << ',' << e.limit << ",false\n";
            e.time = e.time.toLocalTime();
            s.byPc[pc] << e;
        }
    return s;
}

struct PcRun {
    QString login;
    QString folder;
    int child = 0; // local number
    int serverChild = 0;
    std::unique_ptr<QProcess> process;
    qint64 startedNs = 0;
    QHash<QString, QString> result;
    QString errors; // the program's stderr, shown when the PC failed
    double value(const char *key) const { return result.value(QLatin1String(key), QStringLiteral("-1")).toDouble(); }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name, int fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
    };
    const bool quick = args.contains(QStringLiteral("--quick"));
    const int pcCount = qBound(1, option("--pcs", 40), 40); // pictures 1..40
    const int rowsPerChild = qMax(1, option("--rows", quick ? 2000 : 20000));
    const int answers = option("--answers", 5);
    const int spreadMs = option("--spread", 10) * 1000;
    const QString pcProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/sumwick_lessonpc");

    PgServer server(true);
    if (!server.start() || !server.init()) {
        std::fprintf(stderr, "bench_lessonstart: %s\n", qPrintable(server.error()));
        return 1;
    }
    bool ok = true;
    server.setup({QStringLiteral("add-class"), QStringLiteral("三年级2班")}, {}, &ok);
    server.setup({QStringLiteral("add-room"), QStringLiteral("机房"), QStringLiteral("三年级2班")}, {}, &ok);
    server.admin(QStringLiteral("INSERT INTO sumwick.children (class_id, given_name, picture) "
                                "SELECT c.id, '孩子' || n, n FROM sumwick.classes c, generate_series(1, %1) n")
                     .arg(pcCount));
    QList<int> ids;
    for (const QString &id : server.admin(QStringLiteral("SELECT id FROM sumwick.children ORDER BY picture"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << id.toInt();
    // The PCs' folders beside the program, so each gets a hard link to it, not a copy.
    QTemporaryDir room(QCoreApplication::applicationDirPath() + QStringLiteral("/lessonstart-XXXXXX"));
    std::vector<PcRun> pcs(pcCount);
    QStringList logins;
    QList<school::Config> configs;
    for (int i = 0; i < pcCount && ok; ++i) {
        PcRun &pc = pcs[i];
        pc.login = QStringLiteral("pc%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        logins << pc.login;
        configs << server.addPc(QStringLiteral("机房"), pc.login, &ok);
    }
    // A login that sees every backend in pg_stat_activity, as the school's IT person would.
    school::Config monitorConfig = server.addPc(QStringLiteral("机房"), QStringLiteral("monitor"), &ok);
    server.admin(QStringLiteral("GRANT pg_read_all_stats TO monitor"), &ok);
    if (!ok || ids.size() != pcCount) {
        std::fprintf(stderr, "bench_lessonstart: setting up the room: %s\n", qPrintable(server.error()));
        return 1;
    }

    // The term's rows: on the server, and each PC's own in its history.
    QElapsedTimer setupClock;
    setupClock.start();
    const Seeded seeded = seed(ids, logins, rowsPerChild);
    const QString csv = server.folder() + QStringLiteral("/term.csv");
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly) || f.write(seeded.csv.toUtf8()) < 0)
            return 1;
    }
    QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    server.admin(QStringLiteral("\\copy sumwick.answers (id, child_id, pc_login, pc_time, pc_order, "
                                "clock_offset_ms, kind, operand1, operand2, operand3, signs, blank, answer, "
                                "outcome, ms, number_range, time_limit, practice) FROM '%1' CSV")
                     .arg(csv),
                 &ok);
    if (ok)
        server.admin(QStringLiteral("VACUUM ANALYZE sumwick.answers"), &ok);
    QFile::remove(csv);
    if (!ok) {
        std::fprintf(stderr, "bench_lessonstart: loading the term: %s\n", qPrintable(server.error()));
        return 1;
    }
    for (int i = 0; i < pcCount; ++i) {
        PcRun &pc = pcs[i];
        pc.folder = room.filePath(pc.login);
        const QString data = pc.folder + QStringLiteral("/inc/data");
        QDir().mkpath(data);
        if (::link(QFile::encodeName(pcProgram).constData(),
                   QFile::encodeName(pc.folder + QStringLiteral("/sumwick")).constData()) != 0 &&
            !QFile::copy(pcProgram, pc.folder + QStringLiteral("/sumwick"))) {
            std::fprintf(stderr, "bench_lessonstart: cannot place %s\n", qPrintable(pcProgram));
            return 1;
        }
        const school::Config &c = configs[i];
        QFile ini(data + QStringLiteral("/school.ini"));
        QFile report(data + QStringLiteral("/appuser.ini")); // no usage report from a benchmark
        if (!ini.open(QIODevice::WriteOnly) || !report.open(QIODevice::WriteOnly))
            return 1;
        ini.write(QStringLiteral("[school]\nhost=%1\nport=%2\ndatabase=%3\nlogin=%4\nca_file=%5\npassword_file=%6\n")
                      .arg(c.host)
                      .arg(c.port)
                      .arg(c.database, c.login, c.caFile, c.passwordFile)
                      .toUtf8());
        report.write("1\r\n");
        history::Store store(data + QStringLiteral("/history.db"));
        if (store.merge(seeded.byPc[i]) != seeded.byPc[i].size()) {
            std::fprintf(stderr, "bench_lessonstart: cannot seed %s's history\n", qPrintable(pc.login));
            return 1;
        }
        // Child i sits at PC i, with 错题重练 and 智能练习 on: both read the child's rows.
        pc.serverChild = ids[i];
        pc.child = kClassChildBase + ids[i];
        const storage::DataPaths files{pc.folder, pc.child};
        QDir().mkpath(files.folder());
        storage::writeParentSwitch(files.parents(), &storage::ParentSettings::missedFacts, true);
        storage::writeParentSwitch(files.parents(), &storage::ParentSettings::adaptive, true);
    }
    std::fprintf(stderr, "bench_lessonstart: %d rows seeded in %.1f s\n", rowsPerChild * pcCount,
                 setupClock.elapsed() / 1000.0);

    // The server as the clock starts.
    qint64 postmaster = 0;
    {
        QFile pid(server.folder() + QStringLiteral("/data/postmaster.pid"));
        if (pid.open(QIODevice::ReadOnly))
            postmaster = QString::fromLatin1(pid.readLine()).trimmed().toLongLong();
    }
    const QString since = server.admin(QStringLiteral("SELECT now()"));
    const double cpuBefore = serverCpuSeconds(postmaster);
    std::atomic<bool> watching{true};
    std::atomic<int> peakConnections{0};
    std::thread monitor([&] {
        const QString name = QStringLiteral("lessonstart-monitor");
        QSqlError error;
        if (!school::openConnection(monitorConfig, name, &error))
            return;
        {
            QSqlQuery q(QSqlDatabase::database(name, false));
            while (watching) {
                // The monitor's own connection left out.
                if (q.exec(QStringLiteral("SELECT count(*) - 1 FROM pg_stat_activity "
                                          "WHERE backend_type = 'client backend'")) &&
                    q.next())
                    peakConnections = qMax(peakConnections.load(), q.value(0).toInt());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        school::closeConnection(name);
    });

    QTemporaryDir runtime; // XDG_RUNTIME_DIR, 0700
    const qint64 clockStart = monoNs();
    int finished = 0;
    for (int i = 0; i < pcCount; ++i) {
        QTimer::singleShot(int(qint64(i) * spreadMs / pcCount), &app, [&, i] {
            PcRun &pc = pcs[i];
            pc.process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("SUMWICK_LESSON_CHILD"), QString::number(pc.child));
            env.insert(QStringLiteral("SUMWICK_LESSON_ROWS"), QString::number(rowsPerChild));
            env.insert(QStringLiteral("SUMWICK_LESSON_ANSWERS"), QString::number(answers));
            pc.startedNs = monoNs();
            env.insert(QStringLiteral("SUMWICK_LESSON_T0_NS"), QString::number(pc.startedNs));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            pc.process->setProcessEnvironment(env);
            QObject::connect(pc.process.get(), &QProcess::finished, &app, [&, i] {
                PcRun &p = pcs[i];
                const QString out = QString::fromUtf8(p.process->readAllStandardOutput());
                p.errors = QString::fromUtf8(p.process->readAllStandardError());
                for (const QString &l : out.split(QLatin1Char('\n')))
                    if (l.startsWith(QLatin1String("lessonpc ")))
                        for (const QString &kv : l.mid(9).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            p.result.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
                if (++finished == pcCount)
                    app.quit();
            });
            pc.process->start(pc.folder + QStringLiteral("/sumwick"), {});
        });
    }
    QTimer::singleShot(180000, &app, [&] { app.quit(); });
    app.exec();
    const double wallS = double(monoNs() - clockStart) / 1e9;
    watching = false;
    monitor.join();
    const double cpu = serverCpuSeconds(postmaster) - cpuBefore;
    for (PcRun &pc : pcs)
        if (pc.process && pc.process->state() != QProcess::NotRunning) {
            pc.process->kill();
            pc.process->waitForFinished(5000);
        }

    // What reached the server, and what each PC's history holds of its child.
    QHash<QString, QPair<int, int>> arrived; // login -> rows, distinct pc_order
    for (const QString &l : server.admin(QStringLiteral(
                                             "SELECT pc_login || ' ' || count(*) || ' ' || count(DISTINCT pc_order) "
                                             "FROM sumwick.answers WHERE received_at >= '%1' GROUP BY pc_login")
                                             .arg(since))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        arrived.insert(l.section(QLatin1Char(' '), 0, 0),
                       {l.section(QLatin1Char(' '), 1, 1).toInt(), l.section(QLatin1Char(' '), 2, 2).toInt()});
    QHash<int, int> serverRows; // server child id -> rows
    for (const QString &l : server.admin(QStringLiteral("SELECT child_id || ' ' || count(*) FROM sumwick.answers "
                                                        "GROUP BY child_id"))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        serverRows.insert(l.section(QLatin1Char(' '), 0, 0).toInt(), l.section(QLatin1Char(' '), 1, 1).toInt());

    QList<double> roster, question, frame, clickMs, merged, pcCpu;
    int answered = 0, lost = 0, duplicates = 0, wrongLocal = 0, failed = 0, warmUps = 0;
    for (const PcRun &pc : pcs) {
        if (pc.result.value(QStringLiteral("end")) != QLatin1String("ok")) {
            ++failed;
            std::fprintf(stderr, "bench_lessonstart: %s ended %s\n", qPrintable(pc.login),
                         qPrintable(pc.result.value(QStringLiteral("end"), QStringLiteral("without a line"))));
            std::fprintf(stderr, "%s", qPrintable(pc.errors));
        }
        const auto keep = [&](QList<double> &into, const char *key) {
            if (pc.value(key) >= 0)
                into << pc.value(key);
        };
        keep(roster, "roster_ms");
        keep(question, "tap_question_ms");
        keep(frame, "frame_ms");
        keep(clickMs, "click_ms");
        keep(merged, "merged_ms");
        keep(pcCpu, "cpu_ms");
        warmUps += int(pc.value("warmups"));
        const int n = int(pc.value("answered"));
        answered += qMax(0, n);
        const auto got = arrived.value(pc.login);
        lost += qMax(0, n - got.second);
        duplicates += got.first - got.second;
        // Every row of the child on the server, once, in this PC's history.
        if (pc.value("local_rows") != serverRows.value(pc.serverChild) ||
            pc.value("local_distinct") != pc.value("local_rows"))
            ++wrongLocal;
    }
    // A PC that never reported a time counts as missing the goal.
    const auto worst = [&](const QList<double> &v, double p) {
        return v.size() < pcCount ? 1e9 : percentile(v, p);
    };

    line(QStringLiteral("pcs"), pcCount, "");
    line(QStringLiteral("rows_per_child"), rowsPerChild, "rows");
    line(QStringLiteral("server_rows_at_start"), double(rowsPerChild) * pcCount, "rows");
    line(QStringLiteral("start_spread"), spreadMs / 1000.0, "s");
    line(QStringLiteral("wall"), wallS, "s");
    line(QStringLiteral("roster_p50"), percentile(roster, 0.5), "ms");
    line(QStringLiteral("roster_p99"), percentile(roster, 0.99), "ms");
    line(QStringLiteral("game_frame_p50"), percentile(frame, 0.5), "ms", QStringLiteral("tap to the game window's first frame"));
    line(QStringLiteral("question_click_max"), percentile(clickMs, 1.0), "ms", QStringLiteral("kind button to the question"));
    line(QStringLiteral("tap_to_question_p50"), percentile(question, 0.5), "ms");
    line(QStringLiteral("tap_to_question_max"), percentile(question, 1.0), "ms");
    line(QStringLiteral("warmups"), warmUps, "");
    line(QStringLiteral("merged_p50"), percentile(merged, 0.5), "ms");
    line(QStringLiteral("merged_p99"), percentile(merged, 0.99), "ms");
    line(QStringLiteral("pc_cpu_p50"), percentile(pcCpu, 0.5) / 1000.0, "s", QStringLiteral("one PC process, start to its answers sent"));
    line(QStringLiteral("pc_cpu_total"), std::accumulate(pcCpu.cbegin(), pcCpu.cend(), 0.0) / 1000.0, "s", QStringLiteral("all PCs, on this machine's cores"));
    line(QStringLiteral("server_connections_peak"), peakConnections.load(), "", QStringLiteral("pg_stat_activity"));
    line(QStringLiteral("server_cpu"), cpu, "s", QStringLiteral("postgres processes, from /proc"));
    line(QStringLiteral("answers_sent"), answered, "rows");
    line(QStringLiteral("answers_lost"), lost, "rows");
    line(QStringLiteral("answers_duplicated"), duplicates, "rows");
    line(QStringLiteral("pcs_local_history_wrong"), wrongLocal, "");
    line(QStringLiteral("pcs_failed"), failed, "");

    const double rosterP99 = worst(roster, 0.99), questionMax = worst(question, 1.0), mergedP99 = worst(merged, 0.99);
    goal("roster within 2 s of the PC's start (p99)", rosterP99 <= 2000, QStringLiteral("%1 ms").arg(rosterP99));
    goal("picture tap to first question within 100 ms on every PC", questionMax <= 100,
         QStringLiteral("%1 ms").arg(questionMax));
    goal("child's rows merged within 3 s (p99)", mergedP99 <= 3000, QStringLiteral("%1 ms").arg(mergedP99));
    goal("every answer on the server exactly once", failed == 0 && lost == 0 && duplicates == 0 &&
                                                         answered == pcCount * answers,
         QStringLiteral("%1 sent, %2 lost, %3 doubled").arg(answered).arg(lost).arg(duplicates));
    goal("each PC's history holds its child's rows exactly once", wrongLocal == 0,
         QStringLiteral("%1 PCs wrong").arg(wrongLocal));
    return 0;
}
