// How fast three ways of choosing questions make simulated children fluent in the 45 口诀
// facts: the plain draw at range 9, today's 错题重练 rule on top of it, and 智能练习. The
// program's own choosing code is driven, paired child by child with a fixed seed.
//
// The learner (bench/README.md describes it in full, with its sources) follows the spacing model
// of Pavlik & Anderson (Cognitive Science 29:559, 2005; J. Exp. Psychol.: Applied 14:101,
// 2008): each practice lays a memory trace whose decay d = c·e^m + α_f grows with the fact's
// activation m at the time, so practice of a weak fact lasts longer than massed practice;
// m = β_f + ln Σ max(1, T − t_j)^(−d_j), recall p = 1 / (1 + e^((−0.8 − m) / 0.25)), and time
// between days runs h times slower than time within a session.
// Parameters (defaults): c 0.217, α 0.18 (slower forgetting) and 0.24 (faster), h 0.025,
// s 0.4; per child α_c ~ N(α, 0.04) in α − 0.08 .. α + 0.12, β_c ~ N(0, 0.25); per fact
// α_f = α_c + 0.08·hard + N(0, 0.1·s), β_f = β_c − 0.3·hard + N(0, s); typing time
// t0 = exp(N(ln 1.1, 0.15)) s, backup speed k = exp(N(0, 0.25)); ×2, ×5 and squares have two
// old traces, 3 and 1 days old. Each day is one 600 s session; fluent share is taken before it.
// The chooser keeps FSRS-6 memories (Ye et al., open-spaced-repetition) for parents' dates and
// forecasts only; nothing here depends on them.
//
//   bench_learning [--quick] [--children N] [--days N] [--seed N] [--alpha A[,A...]]
//                  [--c C] [--h H] [--s S] [--new-per-day N] [--growth G]
//
// Prints a table per parameter set and "learning_...: value" lines.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/operands.h"
#include "sumwick/engine/random.h"
#include "sumwick/engine/scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace engine = sumwick::engine;

namespace {

constexpr int kFacts = 45;
constexpr double kSession = 600;    // seconds of practice a day
constexpr double kDay = 86400;
constexpr double kLimit = 20;       // the time limit, seconds
constexpr double kFluent = 3;       // fluent within this, seconds
constexpr double kGoal = 0.90;      // fluent share aimed at
constexpr int kRetentionDays = 20;  // practice before the gap
constexpr int kGapDays = 14;
const double kInf = std::numeric_limits<double>::infinity();

struct Model {
    double c = 0.217;
    double alpha = 0.18;
    double h = 0.025;
    double s = 0.4;
};

int factIndex(int a, int b) // a <= b, 1..9
{
    return (b - 1) * b / 2 + (a - 1);
}

struct FactInfo {
    int a = 1, b = 1;
    double hard = 0;
    bool prior = false;
};

std::array<FactInfo, kFacts> factInfos()
{
    std::array<FactInfo, kFacts> f{};
    for (int b = 1; b <= 9; ++b)
        for (int a = 1; a <= b; ++a) {
            FactInfo &i = f[std::size_t(factIndex(a, b))];
            i.a = a;
            i.b = b;
            double hd = 0;
            if (a != 1) {
                hd = (a + b - 4) / 14.0;
                if (a == b)
                    hd -= 0.3;
                if (a == 5 || b == 5)
                    hd -= 0.3;
                if (a == 2)
                    hd -= 0.2;
            }
            i.hard = std::clamp(hd, 0.0, 1.0);
            i.prior = a == 2 || b == 2 || a == 5 || b == 5 || a == b;
        }
    return f;
}
const std::array<FactInfo, kFacts> kInfo = factInfos();

struct Trace {
    double t;
    double d;
};

// One simulated child: fixed parameters, and the traces practice lays.
struct Child {
    double t0 = 1.1;
    double k = 1;
    std::array<double, kFacts> alpha{};
    std::array<double, kFacts> beta{};
    std::array<std::vector<Trace>, kFacts> traces;

