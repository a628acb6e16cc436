// The window with a practice set (练习单): blanks in every place, rounds, kinds left out,
// missed facts inside the set, and a set that allows nothing.

#include "formfixture.h"
#include "session.h"
#include "sessionhooks.h"

#include <QFrame>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

using sumwick::engine::Kind;
using sumwick::engine::Question;
using sumwick::engine::Answer;
using sumwick::engine::Choice;
using sumwick::engine::Outcome;
using sumwick::form::MainForm;

namespace {

// A chooser that starts the given questions in turn, as a practice set would draw them.
auto setQuestions(std::function<Question()> next, int roundLength = 0)
{
    // Every argument the window passes (kind, two ints and the random source) is ignored; each
    // call takes its question from next() alone, so the test decides exactly what appears. The
    // choice is marked as coming from the set and as underSet, and roundLength passes through
    // unchanged.
    return [next, roundLength](Kind, int, int, sumwick::engine::RandomSource &) {
        Choice c;
        c.source = Choice::Set;
        c.underSet = true;
        c.question = next();
        c.roundLength = roundLength;
        return c;
    };
}

Question question(Kind kind, QList<int> operands, QList<QChar> signs, int blank, int result)
{
    Question q;
    q.kind = kind;
    q.operands = operands;
    q.signs = signs;
    q.blank = blank;
    q.result = result;
    // The blank counts operands from 1, and 0 means the result. So question(Addition, {7, 5}, {+},
    // 1, 12) expects 7, and blank 0 on the same numbers expects 12.
    q.answer = blank == 0 ? result : operands.at(blank - 1);
    return q;
}

void typeAnswer(MainForm &f, const QString &text)
{
    // The text is set directly, without key events, so nothing is answered until the test clicks
    // JSBtn.
    f.JSResult.setText(text);
}

// The window's rectangle of a control, in twips.
QRect twips(const sumwick::form::Control &c)
{
    // The rectangle is built from the control's own Left/Top/Width/Height, in the same units as
    // the layout checks below. This lets a box's rectangle be tested against a card's centre.
    return QRect(c.Left(), c.Top(), c.Width(), c.Height());
}

} // namespace

// Registering Question with the meta-type system lets addColumn and QFETCH carry whole questions
// through the data table.
Q_DECLARE_METATYPE(Question)

class TestPracticeForm : public QObject {
    Q_OBJECT

private slots:
    void blankInEachPlace_data()
    {
        QTest::addColumn<Question>("q");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        // For n operands the list holds n captions, then the n-1 signs, then the result. The
        // hidden number's caption is empty.
        QTest::addColumn<QStringList>("shown"); // the operands' captions, signs, then result
        // The questions carry these sign characters, while the rows below expect the window to
        // show "x" and "/" for the last two.
        const QChar plus('+'), minus('-'), times(0x00D7), divide(0x00F7);
        const Question result = question(Kind::Addition, {7, 5}, {plus}, 0, 12);
        const Question first = question(Kind::Addition, {7, 5}, {plus}, 1, 12);
        const Question second = question(Kind::Multiplication, {8, 7}, {times}, 2, 56);
        // 10 - 4 + 3 = 9, and with the blank on the third operand the expected answer is 3.
        const Question third = question(Kind::Subtraction, {10, 4, 3}, {minus, plus}, 3, 9);
        const Question division = question(Kind::Division, {56, 7}, {divide}, 1, 8);
        QTest::newRow("result right") << result << "12" << true << QStringList{"7", "5", "+", ""};
        QTest::newRow("result wrong") << result << "7" << false << QStringList{"7", "5", "+", ""};
        // "07" is taken as 7, so a leading zero still counts as right. The next row types the
        // result, 12, into the first blank, which counts as wrong.
        QTest::newRow("first right") << first << "07" << true << QStringList{"", "5", "+", "12"};
        QTest::newRow("first wrong: the result") << first << "12" << false
                                                  << QStringList{"", "5", "+", "12"};
        QTest::newRow("second right") << second << "7" << true << QStringList{"8", "", "x", "56"};
        QTest::newRow("second wrong") << second << "56" << false << QStringList{"8", "", "x", "56"};
        QTest::newRow("mixed signs, third right") << third << "3" << true
                                                  << QStringList{"10", "4", "", "-", "+", "9"};
        QTest::newRow("mixed signs, third wrong") << third << "17" << false
                                                  << QStringList{"10", "4", "", "-", "+", "9"};
        QTest::newRow("division, dividend right") << division << "56" << true
                                                  << QStringList{"", "7", "/", "8"};
    }

