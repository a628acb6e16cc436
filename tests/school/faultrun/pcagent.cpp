// One PC of the computer room for the fault run: the program's own sender and classroom,
// wired as class mode wires them, driven by line commands on standard input and telling
// what happens on standard output, one line each. A SIGKILL is how it is meant to die.
//
//   sumwick_school_pcagent --dir FOLDER --ini SCHOOL_INI [--skew-ms N] [--answer-ms N]
//
// In:  choose <child> | answer <n> | idle | status | quit
// Out: roster <ids> | assignments <ids> | online 0|1 | sender <state> <waiting> <sent> <set aside>
//      merged <child> <added> | dropped <child> <rows> | answered <uuid> <child> <assignment or 0>
//      unrecorded <child> | idle | status <state> <waiting> <set aside> | error <why> | bye

#include "sumwick/history/history.h"
#include "sumwick/school/config.h"
#include "sumwick/school/roster.h"
#include "sumwick/school/sender.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/practicesetfile.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <future>
#include <memory>
#include <unistd.h>

using namespace sumwick;

namespace {

// Each line is flushed at once because a SIGKILL discards anything still in stdio's buffer, and
// the driver must see every line the PC printed before it died.
void say(const QString &line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Gives the word used in the "sender" and "status" lines for each state; "?" only appears for a
// value outside the listed cases.
QString stateName(school::SenderState s) {
    switch (s) {
    case school::SenderState::Off: return QStringLiteral("off");
    case school::SenderState::Connecting: return QStringLiteral("connecting");
    case school::SenderState::Online: return QStringLiteral("online");
    case school::SenderState::Away: return QStringLiteral("away");
    case school::SenderState::WrongSchema: return QStringLiteral("wrongschema");
    case school::SenderState::NotAllowed: return QStringLiteral("notallowed");
    }
    return QStringLiteral("?");
}

QString joined(const QList<int> &ids) {
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    // An empty list becomes "-" so the line always has a second word; for example {3, 7} gives
    // "3,7".
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(','));
}

// A question a child could have been shown, of one of the kinds the set in force allows.
history::Entry question(const std::optional<school::Assignment> &assignment) {
    QRandomGenerator *r = QRandomGenerator::global();
    // Kinds 1 to 4 are addition, subtraction, multiplication and division, as built by the switch
    // below; with no assignment all four are possible.
    QList<int> kinds{1, 2, 3, 4};
    if (assignment) {
        const auto set = storage::parsePracticeSet(assignment->setText.toUtf8()).set;
        QList<int> allowed;
        // Slot k of the set's kinds stands for kind k+1; a set that allows none leaves all four
        // kinds in play rather than an empty list to pick from.
        for (int k = 0; k < 4; ++k)
            if (set.kinds[size_t(k)])
                allowed << k + 1;
        if (!allowed.isEmpty())
            kinds = allowed;
    }
    history::Entry e;
    e.kind = kinds.at(int(r->bounded(kinds.size())));
    // bounded(9) yields 0 to 8, so both operands run from 1 to 9.
    const int a = 1 + int(r->bounded(9)), b = 1 + int(r->bounded(9));
    int result = 0;
    switch (e.kind) {
    case 1: e.operands = {a, b}; result = a + b; break;
    // Subtraction and division are built backwards from the result so it is always a whole,
    // non-negative number: a=3, b=5 gives 8-5 with result 3, and kind 4 gives 15/5 with result 3.
    case 2: e.operands = {a + b, b}; result = a; break;
    case 3: e.operands = {a, b}; result = a * b; break;
    default: e.operands = {a * b, b}; result = a; break;
    }
    // The sign is picked from "+-x/" by kind, so kind 3 gives 'x'.
    e.signs = QString(QLatin1Char("+-x/"[e.kind - 1]));
    const int roll = int(r->bounded(10));
    // Rolls 0 to 6 are right (70%), 7 and 8 wrong (20%) and 9 a timeout (10%); a timeout gets no
    // answer set, and a wrong answer is the result plus one.
    e.outcome = roll < 7 ? history::Outcome::Right : roll < 9 ? history::Outcome::Wrong : history::Outcome::Timeout;
    if (e.outcome == history::Outcome::Right)
        e.answer = QString::number(result);
    else if (e.outcome == history::Outcome::Wrong)
        e.answer = QString::number(result + 1);
    // The time taken runs from 800 to 9799 ms.
    e.ms = 800 + r->bounded(9000);
    e.range = 20;
    e.limit = 20;
    if (assignment)
        e.assignment = assignment->id;
    return e;
}

class Agent : public QObject {
public:
    Agent(const school::Config &config, const QString &folder, qint64 skewMs, int answerMs)
        : config(config), historyPath(folder + QStringLiteral("/history.db")),
          cacheFile(folder + QStringLiteral("/school-cache.json")), skewMs(skewMs) {
        answerTimer.setInterval(answerMs);
        connect(&answerTimer, &QTimer::timeout, this, [this] { answerOne(); });
    }

