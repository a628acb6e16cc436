#include "sumwick/engine/scheduler.h"

#include <QSet>
#include <QTest>

using namespace sumwick::engine;

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Grade)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Scope)
Q_DECLARE_METATYPE(Question)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(FactKey)
using AnswerOf = QHash<FactKey, std::pair<Outcome, qint64>>;
Q_DECLARE_METATYPE(AnswerOf)

namespace {

const QDateTime kMorning(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);

Question question(Kind kind, QList<int> operands)
{
    auto q = makeQuestion(kind, operands, kindSigns(kind, int(operands.size())), 0);
    Q_ASSERT(q);
    return *q;
}

Answer answer(const Question &q, Outcome outcome, qint64 ms)
{
    Answer a = answerOf(q);
    a.outcome = outcome;
    a.ms = ms;
    if (outcome != Outcome::Timeout)
        a.answer = QString::number(outcome == Outcome::Right ? q.answer : q.answer + 1);
    return a;
}

FactKey rhyme(int x, int y)
{
    return FactKey{FactGroup::Products, Track::Fact, false, qint16(std::min(x, y)), qint16(std::max(x, y))};
}

PracticeSet factorRange(int lo, int hi)
{
    PracticeSet s;
    s.kinds = {false, false, true, true};
    s.byRange = true;
    s.factorMin = lo;
    s.factorMax = hi;
    return s;
}

// The numbers of a question as the game's plain draw gives them, for comparing sets.
QList<int> numbers(const Question &q) { return q.operands; }

} // namespace

class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void grading_data();
    void grading();
    void factAndInverseShareState_data();
    void factAndInverseShareState();
    void gainOrder();
    void noFactWithinTenQuestions();
    void missedFactComesBackAfterTwo();
    void placement_data();
    void placement();
    void newFactsADay_data();
    void newFactsADay();
    void dailyLimit();
    void trivialFactsRetireAndAreCheckedWeekly();
    void replayEqualsLive();
    void plainCandidatesAreTheGamesDraw_data();
    void plainCandidatesAreTheGamesDraw();
    void setCandidatesObeyTheSet_data();
    void setCandidatesObeyTheSet();
    void talliesAndDailyGoal();
    void parentsGoal_data();
    void parentsGoal();
    void warmUpEveryHundredAnswers_data();
    void warmUpEveryHundredAnswers();
    void fsrsForecast();
};

void TestScheduler::grading_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("typing");
    QTest::addColumn<Grade>("expected");
    QTest::newRow("1 ms inside") << Outcome::Right << 2999 << 0 << Grade::Fluent;
    QTest::newRow("at the fluency time") << Outcome::Right << 3000 << 0 << Grade::Fluent;
    QTest::newRow("1 ms over") << Outcome::Right << 3001 << 0 << Grade::Slow;
    QTest::newRow("typing time added") << Outcome::Right << 3800 << 800 << Grade::Fluent;
    QTest::newRow("1 ms over with typing") << Outcome::Right << 3801 << 800 << Grade::Slow;
    QTest::newRow("wrong, however quick") << Outcome::Wrong << 900 << 0 << Grade::Miss;
    QTest::newRow("time-out") << Outcome::Timeout << 20000 << 0 << Grade::Miss;
    QTest::newRow("time-out with typing") << Outcome::Timeout << 2000 << 800 << Grade::Miss;
}

void TestScheduler::grading()
{
    QFETCH(Outcome, outcome);
    QFETCH(int, ms);
    QFETCH(int, typing);
    QFETCH(Grade, expected);
    const Answer a = answer(question(Kind::Multiplication, {3, 7}), outcome, ms);
    QCOMPARE(grade(a, 3000, typing), expected);
    SchedulerSettings settings;
    settings.typingMs = typing;
    QCOMPARE(Scheduler(settings).gradeOf(a), expected);
}