    void blankInEachPlace()
    {
        QFETCH(Question, q);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(QStringList, shown);
        FormFixture fx;
        QList<Answer> seen;
        fx.hooks.set.choose = setQuestions([q] { return q; });
        fx.hooks.set.outcomeShown = [&](const Answer &s) { seen << s; };
        MainForm &f = fx.create();
        // The kind decides the button: addition uses JS1, subtraction JS2, multiplication JS3, and
        // anything else JS4.
        click(q.kind == Kind::Addition ? f.JS1 : q.kind == Kind::Subtraction ? f.JS2
                                       : q.kind == Kind::Multiplication   ? f.JS3
                                                                           : f.JS4);
        const int n = int(q.operands.size());
        for (int i = 0; i < n; ++i) {
            QVERIFY(f.JSText[i].Visible());
            QCOMPARE(f.JSText[i].Caption(), shown.at(i));
        }
        for (int i = 0; i < n - 1; ++i)
            QCOMPARE(f.JSType[i].Caption(), shown.at(n + i));
        // When the result is the blank, the answer box stays in its usual place (Top 5000) and
        // SetResult stays hidden.
        if (q.blank == 0) {
            QVERIFY(!f.SetResult.Visible());
            QCOMPARE(f.JSResult.Top(), 5000);
        } else {
            // The box stands over the missing number; the result where the box usually is.
            const QRect gap = twips(f.JSText[q.blank - 1]);
            // Otherwise the box is moved so that it covers the centre of the missing operand's
            // card. SetResult then takes over the box's usual height and shows "= " with the
            // result.
            QVERIFY(twips(f.JSResult).contains(gap.center()));
            QVERIFY(f.SetResult.Visible());
            QCOMPARE(f.SetResult.Caption(), QStringLiteral("= ") + shown.last());
            QCOMPARE(f.SetResult.Top(), 5000);
        }
        typeAnswer(f, typed);
        click(f.JSBtn);
        // Picture "105" marks a right outcome and "106" a wrong one. Starting from 0, one right
        // answer raises MyLevel to 1.
        QCOMPARE(f.ResultTip.pictureName(), right ? QStringLiteral("105") : QStringLiteral("106"));
        QCOMPARE(f.MyLevel.Text(), right ? QStringLiteral("1") : QStringLiteral("0"));
        // The outcomeShown hook runs once per answered question. It hands on the same blank index
        // and operands the question had.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].blank, q.blank);
        QCOMPARE(seen[0].operands, q.operands);
        QCOMPARE(seen[0].outcome, right ? Outcome::Right : Outcome::Wrong);
    }

