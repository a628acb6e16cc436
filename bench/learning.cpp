// How fast ways of choosing questions make simulated children fluent, in two tables: the 45
// 口诀 facts (the plain two-number draw at range 9, the program's own draw as played with
// 智能练习 off, today's 错题重练 rule, 智能练习) and the 121 + and − families within 20 (the
// ready-made set 20以内加减法: its own draw, 错题重练, 智能练习). Every policy goes through
// the program's own choice (engine::choose, engine::Scheduler), paired child by child with a
// fixed seed. The learner is in learningmodel.cpp; bench/README.md gives its equations,
// parameters and sources.
//
//   bench_learning [--quick] [--children N] [--days N] [--seed N] [--alpha A[,A...]]
//                  [--c C] [--h H] [--s S] [--study B] [--new-per-day N] [--growth G]
//
// Prints a table per fact table and parameter set, "learning_...: value" lines, and the goals
// the scheduler is tuned against, as PASS or FAIL.

#include "learningmodel.h"

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/fact.h"
#include "sumwick/engine/operands.h"
#include "sumwick/engine/random.h"
#include "sumwick/engine/scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace engine = sumwick::engine;
using namespace learning;

namespace {

constexpr double kSession = 600;    // seconds of practice a day
constexpr double kDay = 86400;
constexpr double kLimit = 20;       // the time limit, seconds
constexpr double kGoal = 0.90;      // fluent share aimed at
constexpr int kRetentionDays = 20;  // practice before the gap
constexpr int kGapDays = 14;
constexpr int kHardest = 8;
constexpr int kEarlyDays = 20;      // the days the hardest facts' share is taken over

enum class Policy { Plain, Own, Missed, Smart, Memory };

// What one fact table is practised with.
struct Practice {
    const FactTable *table = nullptr;
    QString title;
    QString tag;                         // the prefix of its learning_ lines
    std::optional<engine::PracticeSet> set;
    int range = 9;
    QList<Policy> policies;
    QList<Policy> baselines;             // the draws the ratios are taken against
    engine::Kind kindOf(qint64 question) const
    {
        if (table->which() == FactTable::Rhymes)
            return engine::Kind::Multiplication;
        return question % 2 ? engine::Kind::Subtraction : engine::Kind::Addition;
    }
    QString name(Policy p) const
    {
        switch (p) {
        case Policy::Plain: return set ? QStringLiteral("%1's draw").arg(set->name)
                                       : QStringLiteral("plain draw, two numbers");
        case Policy::Own: return QStringLiteral("own draw, as played");
        case Policy::Missed: return QStringLiteral("错题重练 (today's rule)");
        case Policy::Smart: return QStringLiteral("智能练习");
        case Policy::Memory: return QStringLiteral("sees the memory");
        }
        return {};
    }
};

const char *key(Policy p)
{
    switch (p) {
    case Policy::Plain: return "plain";
    case Policy::Own: return "own";
    case Policy::Missed: return "missed";
    case Policy::Smart: return "smart";
    case Policy::Memory: return "memory";
    }
    return "";
}

struct DayStats {
    int questions = 0;
    int right = 0;
    int fresh = 0; // facts met for the first time
    int most = 0;  // the answers of the day's most asked fact
    int hard = 0;  // questions on the hardest facts
};

struct Outcome {
    double questions = kInf; // to 90 % fluent; infinite when never reached
    double days = kInf;
    qint64 total = 0;        // questions in all the days
    double retention = 0;
    std::vector<DayStats> perDay;
};

struct Options {
    int children = 100;
    int days = 60;
    unsigned seed = 1;
    QList<double> alphas{0.18, 0.24};
    Model model;
    engine::SchedulerSettings settings;
};

// The facts a question practises, in the order the child works them: one for two numbers;
// for a × b × c, a × b and then a·b × c when that is a 口诀 fact too (-1 when it is not).
std::vector<int> stepsOf(const engine::Question &q, const FactTable &table)
{
    int f = -1;
    if (q.operands.size() == 3 && q.kind == engine::Kind::Multiplication) {
        f = table.index(q.operands[0], q.operands[1]);
        if (f >= 0)
            return {f, table.index(q.operands[0] * q.operands[1], q.operands[2])};
    } else if (const auto k = engine::factKeyOf(q); k && k->track == engine::Track::Fact) {
        f = table.index(k->x, k->y);
    }
    if (f < 0) {
        std::fprintf(stderr, "bench_learning: %s is no fact of the table\n",
                     qPrintable(engine::questionText(q)));
        std::exit(1);
    }
    return {f};
}

// One child's days under one policy. The child's parameters come from childSeed, its answers
// from a stream of their own, so each policy meets the same children.
Outcome run(const Options &o, const Model &model, const Practice &practice, Policy policy,
            quint64 childSeed)
{
    const FactTable &table = *practice.table;
    std::mt19937_64 paramGen(childSeed);
    Child child(model, table, paramGen, childSeed ^ 0x9e3779b97f4a7c15ULL);
    engine::SeededRandom draws(static_cast<unsigned>(childSeed * 2654435761ULL));
    const double psychDay = kDay * model.h;
    child.priorExposure(psychDay);

    engine::MissedFacts missed;
    engine::Scheduler scheduler(o.settings);
    const QDateTime origin(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC);
    const std::vector<bool> hardest = table.hardest(kHardest);
    std::vector<bool> met(std::size_t(table.size()), false);
    std::vector<int> today(std::size_t(table.size()), 0);
    std::vector<int> recent; // the facts of the last 10 questions, for the memory-seeing limit

    Outcome out;
    double T = 0; // the psychological clock, seconds
    for (int day = 0; day < o.days; ++day) {
        if (!std::isfinite(out.questions) && child.fluentShare(T) >= kGoal) {
            out.questions = double(out.total);
            out.days = day;
        }
        if (day == kRetentionDays)
            out.retention = child.fluentShare(T + kGapDays * psychDay);
        DayStats ds;
        std::fill(today.begin(), today.end(), 0);
        const double start = T;
        while (T - start < kSession) {
            const QDateTime now = origin.addDays(day).addMSecs(qint64((T - start) * 1000));
            // The sources as the game's session builds them for each switch.
            engine::ChoiceSources sources;
            sources.set = practice.set;
            if (policy == Policy::Smart)
                sources.adaptive = [&](engine::Kind kind, int range, const engine::PracticeSet *set,
                                       engine::RandomSource &rng) {
                    const engine::Scope scope = set ? engine::Scope::ofSet(kind, *set)
                                                    : engine::Scope::plain(kind, range, 2);
                    return scheduler.nextStep(scope, now, rng);
                };
            // The limit: the fact of lowest activation the child has now, none of the last 10.
            if (policy == Policy::Memory)
                sources.adaptive = [&](engine::Kind kind, int, const engine::PracticeSet *,
                                       engine::RandomSource &) -> std::optional<engine::Step> {
                    int best = -1;
                    double lowest = kInf;
                    for (int f = 0; f < table.size(); ++f) {
                        if (table[f].trivial ||
                            std::find(recent.begin(), recent.end(), f) != recent.end())
                            continue;
                        const double m = child.activation(f, T);
                        if (best < 0 || m < lowest) {
                            best = f;
                            lowest = m;
                        }
                    }
                    if (best < 0)
                        return std::nullopt;
                    const int x = table[best].x, y = table[best].y;
                    QList<int> ops = kind == engine::Kind::Subtraction ? QList<int>{x + y, x}
                                                                      : QList<int>{x, y};
                    const auto q = engine::makeQuestion(kind, ops, engine::kindSigns(kind, 2), 0);
                    return q ? std::optional(engine::Step{*q, false}) : std::nullopt;
                };
            if (policy == Policy::Missed)
                sources.missedFact = [&](int kind, int range) -> std::optional<engine::Fact> {
                    const QList<engine::Fact> due = missed.due(kind, range);
                    return due.isEmpty() ? std::nullopt : std::optional(due.first());
                };
            // The plain draw and 错题重练 keep to two numbers; the own draw and 智能练习's
            // fall-back take the second from the clock, three numbers on an odd one.
            const int second = policy == Policy::Own || policy == Policy::Smart ? now.time().second() : 0;
            const engine::Choice choice =
                engine::choose(practice.kindOf(out.total), practice.range, second, draws, sources);
            const engine::Question &q = choice.question;
            const std::vector<int> steps = stepsOf(q, table);

            if (choice.showAnswerFirst) {
                for (int f : steps)
                    if (f >= 0)
                        child.study(f, T);
                T += child.copyTime();
            }

            Step s = child.answer(steps[0], q.kind, T);
            if (steps.size() == 2) {
                const Step second = steps[1] >= 0 ? child.answer(steps[1], q.kind, T + s.time)
                                                  : child.longStep(q.operands[0] * q.operands[1]);
                // Typed once: the second step's typing is not paid again.
                s.time += steps[1] >= 0 ? std::max(0.2, second.time - child.typing()) : second.time;
                s.right = s.right && second.right;
            }
            const bool timeout = s.time >= kLimit;
            if (timeout) {
                s.time = kLimit;
                s.right = false;
            }
            const engine::Outcome outcome = timeout ? engine::Outcome::Timeout
                                            : s.right ? engine::Outcome::Right
                                                      : engine::Outcome::Wrong;

            ++ds.questions;
            ds.right += s.right ? 1 : 0;
            bool hard = false;
            for (int f : steps) {
                if (f < 0)
                    continue;
                ++today[std::size_t(f)];
                recent.push_back(f);
                if (recent.size() > 10)
                    recent.erase(recent.begin());
                if (!met[std::size_t(f)]) {
                    met[std::size_t(f)] = true;
                    ++ds.fresh;
                }
                hard = hard || hardest[std::size_t(f)];
            }
            ds.hard += hard ? 1 : 0;
            ++out.total;

            engine::Answer a = engine::answerOf(q);
            a.outcome = outcome;
            a.ms = qint64(std::lround(s.time * 1000));
            a.range = practice.range;
            a.limit = int(kLimit);
            a.missedFact = choice.missedFact();
            // The warm-up measures how long reading and typing an answer takes.
            a.typingMs = qint64(std::lround(child.typing() * 1000));
            if (policy == Policy::Smart)
                scheduler.add(a, now);
            else if (policy == Policy::Missed)
                missed.add(engine::factOf(a), outcome);

            T += s.time + (s.right ? 1.0 : 3.0);
            // 智能练习 shows a missed fact with its answer, and the child copies it.
            if (policy == Policy::Smart && !s.right) {
                for (int f : steps)
                    if (f >= 0)
                        child.study(f, T);
                T += child.copyTime();
            }
        }
        ds.most = *std::max_element(today.begin(), today.end());
        out.perDay.push_back(ds);
        // The rest of the day passes on the slower clock.
        T = start + kSession + (kDay - kSession) * model.h;
    }
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return kInf;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    if (n % 2)
        return v[n / 2];
    const double a = v[n / 2 - 1], b = v[n / 2];
    return std::isinf(a) || std::isinf(b) ? (std::isinf(a) ? kInf : b) : (a + b) / 2;
}

// The nearest-rank percentile, q in 0..1.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return kInf;
    std::sort(v.begin(), v.end());
    const std::size_t rank = std::size_t(std::ceil(q * double(v.size())));
    return v[std::min(v.size(), std::max<std::size_t>(rank, 1)) - 1];
}