void TestScheduler::factAndInverseShareState_data()
{
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Question>("neighbour");
    QTest::newRow("口诀 3 × 7") << QList<Question>{question(Kind::Multiplication, {3, 7}),
                                                   question(Kind::Multiplication, {7, 3}),
                                                   question(Kind::Division, {21, 7}),
                                                   question(Kind::Division, {21, 3})}
                                << QStringLiteral("3 × 7") << question(Kind::Multiplication, {3, 8});
    QTest::newRow("family 5 + 8") << QList<Question>{question(Kind::Addition, {8, 5}),
                                                     question(Kind::Addition, {5, 8}),
                                                     question(Kind::Subtraction, {13, 5}),
                                                     question(Kind::Subtraction, {13, 8})}
                                  << QStringLiteral("5 + 8") << question(Kind::Subtraction, {13, 4});
    QTest::newRow("units 7 + 8, carrying") << QList<Question>{question(Kind::Addition, {47, 38}),
                                                              question(Kind::Addition, {27, 68}),
                                                              question(Kind::Subtraction, {85, 38})}
                                           << QStringLiteral("个位 7 + 8（进位或退位）")
                                           << question(Kind::Addition, {47, 32});
    QTest::newRow("连加 within 20, carrying") << QList<Question>{question(Kind::Addition, {7, 5, 3}),
                                                                question(Kind::Addition, {2, 9, 6})}
                                              << QStringLiteral("连加（20以内，进位或退位）")
                                              << question(Kind::Addition, {7, 1, 1});
}

void TestScheduler::factAndInverseShareState()
{
    QFETCH(QList<Question>, questions);
    QFETCH(QString, text);
    QFETCH(Question, neighbour);
    Scheduler s;
    QDateTime when = kMorning;
    for (const Question &q : questions) {
        s.add(answer(q, Outcome::Right, 4000), when);
        when = when.addSecs(10);
    }
    const auto key = factKeyOf(questions.first());
    QVERIFY(key);
    QCOMPARE(factText(*key), text);
    for (const Question &q : questions)
        QCOMPARE(factKeyOf(q), key);
    QCOMPARE(s.state(*key)->seen, int(questions.size()));
    QCOMPARE(s.facts(when).size(), 1);
    QVERIFY(factKeyOf(neighbour) != key);
}

// A child answering every fact the same way each time: right in `ms`, or as `outcome`.
struct Child {
    AnswerOf answers;
    qint64 otherwise = 1500;
    Answer on(const Question &q) const
    {
        const auto it = answers.constFind(*factKeyOf(q));
        return it == answers.cend() ? answer(q, Outcome::Right, otherwise)
                                    : answer(q, it->first, it->second);
    }
};

void TestScheduler::gainOrder()
{
    // All three known at the placement: 3 × 3 right but slow, 3 × 4 fluent five days ago,
    // 4 × 4 fluent a minute ago. Window off, so the gain alone decides.
    SchedulerSettings settings;
    settings.window = 0;
    Scheduler s(settings);
    const QDateTime day5 = kMorning.addDays(5);
    s.add(answer(question(Kind::Multiplication, {3, 4}), Outcome::Right, 2000), kMorning);
    s.add(answer(question(Kind::Multiplication, {3, 3}), Outcome::Right, 5000), day5);
    s.add(answer(question(Kind::Multiplication, {4, 4}), Outcome::Right, 2000), day5);
    SeededRandom rng(1);
    const Scope small = Scope::ofSet(Kind::Multiplication, factorRange(3, 4));
    const QDateTime now = day5.addSecs(60);
    QCOMPARE(factKeyOf(*s.next(small, now, rng)), rhyme(3, 3));
    // Once it is fluent too, the one most likely forgotten comes first.
    for (int i = 0; i < 3; ++i)
        s.add(answer(question(Kind::Multiplication, {3, 3}), Outcome::Right, 1500), now);
    QCOMPARE(factKeyOf(*s.next(small, now.addSecs(5), rng)), rhyme(3, 4));
}