    // Signals are connected before classroom.start so no change it reports is missed; the cached
    // roster and assignments are then said by hand, since they are already loaded.
    void start() {
        connect(&classroom, &school::Classroom::rosterChanged, this,
                [this](const QList<school::RosterChild> &roster) { takeRoster(roster); });
        connect(&classroom, &school::Classroom::assignmentsChanged, this,
                [this](const QList<school::Assignment> &sets) { sayAssignments(sets); });
        connect(&classroom, &school::Classroom::onlineChanged, this,
                [](bool on) { say(QStringLiteral("online %1").arg(on ? 1 : 0)); });
        connect(&classroom, &school::Classroom::childRowsPulled, this,
                [this](int child, const QList<history::Entry> &rows) { pulled(child, rows); });
        classroom.start(config, cacheFile);
        // What the cache held: the picker shows it before the server answers.
        takeRoster(classroom.roster());
        sayAssignments(classroom.assignments());

        school::SenderOptions options;
        options.config = config;
        options.historyPath = historyPath;
        // Maps a local child id back to the server's id, but only for a child on the current
        // roster: local = classChildBase + 12 gives 12 if 12 is listed, anything at or below the
        // base gives none. The shared Ids are captured by value and locked, since takeRoster may
        // rewrite the set while the resolver runs.
        options.resolver = [ids = ids](int local) -> std::optional<int> {
            if (local <= storage::classChildBase)
                return std::nullopt;
            const int id = local - storage::classChildBase;
            QMutexLocker hold(&ids->lock);
            return ids->ids.contains(id) ? std::optional<int>(id) : std::nullopt;
        };
        const qint64 skew = skewMs;
        // The sender's clock carries the same skew as answer times, so this PC behaves as if its
        // clock were that far off.
        options.clock = [skew] { return QDateTime::currentDateTime().addMSecs(skew); };
        connect(&sender, &school::Sender::statusChanged, this, [](const school::SenderStatus &s) {
            // Only a change of the printed line is said, so repeated identical statuses do not
            // flood the driver.
            static QString last;
            const QString line = QStringLiteral("sender %1 %2 %3 %4")
                                     .arg(stateName(s.state))
                                     .arg(s.waiting)
                                     .arg(s.sent)
                                     .arg(s.setAside);
            if (line != last)
                say(last = line);
        });
        sender.start(options);

        // Standard input is watched only after the classroom and sender are started, so no command
        // can reach them earlier.
        input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

private:
    struct Ids {
        QMutex lock;
        QSet<int> ids;
    };
    school::Config config;
    QString historyPath, cacheFile;
    qint64 skewMs = 0;
    school::Classroom classroom;
    school::Sender sender;
    std::shared_ptr<Ids> ids = std::make_shared<Ids>();
    // Opened on the first answer and kept for the rest of the process.
    std::unique_ptr<history::Store> store;
    // Holds the one merge worker in flight; a new pull waits for the last one first.
    std::future<void> merging;
    QSocketNotifier *input = nullptr;
    // Bytes read after the last newline, kept until the rest of their line arrives.
    QByteArray pending;
    QTimer answerTimer;
    // Answers still owed; each "answer n" adds n and the timer takes one per tick.
    int toAnswer = 0;
    // The id is stored locally as classChildBase plus this value.
    int playing = 0; // the server's id of the child at this PC; 0 for none

    void takeRoster(const QList<school::RosterChild> &roster) {
        QList<int> list;
        {
            QMutexLocker hold(&ids->lock);
            ids->ids.clear();
            for (const school::RosterChild &c : roster) {
                ids->ids.insert(c.id);
                list << c.id;
            }
        }
        say(QStringLiteral("roster ") + joined(list));
    }

    static void sayAssignments(const QList<school::Assignment> &sets) {
        QList<int> list;
        for (const school::Assignment &a : sets)
            list << a.id;
        say(QStringLiteral("assignments ") + joined(list));
    }

    // Searches the classroom's current roster, not the Ids set, so an unknown or removed child
    // gives none.
    std::optional<school::RosterChild> rosterChild(int id) const {
        for (const school::RosterChild &c : classroom.roster())
            if (c.id == id)
                return c;
        return std::nullopt;
    }

    void readInput() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero or less means end of file or an error, taken as the driver having gone.
        if (n <= 0) { // the run is gone: leave as at quit
            input->setEnabled(false);
            quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // Only complete lines are handled; a partial line stays in pending for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            command(line);
        }
    }