QString number(double v, int decimals = 0)
{
    if (!std::isfinite(v))
        return QStringLiteral("never");
    return decimals == 0 ? QString::number(qRound64(v)) : QString::number(v, 'f', decimals);
}

// The figures of one policy over the children.
struct Summary {
    double questions = kInf, days = kInf;             // medians over all children
    double questionsReached = kInf, daysReached = kInf;
    int reached = 0;
    double retention = 0;
    QList<std::pair<double, double>> ratios;          // per baseline: questions, days
    int metDay0 = 0;                                  // median
    double freshMedian = 0, freshP95 = 0;             // after day 0
    double freshWithin = 0;                           // share of those child-days within newPerDay + 1
    double mostP99 = 0;
    double hardShare = 0;
    double rightShare = 0;
};

// The median of each child's figure against its own under the baseline. A child the baseline
// never brought to 90 % is measured against all its questions (all the days): a ratio no
// smaller than the true one. A child neither brought there is left out.
double ratio(const std::vector<std::vector<Outcome>> &results, int p, int base, bool days,
             int allDays)
{
    std::vector<double> out;
    for (const auto &r : results) {
        const Outcome &mine = r[std::size_t(p)];
        const Outcome &b = r[std::size_t(base)];
        const double m = days ? mine.days : mine.questions;
        const double reached = days ? b.days : b.questions;
        const double all = std::isfinite(reached) ? reached : days ? double(allDays) : double(b.total);
        if (std::isfinite(reached) || std::isfinite(m))
            out.push_back(m / std::max(1.0, all));
    }
    return median(out);
}

