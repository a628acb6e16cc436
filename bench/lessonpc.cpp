// Linked only into the lesson benchmark's copy of the program (see SUMWICK_BENCH_FIRST_FRAME in
// src/app/main.cpp): the real program in class mode, driven as a child at the start of a
// lesson drives it. It waits for the roster, taps the child's picture, asks for a question
// once the game window has painted, watches the child's rows land in the history file, answers
// a few questions and waits until the sender has them on the server. One line on stdout:
//   lessonpc roster_ms=… tap_question_ms=… frame_ms=… click_ms=… merged_ms=… …
// Times are milliseconds: the roster's from the launcher's start of the process
// (SUMWICK_LESSON_T0_NS, CLOCK_MONOTONIC), the others from the tap.
// Environment: SUMWICK_LESSON_CHILD (the picture's child, local number), SUMWICK_LESSON_ROWS
// (the child's rows on the server at the start), SUMWICK_LESSON_ANSWERS.

#include "application.h"

#include "sumwick/engine/judge.h"
#include "sumwick/form/mainform.h"
#include "sumwick/form/picker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

using sumwick::form::MainForm;
using sumwick::form::Picker;

qint64 monoNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double msSince(qint64 ns) { return double(monoNs() - ns) / 1e6; }

// This process's CPU time so far, all threads: what one PC of the room would spend on its own.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) / 1e3;
}

