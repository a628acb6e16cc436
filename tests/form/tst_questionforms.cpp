// The newer question forms in the window: a division with a remainder (two boxes), 比大小 (three
// relation buttons and their keys) and two-step questions with brackets, through the real
// window: what is shown, the outcome, the stars on screen and on disk, the answer handed on.

#include "formfixture.h"
#include "session.h"
#include "sessionhooks.h"
#include "sumwick/form/answercopy.h"
#include "sumwick/voice/mandarin.h"

#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using sumwick::engine::Answer;
using sumwick::engine::Brackets;
using sumwick::engine::Choice;
using sumwick::engine::Form;
using sumwick::engine::Kind;
using sumwick::engine::Outcome;
using sumwick::engine::Question;
using sumwick::form::FactLine;
using sumwick::form::MainForm;
using sumwick::voice::SoundCue;

namespace {

// The questions carry these sign characters, while the captions and whole-answer lines expected
// below use "x" and "/". The round summary text expects the division sign itself.
const QChar plus('+'), minus('-'), times(0x00D7), divide(0x00F7);

Question make(Kind kind, QList<int> ops, QList<QChar> signs, Form form,
              Brackets br = Brackets::None, QList<int> right = {}, QList<QChar> rightSigns = {}) {
    // The blank is always 0 here. `right` and `rightSigns` describe the other side of a compare.
    const auto q = sumwick::engine::makeQuestion(kind, ops, signs, 0, form, br, right, rightSigns);
    // qFatal stops the whole run, so a data row the engine rejects fails loudly instead of testing
    // an empty question.
    if (!q)
        qFatal("no such question");
    return *q;
}

auto questions(QList<Question> queue, int roundLength = 0, Choice::Source source = Choice::Set) {
    // The counter is shared, so every copy of the returned lambda advances one position. The queue
    // cycles modulo its size, which makes a one-question queue give the same question each time.
    auto drawn = std::make_shared<int>(0);
    return [=](Kind, int, int, sumwick::engine::RandomSource &) {
        Choice c;
        c.source = source;
        c.underSet = true;
        c.question = queue.at((*drawn)++ % queue.size());
        c.roundLength = roundLength;
        return c;
    };
}

// This relies on Kind's values 1 to 4 matching JS1 to JS4 in order.
sumwick::form::Image &kindButton(MainForm &f, Kind kind) {
    sumwick::form::Image *b[4] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
    return *b[int(kind) - 1];
}

// The whole right answer a miss shows on the outcome, or empty when none shows.
QString rightAnswerShown(MainForm &f) {
    auto *line = f.findChild<FactLine *>(QStringLiteral("rightAnswer"));
    // The text is returned only while the line is visible, so a right answer, or the copy screen,
    // compares as an empty string.
    return line && line->isVisible() ? line->text() : QString();
}

QByteArray stars(const FormFixture &fx) {
    return fx.bytes(QStringLiteral("inc/data/mylevel.ini"));
}

// This is the mylevel.ini content expected when no star is earned. A right answer writes " 1 \r\n"
// instead.
const QByteArray noStarFile("0\r\n\x04", 4);

} // namespace

Q_DECLARE_METATYPE(Question)

class TestQuestionForms : public QObject {
    Q_OBJECT

private slots:
    void remainder_data() {
        QTest::addColumn<QString>("first");
        // Return or Tab in the first box moves to the second. The finish either presses Return
        // there, clicks JSBtn, or fires the timer by hand.
        QTest::addColumn<int>("move"); // the key from the first box to the second
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("finish"); // "enter", "click" or "timeout"
        QTest::addColumn<QString>("picture");
        QTest::newRow("both right, Enter") << "3" << int(Qt::Key_Return) << "2"
                                           << "enter"
                                           << "105";
        QTest::newRow("both right, Tab and click") << "3" << int(Qt::Key_Tab) << "2"
                                                   << "click"
                                                   << "105";
        QTest::newRow("wrong quotient") << "4" << int(Qt::Key_Tab) << "2"
                                        << "enter"
                                        << "106";
        QTest::newRow("wrong remainder") << "3" << int(Qt::Key_Return) << "1"
                                         << "enter"
                                         << "106";
        // 17 / 5 is 3 remainder 2, so a remainder of 0 is wrong even with the right quotient. A
        // time-out shows picture "107".
        QTest::newRow("quotient with the remainder 0") << "3" << int(Qt::Key_Return) << "0"
                                                       << "click"
                                                       << "106";
        QTest::newRow("time-out") << "3" << int(Qt::Key_Tab) << "2"
                                  << "timeout"
                                  << "107";
    }

