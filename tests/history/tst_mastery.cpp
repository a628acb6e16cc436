#include "sumwick/history/mastery.h"

#include <QTest>

using namespace sumwick::history;

Q_DECLARE_METATYPE(Mastery)

namespace {

Brief answer(int kind, QList<int> ops, Outcome o, qint64 ms, QDate date = QDate(2026, 12, 1))
{
    return Brief{date, Fact{kind, std::move(ops)}, o, ms};
}

const FactRecord &cell(const MasteryGrid &g, int kind, int a, int b)
{
    if (kind == 3)
        return g.staircase.at(staircaseIndex(a, b));
    if (kind == 1)
        return g.addition.at(additionIndex(a, b));
    return g.subtraction.at(subtractionIndex(a, b));
}

} // namespace

class TestMastery : public QObject {
    Q_OBJECT

private slots:
    void gridShape()
    {
        const MasteryGrid g = makeMastery({});
        QCOMPARE(g.staircase.size(), 45);
        QCOMPARE(factText(g.staircase.first().fact), QStringLiteral("1 × 1"));
        QCOMPARE(factText(g.staircase.at(1).fact), QStringLiteral("1 × 2"));
        QCOMPARE(factText(g.staircase.at(2).fact), QStringLiteral("2 × 2"));
        QCOMPARE(factText(g.staircase.last().fact), QStringLiteral("9 × 9"));
        QCOMPARE(g.addition.size(), 231);
        QCOMPARE(g.subtraction.size(), 231);
        // Every cell sits where its index says, and is not asked yet.
        for (const auto *list : {&g.staircase, &g.addition, &g.subtraction}) {
            for (int i = 0; i < list->size(); ++i) {
                const FactRecord &r = list->at(i);
                const int a = r.fact.operands[0], b = r.fact.operands[1];
                const int at = r.fact.kind == 3 ? staircaseIndex(a, b)
                             : r.fact.kind == 1 ? additionIndex(a, b) : subtractionIndex(a, b);
                QCOMPARE(at, i);
                QCOMPARE(r.state, Mastery::NotAsked);
            }
        }
        QCOMPARE(staircaseIndex(7, 3), staircaseIndex(3, 7));
        QCOMPARE(staircaseIndex(0, 3), -1);
        QCOMPARE(staircaseIndex(3, 10), -1);
        QCOMPARE(additionIndex(12, 9), -1);
        QCOMPARE(subtractionIndex(3, 4), -1);
        QCOMPARE(subtractionIndex(21, 1), -1);
    }

