// Practice sets and worksheets:
//   practiceset_draw_us_<set>: one question drawn by the set, for the sets whose questions
//     are rarest among the numbers tried at random (so drawing falls back to walking them),
//     and the worst of them as practiceset_draw_us_strictest;
//   practiceset_draw_us_two_step_brackets: one two-step question with brackets within 0..100
//     (the strictest of the newer forms), median of single draws;
//   practiceset_refuse_ms_<set>: finding that a wide set allows nothing;
//   worksheet_40_sheets_ms: 40 sheets of 100 questions (with their answer pages) as one PDF.
// Usage: bench_practiceset [pdf-to-keep]

#include "sumwick/engine/practiceset.h"
#include "sumwick/parents/worksheet.h"

#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace sumwick;
using engine::Carry;
using engine::Kind;
using engine::PracticeSet;

namespace {

double usSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

PracticeSet addSub(int opMin, int opMax, int resMin, int resMax)
{
    PracticeSet s;
    s.kinds = {true, true, false, false};
    s.operandMin = opMin;
    s.operandMax = opMax;
    s.resultMin = resMin;
    s.resultMax = resMax;
    return s;
}

struct Spread {
    double median = -1, p99 = -1, max = -1;
};

// Single draws, each with a fresh seed.
Spread drawUs(const PracticeSet &s, Kind kind, int draws)
{
    std::vector<double> v;
    for (int i = 0; i < draws; ++i) {
        engine::SeededRandom rng(static_cast<unsigned>(i + 1));
        const auto t0 = Clock::now();
        const auto q = engine::drawQuestion(s, kind, rng);
        v.push_back(usSince(t0));
        if (!q) {
            std::fprintf(stderr, "bench_practiceset: no question drawn\n");
            return {};
        }
    }
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 99 / 100], v.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    struct Strict {
        const char *name;
        PracticeSet set;
        Kind kind;
    };
    std::vector<Strict> strict;
    {
        // Three three-digit numbers added without carrying in any column.
        PracticeSet s = addSub(100, 999, 0, 999);
        s.terms = 3;
        s.carry = Carry::Without;
        strict.push_back({"chain_3digit_no_carry", s, Kind::Addition});
        // A result in a narrow band far from where random operands land.
        s = addSub(0, 999, 990, 999);
        s.carry = Carry::Without;
        strict.push_back({"narrow_result_no_carry", s, Kind::Addition});
        // Mixed chains of whole tens within 1000, borrowing.
        s = addSub(0, 990, 0, 999);
        s.terms = 3;
        s.chain = engine::Chain::Mixed;
        s.wholeTens = true;
        s.carry = Carry::With;
        strict.push_back({"whole_tens_mixed_borrow", s, Kind::Subtraction});
        // The everyday case, for scale.
        strict.push_back({"ready_20_carry_addition", engine::readyMadeSets().at(2), Kind::Addition});
    }
    double worst = 0;
    for (const Strict &s : strict) {
        const Spread us = drawUs(s.set, s.kind, 2000);
        worst = std::max(worst, us.median);
        std::printf("practiceset_draw_us_%s: %.1f us (median of 2000; p99 %.1f, max %.1f)\n", s.name,
                    us.median, us.p99, us.max);
    }
    std::printf("practiceset_draw_us_strictest: %.1f us (the largest median above)\n", worst);

    {
        // Every kind, brackets on every question, every step and result within 0..100.
        PracticeSet s = addSub(0, 100, 0, 100);
        s.kinds = {true, true, true, true};
        s.steps = 2;
        s.brackets = engine::BracketRule::Always;
        double median = 0, p99 = 0, max = 0;
        for (int k = 1; k <= 4; ++k) {
            const Spread us = drawUs(s, Kind(k), 2000);
            median = std::max(median, us.median);
            p99 = std::max(p99, us.p99);
            max = std::max(max, us.max);
        }
        std::printf("practiceset_draw_us_two_step_brackets: %.1f us (the largest median of 2000 per kind; p99 %.1f, "
                    "max %.1f)\n", median, p99, max);
    }

    {
        PracticeSet s = addSub(500, 999, 0, 9999);
        s.terms = 3;
        s.carry = Carry::Without;
        const auto t0 = Clock::now();
        const bool refused = engine::whyNoQuestion(s, Kind::Addition).has_value();
        std::printf("practiceset_refuse_ms_chain_500_999_no_carry: %.1f ms%s\n", usSince(t0) / 1000,
                    refused ? "" : " (not refused!)");
    }

    std::vector<double> sheets;
    QByteArray pdf;
    for (int run = 0; run < 3; ++run) {
        PracticeSet s = engine::readyMadeSets().at(7); // 100以内加减法
        s.blank = engine::BlankPlace::Mixed;
        const auto t0 = Clock::now();
        pdf = parents::worksheetPdf({s, 100, 40, 100000, std::nullopt});
        sheets.push_back(usSince(t0) / 1000);
    }
    std::sort(sheets.begin(), sheets.end());
    std::printf("worksheet_40_sheets_ms: %.0f ms (40 sheets of 100 and their answers, 80 pages, %lld KB; median of 3)\n",
                sheets[1], static_cast<long long>(pdf.size() / 1024));
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (f.open(QIODevice::WriteOnly))
            f.write(pdf);
    }
    return 0;
}