    void remainder() {
        QFETCH(QString, first);
        QFETCH(int, move);
        QFETCH(QString, second);
        QFETCH(QString, finish);
        QFETCH(QString, picture);
        FormFixture fx;
        QList<Answer> seen;
        QList<SoundCue> cues;
        fx.hooks.set.choose = questions({make(Kind::Division, {17, 5}, {divide}, Form::Remainder)});
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        fx.hooks.set.sound = [&](const SoundCue &c) { cues << c; };
        MainForm &f = fx.create();
        click(f.JS4);

        // 17 / 5 = □……□: the cards, then the two boxes with the dots between them, in the
        // answer field.
        QCOMPARE(f.pictureName(), QStringLiteral("102"));
        QCOMPARE(f.JSText[0].Caption(), QStringLiteral("17"));
        QCOMPARE(f.JSText[1].Caption(), QStringLiteral("5"));
        QCOMPARE(f.JSType[0].Caption(), QStringLiteral("/"));
        QVERIFY(f.JSResult2.Visible() && f.Dots.Visible());
        QCOMPARE(f.Dots.Caption(), QStringLiteral("……"));
        QCOMPARE(f.JSResult.Top(), 5000);
        QCOMPARE(f.JSResult2.Top(), 5000);
        // From left to right the order is first box, dots, second box, all inside the span from
        // 6300 to 6300 + 2535.
        QVERIFY(f.JSResult.Left() + f.JSResult.Width() <= f.Dots.Left());
        QVERIFY(f.Dots.Left() + f.Dots.Width() <= f.JSResult2.Left());
        QVERIFY(f.JSResult.Left() >= 6300 &&
                f.JSResult2.Left() + f.JSResult2.Width() <= 6300 + 2535);
        QVERIFY(f.JSResult.hasFocus());
        // The first cue's spoken text asks for both the quotient and the remainder.
        QCOMPARE(sumwick::voice::spokenText(cues.value(0)),
                 QStringLiteral("十七除以五等于几，余几？"));

        QTest::keyClicks(f.JSResult.edit(), first);
        QTest::keyClick(f.JSResult.edit(), Qt::Key(move));
        QVERIFY(f.JSResult2.hasFocus());
        // Moving between the boxes hands nothing on.
        QVERIFY(seen.isEmpty()); // moving on is no answer
        QCOMPARE(f.JSResult.Text(), first);
        QTest::keyClicks(f.JSResult2.edit(), second);
        if (finish == QLatin1String("enter"))
            QTest::keyClick(f.JSResult2.edit(), Qt::Key_Return);
        else if (finish == QLatin1String("click"))
            click(f.JSBtn);
        else
            f.CheckTime_Timer();

        QCOMPARE(f.ResultTip.pictureName(), picture);
        const bool right = picture == QLatin1String("105");
        QCOMPARE(f.MyLevel.Text(), right ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(stars(fx), right ? QByteArray(" 1 \r\n") : noStarFile);
        QVERIFY(!f.JSResult2.Visible() && !f.Dots.Visible());
        // After the outcome the second box and the dots hide. A miss shows the whole answer, "17 /
        // 5 = 3……2".
        QCOMPARE(rightAnswerShown(f), right ? QString() : QStringLiteral("17 / 5 = 3……2"));

        QCOMPARE(seen.size(), 1);
        const Answer &a = seen[0];
        QCOMPARE(a.form, Form::Remainder);
        QCOMPARE(a.operands, (QList<int>{17, 5}));
        QCOMPARE(a.signs, QStringLiteral("/"));
        QCOMPARE(a.outcome, right                             ? Outcome::Right
                            : picture == QLatin1String("106") ? Outcome::Wrong
                                                              : Outcome::Timeout);
        const bool timedOut = finish == QLatin1String("timeout");
        // A time-out hands on no answers; the others hand on both boxes' text exactly as typed.
        QCOMPARE(a.answer, timedOut ? std::nullopt : std::optional(first));
        QCOMPARE(a.answer2, timedOut ? std::nullopt : std::optional(second));

        // The next question starts with both boxes empty and the first one focused.
        click(f.NextBtn);
        QVERIFY(f.JSResult2.Visible());
        QVERIFY(f.JSResult.Text().isEmpty() && f.JSResult2.Text().isEmpty());
        QVERIFY(f.JSResult.hasFocus());
        QVERIFY(rightAnswerShown(f).isEmpty());
    }

    // An empty box is no answer: the message, as for the one box, and the question stays.
    void remainderWithAnEmptyBox_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("second empty") << "3"
                                      << "";
        QTest::newRow("first empty") << ""
                                     << "2";
    }