    void roundEndsWithItsSummary()
    {
        FormFixture fx;
        const QChar plus('+');
        // The round length is 2, so the summary is due after the second answer. The counter wraps
        // modulo the queue, so the third draw is 9 + 9.
        QList<Question> queue = {question(Kind::Addition, {7, 5}, {plus}, 2, 12),
                                 question(Kind::Addition, {8, 6}, {plus}, 0, 14),
                                 question(Kind::Addition, {9, 9}, {plus}, 0, 18)};
        int drawn = 0;
        QList<sumwick::voice::SoundCue> cues;
        fx.hooks.set.sound = [&](const sumwick::voice::SoundCue &c) { cues << c; };
        fx.hooks.set.choose = setQuestions([&] { return queue.at(drawn++ % queue.size()); }, 2);
        MainForm &f = fx.create();
        click(f.JS1);
        // The voice reads the blank: 七加几等于十二？
        QCOMPARE(cues.size(), 1);
        // The question's blank is 2, counted from 1, while the cue's blank is 1. For the blank on
        // the second operand the cue counts from 0.
        QCOMPARE(cues[0].blank, 1);
        QCOMPARE(cues[0].result, std::optional<int>(12));
        QCOMPARE(cues[0].gapKinds, QList<int>{1});
        // 7 + □ = 12 needs 5, so typing 4 is a miss.
        typeAnswer(f, QStringLiteral("4"));
        click(f.JSBtn);
        // Only one question of the round has been answered, so no summary may be showing yet.
        QVERIFY(!f.roundSummary() || !f.roundSummary()->isVisible());
        click(f.NextBtn);
        typeAnswer(f, QStringLiteral("14"));
        click(f.JSBtn);
        QFrame *summary = f.roundSummary();
        QVERIFY(summary && summary->isVisible());
        QCOMPARE(cues.last().event, sumwick::voice::SoundCue::RoundEnd);
        // The test expects the third cue to be the second question's reading. Its blank of -1
        // stands for the result being the blank.
        QCOMPARE(cues[2].blank, -1); // 8 + 6 = □
        const QString text = summary->findChild<QLabel *>(QStringLiteral("roundLines"))->text();
        // The summary expects 1 right of 2, one star and 0 seconds, since the answers are typed at
        // once. It lists only the miss, with its right answer 5. The right-answered 8 + 6 must not
        // appear.
        QVERIFY2(text.contains(QStringLiteral("这一轮答对 1 题，共 2 题")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("得到 1 颗星星")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("用时 0 秒")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("7 + □ = 12，正确答案是 5")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("8 + 6")));
        // Going on starts the next question of the next round.
        QTest::mouseClick(summary->findChild<QPushButton *>(QStringLiteral("roundGoOn")),
                          Qt::LeftButton);
        QVERIFY(!summary->isVisible());
        // The third queued question, 9 + 9, starts on its first card. Answering it does not reopen
        // the summary, because the new round has only one answer so far.
        QCOMPARE(f.JSText[0].Caption(), QStringLiteral("9"));
        typeAnswer(f, QStringLiteral("18"));
        click(f.JSBtn);
        QVERIFY(!summary->isVisible());
    }

