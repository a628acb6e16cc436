// The window with the real answer history wired in as the program wires it: the rows that
// played questions leave on disk, a broken history file, and missed facts coming back.

#include "formfixture.h"
#include "session.h"
#include "sessionhooks.h"

#include "sumwick/engine/judge.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/children.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using sumwick::form::MainForm;
using namespace sumwick::history;

namespace {

QString expectedAnswer(MainForm &f) {
    const auto v = sumwick::engine::expectedValue(f.JSClass.Text().toInt(), f.JSText[0].Caption(),
                                                  f.JSText[1].Caption(), f.JSText[2].Caption());
    return v ? QString::number(static_cast<long long>(*v)) : QString();
}

QList<int> shownOperands(MainForm &f) {
    QList<int> ops{f.JSText[0].Caption().toInt(), f.JSText[1].Caption().toInt()};
    if (f.pictureName() == QLatin1String("103"))
        ops << f.JSText[2].Caption().toInt();
    return ops;
}

void answer(MainForm &f, const QString &text) {
    QTest::keyClicks(f.JSResult.edit(), text);
    click(f.JSBtn);
}

// A fixture whose window records into the history below its data folder.
struct Wired {
    sumwick::app::Session session;
    sumwick::app::SessionHooks hooks{session};
    FormFixture fx;
    Wired() {
        session.setDataRoot(fx.dir.path());
        fx.hooks.over = &hooks;
    }
    QString db() const { return historyPath(fx.dir.path()); }
    QList<Entry> rows() const { return Store::readEntries(db()).value_or(QList<Entry>()); }
};

QList<Entry> rowsOf(const FormFixture &fx) {
    return Store::readEntries(historyPath(fx.dir.path())).value_or(QList<Entry>());
}

} // namespace