Summary summarize(const Options &o, const Practice &pr, const std::vector<std::vector<Outcome>> &results,
                  int p)
{
    Summary s;
    std::vector<double> qs, ds, qsR, dsR, met0, fresh, most;
    qint64 early = 0, earlyHard = 0;
    double rightSum = 0;
    int within = 0, dayCount = 0;
    for (const auto &r : results) {
        const Outcome &mine = r[std::size_t(p)];
        qs.push_back(mine.questions);
        ds.push_back(mine.days);
        if (std::isfinite(mine.questions)) {
            ++s.reached;
            qsR.push_back(mine.questions);
            dsR.push_back(mine.days);
        }
        s.retention += mine.retention;
        for (std::size_t d = 0; d < mine.perDay.size(); ++d) {
            const DayStats &day = mine.perDay[d];
            if (d == 0)
                met0.push_back(day.fresh);
            else {
                fresh.push_back(day.fresh);
                within += day.fresh <= o.settings.newPerDay + 1 ? 1 : 0;
            }
            most.push_back(day.most);
            if (d < std::size_t(kEarlyDays)) {
                early += day.questions;
                earlyHard += day.hard;
            }
            if (day.questions) {
                rightSum += double(day.right) / day.questions;
                ++dayCount;
            }
        }
    }
    s.questions = median(qs);
    s.days = median(ds);
    s.questionsReached = median(qsR);
    s.daysReached = median(dsR);
    s.retention /= double(results.size());
    for (Policy b : pr.baselines) {
        const int base = int(pr.policies.indexOf(b));
        s.ratios << std::pair(ratio(results, p, base, false, o.days), ratio(results, p, base, true, o.days));
    }
    s.metDay0 = int(median(met0));
    s.freshMedian = median(fresh);
    s.freshP95 = percentile(fresh, 0.95);
    s.freshWithin = fresh.empty() ? 1 : double(within) / double(fresh.size());
    s.mostP99 = percentile(most, 0.99);
    s.hardShare = early ? double(earlyHard) / double(early) : 0;
    s.rightShare = dayCount ? rightSum / dayCount : 0;
    return s;
}