void TestScheduler::noFactWithinTenQuestions()
{
    // A child who answers everything right, the bigger facts slowly, over three days.
    Scheduler s;
    SeededRandom rng(7);
    const Scope scope = Scope::plain(Kind::Multiplication, 9);
    QList<FactKey> asked;
    for (int i = 0; i < 600; ++i) {
        const QDateTime now = kMorning.addDays(i / 200).addSecs(6 * (i % 200));
        const auto q = s.next(scope, now, rng);
        QVERIFY(q);
        const FactKey key = *factKeyOf(*q);
        // Only a fact brought in today is asked back sooner: 3 and 10 questions later.
        const auto st = s.state(key);
        const bool rehearsed = st && st->introducedOn == now.date();
        const qsizetype from = std::max<qsizetype>(0, asked.size() - (rehearsed ? 3 : 10));
        QVERIFY2(!asked.mid(from).contains(key), qPrintable(QStringLiteral("%1 at question %2")
                                                              .arg(factText(key)).arg(i)));
        asked << key;
        s.add(answer(*q, Outcome::Right, 800 * (key.x + key.y)), now);
    }
    QVERIFY(QSet<FactKey>(asked.cbegin(), asked.cend()).size() > 20);
}

void TestScheduler::missedFactComesBackAfterTwo()
{
    Scheduler s;
    SeededRandom rng(3);
    const Scope scope = Scope::plain(Kind::Multiplication, 9);
    QDateTime now = kMorning;
    const Question missed = question(Kind::Division, {8, 2}); // 2 × 4, as a division
    // Known at the placement, missed later.
    s.add(answer(missed, Outcome::Right, 1500), now);
    s.add(answer(missed, Outcome::Timeout, 20000), now);
    for (int i = 0; i < 2; ++i) {
        now = now.addSecs(5);
        const auto q = s.next(scope, now, rng);
        QVERIFY(factKeyOf(*q) != factKeyOf(missed));
        s.add(answer(*q, Outcome::Right, 2000), now);
    }
    // The fact, not the question: asked for multiplication it comes back as 2 × 4 or 4 × 2.
    const auto back = s.next(scope, now, rng);
    QCOMPARE(factKeyOf(*back), rhyme(2, 4));
    QCOMPARE(back->kind, Kind::Multiplication);
    // Asked for division within range, the very question comes back.
    QCOMPARE(*s.next(Scope::plain(Kind::Division, 9), now, rng), missed);
    s.add(answer(*back, Outcome::Right, 2500), now);
    const auto after = s.next(scope, now, rng);
    QVERIFY(factKeyOf(*after) != rhyme(2, 4));
}

void TestScheduler::placement_data()
{
    QTest::addColumn<AnswerOf>("answers");
    QTest::addColumn<QList<FactKey>>("asked");   // the placement's questions, in order
    QTest::addColumn<QList<FactKey>>("waiting"); // what it leaves to bring in later

    const QList<FactKey> all{rhyme(1, 1), rhyme(1, 2), rhyme(2, 2), rhyme(1, 3), rhyme(2, 3),
                             rhyme(3, 3), rhyme(1, 4), rhyme(2, 4), rhyme(3, 4), rhyme(4, 4)};
    using A = AnswerOf;
    const auto without = [&](QList<FactKey> keys) {
        QList<FactKey> rest = all;
        for (const FactKey &k : keys)
            rest.removeOne(k);
        return rest;
    };
    QTest::newRow("knows them all: each once, easiest first") << A{} << all << QList<FactKey>{};
    QTest::newRow("one not known: the row goes on")
        << A{{rhyme(2, 4), {Outcome::Wrong, 4000}}} << all << QList<FactKey>{rhyme(2, 4)};
    QTest::newRow("two not known: the row stops")
        << A{{rhyme(2, 4), {Outcome::Wrong, 4000}}, {rhyme(3, 4), {Outcome::Timeout, 20000}}}
        << without({rhyme(4, 4)}) << QList<FactKey>{rhyme(2, 4), rhyme(3, 4), rhyme(4, 4)};
    QTest::newRow("counted out within twice the time is known")
        << A{{rhyme(2, 4), {Outcome::Right, 6000}}, {rhyme(3, 4), {Outcome::Right, 6000}}}
        << all << QList<FactKey>{};
    QTest::newRow("slower than that is not")
        << A{{rhyme(2, 4), {Outcome::Right, 6001}}, {rhyme(3, 4), {Outcome::Right, 9000}}}
        << without({rhyme(4, 4)}) << QList<FactKey>{rhyme(2, 4), rhyme(3, 4), rhyme(4, 4)};
    QTest::newRow("×1 facts are asked in a stopped row")
        << A{{rhyme(2, 2), {Outcome::Wrong, 3000}}, {rhyme(2, 3), {Outcome::Wrong, 3000}},
             {rhyme(3, 3), {Outcome::Wrong, 3000}}}
        << all << QList<FactKey>{rhyme(2, 2), rhyme(2, 3), rhyme(3, 3)};
}