    Child(const Model &model, std::mt19937_64 &g)
    {
        std::normal_distribution<double> n01(0, 1);
        const double alphaC =
            std::clamp(model.alpha + 0.04 * n01(g), model.alpha - 0.08, model.alpha + 0.12);
        const double betaC = 0.25 * n01(g);
        for (int f = 0; f < kFacts; ++f) {
            const double hd = kInfo[std::size_t(f)].hard;
            alpha[std::size_t(f)] = alphaC + 0.08 * hd + 0.1 * model.s * n01(g);
            beta[std::size_t(f)] = betaC - 0.3 * hd + model.s * n01(g);
        }
        t0 = std::exp(std::log(1.1) + 0.15 * n01(g));
        k = std::exp(0.25 * n01(g));
    }

    double activation(int f, double T) const
    {
        double sum = 0;
        for (const Trace &tr : traces[std::size_t(f)])
            sum += std::pow(std::max(1.0, T - tr.t), -tr.d);
        return sum > 0 ? beta[std::size_t(f)] + std::log(sum) : -kInf;
    }

    void practise(int f, double T, double m, const Model &model)
    {
        const double floored = std::max(m, -5.0);
        traces[std::size_t(f)].push_back({T, model.c * std::exp(floored) + alpha[std::size_t(f)]});
    }

    static double recall(double m) { return 1.0 / (1.0 + std::exp((-0.8 - m) / 0.25)); }

