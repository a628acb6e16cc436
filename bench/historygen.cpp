// Writes an answer history for benchmarks and screenshots: ROWS answered questions spread
// over the DAYS days up to today, through the history library as the game writes them.
// A fifth of the days have no practice. Most answers are right; a few facts (7 × 8, 6 × 9,
// 13 − 7, ...) go wrong far more often, as hard facts do. The same arguments give the same
// file.
//
//   sumwick_historygen DATAROOT ROWS DAYS

#include "sumwick/history/history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <random>

using sumwick::history::Entry;
using sumwick::history::Outcome;

namespace {

struct Question {
    int kind;
    QList<int> operands;
    int value;
};

Question draw(std::mt19937 &g, int kind)
{
    std::uniform_int_distribution<int> upTo20(0, 20), upTo10(0, 10), oneTo10(1, 10);
    switch (kind) {
    case 1: {
        const int a = upTo20(g), b = upTo20(g);
        return {1, {a, b}, a + b};
    }
    case 2: {
        int a = upTo20(g), b = upTo20(g);
        if (a < b)
            std::swap(a, b);
        return {2, {a, b}, a - b};
    }
    case 3: {
        const int a = upTo10(g), b = upTo10(g);
        return {3, {a, b}, a * b};
    }
    default: {
        const int b = oneTo10(g), q = upTo10(g);
        return {4, {b * q, b}, q};
    }
    }
}

const Question hardFacts[] = {{3, {7, 8}, 56}, {3, {6, 9}, 54}, {2, {13, 7}, 6},
                              {3, {8, 7}, 56}, {4, {56, 8}, 7},  {1, {8, 7}, 15},
                              {2, {15, 8}, 7}, {3, {9, 6}, 54}, {4, {42, 6}, 7},
                              {2, {12, 5}, 7}, {3, {7, 7}, 49}, {1, {9, 6}, 15}};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: sumwick_historygen DATAROOT ROWS DAYS\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int rows = std::max(0, QByteArray(argv[2]).toInt());
    const int days = std::max(1, QByteArray(argv[3]).toInt());
    const QString path = sumwick::history::historyPath(root);
    QDir().mkpath(QFileInfo(path).absolutePath());
    sumwick::history::Store store(path);
    if (!store.isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }

    std::mt19937 g(20261213);
    std::bernoulli_distribution restDay(0.2), hard(0.12), timeout(0.03);
    std::uniform_int_distribution<int> kindOf(1, 10), slip(1, 3);
    std::lognormal_distribution<double> seconds(1.4, 0.5);
    const QDate today = QDate::currentDate();
    QList<QDate> active;
    for (int d = days - 1; d >= 0; --d)
        if (d == 0 || !restDay(g))
            active << today.addDays(-d);

    int written = 0;
    for (int i = 0; i < active.size() && written < rows; ++i) {
        const int todays = (rows - written) / static_cast<int>(active.size() - i);
        // An afternoon session from a quarter to five, one question after another.
        QDateTime t(active[i], QTime(16, 45));
        for (int n = 0; n < todays; ++n) {
            const int k = kindOf(g);
            const int kind = k <= 4 ? 1 : k <= 7 ? 2 : k <= 9 ? 3 : 4;
            const bool isHard = hard(g);
            const Question q = isHard ? hardFacts[g() % std::size(hardFacts)] : draw(g, kind);
            Entry e;
            e.kind = q.kind;
            e.operands = q.operands;
            e.range = 20;
            e.limit = 20;
            if (timeout(g)) {
                e.outcome = Outcome::Timeout;
                e.ms = 20000;
            } else {
                const bool right = std::bernoulli_distribution(isHard ? 0.45 : 0.9)(g);
                e.outcome = right ? Outcome::Right : Outcome::Wrong;
                e.answer = QString::number(right ? q.value : q.value + slip(g));
                e.ms = std::min<qint64>(19900, static_cast<qint64>(seconds(g) * 1000));
            }
            t = t.addMSecs(e.ms + 1500);
            e.time = t;
            if (!store.record(e)) {
                std::fprintf(stderr, "a row was not written\n");
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d rows over %lld days with practice\n", written,
                static_cast<long long>(active.size()));
    return 0;
}