    // The colour of a fact from its outcomes, oldest first.
    void states_data()
    {
        QTest::addColumn<QList<int>>("outcomes"); // 0 right, 1 wrong, 2 time-out
        QTest::addColumn<QList<int>>("ms");
        QTest::addColumn<Mastery>("state");
        QTest::addColumn<QList<int>>("typing"); // stored typing time per row; none: -1 each
        QTest::newRow("right and quick") << QList<int>{0} << QList<int>{2000} << Mastery::Quick << QList<int>{};
        QTest::newRow("quick at the limit") << QList<int>{0} << QList<int>{3000} << Mastery::Quick << QList<int>{};
        QTest::newRow("right but slow") << QList<int>{0} << QList<int>{3001} << Mastery::Slow << QList<int>{};
        QTest::newRow("wrong last") << QList<int>{0, 1} << QList<int>{1000, 1000} << Mastery::Missed << QList<int>{};
        QTest::newRow("time-out") << QList<int>{2} << QList<int>{20000} << Mastery::Missed << QList<int>{};
        QTest::newRow("miss two ago") << QList<int>{1, 0, 0} << QList<int>{1000, 1000, 1000} << Mastery::Missed << QList<int>{};
        QTest::newRow("miss three ago is past") << QList<int>{1, 0, 0, 0} << QList<int>{1000, 1000, 1000, 1000} << Mastery::Quick << QList<int>{};
        QTest::newRow("median of the last rights quick") << QList<int>{0, 0, 0} << QList<int>{9000, 2000, 2500} << Mastery::Quick << QList<int>{};
        QTest::newRow("median of the last rights slow") << QList<int>{0, 0, 0} << QList<int>{2000, 9000, 8000} << Mastery::Slow << QList<int>{};
        QTest::newRow("old slow rights forgotten") << QList<int>{0, 0, 0, 0, 0} << QList<int>{9000, 9000, 1000, 1000, 1000} << Mastery::Quick << QList<int>{};
        // A right answer within 3 s plus the typing time stored with it is quick, as the game
        // grades it; a row without one has 3 s.
        QTest::newRow("quick within its typing time") << QList<int>{0} << QList<int>{3400} << Mastery::Quick << QList<int>{400};
        QTest::newRow("slow past its typing time") << QList<int>{0} << QList<int>{3401} << Mastery::Slow << QList<int>{400};
        QTest::newRow("no typing time stored") << QList<int>{0} << QList<int>{3400} << Mastery::Slow << QList<int>{-1};
        QTest::newRow("each right with its own typing time")
            << QList<int>{0, 0, 0} << QList<int>{3500, 4000, 2000} << Mastery::Quick << QList<int>{600, 1200, -1};
        QTest::newRow("a slow day's typing time is not another's")
            << QList<int>{0, 0, 0} << QList<int>{3500, 3900, 3200} << Mastery::Slow << QList<int>{600, -1, -1};
    }
    void states()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(QList<int>, ms);
        QFETCH(Mastery, state);
        QFETCH(QList<int>, typing);
        for (int kind : {1, 2, 3}) {
            QList<Brief> rows;
            for (int i = 0; i < outcomes.size(); ++i) {
                rows << answer(kind, {8, 7}, Outcome(outcomes[i]), ms[i], QDate(2026, 12, 1).addDays(i));
                rows.last().typingMs = typing.value(i, -1);
            }
            // Other facts around it change nothing.
            rows.insert(0, answer(kind, {2, 1}, Outcome::Wrong, 100));
            rows << answer(kind, {2, 2}, Outcome::Right, 100);
            const MasteryGrid g = makeMastery(rows);
            const FactRecord &r = cell(g, kind, 8, 7);
            QCOMPARE(r.state, state);
            QCOMPARE(r.asked, outcomes.size());
            QCOMPARE(r.right, outcomes.count(0));
            QCOMPARE(r.missed, outcomes.size() - outcomes.count(0));
            QCOMPARE(r.lastAsked, QDate(2026, 12, 1).addDays(outcomes.size() - 1));
            QCOMPARE(r.recent.size(), std::min<int>(3, outcomes.size()));
            QCOMPARE(r.recent.last(), Outcome(outcomes.last()));
        }
    }

    void ordersAndWhatIsLeftOut()
    {
        const MasteryGrid g = makeMastery({
            answer(3, {7, 3}, Outcome::Right, 1000),
            answer(3, {3, 7}, Outcome::Wrong, 1000),
            answer(1, {5, 3}, Outcome::Right, 1000),
            // Not cells of the grid: three numbers, beyond 20, beyond the rhymes, division.
            answer(1, {5, 3, 1}, Outcome::Wrong, 1000),
            answer(1, {15, 6}, Outcome::Wrong, 1000),
            answer(2, {25, 6}, Outcome::Wrong, 1000),
            answer(3, {10, 3}, Outcome::Wrong, 1000),
            answer(3, {0, 3}, Outcome::Wrong, 1000),
            answer(4, {21, 3}, Outcome::Wrong, 1000),
        });
        // One rhyme for both orders, the later outcome deciding.
        QCOMPARE(cell(g, 3, 3, 7).asked, 2);
        QCOMPARE(cell(g, 3, 3, 7).state, Mastery::Missed);
        // Addition keeps its orders apart.
        QCOMPARE(cell(g, 1, 5, 3).state, Mastery::Quick);
        QCOMPARE(cell(g, 1, 3, 5).state, Mastery::NotAsked);
        int asked = 0;
        for (const auto *list : {&g.staircase, &g.addition, &g.subtraction})
            for (const FactRecord &r : *list)
                asked += r.asked;
        QCOMPARE(asked, 3);
    }
};

QTEST_GUILESS_MAIN(TestMastery)
#include "tst_mastery.moc"