    void command(const QString &line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("choose") && words.size() == 2) {
            // A word that is not a number becomes 0, the same as no child; the refresh and pull
            // ask the server for this child's rows now that they are at this PC.
            playing = words.at(1).toInt();
            classroom.refresh();
            classroom.pullChild(playing);
        } else if (verb == QLatin1String("answer") && words.size() == 2) {
            if (!playing) {
                say(QStringLiteral("error no child chosen"));
                return;
            }
            // Counts add up: "answer 5" then "answer 3" before the timer drains gives eight
            // answers, one per interval.
            toAnswer += words.at(1).toInt();
            if (!answerTimer.isActive())
                answerTimer.start();
        } else if (verb == QLatin1String("idle")) {
            // The children leave: no answer is recorded after this line.
            answerTimer.stop();
            toAnswer = 0;
            say(QStringLiteral("idle"));
        } else if (verb == QLatin1String("status")) {
            const school::SenderStatus s = sender.status();
            say(QStringLiteral("status %1 %2 %3").arg(stateName(s.state)).arg(s.waiting).arg(s.setAside));
        } else if (verb == QLatin1String("quit")) {
            quit();
        } else if (!verb.isEmpty()) {
            say(QStringLiteral("error unknown command: ") + line);
        }
    }

    void answerOne() {
        // The timer stops itself once the count is spent or no child is chosen, and it is
        // restarted only by a later "answer".
        if (toAnswer <= 0 || !playing) {
            answerTimer.stop();
            toAnswer = 0;
            return;
        }
        --toAnswer;
        if (!store)
            store = std::make_unique<history::Store>(historyPath);
        const auto child = rosterChild(playing);
        // The child's assignment, when the roster knows them, picks the kinds and tags the entry;
        // otherwise a free question is made.
        history::Entry e = question(child ? school::assignmentFor(classroom.assignments(), *child)
                                          : std::nullopt);
        e.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The entry's time is shifted by the same skew as the sender's clock.
        e.time = QDateTime::currentDateTime().addMSecs(skewMs);
        e.child = storage::classChildBase + playing;
        if (store->record(e))
            say(QStringLiteral("answered %1 %2 %3").arg(e.uuid).arg(playing).arg(e.assignment.value_or(0)));
        else
            say(QStringLiteral("unrecorded %1").arg(playing));
        // Wakes the sender so the new row goes out without waiting for its next turn.
        sender.wake();
    }

    // As class mode takes a pull: only the child still at this PC, merged on a worker with a
    // connection of its own.
    void pulled(int child, const QList<history::Entry> &rows) {
        // Rows for a child who has since left this PC are not merged, only reported with their
        // count.
        if (child != playing) {
            say(QStringLiteral("dropped %1 %2").arg(child).arg(rows.size()));
            return;
        }
        if (rows.isEmpty()) {
            say(QStringLiteral("merged %1 0").arg(child));
            return;
        }
        // Pulled rows carry the server's id; they are rewritten to the local id under which this
        // PC stores the child.
        QList<history::Entry> mine = rows;
        for (history::Entry &e : mine)
            e.child = storage::classChildBase + child;
        if (merging.valid())
            merging.wait();
        const QString path = historyPath;
        // The worker opens its own Store on the path, and reports back through a queued call so
        // "merged" is printed on the main thread; added stays -1 if the store could not be opened.
        merging = std::async(std::launch::async, [this, path, mine, child] {
            int added = -1;
            {
                history::Store s(path);
                if (s.isOpen())
                    added = s.merge(mine);
            }
            QMetaObject::invokeMethod(
                this, [child, added] { say(QStringLiteral("merged %1 %2").arg(child).arg(added)); },
                Qt::QueuedConnection);
        });
    }

    // The timer stops first so no new answer starts, the merge is waited for, and processEvents
    // delivers its queued "merged" line before "bye".
    void quit() {
        answerTimer.stop();
        if (merging.valid())
            merging.wait();
        sender.stop();
        classroom.stop();
        QCoreApplication::processEvents();
        say(QStringLiteral("bye"));
        QCoreApplication::exit(0);
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An option counts only after the program name and with a value following it; otherwise it is
    // empty.
    const auto option = [&](const char *name) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const QString folder = option("--dir"), ini = option("--ini");
    if (folder.isEmpty() || ini.isEmpty()) {
        std::fprintf(stderr, "usage: %s --dir FOLDER --ini SCHOOL_INI [--skew-ms N] [--answer-ms N]\n", argv[0]);
        return 2;
    }
    const school::ConfigRead read = school::readConfig(ini);
    if (!read.config) {
        say(QStringLiteral("error ") + read.detail);
        return 2;
    }
    const QString answerMs = option("--answer-ms");
    // Without --answer-ms answers come every 40 ms; a missing --skew-ms gives an empty string,
    // which reads as a skew of 0.
    Agent agent(*read.config, folder, option("--skew-ms").toLongLong(),
                answerMs.isEmpty() ? 40 : answerMs.toInt());
    agent.start();
    return app.exec();
}
