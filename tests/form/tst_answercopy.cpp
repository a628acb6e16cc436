// 智能练习's right answer shown to be copied: after a miss of a question it chose, and before a
// fact it brings in new is asked. A copy is no answer: the history and the counter never see
// it, and it has no time limit. With 智能练习 off a miss looks as it always did.

#include "formfixture.h"
#include "session.h"
#include "sessionhooks.h"

#include "sumwick/engine/answer.h"
#include "sumwick/form/answercopy.h"
#include "sumwick/history/history.h"
#include "sumwick/voice/mandarin.h"

#include <QApplication>
#include <QLabel>

using sumwick::engine::Choice;
using sumwick::engine::Kind;
using sumwick::engine::Question;
using sumwick::form::FactLine;
using sumwick::form::MainForm;

namespace {

Question fact(Kind kind, QList<int> operands, int result, int blank = 0)
{
    Question q;
    q.kind = kind;
    q.operands = operands;
    q.signs = sumwick::engine::kindSigns(kind, static_cast<int>(operands.size()));
    q.result = result;
    q.blank = blank;
    q.answer = blank == 0 ? result : operands.at(blank - 1);
    return q;
}

Choice adaptive(const Question &q, bool showAnswerFirst = false)
{
    Choice c;
    c.source = Choice::Adaptive;
    c.question = q;
    c.showAnswerFirst = showAnswerFirst;
    return c;
}

// The window with the real history, its questions from `next` while it has any.
struct Wired {
    sumwick::app::Session session;
    sumwick::app::SessionHooks hooks{session};
    FormFixture fx;
    QList<Choice> next;
    QList<sumwick::voice::SoundCue> cues;
    Wired()
    {
        session.setDataRoot(fx.dir.path());
        fx.hooks.over = &hooks;
        fx.hooks.set.choose = [this](Kind kind, int range, int second,
                                     sumwick::engine::RandomSource &rng) {
            return next.isEmpty() ? hooks.choose(kind, range, second, rng) : next.takeFirst();
        };
        fx.hooks.set.sound = [this](const sumwick::voice::SoundCue &c) { cues << c; };
    }
    qsizetype rows() const
    {
        return sumwick::history::Store::readEntries(sumwick::history::historyPath(fx.dir.path()))
            .value_or(QList<sumwick::history::Entry>())
            .size();
    }
    QString lastSpoken() const
    {
        return cues.isEmpty() ? QString() : sumwick::voice::spokenText(cues.last());
    }
};

QWidget *visible(MainForm &f, const char *name)
{
    auto *w = f.findChild<QWidget *>(QLatin1String(name));
    return w && w->isVisible() ? w : nullptr;
}

QString copyText(MainForm &f, const char *name)
{
    auto *label = qobject_cast<QLabel *>(visible(f, name));
    return label ? label->text() : QStringLiteral("<hidden>");
}

void type(MainForm &f, const QString &text)
{
    QTest::keyClicks(f.JSResult.edit(), text);
    QTest::keyClick(f.JSResult.edit(), Qt::Key_Return);
}

bool inClientArea(const QWidget *w)
{
    return w->isVisible() && w->parentWidget()->rect().intersects(w->geometry());
}

bool whiteish(QRgb c)
{
    return qRed(c) >= 235 && qGreen(c) >= 235 && qBlue(c) >= 235;
}

// The outcome picture under a rectangle of the window is plain white: nothing of its drawing
// (the sun, its words, the rainbow) is covered.
bool whiteUnder(MainForm &f, const QRect &r)
{
    const QImage picture = f.ResultTip.picture()->pixmap().toImage();
    const qreal dpr = picture.devicePixelRatio();
    const QRect in = r.translated(-f.ResultTip.widget()->pos());
    if (!QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()).contains(in))
        return false;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            if (!whiteish(picture.pixel(int(x * dpr), int(y * dpr))))
                return false;
        }
    return true;
}

} // namespace