void TestScheduler::placement()
{
    QFETCH(AnswerOf, answers);
    QFETCH(QList<FactKey>, asked);
    QFETCH(QList<FactKey>, waiting);
    Child child{answers};
    Scheduler s;
    SeededRandom rng(5);
    const Scope scope = Scope::ofSet(Kind::Multiplication, factorRange(1, 4));
    QList<FactKey> seen;
    QDateTime now = kMorning;
    for (int i = 0; i < asked.size(); ++i, now = now.addSecs(5)) {
        const auto step = s.nextStep(scope, now, rng);
        QVERIFY(step && !step->showAnswerFirst);
        seen << *factKeyOf(step->question);
        s.add(child.on(step->question), now);
    }
    QCOMPARE(seen, asked);
    QList<FactKey> left;
    for (const FactKey &k : s.factsOf(scope)) {
        const auto st = s.state(k);
        if (!st || !st->introduced)
            left << k;
    }
    QCOMPARE(left, waiting);
    // The placement over, what comes next is one that was known, or one brought in shown
    // with its answer.
    const auto step = s.nextStep(scope, now, rng);
    QVERIFY(step);
    QCOMPARE(step->showAnswerFirst, waiting.contains(*factKeyOf(step->question)));
}

void TestScheduler::newFactsADay_data()
{
    QTest::addColumn<int>("newPerDay");
    QTest::newRow("the default 4") << 4;
    QTest::newRow("1 a day") << 1;
    QTest::newRow("8 a day") << 8;
}

void TestScheduler::newFactsADay()
{
    // A child who knows no fact past the ×2 row: the placement leaves most of the 口诀
    // waiting; then at most newPerDay come in a day, each shown with its answer first,
    // asked at once, and again 3 and 10 questions later.
    QFETCH(int, newPerDay);
    SchedulerSettings settings;
    settings.newPerDay = newPerDay;
    Scheduler s(settings);
    SeededRandom rng(11);
    const Scope scope = Scope::plain(Kind::Multiplication, 9);
    QHash<FactKey, QList<int>> askedAt; // the question numbers of each fact brought in
    const auto waitingNow = [&] {
        int n = 0;
        for (const FactKey &k : s.factsOf(scope))
            n += isTrivial(k) || (s.state(k) && s.state(k)->introduced) ? 0 : 1;
        return n;
    };
    for (int day = 0; day < 4; ++day) {
        const int waitingAtStart = waitingNow();
        QList<FactKey> shown;
        for (int i = 0; i < 150; ++i) {
            const QDateTime now = kMorning.addDays(day).addSecs(6 * i);
            const auto step = s.nextStep(scope, now, rng);
            QVERIFY(step);
            const FactKey key = *factKeyOf(step->question);
            if (step->showAnswerFirst) {
                QVERIFY2(!shown.contains(key), qPrintable(factText(key)));
                shown << key;
            }
            if (shown.contains(key))
                askedAt[key] << i;
            // Not known before it was shown; known from then on.
            const auto st = s.state(key);
            const bool knownNow = key.x <= 2 || (st && st->introduced) || step->showAnswerFirst;
            s.add(answer(step->question, Outcome::Right, knownNow ? 1500 : 9000), now);
        }
        if (day == 0)
            QVERIFY(waitingNow() > 2 * newPerDay);
        QVERIFY2(shown.size() <= newPerDay, qPrintable(QString::number(shown.size())));
        if (day > 0)
            QCOMPARE(shown.size(), std::min(newPerDay, waitingAtStart));
        for (const FactKey &k : shown) {
            const QList<int> at = askedAt.value(k);
            if (at.first() > 150 - 20)
                continue; // the day ended before its rehearsals
            QVERIFY(at.size() >= 3);
            // Shown and asked at once, then 3 other questions later, then at the latest 10
            // after that (sooner when the few facts known leave nothing else).
            QCOMPARE(at[1] - at[0], 4);
            QVERIFY(at[2] - at[1] <= 11);
        }
        askedAt.clear();
    }
}

