// The cost of loading Qt's Chinese translation at start, once per fresh process: prints the
// milliseconds installQtTranslation() took.

#include "sumwick/platform/qttranslation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const QString loaded = sumwick::platform::installQtTranslation();
    const qint64 ns = timer.nsecsElapsed();
    if (loaded.isEmpty()) {
        std::fprintf(stderr, "bench_qttranslation: no qtbase_zh_CN.qm found\n");
        return 1;
    }
    std::printf("%.3f\n", double(ns) / 1e6);
    return 0;
}