class TestAnswerCopy : public QObject {
    Q_OBJECT

private slots:
    // A wrong answer or a time-out: the outcome picture, and on its white the whole fact with
    // its answer in the cards' faces, read aloud; the answer box waits for the copy. A wrong
    // copy stays with a hint, the right one goes on to the next question; neither is an
    // answer the history or the counter sees.
    void missShowsTheAnswerToCopy_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("given"); // empty: the time runs out
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("copy");
        QTest::newRow("wrong product") << fact(Kind::Multiplication, {7, 8}, 56) << "54"
                                       << "7 x 8 = 56" << "再想一想。七乘八等于五十六。" << "56";
        QTest::newRow("time-out") << fact(Kind::Subtraction, {12, 5}, 7) << ""
                                  << "12 - 5 = 7" << "时间到了。十二减五等于七。" << "7";
        QTest::newRow("blank filled in") << fact(Kind::Addition, {7, 5}, 12, 2) << "6"
                                         << "7 + 5 = 12" << "再想一想。七加五等于十二。" << "5";
        QTest::newRow("three numbers") << fact(Kind::Addition, {125, 250, 300}, 675) << "600"
                                       << "125 + 250 + 300 = 675"
                                       << "再想一想。一百二十五加两百五十加三百等于六百七十五。"
                                       << "675";
    }
    void missShowsTheAnswerToCopy()
    {
        QFETCH(Question, question);
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        QFETCH(QString, copy);
        Wired w;
        w.fx.hooks.set.dayLight = [] { return std::optional(sumwick::form::DayLight{0.4, false}); };
        w.next = {adaptive(question)};
        MainForm &f = w.fx.create();
        const QByteArray counter = w.fx.bytes(QStringLiteral("inc/data/mylevel.ini"));
        click(f.JS1);
        QVERIFY(f.questionOnScreen());
        if (given.isEmpty())
            f.CheckTime_Timer();
        else
            type(f, given);
        QCOMPARE(f.ResultTip.pictureName(), given.isEmpty() ? QStringLiteral("107")
                                                            : QStringLiteral("106"));
        QCOMPARE(w.rows(), 1);
        QVERIFY(f.copyOnScreen());
        QCOMPARE(w.lastSpoken(), spoken);

        auto *line = qobject_cast<FactLine *>(visible(f, "copyFact"));
        QVERIFY(line);
        QCOMPARE(line->text(), shown);
        // The numbers in the cards' face, the signs in the signs' face.
        for (const FactLine::Piece &p : line->pieces()) {
            const bool number = p.text.front().isDigit();
            QCOMPARE(p.font, (number ? f.JSText[0] : f.JSType[0]).widget()->font());
        }
        QCOMPARE(copyText(f, "copyLine"), QStringLiteral("把答案打出来"));

        // On the white of the outcome picture, clear of each other and of every control.
        const QRect ink = line->inkRect().translated(line->pos());
        QVERIFY(line->geometry().contains(ink));
        const QList<QRect> copyParts{ink, f.JSResult.widget()->geometry(),
                                     visible(f, "copyLine")->geometry(),
                                     visible(f, "copyHint")->geometry()};
        for (int i = 0; i < copyParts.size(); ++i) {
            QVERIFY2(whiteUnder(f, copyParts.at(i)), qPrintable(QString::number(i)));
            for (int j = 0; j < i; ++j)
                QVERIFY(!copyParts.at(i).intersects(copyParts.at(j)));
        }
        const QList<QWidget *> ours{line, visible(f, "copyLine"), visible(f, "copyHint"),
                                    f.JSResult.widget(), f.ResultTip.widget()};
        const QWidget *picture = f.ResultTip.widget();
        for (QWidget *other : f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (ours.contains(other) || !inClientArea(other))
                continue;
            // The question's cards and submit button lie under the outcome picture.
            if (f.children().indexOf(other) < f.children().indexOf(picture) &&
                picture->geometry().contains(other->geometry()))
                continue;
            for (const QRect &part : copyParts)
                QVERIFY2(!part.intersects(other->geometry()),
                         qPrintable(other->objectName() + other->metaObject()->className()));
        }
        // The box shows where to write on the white, where the picture paints no field.
        const QImage box = f.JSResult.widget()->grab().toImage();
        QVERIFY(!whiteish(box.pixel(box.width() / 2, 1)));
        // The copy goes on in NextBtn's place, with no time limit.
        QVERIFY(!inClientArea(f.NextBtn.widget()));
        QVERIFY(!inClientArea(f.ViewBtn.widget()));
        QVERIFY(!f.CheckTime.Enabled());
        QCOMPARE(QApplication::focusWidget(), f.JSResult.edit());

        // Nothing typed, then a wrong copy: the screen stays, the box empty and ready again.
        type(f, QString());
        type(f, copy + QLatin1Char('1'));
        QVERIFY(f.copyOnScreen());
        QVERIFY(f.JSResult.Text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.JSResult.edit());
        QCOMPARE(copyText(f, "copyHint"), QStringLiteral("不对哦，再看一看"));
        QCOMPARE(f.ResultTip.pictureName(), given.isEmpty() ? QStringLiteral("107")
                                                            : QStringLiteral("106"));

        // The right copy: the next question, as NextBtn would start it.
        const int cuesBefore = int(w.cues.size());
        QTest::keyClicks(f.JSResult.edit(), copy);
        click(f.JSBtn);
        QVERIFY(!f.copyOnScreen());
        QVERIFY(!visible(f, "copyFact"));
        QVERIFY(f.questionOnScreen());
        QVERIFY(f.CheckTime.Enabled());
        QCOMPARE(f.JSClass.Text(), QStringLiteral("1"));
        QCOMPARE(w.cues.size(), cuesBefore + 1); // the new question's, no outcome's
        QCOMPARE(w.rows(), 1);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        QCOMPARE(w.fx.bytes(QStringLiteral("inc/data/mylevel.ini")), counter);
    }

    // A kind clicked during the copy waits for it, then starts; the reward view drops the copy.
    void kindsDuringTheCopy()
    {
        Wired w;
        w.next = {adaptive(fact(Kind::Multiplication, {3, 4}, 12))};
        MainForm &f = w.fx.create();
        click(f.JS3);
        type(f, QStringLiteral("7"));
        QVERIFY(f.copyOnScreen());
        click(f.JS2);
        QVERIFY(f.copyOnScreen());
        QVERIFY(!f.questionOnScreen());
        type(f, QStringLiteral("12"));
        QVERIFY(f.questionOnScreen());
        QCOMPARE(f.JSClass.Text(), QStringLiteral("2"));

        w.next = {adaptive(fact(Kind::Multiplication, {3, 4}, 12))};
        click(f.JS3);
        type(f, QStringLiteral("7"));
        click(f.LevelBtn);
        QVERIFY(!f.copyOnScreen());
        QVERIFY(!visible(f, "copyFact"));
        QCOMPARE(f.pictureName(), QStringLiteral("104"));
        QCOMPARE(w.rows(), 2);
    }

    // A fact brought in new: after the warm-up, if due, its answer is shown and copied with
    // no clock running; then the question itself is asked with its whole time limit, and
    // only its answer is recorded.
    void newFactShownWithItsAnswerFirst_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("口诀") << fact(Kind::Multiplication, {6, 7}, 42) << "6 x 7 = 42"
                            << "新口诀：看一看，把答案打出来" << "六乘七等于四十二";
        QTest::newRow("算式") << fact(Kind::Addition, {8, 5}, 13) << "8 + 5 = 13"
                            << "新算式：看一看，把答案打出来" << "八加五等于十三";
    }
    void newFactShownWithItsAnswerFirst()
    {
        QFETCH(Question, question);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        QFETCH(QString, spoken);
        Wired w;
        bool warmedUp = false;
        w.fx.hooks.set.warmUpDue = [&] { return !warmedUp; };
        w.fx.hooks.set.typingMeasured = [&](qint64) { warmedUp = true; };
        w.next = {adaptive(question, true)};
        MainForm &f = w.fx.create();
        f.JSSJ.setText(QStringLiteral("5"));
        click(f.JS4);
        QVERIFY(::visible(f, "warmUp"));
        QVERIFY(!f.copyOnScreen());
        finishWarmUp(f);

        QVERIFY(f.copyOnScreen());
        QVERIFY(!f.questionOnScreen());
        QVERIFY(!f.CheckTime.Enabled());
        auto *fl = qobject_cast<FactLine *>(::visible(f, "copyFact"));
        QVERIFY(fl);
        QCOMPARE(fl->text(), shown);
        QCOMPARE(copyText(f, "copyLine"), line);
        QCOMPARE(w.lastSpoken(), spoken);
        for (const sumwick::form::Label &card : f.JSText)
            QVERIFY(!card.widget()->isVisible());
        // The panel leaves the box and the submit button free, as the warm-up's does.
        QWidget *panel = ::visible(f, "copyPanel");
        QVERIFY(panel);
        QVERIFY(panel->geometry().contains(fl->inkRect().translated(fl->pos())));
        QVERIFY(!panel->geometry().intersects(f.JSResult.widget()->geometry()));
        QVERIFY(!panel->geometry().intersects(f.JSBtn.widget()->geometry()));

        QTest::keyClicks(f.JSResult.edit(), QString::number(question.result + 1));
        click(f.JSBtn);
        QVERIFY(f.copyOnScreen());
        QCOMPARE(copyText(f, "copyHint"), QStringLiteral("不对哦，再看一看"));
        QTest::qWait(300); // time spent copying is not the question's
        QTest::keyClicks(f.JSResult.edit(), QString::number(question.result));
        click(f.JSBtn);

        QVERIFY(!f.copyOnScreen());
        QVERIFY(!::visible(f, "copyPanel"));
        QVERIFY(f.questionOnScreen());
        QCOMPARE(f.JSText[0].Caption(), QString::number(question.operands.at(0)));
        QCOMPARE(f.JSText[1].Caption(), QString::number(question.operands.at(1)));
        QVERIFY(f.CheckTime.Enabled());
        QVERIFY(f.CheckTime.remainingMs() > 4500);
        QCOMPARE(w.rows(), 0);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));

        type(f, QString::number(question.result));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(w.rows(), 1);
        const auto entries = sumwick::history::Store::readEntries(
                                 sumwick::history::historyPath(w.fx.dir.path()))
                                 .value_or(QList<sumwick::history::Entry>());
        QVERIFY(!entries.isEmpty());
        QVERIFY(entries.first().ms < 300);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));
    }

    // With 智能练习 off, a miss shows its outcome and NextBtn, nothing to copy.
    void offAMissLooksAsBefore()
    {
        Wired w;
        MainForm &f = w.fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        click(f.JS3);
        type(f, QStringLiteral("100"));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));
        QVERIFY(!f.copyOnScreen());
        QVERIFY(!visible(f, "copyFact"));
        QVERIFY(inClientArea(f.NextBtn.widget()));
        QVERIFY(!inClientArea(f.JSResult.widget()));
        QCOMPARE(w.lastSpoken(), QStringLiteral("再想一想。"));
        click(f.NextBtn);
        QVERIFY(f.questionOnScreen());
    }
};

QTEST_MAIN(TestAnswerCopy)
#include "tst_answercopy.moc"