void TestScheduler::dailyLimit()
{
    // A child slow on everything past the 5s: the slow facts pull, but none is asked more
    // than maxPerDay times a day, however long the day.
    SchedulerSettings settings;
    Scheduler s(settings);
    SeededRandom rng(13);
    const Scope scope = Scope::plain(Kind::Multiplication, 9);
    for (int day = 0; day < 3; ++day) {
        QHash<FactKey, int> count;
        for (int i = 0; i < 400; ++i) {
            const QDateTime now = kMorning.addDays(day).addSecs(5 * i);
            const auto q = s.next(scope, now, rng);
            QVERIFY(q);
            const FactKey key = *factKeyOf(*q);
            ++count[key];
            s.add(answer(*q, Outcome::Right, key.y > 5 ? 7000 : 1500), now);
        }
        int most = 0;
        for (int n : std::as_const(count))
            most = std::max(most, n);
        QCOMPARE(most, settings.maxPerDay); // reached with 400 answers, never passed
    }
}

void TestScheduler::trivialFactsRetireAndAreCheckedWeekly()
{
    // The ×1 and ×9 tables: ×1 answered fluently, ×9 slowly.
    PracticeSet set;
    set.kinds = {false, false, true, false};
    set.tables = {false, true, false, false, false, false, false, false, false, true};
    const Scope scope = Scope::ofSet(Kind::Multiplication, set);
    Scheduler s;
    SeededRandom rng(5);
    const auto play = [&](const QDateTime &from, int count) {
        QList<FactKey> keys;
        for (int i = 0; i < count; ++i) {
            const QDateTime now = from.addSecs(10 * i);
            const auto q = s.next(scope, now, rng);
            keys << *factKeyOf(*q);
            s.add(answer(*q, Outcome::Right, isTrivial(keys.last()) ? 1500 : 6000), now);
        }
        return keys;
    };
    const QList<FactKey> first = play(kMorning, 40);
    for (int y = 1; y <= 9; ++y) {
        QCOMPARE(first.count(rhyme(1, y)), 1); // one fluent answer, then retired
        QVERIFY(s.isRetired(rhyme(1, y), kMorning.addDays(6)));
        QVERIFY(!s.view(rhyme(1, y), kMorning).due);
        QCOMPARE(s.view(rhyme(1, y), kMorning).nextReview, kMorning.date().addDays(7));
    }
    QVERIFY(!s.isRetired(rhyme(9, 9), kMorning)); // slow facts never retire
    for (const FactKey &k : play(kMorning.addDays(3), 40))
        QVERIFY2(!isTrivial(k), qPrintable(factText(k)));
    // A week on, every ×1 fact is checked once more.
    const QList<FactKey> week = play(kMorning.addDays(7).addSecs(3600), 60);
    for (int y = 1; y <= 9; ++y)
        QCOMPARE(week.count(rhyme(1, y)), 1);
}