    // Mean over the facts of P(recall) × P(time <= 3 s); ×1 facts always fluent.
    double fluentShare(double T) const
    {
        double sum = 0;
        for (int f = 0; f < kFacts; ++f) {
            if (kInfo[std::size_t(f)].a == 1) {
                sum += 1;
                continue;
            }
            const double m = activation(f, T);
            if (!std::isfinite(m))
                continue;
            const double mu = std::log(t0 + std::exp(-m));
            const double z = (std::log(kFluent) - mu) / 0.2;
            sum += recall(m) * 0.5 * std::erfc(-z / std::sqrt(2.0));
        }
        return sum / kFacts;
    }
};

enum class Policy { Plain, Missed, Smart };
const char *policyName(Policy p)
{
    switch (p) {
    case Policy::Plain: return "plain draw";
    case Policy::Missed: return "错题重练 (today's rule)";
    case Policy::Smart: return "智能练习";
    }
    return "";
}

struct Outcome {
    double questions = kInf; // to 90 % fluent; infinite when never reached
    double days = kInf;
    qint64 total = 0;        // questions in all the days
    qint64 trivial = 0;      // of them ×1
    double retention = 0;
};

struct Options {
    int children = 100;
    int days = 60;
    unsigned seed = 1;
    QList<double> alphas{0.18, 0.24};
    Model model;
    engine::SchedulerSettings settings;
};

// One child's days under one policy. The child's parameters come from childSeed, its answers
// from a stream of their own, so each policy meets the same children.
Outcome run(const Options &o, const Model &model, Policy policy, quint64 childSeed)
{
    std::mt19937_64 paramGen(childSeed);
    Child child(model, paramGen);
    std::mt19937_64 g(childSeed ^ 0x9e3779b97f4a7c15ULL);
    std::normal_distribution<double> n01(0, 1);
    std::uniform_real_distribution<double> u01(0, 1);
    engine::SeededRandom draws(static_cast<unsigned>(childSeed * 2654435761ULL));

    const double psychDay = kDay * model.h;
    // Old traces of the facts met before: 3 days and 1 day before the first session.
    for (int f = 0; f < kFacts; ++f)
        if (kInfo[std::size_t(f)].prior)
            for (double ago : {3.0, 1.0}) {
                const double t = -ago * psychDay;
                child.practise(f, t, child.activation(f, t), model);
            }

    engine::MissedFacts practice; // today's 错题重练 rule
    engine::Scheduler scheduler(o.settings);
    const engine::Scope scope = engine::Scope::plain(engine::Kind::Multiplication, 9, 2);
    const QDateTime origin(QDate(2026, 1, 5), QTime(17, 0), Qt::UTC);

    Outcome out;
    double T = 0; // the psychological clock, seconds
    for (int day = 0; day < o.days; ++day) {
        if (!std::isfinite(out.questions) && child.fluentShare(T) >= kGoal) {
            out.questions = double(out.total);
            out.days = day;
        }
        if (day == kRetentionDays)
            out.retention = child.fluentShare(T + kGapDays * psychDay);
        const double start = T;
        while (T - start < kSession) {
            const double elapsed = T - start;
            const QDateTime now = origin.addDays(day).addMSecs(qint64(elapsed * 1000));
            int x = 0, y = 0;
            if (policy == Policy::Smart) {
                const auto q = scheduler.next(scope, now, draws);
                if (!q)
                    break;
                x = q->operands[0];
                y = q->operands[1];
            } else {
                const QList<engine::Fact> due =
                    policy == Policy::Missed ? practice.due(3, 9) : QList<engine::Fact>();
                if (!due.isEmpty()) {
                    x = due.first().operands[0];
                    y = due.first().operands[1];
                } else {
                    const engine::Operands ops =
                        engine::drawOperands(engine::Kind::Multiplication, 9, draws);
                    x = int(ops.a);
                    y = int(ops.b);
                }
            }
            const int f = factIndex(std::min(x, y), std::max(x, y));
            const FactInfo &info = kInfo[std::size_t(f)];
            double time = 0;
            bool right = true;
            if (info.a == 1) {
                time = child.t0 + 0.3 + std::abs(0.2 * n01(g));
            } else {
                const double m = child.activation(f, T);
                if (u01(g) < Child::recall(m)) {
                    time = (child.t0 + std::exp(-m)) * std::exp(0.2 * n01(g));
                    right = u01(g) < 0.98;
                } else {
                    time = (1.5 + 0.7 * info.a) * child.k * std::exp(0.25 * n01(g)) + child.t0;
                    right = u01(g) < 0.95 - 0.02 * (info.a - 1);
                }
                child.practise(f, T, m, model);
            }
            const bool timeout = time >= kLimit;
            if (timeout) {
                time = kLimit;
                right = false;
            }
            ++out.total;
            if (info.a == 1)
                ++out.trivial;

            if (policy == Policy::Smart) {
                engine::Answer a;
                a.kind = 3;
                a.operands = {x, y};
                a.signs = QStringLiteral("x");
                a.outcome = timeout ? engine::Outcome::Timeout
                            : right ? engine::Outcome::Right
                                    : engine::Outcome::Wrong;
                a.ms = qint64(std::lround(time * 1000));
                a.range = 9;
                scheduler.add(a, now);
            } else if (policy == Policy::Missed) {
                practice.add(engine::Fact{3, {x, y}},
                             timeout ? engine::Outcome::Timeout
                             : right ? engine::Outcome::Right
                                     : engine::Outcome::Wrong);
            }
            T += time + (right ? 1.0 : 3.0);
        }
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

QString number(double v, int decimals = 0)
{
    if (!std::isfinite(v))
        return QStringLiteral("never");
    return decimals == 0 ? QString::number(qRound64(v)) : QString::number(v, 'f', decimals);
}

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

// Pads to a width in terminal columns, a Chinese character taking two.
QString padded(const QString &text, int columns)
{
    int width = 0;
    for (QChar ch : text)
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    return text + QString(std::max(0, columns - width), QLatin1Char(' '));
}

int usage()
{
    std::fprintf(stderr,
                 "usage: bench_learning [--quick] [--children N (100)] [--days N (60)] [--seed N (1)]\n"
                 "                      [--alpha A[,A...] (0.18,0.24)] [--c C (0.217)] [--h H (0.025)]\n"
                 "                      [--s S (0.4)] [--new-per-day N (4)] [--growth G (1.0)]\n"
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
        if (!ok || o.children < 1 || o.days < 1)
            return usage();
    }

    QElapsedTimer clock;
    clock.start();
    chooserCost();
    const Policy policies[3] = {Policy::Plain, Policy::Missed, Policy::Smart};
    static const char *keys[3] = {"plain", "missed", "smart"};
    QStringList figures;
    for (const double alpha : o.alphas) {
        Model model = o.model;
        model.alpha = alpha;
        std::vector<std::array<Outcome, 3>> results(std::size_t(o.children));
        for (int c = 0; c < o.children; ++c) {
            const quint64 seed = (quint64(o.seed) << 32) + quint64(c) * 7919 + 1;
            for (int p = 0; p < 3; ++p)
                results[std::size_t(c)][std::size_t(p)] = run(o, model, policies[p], seed);
        }

        std::printf("\nc=%.3f α=%.2f h=%.3f s=%.2f, %d children × %d days of %.0f s (seed %u)\n",
                    model.c, model.alpha, model.h, model.s, o.children, o.days, kSession, o.seed);
        std::printf("%s%s\n", qPrintable(padded(QStringLiteral("policy"), 24)),
                    " questions   days | reached: questions   days | ratio  both | reached  retention   ×1");
        const QString tag = QStringLiteral("a%1").arg(qRound(alpha * 100));
        for (int p = 0; p < 3; ++p) {
            std::vector<double> qs, ds, qsReached, dsReached, ratios, ratiosBoth;
            int reached = 0;
            double retention = 0;
            qint64 total = 0, trivial = 0;
            for (const auto &r : results) {
                const Outcome &mine = r[std::size_t(p)];
                const Outcome &plain = r[0];
                qs.push_back(mine.questions);
                ds.push_back(mine.days);
                if (std::isfinite(mine.questions)) {
                    ++reached;
                    qsReached.push_back(mine.questions);
                    dsReached.push_back(mine.days);
                }
                retention += mine.retention;
                total += mine.total;
                trivial += mine.trivial;
                // A child the plain draw never brought to 90 % is measured against all its
                // questions: a ratio no smaller than the true one. A child neither brought
                // there is left out.
                const double base = std::isfinite(plain.questions) ? plain.questions : double(plain.total);
                if (std::isfinite(plain.questions) || std::isfinite(mine.questions))
                    ratios.push_back(mine.questions / std::max(1.0, base));
                if (std::isfinite(plain.questions) && std::isfinite(mine.questions))
                    ratiosBoth.push_back(mine.questions / std::max(1.0, plain.questions));
            }
            const double ratio = median(ratios);
            retention /= double(results.size());
            const double trivialShare = total ? double(trivial) / double(total) : 0;
            std::printf("%s %9s %6s | %18s %6s | %5s %5s | %3d/%-3d %10.2f %4.0f%%\n",
                        qPrintable(padded(QString::fromUtf8(policyName(policies[p])), 24)),
                        qPrintable(number(median(qs))), qPrintable(number(median(ds), 1)),
                        qPrintable(number(median(qsReached))), qPrintable(number(median(dsReached), 1)),
                        qPrintable(number(ratio, 2)), qPrintable(number(median(ratiosBoth), 2)),
                        reached, o.children, retention, trivialShare * 100);
            figures << QStringLiteral("learning_%1_%2: ratio %3, median %4 questions (%5 days), %6/%7 "
                                      "reached, retention %8")
                           .arg(tag, QLatin1String(keys[p]), number(ratio, 2), number(median(qs)),
                                number(median(ds), 1))
                           .arg(reached)
                           .arg(o.children)
                           .arg(retention, 0, 'f', 2);
        }
    }
    std::printf("\nquestions, days: median over all children, one never reaching 90 %% counted as never;\n"
                "reached: the median over those who reached it. ratio: the median of each child's\n"
                "questions against its own under the plain draw (all questions when the plain draw\n"
                "never got there); both: over children both policies brought to 90 %%. retention:\n"
                "mean fluent share after %d days of practice and %d without. ×1: share of questions.\n\n",
                kRetentionDays, kGapDays);
    for (const QString &f : figures)
        std::printf("%s\n", qPrintable(f));
    std::printf("learning_seconds: %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}
