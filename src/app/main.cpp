// The program: the command line, else the application object (application.h), which owns
// everything that runs.

#include "application.h"
#include "commandline.h"
#include "sumwick/app/paths.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/startuptrace.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    sumwick::trace::mark("main() entered");
    // Options run without a window, so they need no display and no single-copy lock.
    if (const auto code = sumwick::app::runCommandLine(
            argc, argv, [] { return sumwick::app::dataRoot(false); }))
        return *code;

    sumwick::app::Application::beforeQApplication();
    sumwick::trace::mark("command line checked");
    sumwick::platform::startFontconfig();
    QApplication qt(argc, argv);
    sumwick::trace::mark("QApplication");

    sumwick::app::Application program({QUrl(QStringLiteral(SUMWICK_HOME_URL)),
                                       QUrl(QStringLiteral(SUMWICK_REPORT_URL))});
#ifdef SUMWICK_BENCH_FIRST_FRAME
    void benchFirstFrame(sumwick::app::Application &); // bench/sumwickhook.cpp
    benchFirstFrame(program);
#endif
    if (!program.start())
        return 0;
    return qt.exec();
}
