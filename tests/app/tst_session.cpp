// The session's record of answers under 智能练习: what lands in the history, and the
// scheduler a later start replays from it.

#include "session.h"

#include "sumwick/engine/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;

namespace {

const QDateTime monday(QDate(2026, 12, 7), QTime(16, 30));

struct Root {
    QTemporaryDir dir;
    storage::DataPaths files() const { return {dir.path(), 1}; }
    bool setAdaptive(bool on) const {
        QFile f(files().parents());
        return QDir().mkpath(files().folder()) && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(on ? "adaptive=1\r\n" : "adaptive=0\r\n") > 0;
    }
};

engine::Answer answer(int kind, int a, int b, engine::Outcome outcome, qint64 ms) {
    engine::Answer x;
    x.kind = kind;
    x.operands = {a, b};
    x.outcome = outcome;
    x.ms = ms;
    if (outcome != engine::Outcome::Timeout)
        x.answer = QStringLiteral("0");
    return x;
}

// The session's scheduler once its read of the history is in.
bool ready(app::Session &s) {
    return QTest::qWaitFor([&] { return s.schedulerReady(); }, 5000);
}

QList<history::Entry> rowsOf(const Root &root) {
    const auto rows = history::Store::readEntries(root.files().history());
    return rows ? rows.value : QList<history::Entry>{};
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    // The typing time a row keeps: the measured one with 智能练习 on, the window's own where it
    // set one, none with the switch off or before any warm-up.
    void rowKeepsTheTypingTime_data() {
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<qint64>("measured"); // -1: no warm-up yet
        QTest::addColumn<qint64>("preset");   // what the window set on the answer
        QTest::addColumn<qint64>("stored");
        QTest::newRow("measured") << true << qint64(850) << qint64(-1) << qint64(850);
        QTest::newRow("measured as none") << true << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("not measured yet") << true << qint64(-1) << qint64(-1) << qint64(-1);
        QTest::newRow("the window's own") << true << qint64(850) << qint64(300) << qint64(300);
        QTest::newRow("switch off") << false << qint64(850) << qint64(-1) << qint64(-1);
    }
    void rowKeepsTheTypingTime() {
        QFETCH(bool, adaptive);
        QFETCH(qint64, measured);
        QFETCH(qint64, preset);
        QFETCH(qint64, stored);
        Root root;
        QVERIFY(root.setAdaptive(adaptive));
        engine::ManualClock clock(monday);
        app::Session s(clock);
        s.setDataRoot(root.dir.path());
        if (adaptive)
            QVERIFY(ready(s));
        if (measured >= 0)
            s.setTypingMs(measured);
        engine::Answer a = answer(3, 6, 7, engine::Outcome::Right, 3500);
        a.typingMs = preset;
        s.record(a);
        const QList<history::Entry> rows = rowsOf(root);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].typingMs, stored);
        const QList<QByteArray> lines = history::csv(rows).trimmed().split('\n');
        const qsizetype typing = lines.first().trimmed().split(',').indexOf("typing");
        QVERIFY(typing > 0);
        QCOMPARE(lines.last().trimmed().split(',').value(typing),
                 stored >= 0 ? QByteArray::number(stored) : QByteArray());
    }

    // A week of practice with the typing time measured afresh on some days: a new start that
    // replays the history has the same record, fact by fact, as the session that lived it.
    void replayedWeekEqualsTheLiveRecord() {
        Root root;
        QVERIFY(root.setAdaptive(true));
        engine::ManualClock clock(monday);
        app::Session live(clock);
        live.setDataRoot(root.dir.path());
        QVERIFY(ready(live));

        // None measured on the first day's first answers; then days with their own time, and
        // days that keep the last one.
        const std::optional<qint64> typing[7] = {1200, std::nullopt, 300, 0, std::nullopt, 2000, 650};
        QRandomGenerator rng(20261207);
        for (int day = 0; day < 7; ++day) {
            clock.set(monday.addDays(day));
            for (int i = 0; i < 40; ++i) {
                if (i == 5 && typing[day])
                    live.setTypingMs(*typing[day]);
                const int kind = rng.bounded(2) ? 1 : 3;
                const int a = 1 + int(rng.bounded(9)), b = 1 + int(rng.bounded(9));
                const quint32 roll = rng.bounded(10);
                const auto outcome = roll == 0 ? engine::Outcome::Wrong
                                     : roll == 1 ? engine::Outcome::Timeout
                                                 : engine::Outcome::Right;
                // Around 3 s plus a typing time, where the typing time decides the grade.
                live.record(answer(kind, a, b, outcome, 2000 + qint64(rng.bounded(3000))));
                clock.advance(15000 + qint64(rng.bounded(30000)));
            }
        }

        app::Session fresh(clock);
        fresh.setDataRoot(root.dir.path());
        QVERIFY(ready(fresh));
        const engine::Scheduler &l = *live.scheduler();
        const engine::Scheduler &r = *fresh.scheduler();
        const QDateTime now = clock.now();
        QCOMPARE(r.answered(), l.answered());
        QCOMPARE(r.answered(), 7 * 40);
        const QList<engine::FactView> liveFacts = l.facts(now);
        const QList<engine::FactView> replayed = r.facts(now);
        QCOMPARE(replayed.size(), liveFacts.size());
        // Every difference named, not just the first.
        QStringList differ;
        const auto check = [&](bool same, const engine::FactView &v, const char *field) {
            if (!same)
                differ << engine::factText(v.key) + QLatin1Char(' ') + QLatin1String(field);
        };
        for (qsizetype i = 0; i < liveFacts.size(); ++i) {
            const engine::FactView &a = liveFacts[i], &b = replayed[i];
            QVERIFY(b.key == a.key);
            check(b.state.weightedMs == a.state.weightedMs, a, "weightedMs");
            check(b.state.last == a.state.last, a, "last");
            check(b.state.everFluent == a.state.everFluent, a, "everFluent");
            check(b.state.memory == a.state.memory, a, "memory");
            check(b.state.lastSeen == a.state.lastSeen, a, "lastSeen");
            check(b.state.firstSeen == a.state.firstSeen, a, "firstSeen");
            check(b.state.seen == a.state.seen, a, "seen");
            check(b.state.lastAnswer == a.state.lastAnswer, a, "lastAnswer");
            check(b.state == a.state, a, "state");
            check(b.fluent == a.fluent, a, "fluent");
            check(b.due == a.due, a, "due");
            check(b.nextReview == a.nextReview, a, "nextReview");
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
        QCOMPARE(r.rhymeTally(), l.rhymeTally());
        QCOMPARE(r.familyTally(), l.familyTally());
        QCOMPARE(r.progress(now.date()), l.progress(now.date()));
    }

    // Under homework the child's questions come from its set and each answer on one of its
    // days counts towards the day's amount; the light fills by it and offers 打卡 once done.
    // Days outside it, and a child without it, count nothing and write nothing.
    void homeworkCountsTheDay() {
        Root root;
        QVERIFY(QDir().mkpath(root.files().folder()));
        engine::ManualClock clock(monday.addDays(-1)); // the Sunday before it starts
        app::Session s(clock);
        s.setDataRoot(root.dir.path());
        const QString days = storage::homeworkDaysPath(root.files().folder());

        s.record(answer(3, 3, 7, engine::Outcome::Right, 2000));
        QVERIFY(!QFileInfo::exists(days));
        QVERIFY(!s.dayLight());
        QVERIFY(!s.practiceSet());

        const auto hw = storage::parseHomework("sumwick-homework=1\nfrom=2026-12-07\nto=2026-12-11\n"
                                               "questions=3\nname=乘法\nkinds=x\ntables=3\n");
        QVERIFY2(hw.homework, qPrintable(hw.why));
        QVERIFY(storage::keepHomework(root.files().folder(), *hw.homework));
        s.record(answer(3, 3, 7, engine::Outcome::Right, 2000)); // still Sunday
        QVERIFY(!QFileInfo::exists(days));
        QVERIFY(!s.practiceSet());

        clock.set(monday);
        QCOMPARE(s.practiceSet()->name, QStringLiteral("乘法"));
        QCOMPARE(s.dayLight()->done, 0.0);
        s.record(answer(3, 3, 7, engine::Outcome::Right, 2000));
        s.record(answer(3, 3, 8, engine::Outcome::Wrong, 5000));
        QCOMPARE(s.dayLight()->done, 2.0 / 3);
        QVERIFY(!s.dayLight()->checkIn);
        s.record(answer(3, 3, 9, engine::Outcome::Timeout, 10000));
        QVERIFY(s.dayLight()->reached);
        QVERIFY(s.dayLight()->checkIn);
        QCOMPARE(storage::readHomeworkDays(root.files().folder()),
                 (storage::HomeworkDays{{monday.date(), storage::HomeworkDay{3, 1, 17000}}}));

        // The next day starts from nothing; after the last day the child's own set is back.
        clock.set(monday.addDays(1));
        QCOMPARE(s.dayLight()->done, 0.0);
        clock.set(monday.addDays(5));
        QVERIFY(!s.dayLight());
        QVERIFY(!s.practiceSet());
        s.record(answer(3, 3, 7, engine::Outcome::Right, 2000));
        QCOMPARE(storage::readHomeworkDays(root.files().folder()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
