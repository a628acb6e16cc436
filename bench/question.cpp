// question_click_us: a click on each exercise button at range 999, from the mouse event to
// the question laid out (the handler's time; the repaint follows in the event loop), and
// the operand rules' throughput for division at range 999, the most expensive kind.

#include "sumwick/engine/operands.h"
#include "sumwick/engine/random.h"
#include "sumwick/form/mainform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

using Clock = std::chrono::steady_clock;
using sumwick::engine::Kind;

namespace {

double usSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void report(const char *name, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    std::printf("%s: %.1f us (median of %zu; mean %.1f, p95 %.1f)\n", name, v[v.size() / 2],
                v.size(), mean, v[v.size() * 95 / 100]);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
    QFile flag(dir.filePath(QStringLiteral("inc/data/appuser.ini")));
    if (flag.open(QIODevice::WriteOnly))
        flag.write("1\r\n"); // no usage report from a benchmark
    flag.close();

    sumwick::form::FormEnv env = sumwick::form::FormEnv::system();
    env.dataRoot = dir.path();
    sumwick::form::MainForm form(env);
    form.Form_Load();
    form.JSFW.setText(QStringLiteral("999"));
    QTest::qWait(100);

    const int clicks = 400;
    const struct {
        const char *name;
        sumwick::form::Image *button;
    } buttons[] = {{"question_click_us_add", &form.JS1},
                   {"question_click_us_subtract", &form.JS2},
                   {"question_click_us_multiply", &form.JS3},
                   {"question_click_us_divide", &form.JS4}};
    for (const auto &b : buttons) {
        QWidget *w = b.button->widget();
        std::vector<double> times;
        for (int i = 0; i < clicks; ++i) {
            const auto t0 = Clock::now();
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            times.push_back(usSince(t0));
            QCoreApplication::processEvents(); // the repaint, untimed
        }
        report(b.name, times);
    }

    // The operand rules alone. Range 999 with fresh random numbers, and the worst case:
    // a dividend of 1000 with no divisor ever drawn, 2000 draws for one question.
    {
        sumwick::engine::ClockRandom rng;
        const int n = 20000;
        const auto t0 = Clock::now();
        double sink = 0;
        for (int i = 0; i < n; ++i) {
            rng.reseed();
            sink += sumwick::engine::drawOperands(Kind::Division, 999, rng).c;
        }
        const double us = usSince(t0) / n;
        std::printf("operands_divide_999_us: %.2f us per question (%.0f questions/s)%s\n", us,
                    1e6 / us, sink < 0 ? " " : "");
    }
    {
        sumwick::engine::FixedRandom worst({0.99999994f});
        const int n = 20000;
        const auto t0 = Clock::now();
        double sink = 0;
        for (int i = 0; i < n; ++i)
            sink += sumwick::engine::drawOperands(Kind::Division, 999, worst).c;
        const double us = usSince(t0) / n;
        const double draws = static_cast<double>(worst.drawn()) / n;
        std::printf("operands_divide_999_worst_us: %.2f us per question (%.0f draws each, %.0f "
                    "questions/s)%s\n",
                    us, draws, 1e6 / us, sink < 0 ? " " : "");
    }
    return 0;
}