template <class W>
W *topLevel() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w))
            return found;
    return nullptr;
}

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class LessonPc : public QObject {
public:
    LessonPc() {
        t0 = qEnvironmentVariableIsSet("SUMWICK_LESSON_T0_NS")
                 ? qEnvironmentVariable("SUMWICK_LESSON_T0_NS").toLongLong()
                 : monoNs();
        child = qEnvironmentVariableIntValue("SUMWICK_LESSON_CHILD");
        expected = qEnvironmentVariableIntValue("SUMWICK_LESSON_ROWS");
        answers = qEnvironmentVariableIntValue("SUMWICK_LESSON_ANSWERS");
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        QTimer::singleShot(0, this, [this] { poll.start(); });
        // Whatever happens, the launcher gets its line.
        QTimer::singleShot(90000, this, [this] { finish(QStringLiteral("timeout")); });
    }

private:
    enum class Phase { Roster, Frame, Merge, Answer, Drain, Done };
    Phase phase = Phase::Roster;
    QTimer poll;
    qint64 t0 = 0, tap = 0;
    int child = 0, expected = 0, answers = 0;
    double rosterMs = -1, frameMs = -1, clickMs = -1, questionMs = -1, mergedMs = -1;
    int answered = 0, warmUps = 0;
    qint64 localRows = -1, localDistinct = -1, waiting = -1;
    QElapsedTimer sinceAnswer;
    const QString db = QStringLiteral("lessonpc");

    MainForm *game() const { return topLevel<MainForm>(); }

    // The history file as anyone reading it sees it, on a connection of our own.
    bool count(const QString &sql, qint64 *out) {
        if (!QSqlDatabase::contains(db)) {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db);
            d.setDatabaseName(QApplication::applicationDirPath() + QStringLiteral("/inc/data/history.db"));
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        }
        QSqlDatabase d = QSqlDatabase::database(db);
        QSqlQuery q(d);
        if (!d.isOpen() || !q.exec(sql) || !q.next())
            return false;
        *out = q.value(0).toLongLong();
        return true;
    }

    // The question on screen, a typing warm-up typed through first (no child's time counted).
    bool askQuestion(MainForm &f, QWidget *button) {
        click(button);
        for (int i = 0; i < 3; ++i) {
            auto *panel = f.findChild<QWidget *>(QStringLiteral("warmUp"));
            auto *number = f.findChild<QLabel *>(QStringLiteral("warmUpNumber"));
            if (!panel || !panel->isVisible() || !number)
                break;
            ++warmUps;
            QTest::keyClicks(f.JSResult.edit(), number->text());
            QTest::keyClick(f.JSResult.edit(), Qt::Key_Return);
        }
        return f.questionOnScreen();
    }

    void step() {
        switch (phase) {
        case Phase::Roster: {
            Picker *picker = topLevel<Picker>();
            if (!picker || picker->children().isEmpty())
                return;
            rosterMs = msSince(t0);
            qsizetype index = -1;
            for (qsizetype i = 0; i < picker->children().size(); ++i)
                if (picker->children().at(i).number == child)
                    index = i;
            if (index < 0)
                return finish(QStringLiteral("child-not-in-roster"));
            tap = monoNs();
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->tileRect(index).center());
            MainForm *f = game();
            if (!f)
                return finish(QStringLiteral("no-game-window"));
            // The window reads its files in the turns after its first frame, as the program
            // loads what follows it: the kind button is pressed after those.
            connect(f, &MainForm::firstFramePainted, this, [this, f] {
                frameMs = msSince(tap);
                QTimer::singleShot(0, this, [this, f] {
                    QTimer::singleShot(0, this, [this, f] {
                        QTimer::singleShot(0, this, [this, f] {
                            const qint64 pressed = monoNs();
                            if (!askQuestion(*f, f->JS3.widget()))
                                return finish(QStringLiteral("no-question"));
                            clickMs = msSince(pressed);
                            questionMs = msSince(tap);
                            phase = Phase::Merge;
                        });
                    });
                });
            }, Qt::SingleShotConnection);
            phase = Phase::Frame;
            return;
        }
        case Phase::Frame:
            return;
        case Phase::Merge: {
            qint64 n = 0;
            if (mergedMs < 0 && count(QStringLiteral("SELECT count(*) FROM answers WHERE child = %1").arg(child), &n) &&
                n >= expected) {
                mergedMs = msSince(tap);
                phase = Phase::Answer;
                sinceAnswer.start();
            }
            return;
        }
        case Phase::Answer: {
            // A child's pace: an answer a second.
            if (sinceAnswer.elapsed() < 1000)
                return;
            MainForm &f = *game();
            if (!f.questionOnScreen() && !askQuestion(f, f.NextBtn.widget()))
                return finish(QStringLiteral("no-next-question"));
            const auto v = sumwick::engine::expectedValue(f.JSClass.Text().toInt(), f.JSText[0].Caption(),
                                                          f.JSText[1].Caption(), f.JSText[2].Caption());
            QTest::keyClicks(f.JSResult.edit(),
                             v ? QString::number(static_cast<long long>(*v)) : QStringLiteral("1"));
            click(f.JSBtn.widget());
            ++answered;
            sinceAnswer.start();
            if (answered >= answers)
                phase = Phase::Drain;
            return;
        }
        case Phase::Drain:
            if (count(QStringLiteral("SELECT count(*) FROM answers WHERE sent = 0"), &waiting) && waiting == 0)
                finish(QStringLiteral("ok"));
            return;
        case Phase::Done:
            return;
        }
    }

    void finish(const QString &how) {
        if (phase == Phase::Done)
            return;
        phase = Phase::Done;
        poll.stop();
        count(QStringLiteral("SELECT count(*) FROM answers WHERE child = %1").arg(child), &localRows);
        count(QStringLiteral("SELECT count(DISTINCT uuid) FROM answers WHERE child = %1").arg(child),
              &localDistinct);
        count(QStringLiteral("SELECT count(*) FROM answers WHERE sent = 0"), &waiting);
        std::printf("lessonpc end=%s roster_ms=%.1f frame_ms=%.1f click_ms=%.2f tap_question_ms=%.1f "
                    "merged_ms=%.1f answered=%d warmups=%d local_rows=%lld local_distinct=%lld "
                    "waiting=%lld cpu_ms=%.0f\n",
                    qPrintable(how), rosterMs, frameMs, clickMs, questionMs, mergedMs, answered, warmUps,
                    localRows, localDistinct, waiting, cpuMs());
        std::fflush(stdout);
        if (QSqlDatabase::contains(db)) {
            QSqlDatabase::database(db).close();
            QSqlDatabase::removeDatabase(db);
        }
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
};

} // namespace

void benchFirstFrame(sumwick::app::Application &program) {
    new LessonPc; // lives as long as the process
    (void)program;
}