    // With the program's own hooks over practiceset.ini in the data folder.
    void kindsOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        // leftOut lists the kind numbers, 1 to 4, that the file omits. "kinds=+" leaves out 2, 3
        // and 4, and "x /" leaves out 1 and 2.
        QTest::addColumn<QList<int>>("leftOut");
        QTest::newRow("no file: every kind as always") << QByteArray() << QList<int>{};
        QTest::newRow("addition only") << QByteArray("kinds=+\r\noperands=1-9\r\ncarry=with\r\n")
                                       << QList<int>{2, 3, 4};
        QTest::newRow("times tables of 7") << QByteArray("kinds=x /\r\ntables=7\r\n")
                                           << QList<int>{1, 2};
    }

    void kindsOfTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, leftOut);
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // The first value, 0, is what the check below treats as a range box of 0.
        fx.write(QStringLiteral("inc/data/config.ini"), "0,20\r\n");
        if (!file.isEmpty()) {
            fx.write(QStringLiteral("inc/data/practiceset.ini"), file);
        }
        sumwick::app::Session session;
        session.setDataRoot(fx.dir.path());
        // The program's own hooks, rooted at the temporary folder, stand over the window, so
        // drawing and dimming read the real practiceset.ini. The test adds only the outcomeShown
        // hook.
        sumwick::app::SessionHooks hooks{session};
        QList<Answer> seen;
        fx.hooks.over = &hooks;
        fx.hooks.set.outcomeShown = [&](const Answer &s) { seen << s; };
        MainForm &f = fx.create();
        sumwick::form::Image *buttons[4] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
        for (int kind = 1; kind <= 4; ++kind) {
            sumwick::form::Image &b = *buttons[kind - 1];
            const bool out = leftOut.contains(kind);
            // A left-out kind's button shows the "dimmed" picture and carries a tooltip. Every
            // other button has neither.
            QCOMPARE(b.pictureName(), out ? QStringLiteral("dimmed") : QString());
            QCOMPARE(b.widget()->toolTip().isEmpty(), !out);
            // The picture is saved so the test can prove that clicking a left-out kind starts
            // nothing.
            const QString picture = f.pictureName();
            click(b);
            if (out) {
                // Nothing starts and the child is told why.
                QCOMPARE(f.pictureName(), picture);
                // QTRY_COMPARE waits, because the tooltip may appear after the click returns.
                // Hiding it keeps it from carrying into the next kind's check.
                QTRY_COMPARE(QToolTip::text(), QStringLiteral("练习单里没有这种题"));
                QToolTip::hideText();
                continue;
            }
            QCOMPARE(f.JSClass.Text(), QString::number(kind));
            // Whether "1" is right does not matter here; only the drawn operands are checked.
            typeAnswer(f, QStringLiteral("1"));
            click(f.JSBtn);
            QVERIFY(!seen.isEmpty());
            const Answer &s = seen.last();
            QCOMPARE(s.kind, kind);
            if (file.isEmpty()) {
                // The range box says 0: the usual draw.
                QVERIFY(std::all_of(s.operands.begin(), s.operands.end(),
                                    [](int v) { return v == 0 || v == 1; }));
                continue;
            }
            // The question is rebuilt from the answered operands to learn its result. That result
            // is needed for the division case of the times-table row, where 7 may be the result
            // rather than an operand.
            const Question q = sumwick::engine::factQuestion({kind, s.operands, {}}).value();
            if (kind == 1) {
                // With operands 1-9 and a carry, the two addends must reach at least 10.
                QVERIFY(s.operands[0] + s.operands[1] >= 10);
                QVERIFY(s.operands[0] >= 1 && s.operands[0] <= 9);
            } else {
                QVERIFY2(s.operands.contains(7) || q.result == 7, QByteArray::number(q.result).constData());
            }
        }
    }

    void buttonsFollowTheFile()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        sumwick::app::Session session;
        session.setDataRoot(fx.dir.path());
        sumwick::app::SessionHooks hooks{session};
        fx.hooks.over = &hooks;
        MainForm &f = fx.create();
        QCOMPARE(f.JS3.pictureName(), QString());
        fx.write(QStringLiteral("inc/data/practiceset.ini"), "kinds=+\r\n");
        // Clicking a kind re-reads the file written after the window was made, so JS3 dims. Once
        // the file is removed, the next click undims it and kind 3 starts normally.
        click(f.JS1);
        QCOMPARE(f.JS3.pictureName(), QStringLiteral("dimmed"));
        QVERIFY(QFile::remove(fx.path(QStringLiteral("inc/data/practiceset.ini"))));
        click(f.JS1);
        QCOMPARE(f.JS3.pictureName(), QString());
        click(f.JS3);
        QCOMPARE(f.JSClass.Text(), QStringLiteral("3"));
    }

    // A hand-written set that allows no question of a kind says so once on stderr, naming the
    // kind and why, and those questions are drawn as usual.
    void setWithoutQuestionsSaysSoOnce()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/practiceset.ini"),
                 "kinds=+ x\r\noperands=0-4\r\nresults=0-4\r\ncarry=with\r\n");
        sumwick::app::Session session;
        session.setDataRoot(fx.dir.path());
        sumwick::app::SessionHooks hooks{session};
        fx.hooks.over = &hooks;
        QTemporaryFile err;
        QVERIFY(err.open());
        // Pending stderr output is flushed first, so it cannot land in the capture file. Then fd 2
        // is saved with dup and pointed at the temporary file.
        std::fflush(stderr);
        const int saved = dup(2);
        QVERIFY(dup2(err.handle(), 2) >= 0);
        MainForm &f = fx.create();
        // Addition is drawn three times, which proves the message is written only once.
        for (int i = 0; i < 3; ++i) {
            click(f.JS1);
            typeAnswer(f, QStringLiteral("1"));
            click(f.JSBtn);
        }
        std::fflush(stderr);
        // A second flush before restoring fd 2 makes sure everything written while redirected
        // reaches the file.
        dup2(saved, 2);
        ::close(saved);
        QFile written(err.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QCOMPARE(text.count(QStringLiteral("allows no addition question")), 1);
        QVERIFY2(!text.contains(QStringLiteral("multiplication")), qPrintable(text));
        // Despite the impossible set, addition still starts and is drawn as usual.
        QCOMPARE(f.JSClass.Text(), QStringLiteral("1"));
    }

    // A missed fact comes back only when the set allows it; an impossible set draws as always.
    void missedFactsAndImpossibleSets_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("fact");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<bool>("fromSet");
        const QByteArray carrying = "kinds=+\r\noperands=1-9\r\ncarry=with\r\n";
        // 8 + 5 carries within 1-9, so the missed fact is allowed back. 3 + 4 does not carry, so
        // it is refused and the set draws instead.
        QTest::newRow("fact inside") << carrying << QList<int>{8, 5} << true << true;
        QTest::newRow("fact outside: drawn instead") << carrying << QList<int>{3, 4} << false
                                                     << true;
        QTest::newRow("impossible: the usual draw")
            << QByteArray("kinds=+\r\noperands=0-4\r\nresults=0-4\r\ncarry=with\r\n")
            << QList<int>{} << false << false;
    }

    void missedFactsAndImpossibleSets()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, fact);
        QFETCH(bool, practice);
        QFETCH(bool, fromSet);
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/config.ini"), "0,20\r\n");
        fx.write(QStringLiteral("inc/data/practiceset.ini"), file);
        sumwick::app::Session session;
        session.setDataRoot(fx.dir.path());
        sumwick::app::SessionHooks hooks{session};
        QList<Answer> seen;
        fx.hooks.over = &hooks;
        fx.hooks.set.outcomeShown = [&](const Answer &s) { seen << s; };
        // The missed fact as the history would bring it back.
        fx.hooks.set.choose = [&, fact](Kind kind, int range, int second,
                             sumwick::engine::RandomSource &rng) {
            // Sources start from the session's own, but missedFact is replaced. The replacement
            // offers the same fact for any kind on every draw, or nothing when the row's fact is
            // empty.
            sumwick::engine::ChoiceSources sources = session.choiceSources();
            sources.missedFact = [fact](int k, int) {
                return fact.isEmpty() ? std::nullopt
                                      : std::optional<sumwick::engine::Fact>({k, fact, {}});
            };
            return sumwick::engine::choose(kind, range, second, rng, sources);
        };
        MainForm &f = fx.create();
        // Each of the twenty answered draws is checked on its own below.
        for (int i = 0; i < 20; ++i) {
            click(f.JS1);
            typeAnswer(f, QStringLiteral("1"));
            click(f.JSBtn);
        }
        QCOMPARE(seen.size(), 20);
        for (const Answer &s : seen) {
            QCOMPARE(s.missedFact, practice);
            if (practice)
                QCOMPARE(s.operands, fact);
            else if (fromSet)
                QVERIFY(s.operands[0] + s.operands[1] >= 10);
            else // range box 0
                QVERIFY(std::all_of(s.operands.begin(), s.operands.end(),
                                    [](int v) { return v == 0; }));
        }
    }
};

// The class declares Q_OBJECT inside the .cpp, so the moc output must be included after QTEST_MAIN
// for the slots to be found.
QTEST_MAIN(TestPracticeForm)
#include "tst_practiceform.moc"
