// The program: the command line, the teacher's class page (--class), else the application object (application.h), which owns
// everything that runs.

#include "application.h"
#include "classdoor.h"
#include "commandline.h"
#include "sumwick/app/paths.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/startuptrace.h"

#include <QApplication>
#include <cstdio>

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
    if (!program.start()) {
        if (sumwick::app::homeworkArgument(argc, argv))
            std::fprintf(stderr, "sumwick: already running; open the homework in the parents' corner (作业…)\n");
        return 0;
    }
    if (const auto homework = sumwick::app::homeworkArgument(argc, argv))
        program.openHomeworkLater(*homework);
    return qt.exec();
}
