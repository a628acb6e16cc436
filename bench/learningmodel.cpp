#include "learningmodel.h"

#include "sumwick/engine/practiceset.h"

#include <algorithm>
#include <cmath>

namespace learning {

using sumwick::engine::Kind;

namespace {

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// P(k·base·e^(N(0, σ)) + t0 <= 3 s).
double within(double base, double t0, double sigma)
{
    if (kFluent <= t0)
        return 0;
    return normalCdf((std::log(kFluent - t0) - std::log(base)) / sigma);
}

} // namespace

const FactTable &FactTable::rhymes()
{
    static const FactTable table = [] {
        FactTable t;
        t.which_ = Rhymes;
        t.span_ = 10;
        t.at_.assign(100, -1);
        for (int b = 1; b <= 9; ++b)
            for (int a = 1; a <= b; ++a) {
                FactInfo i;
                i.x = a;
                i.y = b;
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
                i.trivial = a == 1;
                t.at_[std::size_t(a * 10 + b)] = int(t.facts_.size());
                t.facts_.push_back(i);
            }
        return t;
    }();
    return table;
}

const FactTable &FactTable::sums()
{
    static const FactTable table = [] {
        FactTable t;
        t.which_ = Sums;
        t.span_ = 21;
        t.at_.assign(21 * 21, -1);
        for (int s = 0; s <= 20; ++s)
            for (int x = 0; 2 * x <= s; ++x) {
                const int y = s - x;
                FactInfo i;
                i.x = x;
                i.y = y;
                i.bridges = sumwick::engine::carries(x, y);
                // Counting on grows with the smaller addend; crossing ten is a step of its
                // own; doubles and ten-and-some are known by heart early.
                if (x > 0)
                    i.hard = std::clamp(0.7 * (x - 1) / 9.0 + (i.bridges ? 0.3 : 0.0) -
                                            (x == y ? 0.25 : 0.0) - (y == 10 || x == 10 ? 0.25 : 0.0),
                                        0.0, 1.0);
                i.prior = s <= 10 || x == y;
                i.trivial = x == 0;
                t.at_[std::size_t(x * 21 + y)] = int(t.facts_.size());
                t.facts_.push_back(i);
            }
        return t;
    }();
    return table;
}

int FactTable::index(int x, int y) const
{
    if (x > y)
        std::swap(x, y);
    if (x < 0 || y >= span_)
        return -1;
    return at_[std::size_t(x * span_ + y)];
}

std::vector<bool> FactTable::hardest(int n) const
{
    std::vector<int> order(facts_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return facts_[std::size_t(a)].hard > facts_[std::size_t(b)].hard;
    });
    std::vector<bool> out(facts_.size(), false);
    for (int i = 0; i < n && i < int(order.size()); ++i)
        out[std::size_t(order[std::size_t(i)])] = true;
    return out;
}

Child::Child(const Model &model, const FactTable &table, std::mt19937_64 &g, quint64 answerSeed)
    : model_(model), table_(table), g_(answerSeed)
{
    const std::size_t n = std::size_t(table.size());
    alpha_.resize(n);
    beta_.resize(n);
    traces_.resize(n);
    backupFluent_.resize(n);
    std::normal_distribution<double> n01(0, 1);
    const double alphaC =
        std::clamp(model.alpha + 0.04 * n01(g), model.alpha - 0.08, model.alpha + 0.12);
    const double betaC = 0.25 * n01(g);
    for (std::size_t f = 0; f < n; ++f) {
        const double hd = table[int(f)].hard;
        alpha_[f] = alphaC + 0.08 * hd + 0.1 * model.s * n01(g);
        beta_[f] = betaC - 0.3 * hd + model.s * n01(g);
    }
    t0_ = std::exp(std::log(1.1) + 0.15 * n01(g));
    k_ = std::exp(0.25 * n01(g));
    for (std::size_t f = 0; f < n; ++f) {
        const int i = int(f);
        backupFluent_[f] = table.which() == FactTable::Rhymes
                               ? within(backupMedian(i, Kind::Multiplication), t0_, 0.25)
                               : (within(backupMedian(i, Kind::Addition), t0_, 0.25) +
                                  within(backupMedian(i, Kind::Subtraction), t0_, 0.25)) / 2;
    }
}

