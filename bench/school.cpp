// Class mode under a computer room's load: 40 PCs, each with its own login, history file and
// sender, one answer every 2 s each, sent to a throwaway PostgreSQL (fsync on) that is
// stopped for a while part-way through.
//   bench_school                 10 minutes, the server away for 60 s from minute 4
//   bench_school --minutes N     N minutes, the server away for a tenth of them from 40 %
//   bench_school --quick         1 minute, the server away for 15 s from second 20
// Prints "name: value unit" lines: sent, inserted, lost, duplicates, set aside, commit
// latency p50/p95/p99/max, the largest outbox, seconds to drain after the outage, reconnects.

#include "pgserver.h"
#include "sumwick/history/history.h"
#include "sumwick/school/sender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace sumwick::school;
namespace history = sumwick::history;

namespace {

// One simulated PC: its own history file and store, a sender reading that same file, a 2 s timer
// that records answers, the count of answers recorded, and the last status the sender reported,
// which later supplies the outbox total, the rows set aside and the reconnects.
struct Pc {
    QString login;
    QString path;
    std::unique_ptr<history::Store> store;
    std::unique_ptr<Sender> sender;
    QTimer timer;
    int recorded = 0;
    SenderStatus last;
};

// Sorts a copy and takes the element at p times the size, clamped to the last. For example, 200
// commits at p 0.95 gives index 190, and p 1.0 gives 200, clamped to 199, the maximum. An empty
// list gives -1.
qint64 percentile(QList<qint64> v, double p) {
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size()))));
}

