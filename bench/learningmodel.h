#pragma once

// The simulated child of the learning benchmark: the facts of a table, their hardness, and a
// memory of practice traces after Pavlik & Anderson. bench/README.md gives the equations,
// parameters and sources; keep the two in step.

#include "sumwick/engine/operands.h"

#include <QtGlobal>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace learning {

inline const double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kFluent = 3;  // an answer within this many seconds is fluent
inline constexpr double kCopyRead = 1.5; // reading a fact shown with its answer, before copying

struct Model {
    double c = 0.217;
    double alpha = 0.18;
    double h = 0.025;
    double s = 0.4;
    double study = 0.5; // a study trace's weight against a test trace's 1
};

// One fact: a 口诀 fact x × y, or a number family x + y = s (x <= y).
struct FactInfo {
    int x = 0;
    int y = 0;
    double hard = 0;
    bool prior = false;   // met before the first day: two old traces
    bool trivial = false; // ×1, +0: known without practice
    bool bridges = false; // x + y crosses ten
};

class FactTable {
public:
    enum Which { Rhymes, Sums };
    static const FactTable &rhymes(); // the 45 口诀 facts
    static const FactTable &sums();   // the 121 families within 20

    Which which() const { return which_; }
    int size() const { return int(facts_.size()); }
    const FactInfo &operator[](int f) const { return facts_[std::size_t(f)]; }
    // The fact of x ∘ y in either order; -1 for none of this table.
    int index(int x, int y) const;
    // The n hardest facts by the model's hardness, ties in the table's order.
    std::vector<bool> hardest(int n) const;

private:
    Which which_ = Rhymes;
    std::vector<FactInfo> facts_;
    std::vector<int> at_; // (x, y) -> fact, x <= y
    int span_ = 0;
};

struct Trace {
    double t;
    double d;
    double b; // weight: 1 for an answer, Model::study for a copy
};

struct Step {
    double time = 0; // seconds, typing included
    bool right = true;
};

// One simulated child: fixed parameters, and the traces practice lays.
class Child {
public:
    Child(const Model &model, const FactTable &table, std::mt19937_64 &params, quint64 answerSeed);

    const FactTable &table() const { return table_; }
    double typing() const { return t0_; }

    double activation(int f, double T) const;
    static double recall(double m) { return 1.0 / (1.0 + std::exp((-0.8 - m) / 0.25)); }

    // An answer of fact f asked as `kind` at time T: retrieved, or worked out by the table's
    // backup strategy; it lays a test trace.
    Step answer(int f, sumwick::engine::Kind kind, double T);
    // The second step of a × b × c when a·b × c is no 口诀 fact: worked column by column,
    // typing not included; no trace.
    Step longStep(int product);
    // A fact shown with its answer and copied once: a study trace; copyTime() is what
    // reading and typing the copy take.
    void study(int f, double T);
    double copyTime() const { return kCopyRead + t0_; }

    // Mean over the facts of P(right within 3 s): retrieved or by the backup strategy.
    double fluentShare(double T) const;

    // The old traces of the facts met before the first session.
    void priorExposure(double psychDay);

private:
    void lay(int f, double T, double weight);
    double backupMedian(int f, sumwick::engine::Kind kind) const;

    const Model model_;
    const FactTable &table_;
    double t0_ = 1.1;
    double k_ = 1;
    std::vector<double> alpha_, beta_;
    std::vector<double> backupFluent_; // P(backup within 3 s), the kinds' mean
    std::vector<std::vector<Trace>> traces_;
    std::mt19937_64 g_;
    std::normal_distribution<double> n01_{0, 1};
    std::uniform_real_distribution<double> u01_{0, 1};
};

} // namespace learning