class TestFormHistory : public QObject {
    Q_OBJECT

private slots:
    void playedQuestionsLeaveTheirRows() {
        Wired w;
        MainForm &f = w.fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        f.JSSJ.setText(QStringLiteral("1"));

        w.fx.second = 10; // two operands
        click(f.JS3);
        const QList<int> first = shownOperands(f);
        const QString right = expectedAnswer(f);
        QTest::qWait(120);
        answer(f, right);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        // On disk before anything else happens.
        QCOMPARE(w.rows().size(), 1);

        w.fx.second = 11; // three operands
        click(f.NextBtn);
        const QList<int> second = shownOperands(f);
        QCOMPARE(second.size(), 3);
        const QString wrong = QString::number(expectedAnswer(f).toInt() + 1);
        answer(f, wrong);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));

        // An empty answer is no outcome; the time-out after it never comes.
        click(f.JS1);
        click(f.JSBtn);
        QCOMPARE(w.fx.messages.size(), 1);
        QCOMPARE(w.rows().size(), 2);

        click(f.JS2);
        const QList<int> third = shownOperands(f);
        QTest::keyClicks(f.JSResult.edit(), QStringLiteral("12")); // typed, never submitted
        QTRY_COMPARE_WITH_TIMEOUT(f.ResultTip.pictureName(), QStringLiteral("107"), 5000);

        const QList<Entry> rows = w.rows();
        QCOMPARE(rows.size(), 3);
        const QDateTime now = QDateTime::currentDateTime();
        for (const Entry &e : rows) {
            QVERIFY(qAbs(e.time.secsTo(now)) < 60);
            QCOMPARE(e.range, 9);
            QCOMPARE(e.limit, 1);
            QCOMPARE(e.missedFact, false);
        }
        QCOMPARE(rows[0].kind, 3);
        QCOMPARE(rows[0].operands, first);
        QCOMPARE(rows[0].answer, std::optional<QString>(right));
        QCOMPARE(rows[0].outcome, Outcome::Right);
        QVERIFY2(rows[0].ms >= 100 && rows[0].ms < 1000, QByteArray::number(rows[0].ms));
        QCOMPARE(rows[1].kind, 3);
        QCOMPARE(rows[1].operands, second);
        QCOMPARE(rows[1].answer, std::optional<QString>(wrong));
        QCOMPARE(rows[1].outcome, Outcome::Wrong);
        QCOMPARE(rows[2].kind, 2);
        QCOMPARE(rows[2].operands, third);
        QCOMPARE(rows[2].answer, std::optional<QString>());
        QCOMPARE(rows[2].outcome, Outcome::Timeout);
        QVERIFY2(rows[2].ms >= 1000 && rows[2].ms < 4000, QByteArray::number(rows[2].ms));
    }

    void brokenHistoryLeavesTheGamePlaying_data() {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("folder in its place") << QStringLiteral("folder");
        QTest::newRow("damaged file") << QStringLiteral("damaged");
        QTest::newRow("locked by another program") << QStringLiteral("locked");
    }
    void brokenHistoryLeavesTheGamePlaying() {
        QFETCH(QString, breakage);
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        if (breakage == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(w.db()));
        if (breakage == QLatin1String("damaged"))
            w.fx.write(QStringLiteral("inc/data/history.db"), QByteArray(4096, '\x5a'));
        QSqlDatabase other;
        if (breakage == QLatin1String("locked")) {
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            other.setDatabaseName(w.db());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE held (x)"))); // takes the lock
        }

        MainForm &f = w.fx.create();
        for (int i = 1; i <= 3; ++i) {
            click(f.JS1);
            answer(f, expectedAnswer(f));
            QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
            QCOMPARE(f.MyLevel.Text(), QString::number(i));
        }
        QCOMPARE(w.fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray(" 3 \r\n"));

        if (breakage == QLatin1String("damaged")) {
            // Kept under a new name; the rows went to a fresh file.
            QCOMPARE(QDir(w.fx.path(QStringLiteral("inc/data")))
                         .entryList({QStringLiteral("history.db.corrupt-*")}, QDir::Files)
                         .size(),
                     1);
            QCOMPARE(w.rows().size(), 3);
        }
        if (breakage == QLatin1String("folder"))
            QVERIFY(QFileInfo(w.db()).isDir());
        if (breakage == QLatin1String("locked")) {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("lock"));
            // Once the other program lets go, the next outcomes are recorded again.
            click(f.JS1);
            answer(f, expectedAnswer(f));
            QCOMPARE(w.rows().size(), 1);
        }
    }

    // Practice on at start: the rows are read on a worker, which finds a page in the middle
    // damaged; the window's store moves the file aside and the child plays on in a new one.
    void damageFoundByTheStartReadMovesTheFileAside() {
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        QVERIFY(writePracticeSwitch(parentsPath(w.fx.dir.path()), true));
        {
            QList<Entry> rows;
            for (int i = 0; i < 20000; ++i) {
                Entry e;
                e.time = QDateTime::currentDateTime().addSecs(-i);
                e.kind = 1 + i % 4;
                e.operands = {i % 10, 1 + i % 7};
                e.answer = QString::number(i);
                e.outcome = i % 5 ? Outcome::Right : Outcome::Wrong;
                rows << e;
            }
            QVERIFY(Store(w.db()).recordAll(rows));
            QFile db(w.db());
            QVERIFY(db.open(QIODevice::ReadWrite));
            QVERIFY(db.seek(db.size() / 4096 / 2 * 4096));
            // A few pages in a row, so some of the table's own are among them.
            QVERIFY(db.write(QByteArray(4 * 4096, '\xA5')) == 4 * 4096);
        }
        MainForm &f = w.fx.create();
        QTRY_VERIFY_WITH_TIMEOUT(w.session.practiceReady(), 10000);
        QCOMPARE(QDir(w.fx.path(QStringLiteral("inc/data")))
                     .entryList({QStringLiteral("history.db.corrupt-*")}, QDir::Files)
                     .size(),
                 1);
        click(f.JS1);
        answer(f, expectedAnswer(f));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(w.rows().size(), 1);
    }

    void missedFactComesBackWithItsOwnPicture() {
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        {
            Store s(w.db());
            Entry e;
            e.time = QDateTime::currentDateTime();
            e.kind = 1;
            e.operands = {1, 2, 2};
            e.answer = QStringLiteral("4");
            e.outcome = Outcome::Wrong;
            QVERIFY(s.record(e));
            e.operands = {0, 0};
            e.outcome = Outcome::Right;
            QVERIFY(s.record(e));
            QVERIFY(s.record(e));
        }
        w.fx.random = std::make_shared<sumwick::engine::FixedRandom>(std::vector<float>{0.5f});
        MainForm &f = w.fx.create();
        f.JSFW.setText(QStringLiteral("4"));
        w.fx.second = 10; // would give two operands

        // Switched off (no file): drawn as always.
        click(f.JS1);
        QCOMPARE(shownOperands(f), (QList<int>{2, 2}));

        QVERIFY(writePracticeSwitch(parentsPath(w.fx.dir.path()), true));
        // The rows are read on a worker, so this click does not wait for them: still drawn.
        click(f.JS1);
        QCOMPARE(shownOperands(f), (QList<int>{2, 2}));
        QTRY_VERIFY(w.session.practiceReady());
        click(f.JS1);
        QCOMPARE(f.pictureName(), QStringLiteral("103"));
        QCOMPARE(shownOperands(f), (QList<int>{1, 2, 2}));
        QVERIFY(f.JSText[2].Visible());
        QVERIFY(f.JSType[1].Visible());
        answer(f, QStringLiteral("5"));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));
        const Entry last = w.rows().last();
        QCOMPARE(last.operands, (QList<int>{1, 2, 2}));
        QVERIFY(last.missedFact);

        // Not due again yet: the next question is drawn, in the second's layout.
        click(f.NextBtn);
        QCOMPARE(f.pictureName(), QStringLiteral("102"));
        QCOMPARE(shownOperands(f), (QList<int>{2, 2}));
    }

    // A missed 加减混合 question comes back inside the set as the child saw it: 7 + 5 − 3, its
    // signs shown and judged as they were.
    void missedMixedQuestionComesBackWithItsSigns() {
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        w.fx.write(QStringLiteral("inc/data/practiceset.ini"),
                   "kinds=+\r\noperands=1-9\r\nresults=0-20\r\nterms=3\r\nchain=mixed\r\n");
        {
            Store s(w.db());
            Entry e;
            e.time = QDateTime::currentDateTime();
            e.kind = 1;
            e.operands = {7, 5, 3};
            e.signs = QStringLiteral("+-");
            e.answer = QStringLiteral("15");
            e.outcome = Outcome::Wrong;
            QVERIFY(s.record(e));
            e.operands = {1, 1, 1};
            e.outcome = Outcome::Right;
            QVERIFY(s.record(e));
            QVERIFY(s.record(e));
        }
        QVERIFY(writePracticeSwitch(parentsPath(w.fx.dir.path()), true));
        MainForm &f = w.fx.create();
        QTRY_VERIFY(w.session.practiceReady());
        click(f.JS1);
        QCOMPARE(shownOperands(f), (QList<int>{7, 5, 3}));
        QCOMPARE(f.JSType[0].Caption(), QStringLiteral("+"));
        QCOMPARE(f.JSType[1].Caption(), QStringLiteral("-"));
        answer(f, QStringLiteral("9"));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        const Entry last = w.rows().last();
        QCOMPARE(last.signs, QStringLiteral("+-"));
        QVERIFY(last.missedFact);
    }

    // 智能练习 off (the switch missing, or 0): the questions are exactly those the window drew
    // before it existed, draw for draw from the same random stream.
    void adaptiveOffDrawsAsAlways_data() {
        QTest::addColumn<QByteArray>("parents");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("switched off") << QByteArray("practice=0\r\nadaptive=0\r\n");
    }
    void adaptiveOffDrawsAsAlways() {
        QFETCH(QByteArray, parents);
        const auto play = [](FormFixture &fx) {
            fx.random = std::make_shared<sumwick::engine::SeededRandom>(7);
            MainForm &f = fx.create();
            f.JSFW.setText(QStringLiteral("9"));
            QList<QList<int>> asked;
            for (int i = 0; i < 40; ++i) {
                fx.second = i; // two operands and three in turn
                click(i % 2 ? f.JS3 : f.JS2);
                asked << shownOperands(f);
                answer(f, expectedAnswer(f));
            }
            return asked;
        };
        FormFixture bare;
        const QList<QList<int>> before = play(bare);
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        if (!parents.isEmpty())
            w.fx.write(QStringLiteral("inc/data/parents.ini"), parents);
        QCOMPARE(play(w.fx), before);
        QCOMPARE(w.rows().size(), 40);
    }

    // 智能练习 on: multiplication at range 9 asks from the 口诀, two numbers, never the same fact
    // within 10 questions, and every answer still leaves its row.
    void adaptiveOnAsksFromTheRecord() {
        Wired w;
        QVERIFY(QDir().mkpath(w.fx.path(QStringLiteral("inc/data"))));
        w.fx.write(QStringLiteral("inc/data/parents.ini"), "adaptive=1\r\n");
        MainForm &f = w.fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        QTRY_VERIFY(w.session.schedulerReady());
        QList<QPair<int, int>> facts;
        for (int i = 0; i < 30; ++i) {
            w.fx.second = 1; // the plain draw would show three numbers
            click(f.JS3);
            // The first question comes after a typing warm-up, which leaves no row.
            const QWidget *warmUp = f.findChild<QWidget *>(QStringLiteral("warmUp"));
            QCOMPARE(warmUp && warmUp->isVisible(), i == 0);
            finishWarmUp(f);
            QCOMPARE(f.pictureName(), QStringLiteral("102"));
            const QList<int> ops = shownOperands(f);
            QVERIFY(ops[0] >= 1 && ops[0] <= 9 && ops[1] >= 1 && ops[1] <= 9);
            const QPair<int, int> fact{qMin(ops[0], ops[1]), qMax(ops[0], ops[1])};
            QVERIFY2(!facts.mid(qMax(0, facts.size() - 9)).contains(fact),
                     qPrintable(QStringLiteral("%1 x %2 again").arg(fact.first).arg(fact.second)));
            facts << fact;
            answer(f, expectedAnswer(f));
            QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        }
        QCOMPARE(w.rows().size(), 30);
        QCOMPARE(w.session.scheduler()->answered(), 30);
        // The record after the session equals the one built again from the rows.
        QList<sumwick::engine::Answered> answered;
        for (const Entry &e : w.rows())
            answered << sumwick::engine::Answered{e, e.time};
        QCOMPARE(sumwick::engine::Scheduler::replay(answered).rhymeTally(),
                 w.session.scheduler()->rhymeTally());
    }

    // The day is the session's clock's: the light fills with the day's practice toward the
    // parents' 10 minutes, the word comes at the outcome that reaches them, the rows carry the
    // clock's time, and the next morning starts empty.
    void dayLightFollowsTheSessionsClock() {
        using namespace sumwick::engine;
        ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
        sumwick::app::Session session(clock);
        sumwick::app::SessionHooks hooks{session};
        FormFixture fx;
        fx.hooks.over = &hooks;
        session.setDataRoot(fx.dir.path());
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/parents.ini"), "adaptive=1\r\n");
        MainForm &f = fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        QTRY_VERIFY(session.schedulerReady());
        const auto practise = [&](int answers) { // half a minute each
            for (int i = 0; i < answers; ++i) {
                Answer a = answerOf(*makeQuestion(Kind::Addition, {3, 4}, {QLatin1Char('+')}, 0));
                a.outcome = Outcome::Right;
                a.answer = QStringLiteral("7");
                a.ms = 30000;
                session.record(a);
                clock.advance(40000);
            }
        };
        const auto bar = [&] {
            auto *b = f.findChild<sumwick::form::DayLightBar *>(QStringLiteral("dayLight"));
            return b && b->isVisible() ? b->share() : -1.0;
        };
        const auto word = [&] {
            auto *w = f.findChild<QWidget *>(QStringLiteral("goalReached"));
            return w && w->isVisible();
        };

        practise(19);
        click(f.JS1);
        finishWarmUp(f);
        QCOMPARE(bar(), 0.95);
        answer(f, expectedAnswer(f));
        QVERIFY(!word());
        QCOMPARE(rowsOf(fx).last().time, clock.now());
        QVERIFY(!session.goalReached());

        practise(1);
        click(f.NextBtn);
        QCOMPARE(bar(), 1.0);
        answer(f, expectedAnswer(f));
        QVERIFY(word());
        QVERIFY(session.goalReached());

        clock.advance(14 * 3600 * 1000); // the next morning
        click(f.NextBtn);
        QCOMPARE(bar(), 0.0);
        QVERIFY(!word());
        QVERIFY(!session.goalReached());
        answer(f, expectedAnswer(f));
        QCOMPARE(rowsOf(fx).last().time.date(), QDate(2026, 3, 3));
    }

    // Child 2 plays on its own settings, counter, switch and rows; child 1's stay as they are.
    void secondChildPlaysOnItsOwnFiles() {
        Wired w;
        const QString root = w.fx.dir.path();
        QVERIFY(sumwick::storage::addChild(root, QStringLiteral("Mia"), 3));
        w.fx.write(QStringLiteral("inc/data/mylevel.ini"), " 41 \r\n");
        w.fx.write(QStringLiteral("inc/data/config.ini"), "9,3\r\n");
        w.fx.write(QStringLiteral("inc/children/2/config.ini"), "5,8\r\n");
        {
            // Child 1 has a missed fact due, and the switch on; child 2's switch is on too.
            Store s(w.db());
            Entry e;
            e.time = QDateTime::currentDateTime();
            e.operands = {1, 2, 2};
            e.answer = QStringLiteral("4");
            QVERIFY(s.record(e));
            e.operands = {0, 0};
            e.outcome = Outcome::Right;
            QVERIFY(s.record(e));
            QVERIFY(s.record(e));
        }
        QVERIFY(writePracticeSwitch(parentsPath(root, 1), true));
        QVERIFY(writePracticeSwitch(parentsPath(root, 2), true));
        w.session.setChild(2, true);
        w.fx.adjust = [](sumwick::form::FormEnv &e) { e.child = 2; };
        MainForm &f = w.fx.create();
        QCOMPARE(f.JSFW.Text(), QStringLiteral("5"));
        QCOMPARE(f.JSSJ.Text(), QStringLiteral("8"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));

        w.fx.second = 10; // two operands, unless child 1's fact came back
        click(f.JS1);
        QCOMPARE(f.pictureName(), QStringLiteral("102"));
        answer(f, expectedAnswer(f));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));
        QCOMPARE(w.fx.bytes(QStringLiteral("inc/children/2/mylevel.ini")), QByteArray(" 1 \r\n"));
        QCOMPARE(w.fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray(" 41 \r\n"));
        const Entry last = w.rows().last();
        QCOMPARE(last.child, 2);
        QCOMPARE(last.range, 5);
        QCOMPARE(last.limit, 8);

        f.JSFW.setText(QStringLiteral("6"));
        f.AutoSave_Timer();
        QVERIFY(w.fx.bytes(QStringLiteral("inc/children/2/config.ini")).startsWith("6,8"));
        QCOMPARE(w.fx.bytes(QStringLiteral("inc/data/config.ini")), QByteArray("9,3\r\n"));
    }
};

QTEST_MAIN(TestFormHistory)
#include "tst_formhistory.moc"