// Flushes after each line so every figure reaches a pipe or file as soon as it is printed.
void line(const char *name, double value, const char *unit) {
    std::printf("%s: %g %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The default is 600 s with the outage at 240 s for 60 s. --quick is checked first and wins
    // over --minutes. --minutes 5 gives 300 s with the outage from 120 s for 30 s. The index must
    // be past 0, the program's own name, and must have a value after it.
    double runS = 600, outageAtS = 240, outageS = 60;
    if (args.contains(QStringLiteral("--quick"))) {
        runS = 60;
        outageAtS = 20;
        outageS = 15;
    } else if (const qsizetype i = args.indexOf(QStringLiteral("--minutes")); i > 0 && i + 1 < args.size()) {
        runS = args.at(i + 1).toDouble() * 60;
        outageAtS = runS * 0.4;
        outageS = runS * 0.1;
    }
    // Sets both the number of PCs and the size of the roster inserted below.
    const int pcCount = 40;

    test::PgServer server(true);
    if (!server.start() || !server.init()) {
        std::fprintf(stderr, "bench_school: %s\n", qPrintable(server.error()));
        return 1;
    }
    // A single flag runs through every setup and addPc call. The PC loop stops at the first
    // failure, which is reported after it.
    bool ok = true;
    server.setup({QStringLiteral("add-class"), QStringLiteral("四年级1班")}, {}, &ok);
    server.setup({QStringLiteral("add-room"), QStringLiteral("机房"), QStringLiteral("四年级1班")}, {}, &ok);
    // The roster straight in: the setup script's add-child is tested elsewhere.
    server.admin(QStringLiteral("INSERT INTO sumwick.children (class_id, given_name, picture) "
                                "SELECT c.id, '孩子' || n, n FROM sumwick.classes c, generate_series(1, %1) n")
                     .arg(pcCount));
    // Ordered by picture, so the i-th PC gets the child numbered i + 1. A missing row gives an
    // empty string and so child 0.
    const QStringList ids = server.admin(QStringLiteral("SELECT id FROM sumwick.children ORDER BY picture"))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Pc>> pcs;
    for (int i = 0; i < pcCount && ok; ++i) {
        auto pc = std::make_unique<Pc>();
        // Logins are pc01 to pc40, always two digits.
        pc->login = QStringLiteral("pc%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        SenderOptions o;
        o.config = server.addPc(QStringLiteral("机房"), pc->login, &ok);
        pc->path = dir.filePath(pc->login + QStringLiteral(".db"));
        pc->store = std::make_unique<history::Store>(pc->path);
        o.historyPath = pc->path;
        const int child = ids.value(i).toInt();
        // Ignores its argument: every answer from this PC belongs to its one child.
        o.resolver = [child](int) -> std::optional<int> { return child; };
        pc->sender = std::make_unique<Sender>();
        pc->sender->start(o);
        pcs.push_back(std::move(pc));
    }
    if (!ok) {
        std::fprintf(stderr, "bench_school: setting up the PCs: %s\n", qPrintable(server.error()));
        return 1;
    }

    QList<qint64> commits;
    int largestOutbox = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 restartedAt = -1, drainedAt = -1;
    // Sums the outboxes as last reported, so it is only as current as the latest statusChanged
    // from each sender.
    const auto totalWaiting = [&] {
        int sum = 0;
        for (const auto &pc : pcs)
            sum += pc->last.waiting;
        return sum;
    };
    for (auto &pc : pcs) {
        Pc *p = pc.get();
        // Captures main's locals by reference. They outlive the event loop and the drain below, so
        // this is sound. The drain time is taken once, at the first moment after the restart when
        // every reported outbox is empty.
        QObject::connect(p->sender.get(), &Sender::statusChanged, &app, [&, p](const SenderStatus &s) {
            p->last = s;
            commits << s.commitsMs;
            largestOutbox = qMax(largestOutbox, s.waiting);
            if (restartedAt >= 0 && drainedAt < 0 && totalWaiting() == 0)
                drainedAt = clock.elapsed();
        });
        p->timer.setInterval(2000);
        QObject::connect(&p->timer, &QTimer::timeout, &app, [p] {
            history::Entry e;
            e.time = QDateTime::currentDateTime();
            // Kinds cycle 1 to 4 and the first operand cycles 1 to 9. The count rises only when
            // the store accepts the entry, so a refused entry is retried with the same content on
            // the next tick.
            e.kind = 1 + p->recorded % 4;
            e.operands = {p->recorded % 9 + 1, 7};
            e.answer = QStringLiteral("12");
            e.outcome = history::Outcome::Right;
            e.ms = 2100;
            if (p->store->record(e))
                ++p->recorded;
            // Nudges the sender after each answer instead of waiting for its own schedule.
            p->sender->wake();
        });
    }
    // The PCs' answers spread over the 2 s, as children's are.
    for (std::size_t i = 0; i < pcs.size(); ++i)
        QTimer::singleShot(int(i * 2000 / pcs.size()), &app, [p = pcs[i].get()] { p->timer.start(); });

    // The outage: stopped here and restarted below. The restart time anchors the drain figure.
    QTimer::singleShot(int(outageAtS * 1000), &app, [&] {
        server.stop(QStringLiteral("fast"));
        std::fprintf(stderr, "bench_school: server stopped at %.0f s\n", clock.elapsed() / 1000.0);
    });
    QTimer::singleShot(int((outageAtS + outageS) * 1000), &app, [&] {
        server.start();
        restartedAt = clock.elapsed();
        std::fprintf(stderr, "bench_school: server back at %.0f s\n", restartedAt / 1000.0);
    });
    // Stops only the answer timers and the loop. The senders keep running for the drain that
    // follows.
    QTimer::singleShot(int(runS * 1000), &app, [&] {
        for (auto &pc : pcs)
            pc->timer.stop();
        app.quit();
    });
    app.exec();

    // The last rows go; the outbox empties unless something is lost.
    QElapsedTimer tail;
    tail.start();
    // Keeps waking every sender for up to 120 s until all reported outboxes are empty.
    while (totalWaiting() > 0 && tail.elapsed() < 120000) {
        for (auto &pc : pcs)
            pc->sender->wake();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }
    for (auto &pc : pcs)
        pc->sender->stop();

    int recorded = 0, setAside = 0, reconnects = 0;
    for (const auto &pc : pcs) {
        recorded += pc->recorded;
        setAside += pc->last.setAside;
        // The first connection is not a reconnect, so one is subtracted per PC, never going below
        // zero.
        reconnects += qMax(0, pc->last.reconnects - 1);
    }
    const int inserted = server.admin(QStringLiteral("SELECT count(*) FROM sumwick.answers")).toInt();
    // Distinct (pc_login, pc_order) pairs count the rows that arrived. Lost rows are those
    // recorded but neither arrived nor set aside. Duplicates are the inserts beyond the distinct
    // rows.
    const int distinct = server.admin(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT pc_login, pc_order FROM sumwick.answers) d")).toInt();
    line("pcs", pcCount, "");
    line("run", runS, "s");
    line("outage", outageS, "s");
    line("sent", recorded, "rows");
    line("inserted", inserted, "rows");
    line("lost", recorded - distinct - setAside, "rows");
    line("duplicates", inserted - distinct, "rows");
    line("set aside", setAside, "rows");
    line("commits", double(commits.size()), "batches");
    line("commit p50", double(percentile(commits, 0.50)), "ms");
    line("commit p95", double(percentile(commits, 0.95)), "ms");
    line("commit p99", double(percentile(commits, 0.99)), "ms");
    line("commit max", double(percentile(commits, 1.0)), "ms");
    line("largest outbox", largestOutbox, "rows");
    // Prints -1 when the outboxes never emptied after the restart.
    line("drain after outage", drainedAt < 0 ? -1 : (drainedAt - restartedAt) / 1000.0, "s");
    line("reconnects", reconnects, "");
    return 0;
}