void TestScheduler::replayEqualsLive()
{
    // Three days of all four kinds with slips and time-outs, then the history replayed.
    Scheduler live;
    SeededRandom rng(11);
    QList<Answered> history;
    for (int i = 0; i < 450; ++i) {
        const Kind kind = static_cast<Kind>(1 + i % 4);
        const QDateTime now = kMorning.addDays(i / 150).addSecs(7 * (i % 150));
        const auto q = live.next(Scope::plain(kind, 9, 2 + (i / 7) % 2), now, rng);
        QVERIFY(q);
        const Outcome outcome = i % 13 == 0 ? Outcome::Wrong : i % 17 == 0 ? Outcome::Timeout : Outcome::Right;
        const Answer a = answer(*q, outcome, outcome == Outcome::Timeout ? 20000 : 1000 + 37 * (i % 150));
        live.add(a, now);
        history.append({a, now});
    }
    const Scheduler replayed = Scheduler::replay(history);
    QVERIFY(replayed == live);
    QVERIFY(!(Scheduler::replay(history.mid(0, history.size() - 1)) == live));
    const QDateTime now = kMorning.addDays(3);
    for (int k = 1; k <= 4; ++k) {
        SeededRandom a(99), b(99);
        const Scope scope = Scope::plain(static_cast<Kind>(k), 9);
        QCOMPARE(replayed.next(scope, now, a), live.next(scope, now, b));
    }
    QCOMPARE(replayed.progress(kMorning.date().addDays(2)).answers, 150);
}

void TestScheduler::plainCandidatesAreTheGamesDraw_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("terms");
    for (int k = 1; k <= 4; ++k)
        for (int terms : {2, 3})
            QTest::addRow("kind %d, %d operands", k, terms) << static_cast<Kind>(k) << 6 << terms;
    QTest::newRow("addition past listing") << Kind::Addition << 900 << 3;
    QTest::newRow("division past listing") << Kind::Division << 999 << 2;
}

void TestScheduler::plainCandidatesAreTheGamesDraw()
{
    QFETCH(Kind, kind);
    QFETCH(int, range);
    QFETCH(int, terms);
    // What the game's own draw can show, found by drawing it many times.
    SeededRandom draws(2);
    QSet<QList<int>> game;
    for (int i = 0; i < 60000 && range < 10; ++i) {
        const Operands o = drawOperands(kind, range, draws);
        QList<int> ops{int(o.a), int(o.b)};
        if (terms == 3)
            ops << int(o.c);
        game.insert(ops);
    }
    Scheduler s;
    SeededRandom rng(4);
    const Scope scope = Scope::plain(kind, range, terms);
    QSet<QList<int>> asked;
    for (int i = 0; i < 1500; ++i) {
        const QDateTime now = kMorning.addSecs(5 * i);
        const auto q = s.next(scope, now, rng);
        QVERIFY(q);
        QCOMPARE(q->operands.size(), terms);
        QCOMPARE(q->blank, 0);
        QVERIFY(canAsk(*q, range));
        if (range < 10)
            QVERIFY2(game.contains(numbers(*q)), qPrintable(questionText(*q)));
        asked.insert(numbers(*q));
        s.add(answer(*q, Outcome::Right, 1000), now);
    }
    if (range >= 10)
        return;
    // Every fact the game could ask comes up.
    QSet<FactKey> gameFacts, askedFacts;
    for (const QList<int> &ops : game)
        gameFacts.insert(*factKeyOf(question(kind, ops)));
    for (const QList<int> &ops : asked)
        askedFacts.insert(*factKeyOf(question(kind, ops)));
    QCOMPARE(askedFacts, gameFacts);
}

void TestScheduler::setCandidatesObeyTheSet_data()
{
    QTest::addColumn<Scope>("scope");
    for (const PracticeSet &set : readyMadeSets())
        for (int k = 1; k <= 4; ++k)
            if (set.has(static_cast<Kind>(k)))
                QTest::addRow("%s, kind %d", qPrintable(set.name), k)
                    << Scope::ofSet(static_cast<Kind>(k), set);
    PracticeSet wide;
    wide.kinds = {true, false, false, false};
    wide.operandMax = 999;
    wide.resultMax = 2000;
    wide.terms = 3;
    wide.blank = BlankPlace::Operand;
    QTest::newRow("too wide to list") << Scope::ofSet(Kind::Addition, wide);
}

