// The program: the command line, the teacher's class page (--class), else the application object (application.h), which owns
// everything that runs.

#include "application.h"
#include "classdoor.h"
#include "commandline.h"
#include "sumwick/app/paths.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/startuptrace.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    sumwick::trace::mark("main() entered");
    // The teacher's own door: the class page alone, without the game or a child's files.
    if (sumwick::app::isClassDoor(argc, argv))
        return sumwick::app::runClassDoor(argc, argv);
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
