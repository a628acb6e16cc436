// What the answer history costs the window's thread as the history grows.
//   question_click_practice_ms_ROWS  a question click with practice on (错题重练), the
//                                    handler's time, p50 and p99, at 0, 10,000, 100,000 rows
//   corner_stall_ms_*                the longest the window's event loop waited while the
//                                    parents' corner opened, refreshed and exported at
//                                    100,000 rows
// Usage: bench_historyclick [ROWS...]   (default 0 10000 100000)

#include "session.h"
#include "sessionhooks.h"
#include "sumwick/form/mainform.h"
#include "sumwick/history/history.h"
#include "sumwick/parents/corner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace sumwick;

double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A long history at range 10 with a child's share of misses, so practice has facts to bring
// back; rows as the game draws them.
bool fill(const QString &root, int rows) {
    QDir().mkpath(root + QStringLiteral("/inc/data"));
    put(root + QStringLiteral("/inc/data/appuser.ini"), "1\r\n"); // no usage report
    if (!history::writeMissedFactsSwitch(history::parentsPath(root), true))
        return false;
    if (rows == 0)
        return true;
    QRandomGenerator rng(42);
    QList<history::Entry> all;
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    for (int i = 0; i < rows; ++i) {
        history::Entry e;
        e.time = start.addSecs(qint64(i) * 365 * 86400 / rows);
        e.kind = 1 + int(rng.bounded(4));
        const int a = int(rng.bounded(11)), b = 1 + int(rng.bounded(10));
        e.operands = e.kind == 4 ? QList<int>{a * b, b} : e.kind == 2 ? QList<int>{a + b, b}
                                                                       : QList<int>{a, b};
        e.outcome = rng.bounded(100) < 85 ? history::Outcome::Right : history::Outcome::Wrong;
        e.answer = QStringLiteral("1");
        e.ms = 3000;
        e.range = 10;
        all << e;
    }
    history::Store store(history::historyPath(root));
    return store.recordAll(all);
}

void clicks(int rows) {
    QTemporaryDir dir;
    if (!fill(dir.path(), std::max(0, rows))) {
        std::fprintf(stderr, "cannot write the history\n");
        std::exit(1);
    }
    app::Session session;
    // The session's hooks, with the history's own share of the click timed alone: the
    // choice of the question (the practice look-up among it).
    struct TimedHooks final : app::SessionHooks {
        using SessionHooks::SessionHooks;
        QString root;
        std::vector<double> lookups;
        QString locateData(const QString &) override
        {
            session_.setDataRoot(root);
            return root;
        }
        engine::Choice choose(engine::Kind kind, int range, int second,
                              engine::RandomSource &rng) override
        {
            QElapsedTimer t;
            t.start();
            auto choice = SessionHooks::choose(kind, range, second, rng);
            lookups.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            return choice;
        }
    } hooks(session);
    hooks.root = dir.path();
    form::FormEnv env = form::FormEnv::system();
    // Without the history: the window's own share.
    env.dataRoot = hooks.root;
    if (rows >= 0)
        env.hooks = &hooks;
    std::vector<double> &lookups = hooks.lookups;
    form::MainForm form(env);
    form.Form_Load();
    form.JSFW.setText(QStringLiteral("10"));
    form.JSSJ.setText(QStringLiteral("600"));
    // The rows are read on a worker after start; the first question with them in counts.
    if (rows > 0 && 
        !QTest::qWaitFor([&] { return session.store() && session.store()->missedFactsLoaded(); }, 30000))
        std::fprintf(stderr, "the practice state never came in\n");
    form::Image *buttons[] = {&form.JS1, &form.JS2, &form.JS3, &form.JS4};
    std::vector<double> ms;
    int practised = 0;
    QElapsedTimer t;
    for (int i = 0; i < 600; ++i) {
        QWidget *w = buttons[i % 4]->widget();
        t.start();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // Answered, mostly wrong, untimed: the practice state grows as a child's would.
        QTest::keyClicks(form.JSResult.edit(), i % 3 ? QStringLiteral("0") : QStringLiteral("1"));
        QTest::mouseClick(form.JSBtn.widget(), Qt::LeftButton);
        practised += form.JSText[0].Caption().isEmpty() ? 0 : 1;
        QCoreApplication::processEvents();
    }
    if (rows < 0) {
        std::printf("question_click_nohistory_ms: p50 %.3f ms, p99 %.3f ms, max %.3f ms (600 "
                    "clicks, no history wired: the window's own share)\n",
                    pct(ms, 0.5), pct(ms, 0.99), pct(ms, 1.0));
        return;
    }
    std::printf("question_click_practice_ms_%d: p50 %.3f ms, p99 %.3f ms, max %.3f ms (600 "
                "clicks; goal p99 < 2 at 100000)\n",
                rows, pct(ms, 0.5), pct(ms, 0.99), pct(ms, 1.0));
    std::printf("practice_lookup_ms_%d: p50 %.3f ms, p99 %.3f ms (the history's part of each "
                "click)\n",
                rows, pct(lookups, 0.5), pct(lookups, 0.99));
}