void TestScheduler::setCandidatesObeyTheSet()
{
    QFETCH(Scope, scope);
    Scheduler s;
    SeededRandom rng(8);
    QSet<FactKey> facts;
    for (int i = 0; i < 300; ++i) {
        const QDateTime now = kMorning.addSecs(5 * i);
        const auto q = s.next(scope, now, rng);
        QVERIFY(q);
        QVERIFY2(obeys(*q, *scope.set), qPrintable(questionText(*q)));
        facts.insert(*factKeyOf(*q));
        s.add(answer(*q, i % 9 ? Outcome::Right : Outcome::Wrong, 2500), now);
    }
    QVERIFY(facts.size() > 1);
}

void TestScheduler::talliesAndDailyGoal()
{
    Scheduler s;
    s.add(answer(question(Kind::Multiplication, {3, 7}), Outcome::Right, 2000), kMorning);
    s.add(answer(question(Kind::Division, {21, 3}), Outcome::Right, 2400), kMorning.addSecs(5));
    s.add(answer(question(Kind::Multiplication, {6, 8}), Outcome::Right, 5000), kMorning.addSecs(10));
    s.add(answer(question(Kind::Subtraction, {13, 8}), Outcome::Right, 1500), kMorning.addSecs(15));
    QCOMPARE(s.rhymeTally(), (Tally{1, 45}));
    QCOMPARE(s.tableTally(7), (Tally{1, 9}));
    QCOMPARE(s.tableTally(8), (Tally{0, 9}));
    QCOMPARE(s.familyTally(), (Tally{1, 121}));
    QVERIFY(s.view(rhyme(6, 8), kMorning).due);
    QVERIFY(!s.view(rhyme(3, 7), kMorning).due);
    // Weighted 2.2 s: due once a second a day has made up the 0.8 s to 3 s, 0.8 days on.
    QCOMPARE(s.view(rhyme(3, 7), kMorning).nextReview, kMorning.date().addDays(1));

    const QDate today = kMorning.date();
    QCOMPARE(s.progress(today), (DayProgress{today, 10900, 4, 3}));
    QCOMPARE(s.progress(today.addDays(1)), (DayProgress{today.addDays(1), 0, 0, 0}));
    QVERIFY(s.goalReached({DailyGoal::Measure::FluentAnswers, 3}, today));
    QVERIFY(!s.goalReached({DailyGoal::Measure::FluentAnswers, 4}, today));
    QVERIFY(!s.goalReached({DailyGoal::Measure::Minutes, 1}, today));
    s.add(answer(question(Kind::Addition, {9, 9}), Outcome::Right, 49100), kMorning.addSecs(80));
    QVERIFY(s.goalReached({DailyGoal::Measure::Minutes, 1}, today));
    QVERIFY(!s.goalReached({DailyGoal::Measure::Minutes, 1}, today.addDays(1)));
}

// parents.ini's goalanswers as the day's goal, and the light's share of it: N fluent answers,
// else ten minutes; the share never leaves 0..1 and is full exactly when the goal is reached.
void TestScheduler::parentsGoal_data()
{
    QTest::addColumn<int>("goalAnswers");
    QTest::addColumn<qint64>("practiceMs");
    QTest::addColumn<int>("fluent");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("reached");
    QTest::addRow("10 minutes, none yet") << 0 << qint64(0) << 0 << 0.0 << false;
    QTest::addRow("10 minutes, half") << 0 << qint64(300000) << 40 << 0.5 << false;
    QTest::addRow("10 minutes, a second short") << 0 << qint64(599000) << 0 << 599.0 / 600 << false;
    QTest::addRow("10 minutes, done") << 0 << qint64(600000) << 0 << 1.0 << true;
    QTest::addRow("10 minutes, beyond") << 0 << qint64(1500000) << 0 << 1.0 << true;
    QTest::addRow("a negative goal is 10 minutes") << -5 << qint64(600000) << 0 << 1.0 << true;
    QTest::addRow("20 fluent, 5") << 20 << qint64(900000) << 5 << 0.25 << false;
    QTest::addRow("20 fluent, 19") << 20 << qint64(0) << 19 << 0.95 << false;
    QTest::addRow("20 fluent, 20") << 20 << qint64(0) << 20 << 1.0 << true;
    QTest::addRow("1 fluent, 3") << 1 << qint64(0) << 3 << 1.0 << true;
}