// Pads to a width in terminal columns, a Chinese character taking two.
QString padded(const QString &text, int columns)
{
    int width = 0;
    for (QChar ch : text)
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    return text + QString(std::max(0, columns - width), QLatin1Char(' '));
}

struct Goal {
    bool pass;
    QString text;
};

// What choosing costs on the window's thread: the first question of the widest scope still
// listed (the listing is made once per scope), and a question with its answer after a long
// record.
void chooserCost()
{
    QElapsedTimer t;
    double worst = 0;
    engine::PracticeSet chain;
    for (const engine::PracticeSet &set : engine::readyMadeSets())
        if (set.terms == 3)
            chain = set;
    for (const auto &scope : {engine::Scope::plain(engine::Kind::Addition, 20, 3),
                              engine::Scope::plain(engine::Kind::Addition, 100, 2),
                              engine::Scope::plain(engine::Kind::Multiplication, 999, 2),
                              engine::Scope::ofSet(engine::Kind::Addition, chain)}) {
        engine::Scheduler fresh;
        engine::SeededRandom rng(3);
        t.start();
        fresh.next(scope, QDateTime(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC), rng);
        worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("learning_choice_first_ms: %.1f ms (widest listed scope, once per scope)\n", worst);

    engine::Scheduler s;
    engine::SeededRandom rng(4);
    const QDateTime origin(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC);
    const auto answerOne = [&](int i, const engine::Scope &scope) {
        const QDateTime now = origin.addSecs(qint64(i) * 30);
        const auto q = s.next(scope, now, rng);
        engine::Answer a = engine::answerOf(*q);
        a.outcome = i % 11 ? engine::Outcome::Right : engine::Outcome::Wrong;
        a.ms = 1500 + (i * 37) % 4000;
        s.add(a, now);
    };
    int i = 0;
    for (; i < 100000; ++i)
        answerOne(i, engine::Scope::plain(engine::Kind(1 + i % 4), 20, 2 + i % 2));
    t.start();
    const int n = 5000;
    for (int j = 0; j < n; ++j, ++i)
        answerOne(i, engine::Scope::plain(engine::Kind(1 + i % 4), 20, 2 + i % 2));
    std::printf("learning_choice_us: %.1f us (a question and its answer, after 100,000 answers)\n",
                double(t.nsecsElapsed()) / 1e3 / n);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: bench_learning [--quick] [--children N (100)] [--days N (60)] [--seed N (1)]\n"
                 "                      [--alpha A[,A...] (0.18,0.24)] [--c C (0.217)] [--h H (0.025)]\n"
                 "                      [--s S (0.4)] [--study B (0.5)] [--new-per-day N (4)]\n"
                 "                      [--growth G (1.0)]\n"
                 "  --quick  20 children, for bench/run.sh\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--quick")) {
            o.children = 20;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        const QString v = args[++i];
        bool ok = true;
        if (a == QLatin1String("--children"))
            o.children = v.toInt(&ok);
        else if (a == QLatin1String("--days"))
            o.days = v.toInt(&ok);
        else if (a == QLatin1String("--seed"))
            o.seed = v.toUInt(&ok);
        else if (a == QLatin1String("--c"))
            o.model.c = v.toDouble(&ok);
        else if (a == QLatin1String("--h"))
            o.model.h = v.toDouble(&ok);
        else if (a == QLatin1String("--s"))
            o.model.s = v.toDouble(&ok);
        else if (a == QLatin1String("--study"))
            o.model.study = v.toDouble(&ok);
        else if (a == QLatin1String("--new-per-day"))
            o.settings.newPerDay = v.toInt(&ok);
        else if (a == QLatin1String("--growth"))
            o.settings.growthPerDay = v.toDouble(&ok);
        else if (a == QLatin1String("--alpha")) {
            o.alphas.clear();
            for (const QString &part : v.split(QLatin1Char(','))) {
                o.alphas << part.toDouble(&ok);
                if (!ok)
                    break;
            }
        } else
            return usage();
        if (!ok || o.children < 1 || o.days < 1 || o.model.study < 0)
            return usage();
    }

    std::optional<engine::PracticeSet> within20;
    for (const engine::PracticeSet &set : engine::readyMadeSets())
        if (set.name == QStringLiteral("20以内加减法"))
            within20 = set;
    if (!within20) {
        std::fprintf(stderr, "bench_learning: no ready-made set 20以内加减法\n");
        return 1;
    }

    Practice rhymes;
    rhymes.table = &FactTable::rhymes();
    rhymes.title = QStringLiteral("the 45 口诀 facts, ×, range 9");
    rhymes.range = 9;
    rhymes.policies = {Policy::Plain, Policy::Own, Policy::Missed, Policy::Smart, Policy::Memory};
    rhymes.baselines = {Policy::Plain, Policy::Own};
    Practice sums;
    sums.table = &FactTable::sums();
    sums.title = QStringLiteral("the 121 + and − families within 20, set 20以内加减法, + and − in turn");
    sums.tag = QStringLiteral("sums_");
    sums.set = within20;
    sums.range = 20;
    sums.policies = {Policy::Plain, Policy::Missed, Policy::Smart, Policy::Memory};
    sums.baselines = {Policy::Plain};

    QElapsedTimer clock;
    clock.start();
    chooserCost();
    QStringList figures;
    QList<Goal> goals;
    for (const Practice *pr : {&rhymes, &sums}) {
        for (const double alpha : o.alphas) {
            Model model = o.model;
            model.alpha = alpha;
            const int np = int(pr->policies.size());
            std::vector<std::vector<Outcome>> results(std::size_t(o.children), std::vector<Outcome>(std::size_t(np)));
            for (int c = 0; c < o.children; ++c) {
                const quint64 seed = (quint64(o.seed) << 32) + quint64(c) * 7919 + 1;
                for (int p = 0; p < np; ++p)
                    results[std::size_t(c)][std::size_t(p)] = run(o, model, *pr, pr->policies[p], seed);
            }
            auto summary = std::vector<Summary>(std::size_t(np));
            for (int p = 0; p < np; ++p)
                summary[std::size_t(p)] = summarize(o, *pr, results, p);

            std::printf("\n%s\nc=%.3f α=%.2f h=%.3f s=%.2f study %.2f, %d children × %d days of %.0f s "
                        "(seed %u)\n",
                        qPrintable(pr->title), model.c, model.alpha, model.h, model.s, model.study,
                        o.children, o.days, kSession, o.seed);
            QString head = padded(QStringLiteral("policy"), 26) +
                           QStringLiteral(" questions   days | reached: questions   days |");
            for (Policy b : pr->baselines)
                head += QStringLiteral(" ratio/%1  days |").arg(QLatin1String(key(b)), 5);
            head += QStringLiteral(" reached retention");
            std::printf("%s\n", qPrintable(head));
            for (int p = 0; p < np; ++p) {
                const Summary &s = summary[std::size_t(p)];
                QString line = padded(pr->name(pr->policies[p]), 26) +
                               QStringLiteral(" %1 %2 | %3 %4 |")
                                   .arg(number(s.questions), 9)
                                   .arg(number(s.days, 1), 6)
                                   .arg(number(s.questionsReached), 18)
                                   .arg(number(s.daysReached, 1), 6);
                for (const auto &[rq, rd] : s.ratios)
                    line += QStringLiteral(" %1 %2 |").arg(number(rq, 2), 11).arg(number(rd, 2), 5);
                line += QStringLiteral(" %1/%2 %3").arg(s.reached, 3).arg(o.children, -3).arg(s.retention, 9, 'f', 2);
                std::printf("%s\n", qPrintable(line));
            }
            std::printf("%s day 0 | new a day: median  p95 | one fact a day p99 | hardest %d | right\n",
                        qPrintable(padded(QString(), 26)), kHardest);
            for (int p = 0; p < np; ++p) {
                const Summary &s = summary[std::size_t(p)];
                std::printf("%s %5d | %18s %4s | %18s | %8.0f%% | %4.0f%%\n",
                            qPrintable(padded(pr->name(pr->policies[p]), 26)), s.metDay0,
                            qPrintable(number(s.freshMedian, 1)), qPrintable(number(s.freshP95)),
                            qPrintable(number(s.mostP99)), s.hardShare * 100, s.rightShare * 100);
            }

            const QString tag = QStringLiteral("%1a%2").arg(pr->tag).arg(qRound(alpha * 100));
            for (int p = 0; p < np; ++p) {
                const Summary &s = summary[std::size_t(p)];
                QString against;
                for (int b = 0; b < pr->baselines.size(); ++b)
                    against += QStringLiteral("%1 %2 (days %3), ")
                                   .arg(b == 0 ? QStringLiteral("ratio")
                                               : QStringLiteral("against the %1 draw")
                                                     .arg(QLatin1String(key(pr->baselines[b]))),
                                        number(s.ratios[b].first, 2), number(s.ratios[b].second, 2));
                figures << QStringLiteral("learning_%1_%2: %3median %4 questions (%5 days), %6/%7 "
                                          "reached, retention %8")
                               .arg(tag, QLatin1String(key(pr->policies[p])), against, number(s.questions),
                                    number(s.days, 1))
                               .arg(s.reached)
                               .arg(o.children)
                               .arg(s.retention, 0, 'f', 2);
                figures << QStringLiteral("learning_%1_%2_pace: %3 facts on day 0, new a day median %4 "
                                          "p95 %5, one fact a day p99 %6, hardest %7 %8 %, right %9 %")
                               .arg(tag, QLatin1String(key(pr->policies[p])))
                               .arg(s.metDay0)
                               .arg(number(s.freshMedian, 1), number(s.freshP95), number(s.mostP99))
                               .arg(kHardest)
                               .arg(s.hardShare * 100, 0, 'f', 0)
                               .arg(s.rightShare * 100, 0, 'f', 0);
            }

            // The goals 智能练习 is tuned against.
            const auto at = [&](Policy p) -> const Summary & {
                return summary[std::size_t(pr->policies.indexOf(p))];
            };
            const Summary &smart = at(Policy::Smart);
            const QString where = QStringLiteral("%1 α=%2").arg(
                pr->table->which() == FactTable::Rhymes ? QStringLiteral("口诀") : QStringLiteral("+ − within 20"))
                                      .arg(alpha, 0, 'f', 2);
            if (pr->table->which() == FactTable::Rhymes) {
                goals << Goal{smart.ratios[0].first <= 0.38,
                              QStringLiteral("%1: smart ratio (questions) against the two-number draw %2 <= 0.38")
                                  .arg(where, number(smart.ratios[0].first, 2))};
                goals << Goal{smart.ratios[1].second <= 0.50,
                              QStringLiteral("%1: smart ratio (days) against the own draw %2 <= 0.50")
                                  .arg(where, number(smart.ratios[1].second, 2))};
            } else {
                goals << Goal{smart.ratios[0].first <= 0.45,
                              QStringLiteral("%1: smart ratio (questions) against the set's draw %2 <= 0.45")
                                  .arg(where, number(smart.ratios[0].first, 2))};
            }
            goals << Goal{smart.freshWithin >= 0.95,
                          QStringLiteral("%1: new facts a day after day 0 within %2 on %3 % of child-days >= 95 %")
                              .arg(where)
                              .arg(o.settings.newPerDay + 1)
                              .arg(smart.freshWithin * 100, 0, 'f', 1)};
            goals << Goal{smart.mostP99 <= at(Policy::Plain).mostP99,
                          QStringLiteral("%1: one fact in one day, p99 %2 <= the plain draw's %3")
                              .arg(where, number(smart.mostP99), number(at(Policy::Plain).mostP99))};
            bool reachedMost = true;
            QString draws;
            for (Policy b : pr->baselines) {
                reachedMost = reachedMost && smart.reached >= at(b).reached;
                draws += QStringLiteral(" %1 %2").arg(QLatin1String(key(b))).arg(at(b).reached);
            }
            goals << Goal{reachedMost, QStringLiteral("%1: reached 90 % smart %2 >= the draws':%3")
                                           .arg(where)
                                           .arg(smart.reached)
                                           .arg(draws)};
        }
    }
    std::printf("\nquestions, days: median over all children, one never reaching 90 %% counted as never;\n"
                "reached: the median over those who reached it. ratio/X: the median of each child's\n"
                "questions (days) against its own under the draw X (all its questions or days when X\n"
                "never got there). retention: mean fluent share after %d days of practice and %d\n"
                "without. day 0: facts met on the first day (median); new a day: facts met first on a\n"
                "later day, over child-days; one fact a day: the answers of a day's most asked fact;\n"
                "hardest %d: share of the first %d days' questions on the model's %d hardest facts;\n"
                "right: mean share of a day's answers that were right.\n\n",
                kRetentionDays, kGapDays, kHardest, kEarlyDays, kHardest);
    for (const QString &f : figures)
        std::printf("%s\n", qPrintable(f));

    std::printf("\ngoals\n");
    int passed = 0;
    for (const Goal &g : goals) {
        std::printf("%s %s\n", g.pass ? "PASS" : "FAIL", qPrintable(g.text));
        passed += g.pass ? 1 : 0;
    }
    std::printf("learning_goals: %d of %lld passed\n", passed, qlonglong(goals.size()));
    std::printf("learning_seconds: %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}