// The longest gap between ticks of a 1 ms timer on the window's thread while `action` runs
// and until `done` holds.
double stall(const std::function<void()> &action, const std::function<bool()> &done) {
    QElapsedTimer since;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(since.nsecsElapsed()) / 1e6);
        since.restart();
    });
    tick.start(1);
    QTest::qWait(20);
    since.start();
    longest = 0;
    action();
    longest = std::max(longest, static_cast<double>(since.nsecsElapsed()) / 1e6);
    if (!QTest::qWaitFor(done, 60000))
        std::fprintf(stderr, "an action never ended\n");
    QTest::qWait(20);
    return longest;
}

void corner(int rows) {
    QTemporaryDir dir;
    fill(dir.path(), rows);
    auto env = parents::CornerEnv::system(dir.path());
    QString save;
    env.saveFileName = [&save](QWidget *, const QString &, const QString &, const QString &) {
        return save;
    };
    env.message = [](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "corner said: %s\n", qPrintable(text));
    };
    std::unique_ptr<parents::Corner> c;
    const double open = stall(
        [&] {
            c = std::make_unique<parents::Corner>(env, nullptr, parents::readReportAhead(env));
            c->show();
        },
        [&] { return !c->busy(); });
    const double refresh = stall([&] { c->refresh(); }, [&] { return !c->busy(); });
    save = dir.filePath(QStringLiteral("out.csv"));
    const double csv = stall([&] { c->exportCsv(); }, [&] { return !c->busy(); });
    const QString csvStatus = c->status();
    save = qEnvironmentVariableIsSet("SUMWICK_BENCH_KEEP_PDF")
               ? qEnvironmentVariable("SUMWICK_BENCH_KEEP_PDF")
               : dir.filePath(QStringLiteral("out.pdf"));
    const double pdf = stall([&] { c->exportPdf(); }, [&] { return !c->busy(); });
    env.confirm = [](QWidget *, const QString &, const QString &, const QString &) {
        return true;
    };
    // The confirmed clear, the last action: the rows deleted, overwritten and the file rebuilt.
    auto clearing = std::make_unique<parents::Corner>(env);
    if (!QTest::qWaitFor([&] { return !clearing->busy(); }, 60000))
        std::fprintf(stderr, "the figures never came in\n");
    const double clear = stall([&] { clearing->clearHistory(); }, [&] { return !clearing->busy(); });
    std::printf("corner_stall_ms_open: %.1f ms (%lld rows; the window's own making)\n", open,
                static_cast<long long>(c->report().all.answered));
    std::printf("corner_stall_ms_refresh: %.1f ms (goal < 50)\n", refresh);
    std::printf("corner_stall_ms_export_csv: %.1f ms (goal < 50; %s)\n", csv,
                qPrintable(csvStatus));
    std::printf("corner_stall_ms_export_pdf: %.1f ms (goal < 50; the chart drawn here, the "
                "page on a worker)\n",
                pdf);
    std::printf("corner_stall_ms_clear: %.1f ms (secure delete, checkpoint and VACUUM on the "
                "window's thread; %s)\n",
                clear, qPrintable(clearing->status()));
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    std::vector<int> rows;
    for (int i = 1; i < argc; ++i)
        rows.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (rows.empty())
        rows = {0, 10000, 100000};
    clicks(-1);
    for (int n : rows)
        clicks(n);
    corner(rows.back());
    return 0;
}