void TestScheduler::parentsGoal()
{
    QFETCH(int, goalAnswers);
    QFETCH(qint64, practiceMs);
    QFETCH(int, fluent);
    QFETCH(double, share);
    QFETCH(bool, reached);
    const DailyGoal goal = dailyGoal(goalAnswers);
    const DayProgress day{kMorning.date(), practiceMs, fluent, fluent};
    QCOMPARE(goalShare(goal, day), share);
    QCOMPARE(goalShare(goal, day) >= 1.0, reached);
}

void TestScheduler::warmUpEveryHundredAnswers_data()
{
    QTest::addColumn<std::optional<qint64>>("measuredAt");
    QTest::addColumn<qint64>("answered");
    QTest::addColumn<bool>("due");
    QTest::addRow("first question of a session") << std::optional<qint64>() << qint64(0) << true;
    QTest::addRow("first, with a long record") << std::optional<qint64>() << qint64(5000) << true;
    QTest::addRow("just measured") << std::optional<qint64>(40) << qint64(40) << false;
    QTest::addRow("99 answers later") << std::optional<qint64>(40) << qint64(139) << false;
    QTest::addRow("100 answers later") << std::optional<qint64>(40) << qint64(140) << true;
    QTest::addRow("long after") << std::optional<qint64>(0) << qint64(350) << true;
}

void TestScheduler::warmUpEveryHundredAnswers()
{
    QFETCH(std::optional<qint64>, measuredAt);
    QFETCH(qint64, answered);
    QFETCH(bool, due);
    QCOMPARE(warmUpDue(measuredAt, answered), due);
}

void TestScheduler::fsrsForecast()
{
    // Stability is, by definition, the days until the chance of recall falls to 90 %.
    for (double st : {0.5, 2.3065, 40.0})
        QCOMPARE(fsrsRetrievability(st, st), 0.9);
    QCOMPARE(fsrsRetrievability(0, 3), 1.0);

    Scheduler s;
    const Question q37 = question(Kind::Multiplication, {3, 7});
    const Question q68 = question(Kind::Multiplication, {6, 8});
    s.add(answer(q37, Outcome::Right, 2000), kMorning);
    s.add(answer(q68, Outcome::Wrong, 4000), kMorning);
    // The published first-answer values: stability w2 (good) and w0 (again).
    QCOMPARE(s.state(rhyme(3, 7))->memory.stability, 2.3065);
    QCOMPARE(s.state(rhyme(3, 7))->memory.difficulty, 6.4133 - std::exp(2 * 0.8334) + 1);
    QCOMPARE(s.state(rhyme(6, 8))->memory.stability, 0.212);

    // Recalled fluently after three days the memory lasts longer; missed, shorter.
    Scheduler missed = s;
    s.add(answer(q37, Outcome::Right, 2000), kMorning.addDays(3));
    missed.add(answer(q37, Outcome::Timeout, 20000), kMorning.addDays(3));
    QVERIFY(s.state(rhyme(3, 7))->memory.stability > 2.3065 * 2);
    QVERIFY(missed.state(rhyme(3, 7))->memory.stability < 2.3065);

    // The forecast counts only facts fluent now, and falls with the days away.
    const QDateTime now = kMorning.addDays(3);
    QCOMPARE(s.rhymesKept(now, 0), 1.0);
    const double week = s.rhymesKept(now, 7), month = s.rhymesKept(now, 30);
    QVERIFY(week < 1.0 && month < week && month > 0);
    QCOMPARE(missed.rhymesKept(now, 7), 0.0);
}

QTEST_APPLESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