double Child::activation(int f, double T) const
{
    double sum = 0;
    for (const Trace &tr : traces_[std::size_t(f)])
        sum += tr.b * std::pow(std::max(1.0, T - tr.t), -tr.d);
    return sum > 0 ? beta_[std::size_t(f)] + std::log(sum) : -kInf;
}

void Child::lay(int f, double T, double weight)
{
    const double m = std::max(activation(f, T), -5.0);
    traces_[std::size_t(f)].push_back({T, model_.c * std::exp(m) + alpha_[std::size_t(f)], weight});
}

void Child::priorExposure(double psychDay)
{
    for (int f = 0; f < table_.size(); ++f)
        if (table_[f].prior && !table_[f].trivial)
            for (double ago : {3.0, 1.0})
                lay(f, -ago * psychDay, 1);
}

// Without typing and without the child's speed k.
double Child::backupMedian(int f, Kind kind) const
{
    const FactInfo &i = table_[f];
    if (table_.which() == FactTable::Rhymes)
        return (1.5 + 0.7 * i.x) * k_; // reciting the row up to the fact
    const double bridge = i.bridges ? 1 : 0;
    if (kind == Kind::Subtraction) // counting up or down, whichever is shorter
        return (1.0 + 0.5 * i.x + 1.0 * bridge) * k_;
    return (0.5 + 0.4 * i.x + 0.8 * bridge) * k_; // counting on from the larger addend
}

Step Child::answer(int f, Kind kind, double T)
{
    const FactInfo &i = table_[f];
    Step s;
    if (i.trivial) {
        s.time = t0_ + (table_.which() == FactTable::Rhymes ? 0.3 : 0.4) + std::abs(0.2 * n01_(g_));
        return s;
    }
    const double m = activation(f, T);
    if (u01_(g_) < recall(m)) {
        s.time = (t0_ + std::exp(-m)) * std::exp(0.2 * n01_(g_));
        s.right = u01_(g_) < 0.98;
    } else {
        s.time = backupMedian(f, kind) * std::exp(0.25 * n01_(g_)) + t0_;
        double p = 0;
        if (table_.which() == FactTable::Rhymes)
            p = 0.95 - 0.02 * (i.x - 1);
        else if (kind == Kind::Subtraction)
            p = 0.95 - 0.015 * i.x - (i.bridges ? 0.06 : 0);
        else
            p = 0.97 - 0.01 * i.x - (i.bridges ? 0.04 : 0);
        s.right = u01_(g_) < p;
    }
    lay(f, T, 1);
    return s;
}

Step Child::longStep(int product)
{
    // A column at a time: each column a fact and a carry to hold in mind.
    const int columns = product >= 10 ? 2 : 1;
    Step s;
    s.time = (3.0 + 4.0 * columns) * k_ * std::exp(0.3 * n01_(g_));
    s.right = u01_(g_) < 0.85;
    return s;
}

void Child::study(int f, double T)
{
    if (!table_[f].trivial)
        lay(f, T, model_.study);
}

double Child::fluentShare(double T) const
{
    double sum = 0;
    for (int f = 0; f < table_.size(); ++f) {
        if (table_[f].trivial) {
            sum += 1;
            continue;
        }
        const double m = activation(f, T);
        const double backup = backupFluent_[std::size_t(f)];
        if (!std::isfinite(m)) {
            sum += backup;
            continue;
        }
        const double p = recall(m);
        const double z = (std::log(kFluent) - std::log(t0_ + std::exp(-m))) / 0.2;
        sum += p * normalCdf(z) + (1 - p) * backup;
    }
    return sum / table_.size();
}

} // namespace learning