    void remainderWithAnEmptyBox() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        FormFixture fx;
        QList<Answer> seen;
        fx.hooks.set.choose = questions({make(Kind::Division, {17, 5}, {divide}, Form::Remainder)});
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        MainForm &f = fx.create();
        click(f.JS4);
        f.JSResult.setText(first);
        f.JSResult2.setText(second);
        click(f.JSBtn);
        // An empty box records exactly one message and hands nothing on. The box keeps its place,
        // so the same question can still be answered.
        QCOMPARE(fx.messages, QStringList{QStringLiteral("Sumwick|错误提示：请输入答案")});
        QVERIFY(seen.isEmpty());
        QCOMPARE(f.JSResult.Top(), 5000);
        QVERIFY(f.JSResult2.Visible());
        // Filled in, it is answered.
        f.JSResult.setText(QStringLiteral("3"));
        f.JSResult2.setText(QStringLiteral("2"));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].answer2, std::optional(QStringLiteral("2")));
    }

    void compare_data() {
        QTest::addColumn<Question>("q");
        QTest::addColumn<QStringList>("cards"); // the cards, then the signs between them
        QTest::addColumn<QString>("input");     // "button X" or the key typed
        QTest::addColumn<QString>("answer");    // the relation handed on
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("whole");
        // 8 + 5 against 12 is >. 8 + 5 against 20 - 7 is =, and 9 - 3 against 9 + 3 is <.
        const Question number =
            make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None, {12});
        const Question equal =
            make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None, {20, 7}, {minus});
        const Question less =
            make(Kind::Subtraction, {9, 3}, {minus}, Form::Compare, Brackets::None, {9, 3}, {plus});
        // A compare against a number has three cards, "+" and then the circle. Two-sided compares
        // put each whole side on one card with the circle between.
        const QStringList numberCards{"8", "5", "12", "+", "○"};
        const QStringList equalCards{"8 + 5", "20 - 7", "○"};
        const QStringList lessCards{"9 - 3", "9 + 3", "○"};
        QTest::newRow("> by button") << number << numberCards << "button >"
                                     << ">" << true << "";
        QTest::newRow("< by button, wrong") << number << numberCards << "button <"
                                            << "<" << false << "8 + 5 > 12";
        QTest::newRow("= by button, wrong") << less << lessCards << "button ="
                                            << "=" << false << "9 - 3 < 9 + 3";
        QTest::newRow("> by key") << number << numberCards << ">"
                                  << ">" << true << "";
        QTest::newRow("< by key") << less << lessCards << "<"
                                  << "<" << true << "";
        QTest::newRow("= by key") << equal << equalCards << "="
                                  << "=" << true << "";
        // '.' answers > and ',' answers <. The last row presses ',' on an equal pair, so it is
        // wrong.
        QTest::newRow("'.' for >") << number << numberCards << "."
                                   << ">" << true << "";
        QTest::newRow("',' for <") << less << lessCards << ","
                                   << "<" << true << "";
        QTest::newRow("',' for <, wrong") << equal << equalCards << ","
                                          << "<" << false << "8 + 5 = 20 - 7";
    }

    void compare() {
        QFETCH(Question, q);
        QFETCH(QStringList, cards);
        QFETCH(QString, input);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QFETCH(QString, whole);
        FormFixture fx;
        QList<Answer> seen;
        fx.hooks.set.choose = questions({q});
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        MainForm &f = fx.create();
        click(kindButton(f, q.kind));

        // Five entries mean three cards and two signs; otherwise there are two cards and one sign.
        // Either way, the circle sits in JSType[n - 2].
        const int n = cards.size() == 5 ? 3 : 2;
        QCOMPARE(f.pictureName(), n == 3 ? QStringLiteral("103") : QStringLiteral("102"));
        for (int i = 0; i < n; ++i)
            QCOMPARE(f.JSText[i].Caption(), cards.at(i));
        for (int i = n; i < cards.size(); ++i)
            QCOMPARE(f.JSType[i - n].Caption(), cards.at(i));
        QCOMPARE(f.JSType[n - 2].Caption(), QStringLiteral("○"));
        // Three buttons where the box stands; the box takes no typing.
        for (QChar r : {QLatin1Char('>'), QLatin1Char('<'), QLatin1Char('=')}) {
            QPushButton *b = f.relationButton(r);
            QVERIFY(b && b->isVisible());
            QCOMPARE(b->text(), QString(r));
            // The box's band, 5000 to 5855, is divided by 15 to compare against the buttons' pixel
            // geometry. The ±1 allows for rounding.
            QVERIFY(b->geometry().top() >= 5000 / 15 - 1 && b->geometry().bottom() < 5855 / 15 + 1);
        }
        // A digit typed into the box must answer nothing, since a compare takes only relations.
        QTest::keyClick(f.JSResult.edit(), '7');
        QVERIFY(seen.isEmpty());

        if (input.startsWith(QLatin1String("button ")))
            QTest::mouseClick(f.relationButton(input.back()), Qt::LeftButton);
        else
            QTest::keyClick(f.JSResult.edit(), input.at(0).toLatin1());

        QCOMPARE(f.ResultTip.pictureName(), right ? QStringLiteral("105") : QStringLiteral("106"));
        QCOMPARE(f.MyLevel.Text(), right ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(stars(fx), right ? QByteArray(" 1 \r\n") : noStarFile);
        QVERIFY(!f.relationButton(QLatin1Char('>'))->isVisible());
        QCOMPARE(rightAnswerShown(f), whole);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].form, Form::Compare);
        QCOMPARE(seen[0].answer, std::optional(answer));
        QCOMPARE(seen[0].right, q.right);
        // The Answer holds the signs converted by asciiSigns, so the expected value goes through
        // the same conversion.
        QCOMPARE(seen[0].rightSigns, sumwick::engine::asciiSigns(q.rightSigns));
        // question() rebuilds a Question from what was handed on, and it must equal the one asked.
        QCOMPARE(seen[0].question(), std::optional(q));
        // After the outcome the keys answer nothing.
        QTest::keyClick(f.JSResult.edit(), '>');
        QCOMPARE(seen.size(), 1);
    }

    // Brackets on the cards with their numbers, in the cards' face; the longest at range 999
    // smaller, so that no number runs out of its card.
    void brackets_data() {
        QTest::addColumn<Question>("q");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whole");
        // (15 - 6) x 3 = 27 is right, and 36 / (2 + 4) = 6 makes 22 wrong.
        QTest::newRow("first, right")
            << make(Kind::Multiplication, {15, 6, 3}, {minus, times}, Form::Plain, Brackets::First)
            << QStringList{"(15", "6)", "3", "-", "x"} << "27"
            << "";
        QTest::newRow("last, wrong")
            << make(Kind::Division, {36, 2, 4}, {divide, plus}, Form::Plain, Brackets::Last)
            << QStringList{"36", "(2", "4)", "/", "+"} << "22"
            << "36 / (2 + 4) = 6";
        // At range 999, (999 - 998) x 999 = 999 makes 1 wrong, and 999 - (998 - 997) = 998 is
        // right.
        QTest::newRow("range 999, wrong") << make(Kind::Multiplication, {999, 998, 999},
                                                  {minus, times}, Form::Plain, Brackets::First)
                                          << QStringList{"(999", "998)", "999", "-", "x"} << "1"
                                          << "(999 - 998) x 999 = 999";
        QTest::newRow("range 999, last")
            << make(Kind::Subtraction, {999, 998, 997}, {minus, minus}, Form::Plain, Brackets::Last)
            << QStringList{"999", "(998", "997)", "-", "-"} << "998"
            << "";
    }

    void brackets() {
        QFETCH(Question, q);
        QFETCH(QStringList, cards);
        QFETCH(QString, typed);
        QFETCH(QString, whole);
        FormFixture fx;
        QList<Answer> seen;
        QList<SoundCue> cues;
        fx.hooks.set.choose = questions({q});
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        fx.hooks.set.sound = [&](const SoundCue &c) { cues << c; };
        MainForm &f = fx.create();
        // The font is read before any question starts, so it is the cards' full size.
        const QFont full = f.JSText[0].widget()->font();
        click(kindButton(f, q.kind));
        QCOMPARE(f.pictureName(), QStringLiteral("103"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.JSText[i].Caption(), cards.at(i));
            QWidget *card = f.JSText[i].widget();
            // Every card's text must fit its width in the card's own font. The font's size may
            // only shrink when the full size would not fit.
            const int ink = QFontMetrics(card->font()).horizontalAdvance(cards.at(i));
            QVERIFY2(ink <= card->width(), qPrintable(cards.at(i)));
            QCOMPARE(card->font().family(), full.family());
            // Shrunk only where the full size would not fit.
            if (QFontMetrics(full).horizontalAdvance(cards.at(i)) <= card->width())
                QCOMPARE(card->font().pixelSize(), full.pixelSize());
            // Whether shrunk or not, the card's centre must stay between 130 and 240 pixels down.
            QVERIFY(card->geometry().center().y() > 130 && card->geometry().center().y() < 240);
        }
        QCOMPARE(f.JSType[0].Caption(), cards.at(3));
        QCOMPARE(f.JSType[1].Caption(), cards.at(4));
        QVERIFY(sumwick::voice::spokenText(cues.value(0)).contains(QStringLiteral("左括号")));

        f.JSResult.setText(typed);
        click(f.JSBtn);
        // The rows leave the whole answer empty exactly when the typed answer is right.
        const bool right = whole.isEmpty();
        QCOMPARE(f.ResultTip.pictureName(), right ? QStringLiteral("105") : QStringLiteral("106"));
        QCOMPARE(stars(fx), right ? QByteArray(" 1 \r\n") : noStarFile);
        QCOMPARE(rightAnswerShown(f), whole);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].brackets, q.brackets);
        QCOMPARE(seen[0].question(), std::optional(q));
    }

    // A compare's sides at range 999 on their cards, smaller to fit; the next question at full
    // size.
    void shrunkToFitThenFullSize() {
        FormFixture fx;
        // Both compare sides at range 999 must shrink. The second queued question is a plain 7 x 8
        // that must come back at full size.
        fx.hooks.set.choose = questions({make(Kind::Addition, {998, 999}, {plus}, Form::Compare,
                                              Brackets::None, {999, 111}, {minus}),
                                         make(Kind::Multiplication, {7, 8}, {times}, Form::Plain)});
        MainForm &f = fx.create();
        const QFont full = f.JSText[0].widget()->font();
        click(f.JS1);
        for (int i = 0; i < 2; ++i) {
            QWidget *card = f.JSText[i].widget();
            QVERIFY(card->font().pixelSize() < full.pixelSize());
            QVERIFY(QFontMetrics(card->font()).horizontalAdvance(f.JSText[i].Caption()) <=
                    card->width());
            // Still large enough to read, in the middle of its card.
            QVERIFY(QFontMetrics(card->font()).height() >= 20);
            // The shrunk font stays at least 20 pixels high, and the card's centre stays within 30
            // pixels of 190.
            QVERIFY(qAbs(card->geometry().center().y() - 190) < 30);
        }
        QCOMPARE(f.JSText[0].Caption(), QStringLiteral("998 + 999"));
        f.CheckTime_Timer();
        // The timer forces a miss, which shows both sides with the right relation.
        QCOMPARE(rightAnswerShown(f), QStringLiteral("998 + 999 > 999 - 111"));
        click(f.NextBtn);
        QCOMPARE(f.JSText[0].Caption(), QStringLiteral("7"));
        // Next must restore the full font, the cards' usual Top of 2500, the hidden relation
        // buttons and the box at 5000.
        QCOMPARE(f.JSText[0].widget()->font(), full);
        QCOMPARE(f.JSText[0].Top(), 2500);
        QVERIFY(!f.relationButton(QLatin1Char('>'))->isVisible());
        QCOMPARE(f.JSResult.Top(), 5000);
    }

    // A round's summary lists each miss with its whole right answer.
    void roundSummaryWithTheWholeAnswer() {
        FormFixture fx;
        fx.hooks.set.choose =
            questions({make(Kind::Division, {17, 5}, {divide}, Form::Remainder),
                       make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None, {12})},
                      2);
        MainForm &f = fx.create();
        click(f.JS4);
        f.JSResult.setText(QStringLiteral("3"));
        f.JSResult2.setText(QStringLiteral("1"));
        click(f.JSBtn);
        click(f.NextBtn);
        QTest::mouseClick(f.relationButton(QLatin1Char('=')), Qt::LeftButton);
        QFrame *summary = f.roundSummary();
        QVERIFY(summary && summary->isVisible());
        const QString text = summary->findChild<QLabel *>(QStringLiteral("roundLines"))->text();
        QVERIFY2(text.contains(QStringLiteral("17 ÷ 5 = □……□，正确答案是 3……2")), qPrintable(text));
        // The label's text holds ">" as "&gt;", so the check looks for the escaped form.
        QVERIFY2(text.contains(QStringLiteral("8 + 5 ○ 12，正确答案是 &gt;")), qPrintable(text));
    }

    // 智能练习's miss: the fact with its whole answer, copied in the question's own inputs.
    void copyAfterAMiss() {
        FormFixture fx;
        QList<Answer> seen;
        fx.hooks.set.choose =
            questions({make(Kind::Division, {17, 5}, {divide}, Form::Remainder),
                       make(Kind::Addition, {8, 5}, {plus}, Form::Compare, Brackets::None, {12}),
                       make(Kind::Division, {17, 5}, {divide}, Form::Remainder)},
                      0, Choice::Adaptive);
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        MainForm &f = fx.create();
        click(f.JS4);
        // The time-out misses the remainder question. The copy screen then shows the whole fact
        // once, and the outcome's right-answer line stays empty.
        f.CheckTime_Timer();
        QVERIFY(f.copyOnScreen());
        auto *fact = f.findChild<FactLine *>(QStringLiteral("copyFact"));
        QVERIFY(fact && fact->isVisible());
        QCOMPARE(fact->text(), QStringLiteral("17 / 5 = 3……2"));
        QVERIFY(rightAnswerShown(f).isEmpty()); // shown once, in the copy
        QVERIFY(f.JSResult2.Visible());
        // During the copy both boxes move to Top 5640.
        QCOMPARE(f.JSResult.Top(), 5640);
        QCOMPARE(f.JSResult2.Top(), 5640);
        // A wrong copy empties both boxes; the right one goes on to the next question.
        QTest::keyClicks(f.JSResult.edit(), QStringLiteral("3"));
        QTest::keyClick(f.JSResult.edit(), Qt::Key_Return);
        QVERIFY(f.JSResult2.hasFocus());
        // Copying 3 remainder 1 is wrong. That keeps the copy open, clears both boxes and shows
        // the hint.
        QTest::keyClicks(f.JSResult2.edit(), QStringLiteral("1"));
        QTest::keyClick(f.JSResult2.edit(), Qt::Key_Return);
        QVERIFY(f.copyOnScreen());
        QVERIFY(f.JSResult.Text().isEmpty() && f.JSResult2.Text().isEmpty());
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("copyHint"))->text(),
                 QStringLiteral("不对哦，再看一看"));
        f.JSResult.setText(QStringLiteral("3"));
        f.JSResult2.setText(QStringLiteral("2"));
        click(f.JSBtn);
        QVERIFY(!f.copyOnScreen());
        // The right copy closes the screen but adds no answer.
        QCOMPARE(seen.size(), 1); // a copy is no answer

        // The compare next: missed, its relation copied with a key.
        QVERIFY(f.relationButton(QLatin1Char('>'))->isVisible());
        // '<' misses 8 + 5 > 12 and opens its copy. The buttons stay visible there, '=' is a wrong
        // copy, and '.' (>) finishes it.
        QTest::keyClick(f.JSResult.edit(), '<');
        QVERIFY(f.copyOnScreen());
        QCOMPARE(fact->text(), QStringLiteral("8 + 5 > 12"));
        QVERIFY(f.relationButton(QLatin1Char('>'))->isVisible());
        QTest::keyClick(f.JSResult.edit(), '=');
        QVERIFY(f.copyOnScreen());
        QTest::keyClick(f.JSResult.edit(), '.');
        QVERIFY(!f.copyOnScreen());
        QCOMPARE(seen.size(), 2);
        // The queue's third entry, the remainder question again, starts next with both boxes.
        QCOMPARE(f.JSText[0].Caption(), QStringLiteral("17"));
        QVERIFY(f.JSResult2.Visible());
    }

    // With the program's own hooks: a practiceset.ini of remainders gives them on the ÷ button.
    void fromThePracticeSetFile() {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // practiceset.ini allows only division with remainders and tables 2-9. The test expects
        // such a question on the ÷ button.
        fx.write(QStringLiteral("inc/data/config.ini"), "999,20\r\n");
        fx.write(QStringLiteral("inc/data/practiceset.ini"),
                 "kinds=/\r\nremainder=1\r\ntables=2-9\r\n");
        sumwick::app::Session session;
        session.setDataRoot(fx.dir.path());
        sumwick::app::SessionHooks hooks{session};
        QList<Answer> seen;
        fx.hooks.over = &hooks;
        fx.hooks.set.outcomeShown = [&](const Answer &a) { seen << a; };
        MainForm &f = fx.create();
        click(f.JS4);
        QVERIFY(f.JSResult2.Visible());
        const int dividend = f.JSText[0].Caption().toInt(), divisor = f.JSText[1].Caption().toInt();
        // The divisor must be at least 2 and must not divide evenly. The answer is then worked out
        // from the cards with / and %, so it must come out right.
        QVERIFY(divisor >= 2 && dividend % divisor != 0);
        f.JSResult.setText(QString::number(dividend / divisor));
        f.JSResult2.setText(QString::number(dividend % divisor));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].form, Form::Remainder);
    }
};

// Q_OBJECT sits in this .cpp, so its moc output is included after QTEST_MAIN.
QTEST_MAIN(TestQuestionForms)
#include "tst_questionforms.moc"
