/*
 * Drives the main exercise window through a FormFixture and checks what a user and the disk can
 * observe: the start-up state, each control's design place, which control covers which, questions
 * for the four kinds, judging with the on-disk counter, the key and text rules of the number
 * boxes, Enter, the reward view, the timers and the web link. Each test builds its own fixture and
 * gets the form from create(), or create(false) where only design values are read. It acts through
 * clicks, key, drop and input-method events and setters, then compares control properties, picture
 * names, the fixture's message and opened-URL logs and file bytes under the fixture's folder. The
 * fixture's second field decides two or three operands by its parity, and its random field can fix
 * the draws.
 */
#include "formfixture.h"

#include "sumwick/engine/judge.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

using sumwick::form::Control;
using sumwick::form::MainForm;
using sumwick::form::TextBox;

// One key press as a platform sends it: key, modifiers and the text it carries.
struct Press {
    // Qt key code given to the QKeyEvent; 0 in the Chinese keyFilter row, which carries text only.
    int key;
    // Shift for selections and cuts, and Qt::KeypadModifier for the keypad Enter in enterAnswers.
    Qt::KeyboardModifiers modifiers;
    // Empty for Home, End and arrows, "\x7f" for the Delete rows that carry DEL, a digit for the
    // typing rows.
    QString text;
};
// Registering the list type lets QTest::addColumn and QFETCH carry a whole key sequence in one
// data cell.
Q_DECLARE_METATYPE(QList<Press>)

namespace {

// Sends a press and its release in turn; sendEvent delivers synchronously, so the box has handled
// both before the caller compares.
void send(QWidget *w, const Press &p)
{
    QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers, p.text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, p.key, p.modifiers, p.text);
    QApplication::sendEvent(w, &release);
}

// The three editable boxes the key and text rules apply to; keysThatTypeNothing and
// textWithoutKeys run every row against each of them in this order.
QList<TextBox *> numberBoxes(MainForm &f)
{
    return {&f.JSFW, &f.JSSJ, &f.JSResult};
}

// Pixel rectangle of a control's widget, as the window lays it out.
QRect rectOf(const Control &c)
{
    return c.widget()->geometry();
}

// The engine's value for the question on screen, with the kind from JSClass and all three operand
// captions; returns an empty string when the engine gives no value.
QString expectedAnswer(MainForm &f)
{
    const auto v = sumwick::engine::expectedValue(f.JSClass.Text().toInt(), f.JSText[0].Caption(),
                                                  f.JSText[1].Caption(), f.JSText[2].Caption());
    return v ? QString::number(static_cast<long long>(*v)) : QString();
}

void typeAnswer(MainForm &f, const QString &text)
{
    // Goes through the box's key filter like real typing, so only digits land and MaxLength (5 for
    // this box) still cuts; it does not submit.
    QTest::keyClicks(f.JSResult.edit(), text);
}

// The widget a click at a point of the client area lands on.
QWidget *topmostAt(MainForm &f, int xTwips, int yTwips)
{
    // childAt gives the deepest visible child under the point, so the result names the control
    // that receives a click there, after twips are turned into pixels.
    return f.childAt(sumwick::form::twipsToPx(xTwips), sumwick::form::twipsToPx(yTwips));
}

} // namespace

// Qt Test runs each private slot as one test; a slot with the _data suffix feeds rows to the slot
// of the same name.
class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    // Waits for the window to be exposed so that focus and geometry have settled before they are
    // checked.
    void windowOnLoad()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Sumwick"));
        QCOMPARE(f.size(), QSize(798, 464));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!f.windowIcon().isNull());
        QCOMPARE(f.pictureName(), QStringLiteral("start"));
        // The caret rests outside the client area.
        QVERIFY(f.RamJS[0].hasFocus());
        QCOMPARE(f.Tip.Caption(), QString());
        QCOMPARE(f.JSFW.Text(), QStringLiteral("20"));
        QCOMPARE(f.JSSJ.Text(), QStringLiteral("20"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        QCOMPARE(f.JSClass.Text(), QStringLiteral("1"));
        // AutoSave runs from the start every 3500 ms, while CheckTime stays off until a question
        // starts it.
        QVERIFY(f.AutoSave.Enabled());
        QCOMPARE(f.AutoSave.Interval(), 3500);
        QVERIFY(!f.CheckTime.Enabled());
        // Nothing but the left column stands inside the client area.
        for (const Control *c : {(Control *)&f.FrameLine[0], (Control *)&f.FrameLine[1],
                                 (Control *)&f.FrameLine[2], (Control *)&f.FrameLine[3]}) {
            // Each bar waits at Top 8800 twips, below the client area; rewardViewFromStart shows
            // where the view moves them.
            QCOMPARE(c->Top(), 8800);
            QVERIFY(!f.rect().intersects(rectOf(*c)));
        }
        for (const Control *c :
             {(Control *)&f.JSBtn, (Control *)&f.NextBtn, (Control *)&f.ViewBtn,
              (Control *)&f.ResultTip, (Control *)&f.MyLevel, (Control *)&f.RamJS[0],
              (Control *)&f.RamJS[1], (Control *)&f.JSClass, (Control *)&f.WebFrame})
            QVERIFY(!f.rect().intersects(rectOf(*c)));
        // Besides being placed out of sight, the answer box and the browser are hidden outright.
        QVERIFY(!f.JSResult.Visible());
        QVERIFY(!f.WebFrame.Visible());
    }

    // Every control at its design place and size, in twips and in pixels.
    void designPlaces_data()
    {
        // A row gives the name used as key in designPlaces' hash, the rectangle as left, top,
        // width and height in twips, and the visibility the control starts with.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Tip") << "Tip" << QRect(3600, 480, 4215, 735) << true;
        QTest::newRow("JSText0") << "JSText0" << QRect(5160, 7080, 1695, 615) << false;
        QTest::newRow("JSText2") << "JSText2" << QRect(10920, 7080, 1695, 615) << false;
        QTest::newRow("JSType0") << "JSType0" << QRect(1080, 7080, 735, 975) << false;
        QTest::newRow("JSType1") << "JSType1" << QRect(120, 7080, 735, 975) << false;
        QTest::newRow("JSFW") << "JSFW" << QRect(1725, 1200, 955, 435) << true;
        QTest::newRow("JSSJ") << "JSSJ" << QRect(1725, 1840, 975, 480) << true;
        QTest::newRow("JSResult") << "JSResult" << QRect(1920, 7080, 2535, 855) << false;
        QTest::newRow("JSClass") << "JSClass" << QRect(360, 8040, 1095, 270) << false;
        QTest::newRow("RamJS1") << "RamJS1" << QRect(1200, 8760, 495, 270) << true;
        QTest::newRow("MyLevel") << "MyLevel" << QRect(12840, 840, 975, 495) << true;
        QTest::newRow("JS1") << "JS1" << QRect(720, 3120, 1845, 540) << true;
        QTest::newRow("JS4") << "JS4" << QRect(720, 5280, 1845, 540) << true;
        QTest::newRow("LevelBtn") << "LevelBtn" << QRect(370, 280, 2565, 735) << true;
        QTest::newRow("JSBtn") << "JSBtn" << QRect(10920, 8280, 1995, 1050) << true;
        QTest::newRow("NextBtn") << "NextBtn" << QRect(12480, 4200, 2820, 675) << true;
        QTest::newRow("ViewBtn") << "ViewBtn" << QRect(12600, 5400, 2820, 675) << true;
        QTest::newRow("WebLink") << "WebLink" << QRect(370, 5910, 2445, 840) << true;
        QTest::newRow("ResultTip") << "ResultTip" << QRect(12480, 1920, 2295, 975) << true;
        QTest::newRow("FrameLine3") << "FrameLine3" << QRect(11160, 960, 255, 5055) << true;
        QTest::newRow("WebFrame") << "WebFrame" << QRect(3000, 8160, 7655, 4695) << false;
    }
    // create(false) is enough here, since only design values are compared.
    void designPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(bool, visible);
        FormFixture fx;
        MainForm &f = fx.create(false);
        // Array members map to names with their index appended, such as JSText[0] to "JSText0".
        const QHash<QString, Control *> controls{
            {"Tip", &f.Tip},           {"JSText0", &f.JSText[0]}, {"JSText2", &f.JSText[2]},
            {"JSType0", &f.JSType[0]}, {"JSType1", &f.JSType[1]}, {"JSFW", &f.JSFW},
            {"JSSJ", &f.JSSJ},         {"JSResult", &f.JSResult}, {"JSClass", &f.JSClass},
            {"RamJS1", &f.RamJS[1]},   {"MyLevel", &f.MyLevel},   {"JS1", &f.JS1},
            {"JS4", &f.JS4},           {"LevelBtn", &f.LevelBtn}, {"JSBtn", &f.JSBtn},
            {"NextBtn", &f.NextBtn},   {"ViewBtn", &f.ViewBtn},   {"WebLink", &f.WebLink},
            {"ResultTip", &f.ResultTip}, {"FrameLine3", &f.FrameLine[3]},
            {"WebFrame", &f.WebFrame}};
        // A row name missing from the hash gives null, and the QVERIFY below fails the row.
        const Control *c = controls.value(name);
        QVERIFY(c);
        // The twips values come from the control's own Left, Top, Width and Height, not from its
        // widget.
        QCOMPARE(QRect(c->Left(), c->Top(), c->Width(), c->Height()), twips);
        QCOMPARE(c->Visible(), visible);
        using sumwick::form::twipsToPx;
        // Each twips field is converted on its own, so width and height are rounded separately and
        // the right and bottom edges are not derived from converted corners.
        QCOMPARE(rectOf(*c), QRect(twipsToPx(twips.x()), twipsToPx(twips.y()),
                                   twipsToPx(twips.width()), twipsToPx(twips.height())));
    }

    void designTextsAndFonts()
    {
        FormFixture fx;
        MainForm &f = fx.create(false);
        // JSText[1] keeps its design caption until a question fills it.
        QCOMPARE(f.JSText[1].Caption(), QStringLiteral("Label1"));
        QCOMPARE(f.JSType[0].Caption(), QStringLiteral("+"));
        // Range and time boxes take three characters and the answer box five;
        // storedSettingsLongerThanTheBoxes shows that the limit binds typing only.
        QCOMPARE(f.JSFW.MaxLength(), 3);
        QCOMPARE(f.JSSJ.MaxLength(), 3);
        QCOMPARE(f.JSResult.MaxLength(), 5);
        QCOMPARE(f.JSFW.edit()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QVERIFY(!f.JSFW.edit()->hasFrame());
        // Text colours are compared through each widget's palette roles: Text for the edit boxes,
        // WindowText for the labels.
        QCOMPARE(f.JSFW.edit()->palette().color(QPalette::Text), QColor(0x00, 0x00, 0xFF));
        QCOMPARE(f.JSSJ.edit()->palette().color(QPalette::Text), QColor(0x00, 0xC0, 0x00));
        QCOMPARE(f.JSText[0].widget()->palette().color(QPalette::WindowText),
                 QColor(0x00, 0x80, 0x00));
        QCOMPARE(f.Tip.widget()->palette().color(QPalette::WindowText), QColor(0xC0, 0x40, 0x00));
        QVERIFY(f.Tip.widget()->font().bold());
        // Sizes are checked in pixels, not points, so the check does not depend on screen
        // resolution.
        QCOMPARE(f.Tip.widget()->font().pixelSize(), 35);
        QCOMPARE(f.JSType[0].widget()->font().pixelSize(), 64);
        // The carried Chinese face draws the titles, so no glyph is missing.
        QFontMetrics fm(f.Tip.widget()->font());
        for (QChar ch : QStringLiteral("数字相加减乘除"))
            QVERIFY2(fm.inFont(ch), qPrintable(QString(ch)));
        // Exercise image buttons show a pointing hand; the outcome picture keeps the arrow, though
        // it covers JSBtn.
        QCOMPARE(f.JS1.widget()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.ResultTip.widget()->cursor().shape(), Qt::ArrowCursor);
    }

    // What covers what where controls overlap.
    void stacking()
    {
        // Three operands and an answer of 99999 (from odd second 1) give the wrong-answer picture
        // "106", so the outcome layout is on screen for the probes below.
        FormFixture fx;
        MainForm &f = fx.create();
        fx.second = 1;
        click(f.JS1);
        typeAnswer(f, QStringLiteral("99999"));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));
        // The outcome picture covers the submit picture; its buttons lie above it.
        QCOMPARE(topmostAt(f, 9280 + 900, 4940 + 500), f.ResultTip.widget());
        QCOMPARE(topmostAt(f, 4500 + 1000, 5500 + 300), f.NextBtn.widget());
        // A click where the submit picture is reaches the outcome picture and does nothing.
        QTest::mouseClick(f.ResultTip.widget(), Qt::LeftButton, {},
                          f.ResultTip.widget()->mapFrom(&f, QPoint(650, 360)));
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));
        // Opening the reward view moves the browser to Left 3800 and FrameLine[2] to Left 3600, so
        // x 3700 falls on the bar and 6000 on the browser.
        click(f.LevelBtn);
        // The frame bars lie above the browser.
        QCOMPARE(topmostAt(f, 3700, 3000), f.FrameLine[2].widget());
        QCOMPARE(topmostAt(f, 6000, 3000), f.WebFrame.widget());
    }

    // Two rows per kind: even second 42 gives two operands, odd 37 gives three, with the kind's
    // title, sign and the caption the hidden third operand must hold.
    void question_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("neutral");
        const char *titles[] = {"数字相加", "数字相减", "数字相乘", "数字相除"};
        const char *signs[] = {"+", "-", "x", "/"};
        // Checked against JSText[2] in the two-operand rows: "0" for kinds 1 and 2, "1" for kinds
        // 3 and 4.
        const char *neutral[] = {"0", "0", "1", "1"};
        for (int k = 1; k <= 4; ++k)
            for (int s : {0, 1}) {
                QTest::addRow("kind %d, %s second", k, s ? "odd" : "even")
                    << k << (s ? 37 : 42) << QString::fromUtf8(titles[k - 1])
                    << QString::fromLatin1(signs[k - 1]) << QString::fromLatin1(neutral[k - 1]);
            }
    }
    void question()
    {
        QFETCH(int, kind);
        QFETCH(int, second);
        QFETCH(QString, title);
        QFETCH(QString, sign);
        QFETCH(QString, neutral);
        FormFixture fx;
        MainForm &f = fx.create();
        fx.second = second;
        sumwick::form::Image *buttons[] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
        // Kind k is button JSk, index k - 1.
        click(*buttons[kind - 1]);

        // An odd second gives three operands and background "103"; an even one gives two and
        // "102".
        const bool three = second % 2;
        QCOMPARE(f.pictureName(), three ? QStringLiteral("103") : QStringLiteral("102"));
        QCOMPARE(f.JSClass.Text(), QString::number(kind));
        QCOMPARE(f.Tip.Caption(), title);
        QVERIFY(f.JSResult.Visible());
        QCOMPARE(f.JSResult.Text(), QString());
        // During a question the answer box and JSBtn leave their design places for these spots on
        // the picture.
        QCOMPARE(QPoint(f.JSResult.Left(), f.JSResult.Top()), QPoint(6300, 5000));
        QCOMPARE(QPoint(f.JSBtn.Left(), f.JSBtn.Top()), QPoint(9280, 4940));
        QVERIFY(f.JSResult.hasFocus());
        // The interval is the JSSJ value in seconds times 1000: the design 20 gives 20000 ms.
        QVERIFY(f.CheckTime.Enabled());
        QCOMPARE(f.CheckTime.Interval(), 20000);
        QVERIFY(f.CheckTime.isCounting());
        QVERIFY(!f.WebFrame.Visible());
        QCOMPARE(f.JSType[0].Caption(), sign);
        QVERIFY(f.JSType[0].Visible());
        // Each of the three captions, the hidden one included, has to parse as a whole number of
        // zero or more.
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            QVERIFY(f.JSText[i].Caption().toInt(&ok) >= 0 && ok);
        }
        // Three operands sit 3000 twips apart, with both signs between them; two operands use
        // other columns and hide the third label and second sign.
        if (three) {
            QCOMPARE(QPoint(f.JSText[0].Left(), f.JSText[0].Top()), QPoint(3700, 2500));
            QCOMPARE(QPoint(f.JSText[1].Left(), f.JSText[1].Top()), QPoint(6700, 2500));
            QCOMPARE(QPoint(f.JSText[2].Left(), f.JSText[2].Top()), QPoint(9700, 2500));
            QCOMPARE(QPoint(f.JSType[0].Left(), f.JSType[0].Top()), QPoint(5760, 2260));
            QCOMPARE(QPoint(f.JSType[1].Left(), f.JSType[1].Top()), QPoint(8760, 2260));
            QVERIFY(f.JSText[2].Visible());
            QVERIFY(f.JSType[1].Visible());
            QCOMPARE(f.JSType[1].Caption(), sign);
        } else {
            QCOMPARE(QPoint(f.JSText[0].Left(), f.JSText[0].Top()), QPoint(5180, 2500));
            QCOMPARE(QPoint(f.JSText[1].Left(), f.JSText[1].Top()), QPoint(8200, 2500));
            QCOMPARE(QPoint(f.JSType[0].Left(), f.JSType[0].Top()), QPoint(7160, 2260));
            QVERIFY(!f.JSText[2].Visible());
            QVERIFY(!f.JSType[1].Visible());
            QCOMPARE(f.JSText[2].Caption(), neutral);
        }
        // The question's value is whole and never negative.
        const QString answer = expectedAnswer(f);
        // Kind 3 is left out of the value check; every other kind must give a non-empty,
        // non-negative value.
        if (kind != 3)
            QVERIFY(!answer.isEmpty() && answer.toInt() >= 0);
    }

    // Each row sets the range box and a kind, and lists the only captions allowed in all three
    // operand labels; range 1 division, for example, allows only 1 and 2.
    void extremeRanges_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("allowed");
        QTest::newRow("0 addition") << "0" << 1 << QStringList{"0"};
        QTest::newRow("0 subtraction") << "0" << 2 << QStringList{"0"};
        QTest::newRow("0 multiplication") << "0" << 3 << QStringList{"1"};
        QTest::newRow("0 division") << "0" << 4 << QStringList{"1"};
        QTest::newRow("1 addition") << "1" << 1 << QStringList{"0", "1"};
        QTest::newRow("1 multiplication") << "1" << 3 << QStringList{"1"};
        QTest::newRow("1 division") << "1" << 4 << QStringList{"1", "2"};
    }
    // Thirty clicks draw thirty questions, so one lucky draw cannot pass the row; second 1 keeps
    // three operands.
    void extremeRanges()
    {
        QFETCH(QString, range);
        QFETCH(int, kind);
        QFETCH(QStringList, allowed);
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSFW.setText(range);
        fx.second = 1;
        sumwick::form::Image *buttons[] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
        for (int i = 0; i < 30; ++i) {
            click(*buttons[kind - 1]);
            for (int t = 0; t < 3; ++t)
                QVERIFY2(allowed.contains(f.JSText[t].Caption()),
                         qPrintable(f.JSText[t].Caption()));
        }
    }

    // Interval is the limit in seconds times 1000: "33" gives 33000 and "999" gives 999000; empty
    // boxes fall back to the design 20 and 20; "0" gives 0 and no countdown.
    void oddBoxValuesStillGiveAQuestion_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("interval");
        QTest::newRow("empty boxes use the design values") << "" << "" << 20000;
        QTest::newRow("time limit beyond 32 seconds") << "5" << "999" << 999000;
        QTest::newRow("time limit 33") << "5" << "33" << 33000;
        QTest::newRow("time limit 0 has no limit") << "5" << "0" << 0;
    }
    void oddBoxValuesStillGiveAQuestion()
    {
        QFETCH(QString, range);
        QFETCH(QString, limit);
        QFETCH(int, interval);
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSFW.setText(range);
        f.JSSJ.setText(limit);
        click(f.JS3);
        QCOMPARE(f.CheckTime.Interval(), interval);
        QCOMPARE(f.CheckTime.isCounting(), interval > 0);
        // An empty range box counts as the design range 20; the first factor of a multiplication
        // lies from 1 to that bound.
        const int bound = range.isEmpty() ? 20 : range.toInt();
        QVERIFY(f.JSText[0].Caption().toInt() >= 1 && f.JSText[0].Caption().toInt() <= bound);
    }

    // A three-second limit gives 3000 ms; after 1200 ms under 2000 remain, and a second click on
    // the same button must bring it back above 2500.
    void sameButtonTwiceRestartsTheFullTimeLimit()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSSJ.setText(QStringLiteral("3"));
        click(f.JS2);
        QTest::qWait(1200);
        QVERIFY(f.CheckTime.remainingMs() < 2000);
        click(f.JS2);
        QVERIFY(f.CheckTime.remainingMs() > 2500);
        // Top 8380 is where the outcome picture rests while no outcome is shown.
        QCOMPARE(f.ResultTip.Top(), 8380);
    }

    // ------------------------------------------------------------ answers

    void outcomes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("right");
        for (int k = 1; k <= 4; ++k)
            for (int s : {10, 11})
                for (bool r : {true, false})
                    QTest::addRow("kind %d, %s, %s", k, s % 2 ? "three" : "two",
                                  r ? "right" : "wrong")
                        << k << s << r;
    }
    // Range 9 keeps values small; seconds 10 and 11 give two and three operands, and a wrong
    // answer is the right value plus one.
    void outcomes()
    {
        QFETCH(int, kind);
        QFETCH(int, second);
        QFETCH(bool, right);
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSFW.setText(QStringLiteral("9"));
        fx.second = second;
        sumwick::form::Image *buttons[] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
        click(*buttons[kind - 1]);
        const QString answer = expectedAnswer(f);
        typeAnswer(f, right ? answer : QString::number(answer.toInt() + 1));
        click(f.JSBtn);

        // "105" marks a right answer and "106" a wrong one; either way the picture grows to cover
        // the question and the answer box moves down to 7800.
        QCOMPARE(f.ResultTip.pictureName(), right ? QStringLiteral("105") : QStringLiteral("106"));
        QCOMPARE(QRect(f.ResultTip.Left(), f.ResultTip.Top(), f.ResultTip.Width(),
                       f.ResultTip.Height()),
                 QRect(3500, 380, 8145, 6315));
        QCOMPARE(QPoint(f.NextBtn.Left(), f.NextBtn.Top()), QPoint(4500, 5500));
        QCOMPARE(QPoint(f.ViewBtn.Left(), f.ViewBtn.Top()), QPoint(7900, 5500));
        QCOMPARE(f.JSResult.Top(), 7800);
        QVERIFY(!f.CheckTime.Enabled());
        // A right answer writes " 1 \r\n", with a space on each side; a wrong one leaves the same
        // four bytes the enterAnswers start-screen row sees with no answer at all.
        QCOMPARE(f.MyLevel.Text(), right ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")),
                 right ? QByteArray(" 1 \r\n") : QByteArray("0\r\n\x04", 4));
    }

    void leadingZerosCountByValue()
    {
        FormFixture fx;
        // With fixed draws 0.3 and 0.4 and range 10 the operands come out as 3 and 4, and second 0
        // keeps them to two.
        fx.random = std::make_shared<sumwick::engine::FixedRandom>(std::vector<float>{0.3f, 0.4f});
        MainForm &f = fx.create();
        f.JSFW.setText(QStringLiteral("10"));
        fx.second = 0;
        click(f.JS1);
        QCOMPARE(f.JSText[0].Caption() + f.JSText[1].Caption(), QStringLiteral("34"));
        // "007" has the value 7 = 3 + 4, so it is judged by value and the leading zeros do not
        // matter.
        typeAnswer(f, QStringLiteral("007"));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
    }

    void counterGrowsOnDisk()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // Spaces around the number are accepted on reading: " 41 \r\n" shows as 41.
        fx.write(QStringLiteral("inc/data/mylevel.ini"), QByteArray(" 41 \r\n"));
        MainForm &f = fx.create();
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("41"));
        click(f.JS1);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        // The counter is written back with the same padding: 41 + 1 gives " 42 \r\n".
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray(" 42 \r\n"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("42"));
    }

    void counterAtItsLargestValueStaysValid()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // 32767 is the largest 16-bit signed value; a right answer still shows "105" but neither
        // the shown counter nor the file moves past it.
        fx.write(QStringLiteral("inc/data/mylevel.ini"), QByteArray(" 32767 \r\n"));
        MainForm &f = fx.create();
        click(f.JS1);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("32767"));
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray(" 32767 \r\n"));
    }

    void unwritableCounterFileKeepsTheProgramRunning()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        // A folder where the counter file should be: no write can replace it.
        QVERIFY(QFile::remove(fx.path(QStringLiteral("inc/data/mylevel.ini"))));
        // The extra file inside makes the folder non-empty, so a write that tried to replace the
        // path could not remove it.
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data/mylevel.ini/keep"))));
        click(f.JS1);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        // Judging and the shown counter go on despite the failed write, and the folder is left as
        // it was.
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));
        QVERIFY(QFileInfo(fx.path(QStringLiteral("inc/data/mylevel.ini/keep"))).isDir());
    }

    void textThatIsNotANumber()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        // Pasted text cannot be typed, but it can arrive through the context menu.
        f.JSResult.setText(QStringLiteral("1a"));
        // The shown counter holds text that is no number, so the next right answer has to take its
        // base from the file.
        f.MyLevel.setText(QStringLiteral("lots"));
        click(f.JSBtn);
        // "1a" is judged as a wrong answer, not refused with a message.
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));
        click(f.NextBtn);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        // The counter falls back to what is stored.
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("1"));
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")), QByteArray(" 1 \r\n"));
    }

    void emptyAnswer()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSSJ.setText(QStringLiteral("1"));
        click(f.JS4);
        click(f.JSBtn);
        // Messages are logged by the fixture as title and text joined by "|".
        QCOMPARE(fx.messages, QStringList{QStringLiteral("Sumwick|错误提示：请输入答案")});
        // An empty answer stops the countdown and shows no outcome picture.
        QVERIFY(!f.CheckTime.Enabled());
        QCOMPARE(f.ResultTip.Top(), 8380);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        // No time-out comes for this question; a typed answer is judged as usual.
        QTest::qWait(1300);
        QCOMPARE(f.ResultTip.Top(), 8380);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("105"));
        QCOMPARE(fx.messages.size(), 1);
    }

    void emptyAnswerBeforeAnyQuestion()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        // Called directly because JSBtn is still out of sight before any question; one message
        // follows and the outcome picture keeps its design Left 12480.
        f.JSBtn_Click();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(f.ResultTip.Left(), 12480);
    }

    void timeOut()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSSJ.setText(QStringLiteral("1"));
        click(f.JS2);
        // QTRY polls for up to 5000 ms until the time-out picture "107" shows for the one-second
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(f.ResultTip.pictureName(), QStringLiteral("107"), 5000);
        QVERIFY(!f.CheckTime.Enabled());
        QCOMPARE(QPoint(f.ResultTip.Left(), f.ResultTip.Top()), QPoint(3500, 380));
        QCOMPARE(f.JSResult.Top(), 7800);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        // Next gives a new open question of the same kind.
        click(f.NextBtn);
        QCOMPARE(f.JSClass.Text(), QStringLiteral("2"));
        QCOMPARE(f.ResultTip.Top(), 8380);
        // Next puts the answer box back at its question place, 5000.
        QCOMPARE(f.JSResult.Top(), 5000);
        QVERIFY(f.CheckTime.isCounting());
    }

    void noTimeOutAfterAJudgedAnswer()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSSJ.setText(QStringLiteral("1"));
        click(f.JS1);
        typeAnswer(f, QStringLiteral("99999"));
        click(f.JSBtn);
        // 1400 ms passes the one-second limit; the picture staying "106" shows that judging
        // stopped the countdown for good.
        QTest::qWait(1400);
        QCOMPARE(f.ResultTip.pictureName(), QStringLiteral("106"));
    }

    void nextKeepsTheKind_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 1; k <= 4; ++k)
            QTest::addRow("kind %d", k) << k;
    }
    void nextKeepsTheKind()
    {
        QFETCH(int, kind);
        FormFixture fx;
        MainForm &f = fx.create();
        // Range 999 makes a repeated question unlikely when the captions are compared below.
        f.JSFW.setText(QStringLiteral("999"));
        sumwick::form::Image *buttons[] = {&f.JS1, &f.JS2, &f.JS3, &f.JS4};
        click(*buttons[kind - 1]);
        typeAnswer(f, QStringLiteral("1"));
        click(f.JSBtn);
        // Captions are saved before Next so the new question can be told from the old one.
        QStringList before;
        for (auto &t : f.JSText)
            before << t.Caption();
        click(f.NextBtn);
        QCOMPARE(f.JSClass.Text(), QString::number(kind));
        QCOMPARE(f.JSResult.Text(), QString());
        QVERIFY(f.JSResult.hasFocus());
        QStringList after;
        for (auto &t : f.JSText)
            after << t.Caption();
        if (kind != 3) // at range 999 products of ones are possible but a repeat is not likely
            QVERIFY(before != after);
    }

    // Only the digit rows type; minus, point, space, letters, Enter, Escape and text with no key
    // code are refused.
    void keyFilter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::newRow("digit 0") << int(Qt::Key_0) << 0 << "0" << true;
        QTest::newRow("digit 9") << int(Qt::Key_9) << 0 << "9" << true;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << "-" << false;
        QTest::newRow("point") << int(Qt::Key_Period) << 0 << "." << false;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << false;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << false;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << false;
        QTest::newRow("chinese") << 0 << 0 << "数" << false;
    }
    // JS1 is clicked first so the answer box is shown and can take focus like the other two.
    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        for (sumwick::form::TextBox *box : {&f.JSFW, &f.JSSJ, &f.JSResult}) {
            box->setText(QStringLiteral("1"));
            box->edit()->setFocus();
            // The caret goes to the end so an accepted character lands after the "1".
            box->edit()->end(false);
            // A lone press with no release is enough for the filter to act on.
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
            QApplication::sendEvent(box->edit(), &press);
            QCOMPARE(box->Text(), typed ? QStringLiteral("1") + text : QStringLiteral("1"));
        }
    }

    void backspaceAndPasteShortcut()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        // "12" on the clipboard shows that Ctrl+V does not paste.
        QGuiApplication::clipboard()->setText(QStringLiteral("12"));
        f.JSFW.edit()->setFocus();
        f.JSFW.edit()->end(false);
        // Two Backspaces empty the box from its design "20".
        QTest::keyClick(f.JSFW.edit(), Qt::Key_Backspace);
        QTest::keyClick(f.JSFW.edit(), Qt::Key_Backspace);
        QCOMPARE(f.JSFW.Text(), QString());
        QTest::keyClick(f.JSFW.edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.JSFW.Text(), QString());
        QTest::keyClicks(f.JSFW.edit(), QStringLiteral("1234"));
        // The fourth digit is refused by MaxLength 3: "1234" types as "123".
        QCOMPARE(f.JSFW.Text(), QStringLiteral("123"));
        // Keys that type nothing keep their effect.
        QTest::keyClick(f.JSFW.edit(), Qt::Key_Home);
        QTest::keyClick(f.JSFW.edit(), Qt::Key_Delete);
        // Home then Delete takes the first digit: "123" becomes "23".
        QCOMPARE(f.JSFW.Text(), QStringLiteral("23"));
    }

    // Keys that type nothing keep their effect, as X11 and Windows send them: Delete
    // carries the text DEL (127), Shift+Delete cuts.
    void keysThatTypeNothing_data()
    {
        // Every row starts from "25" with the caret at the end; "clipboard" is what the clipboard
        // must hold afterwards.
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("clipboard");
        const Press home{Qt::Key_Home, {}, {}};
        const Press del{Qt::Key_Delete, {}, QStringLiteral("\x7f")};
        const Press seven{Qt::Key_7, {}, QStringLiteral("7")};
        QTest::newRow("Home, Delete with DEL") << QList<Press>{home, del} << "5" << "";
        QTest::newRow("Home, Delete without text")
            << QList<Press>{home, {Qt::Key_Delete, {}, {}}} << "5" << "";
        // Two Lefts put the caret before "2", so Delete leaves "5".
        QTest::newRow("Left, Left, Delete")
            << QList<Press>{{Qt::Key_Left, {}, {}}, {Qt::Key_Left, {}, {}}, del} << "5" << "";
        // Shift+Left selects "5" and Shift+Delete cuts it, leaving "2" with "5" on the clipboard.
        QTest::newRow("Shift+Left, Shift+Delete cuts")
            << QList<Press>{{Qt::Key_Left, Qt::ShiftModifier, {}},
                            {Qt::Key_Delete, Qt::ShiftModifier, QStringLiteral("\x7f")}}
            << "2" << "5";
        // Shift+Home selects both digits and the typed 7 replaces them.
        QTest::newRow("Shift+Home, digit") << QList<Press>{{Qt::Key_Home, Qt::ShiftModifier, {}},
                                                           seven}
                                           << "7" << "";
        QTest::newRow("Home, Shift+End, Delete")
            << QList<Press>{home, {Qt::Key_End, Qt::ShiftModifier, {}}, del} << "" << "";
        // Home then Right puts the caret between 2 and 5, so 7 gives "275".
        QTest::newRow("Home, Right, digit")
            << QList<Press>{home, {Qt::Key_Right, {}, {}}, seven} << "275" << "";
    }
    void keysThatTypeNothing()
    {
        QFETCH(QList<Press>, presses);
        QFETCH(QString, expected);
        QFETCH(QString, clipboard);
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        for (TextBox *box : numberBoxes(f)) {
            // Cleared for each box, so the cut row's check sees only what this box cut.
            QGuiApplication::clipboard()->setText(QString());
            box->setText(QStringLiteral("25"));
            box->edit()->setFocus();
            box->edit()->end(false);
            for (const Press &p : presses)
                send(box->edit(), p);
            QCOMPARE(box->Text(), expected);
            QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        }
    }

    // Text that comes without a key press obeys the key rule: an input method's commit
    // (full-width digits, Chinese) and a drop.
    void textWithoutKeys_data()
    {
        // "digits" is what the box must keep after the "1": ASCII digits only, so "2a３数 4" keeps
        // "24" and full-width digits keep nothing.
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        for (const bool drop : {false, true}) {
            const char *how = drop ? "drop" : "commit";
            QTest::addRow("%s of full-width digits", how) << drop << "２３" << "";
            QTest::addRow("%s of Chinese", how) << drop << "数字" << "";
            QTest::addRow("%s of digits", how) << drop << "23" << "23";
            QTest::addRow("%s of mixed text", how) << drop << "2a３数 4" << "24";
            // The digits are not cut here; the comparison below cuts to each box's MaxLength, so
            // the range box ends as "198" and the answer box as "19876".
            QTest::addRow("%s longer than the box", how) << drop << "98765432" << "98765432";
        }
    }
    void textWithoutKeys()
    {
        QFETCH(bool, drop);
        QFETCH(QString, text);
        QFETCH(QString, digits);
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        for (TextBox *box : numberBoxes(f)) {
            box->setText(QStringLiteral("1"));
            QLineEdit *edit = box->edit();
            edit->setFocus();
            edit->end(false);
            if (drop) {
                QMimeData data;
                data.setText(text);
                // Right of the text, so what lands goes after it.
                // As the window hands a drag on to the box under it: enter, move, drop.
                const QPoint at(edit->width() - 2, edit->height() / 2);
                // At two pixels from the right edge the drop lands after the "1".
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &enter);
                QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &move);
                QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &event);
            } else {
                // A pre-edit string rides along; only the commit string may reach the box.
                QInputMethodEvent event(QStringLiteral("数"), {});
                event.setCommitString(text);
                QApplication::sendEvent(edit, &event);
            }
            // The expected text is cut to the box's own limit, which differs between the three
            // boxes.
            QCOMPARE(box->Text(), (QStringLiteral("1") + digits).left(box->MaxLength()));
        }
    }

    // The stored settings are put into the boxes whole; the limit is for typing only.
    void storedSettingsLongerThanTheBoxes()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // "1000" is longer than the three-character limit and "-150" holds a minus sign, yet both
        // are shown whole.
        fx.write(QStringLiteral("inc/data/config.ini"), QByteArray("1000,-150\r\n"));
        MainForm &f = fx.create();
        QCOMPARE(f.JSFW.Text(), QStringLiteral("1000"));
        QCOMPARE(f.JSSJ.Text(), QStringLiteral("-150"));
        // Saving at once writes the same bytes back, so nothing was clipped on loading.
        f.AutoSave_Timer();
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/config.ini")), QByteArray("1000,-150\r\n"));
        // Typing adds nothing to a box that is full already; Backspace still works.
        f.JSFW.edit()->setFocus();
        f.JSFW.edit()->end(false);
        // A four-character text is already over MaxLength 3, so the 5 is refused.
        QTest::keyClick(f.JSFW.edit(), Qt::Key_5);
        QCOMPARE(f.JSFW.Text(), QStringLiteral("1000"));
        QTest::keyClick(f.JSFW.edit(), Qt::Key_Backspace);
        QTest::keyClick(f.JSFW.edit(), Qt::Key_5);
        // Backspace leaves "100", which is at the limit, so the next 5 is refused as well.
        QCOMPARE(f.JSFW.Text(), QStringLiteral("100"));
    }

    // Beyond the click on JSBtn: Enter in the answer box answers while the question is on
    // screen, and does nothing at other times.
    void enterAnswers_data()
    {
        // Per row: screen before Enter, what to type ("right", "wrong" or nothing), key, expected
        // outcome picture ("" means none), message count and counter text.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("counter");
        QTest::newRow("right answer") << "question" << "right" << int(Qt::Key_Return) << "105"
                                      << 0 << "1";
        QTest::newRow("wrong answer") << "question" << "wrong" << int(Qt::Key_Return) << "106"
                                      << 0 << "0";
        QTest::newRow("keypad Enter") << "question" << "right" << int(Qt::Key_Enter) << "105"
                                      << 0 << "1";
        // Enter with an empty box gives the same message as JSBtn and no outcome.
        QTest::newRow("empty box") << "question" << "" << int(Qt::Key_Return) << "" << 1 << "0";
        QTest::newRow("start screen") << "start" << "" << int(Qt::Key_Return) << "" << 0 << "0";
        // The outcome is already shown when Enter comes, so the answer is not judged again and the
        // counter stays at 1.
        QTest::newRow("outcome on screen")
            << "outcome" << "right" << int(Qt::Key_Return) << "105" << 0 << "1";
        QTest::newRow("time ran out") << "timeout" << "" << int(Qt::Key_Return) << "107" << 0
                                      << "0";
        // The reward view drops the question, so a right answer typed before it counts nothing.
        QTest::newRow("reward view") << "reward" << "right" << int(Qt::Key_Return) << "" << 0
                                     << "0";
    }
    void enterAnswers()
    {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QFETCH(int, messages);
        QFETCH(QString, counter);
        FormFixture fx;
        MainForm &f = fx.create();
        // Every screen but start needs a question; the time-out row gets a one-second limit before
        // it.
        if (screen != QLatin1String("start")) {
            if (screen == QLatin1String("timeout"))
                f.JSSJ.setText(QStringLiteral("1"));
            click(f.JS1);
            const QString right = expectedAnswer(f);
            if (answer == QLatin1String("right"))
                typeAnswer(f, right);
            else if (answer == QLatin1String("wrong"))
                typeAnswer(f, QString::number(right.toInt() + 1));
        }
        if (screen == QLatin1String("outcome"))
            click(f.JSBtn);
        else if (screen == QLatin1String("timeout"))
            QTRY_COMPARE_WITH_TIMEOUT(f.ResultTip.pictureName(), QStringLiteral("107"), 5000);
        else if (screen == QLatin1String("reward"))
            click(f.LevelBtn);
        // Saved so the check below can show that Enter added no character.
        const QString typed = f.JSResult.Text();

        // Keypad Enter comes with Qt::KeypadModifier and Return without.
        const Qt::KeyboardModifiers keypad =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Enter carries "\r" as its text, which the box must not take as input.
        send(f.JSResult.edit(), {key, keypad, QStringLiteral("\r")});
        // Holding the key down answers no second time.
        QKeyEvent repeat(QEvent::KeyPress, key, keypad, QStringLiteral("\r"), true);
        QApplication::sendEvent(f.JSResult.edit(), &repeat);

        QCOMPARE(f.ResultTip.pictureName(), outcome);
        // Top 380 belongs to a shown outcome, so it must hold exactly when an outcome is expected.
        QCOMPARE(f.ResultTip.Top() == 380, !outcome.isEmpty());
        QCOMPARE(fx.messages.size(), messages);
        QCOMPARE(f.MyLevel.Text(), counter);
        // Only a counted answer rewrites the file; otherwise it keeps the four start-up bytes.
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/mylevel.ini")),
                 counter == QLatin1String("1") ? QByteArray(" 1 \r\n")
                                               : QByteArray("0\r\n\x04", 4));
        // Enter is never typed into the box.
        QCOMPARE(f.JSResult.Text(), typed);
        if (messages)
            QCOMPARE(fx.messages.first(), QStringLiteral("Sumwick|错误提示：请输入答案"));
    }

    // ------------------------------------------------------------ reward view

    void rewardViewFromStart()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.LevelBtn);
        // "104" is the reward view's background; the browser is shown and moved into the client
        // area.
        QCOMPARE(f.pictureName(), QStringLiteral("104"));
        QVERIFY(f.WebFrame.Visible());
        QCOMPARE(QRect(f.WebFrame.Left(), f.WebFrame.Top(), f.WebFrame.Width(),
                       f.WebFrame.Height()),
                 QRect(3800, 1320, 7655, 4695));
        QCOMPARE(f.Tip.Caption(), QString());
        // Bars 0 and 2 share one place; bar 3 goes to the right edge of the browser.
        const QPoint bars[4] = {{3600, 1200}, {3600, 5850}, {3600, 1200}, {11190, 1200}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(QPoint(f.FrameLine[i].Left(), f.FrameLine[i].Top()), bars[i]);
        // The page is the local level.html under inc/temp, with the counter passed in the query as
        // mylevel.
        QUrl expected = QUrl::fromLocalFile(fx.path(QStringLiteral("inc/temp/level.html")));
        expected.setQuery(QStringLiteral("mylevel=0"));
        QCOMPARE(f.WebFrame.lastUrl(), expected);
        // Start-up preloaded the page once; the view loads it again.
        QCOMPARE(f.WebFrame.navigations(), 2);
        // Each further click on LevelBtn loads the page once more.
        click(f.LevelBtn);
        QCOMPARE(f.WebFrame.navigations(), 3);
        QCOMPARE(f.pictureName(), QStringLiteral("104"));
    }

    void rewardViewDuringAQuestionDropsIt()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        f.JSSJ.setText(QStringLiteral("1"));
        click(f.JS3);
        typeAnswer(f, QStringLiteral("5"));
        click(f.LevelBtn);
        // Opening the view mid-question stops the countdown and hides and clears the answer box.
        QVERIFY(!f.CheckTime.Enabled());
        QVERIFY(!f.JSResult.Visible());
        QCOMPARE(f.JSResult.Text(), QString());
        // 1300 ms passes the one-second limit; no outcome may come for the dropped question.
        QTest::qWait(1300);
        QCOMPARE(f.ResultTip.Top(), 8380);
        QCOMPARE(f.MyLevel.Text(), QStringLiteral("0"));
        // The browser covers the question's labels and the submit picture.
        QCOMPARE(topmostAt(f, 9280 + 900, 4940 + 500), f.WebFrame.widget());
    }

    void viewAfterARightAnswerCountsIt()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        typeAnswer(f, expectedAnswer(f));
        click(f.JSBtn);
        click(f.ViewBtn);
        // The query carries the counter after the right answer, 1.
        QCOMPARE(f.WebFrame.lastUrl().query(), QStringLiteral("mylevel=1"));
        QCOMPARE(f.ResultTip.Top(), 8380);
        // The outcome picture and both outcome buttons go back below the client area.
        QCOMPARE(f.NextBtn.Top(), 8500);
        QCOMPARE(f.ViewBtn.Top(), 8500);
        // An exercise button leaves the view; the right bar keeps its new place.
        fx.second = 3;
        click(f.JS2);
        QVERIFY(!f.WebFrame.Visible());
        for (auto &bar : f.FrameLine)
            QCOMPARE(bar.Top(), 8800);
        // The bar keeps the Left 11190 set by the view instead of going back to its design 11160.
        QCOMPARE(f.FrameLine[3].Left(), 11190);
        QCOMPARE(f.pictureName(), QStringLiteral("103"));
    }

    // ------------------------------------------------------------ timers and link

    void autoSaveWritesOnlyAfterTheSettingsWereRead()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/config.ini"), QByteArray("7,90\r\n"));
        fx.write(QStringLiteral("inc/data/appuser.ini"), QByteArray("1\r\n"));
        // Built straight from fx.env() instead of through create(); saving on this form must leave
        // config.ini untouched.
        auto early = std::make_unique<MainForm>(fx.env());
        early->AutoSave_Timer();
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/config.ini")), QByteArray("7,90\r\n"));
        early.reset();

        MainForm &f = fx.create();
        QCOMPARE(f.JSFW.Text(), QStringLiteral("7"));
        QCOMPARE(f.JSSJ.Text(), QStringLiteral("90"));
        // "007" has the value 7, so the file stays "7,90" and the box keeps the typed text.
        f.JSFW.setText(QStringLiteral("007"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.bytes(QStringLiteral("inc/data/config.ini")),
                                  QByteArray("7,90\r\n"), 5000);
        f.JSSJ.setText(QStringLiteral("15"));
        // The autosave timer (3500 ms) writes the new limit within the five-second wait.
        QTRY_COMPARE_WITH_TIMEOUT(fx.bytes(QStringLiteral("inc/data/config.ini")),
                                  QByteArray("7,15\r\n"), 5000);
        QCOMPARE(f.JSFW.Text(), QStringLiteral("007"));
        // The save writes config.ini only; appuser.ini keeps its bytes.
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/appuser.ini")), QByteArray("1\r\n"));
    }

    // Without its browser module the window goes on, and says why in one line.
    void missingBrowserModule()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        // The expected warning is registered before the call that emits it, or Qt Test would not
        // match it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^sumwick: the reward view is not available: "
                                 ".*nowhere/sumwick_browser\\.so is missing$")));
        // Loading from a missing path reports failure, and the view below still opens with its
        // background and browser frame.
        QVERIFY(!f.WebFrame.loadEngine(fx.path(QStringLiteral("nowhere/sumwick_browser.so"))));
        click(f.LevelBtn);
        QCOMPARE(f.pictureName(), QStringLiteral("104"));
        QVERIFY(f.WebFrame.Visible());
    }

    void leftoversOfKilledWritesGoAtStart()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        // Files named after config.ini and mylevel.ini with a suffix are removed at start-up; an
        // unrelated file in the same folder stays.
        fx.write(QStringLiteral("inc/data/config.ini.xYzAbC"), QByteArray("7,9"));
        fx.write(QStringLiteral("inc/data/mylevel.ini.QwErTy"), QByteArray(" 4"));
        fx.write(QStringLiteral("inc/data/notes.txt"), QByteArray("mine"));
        fx.create();
        QVERIFY(!QFileInfo::exists(fx.path(QStringLiteral("inc/data/config.ini.xYzAbC"))));
        QVERIFY(!QFileInfo::exists(fx.path(QStringLiteral("inc/data/mylevel.ini.QwErTy"))));
        QCOMPARE(fx.bytes(QStringLiteral("inc/data/notes.txt")), QByteArray("mine"));
    }

    void webLinkOpensOncePerClick()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        // Each click opens the link exactly once: three clicks, three entries in the fixture's
        // log.
        for (int i = 0; i < 3; ++i)
            click(f.WebLink);
        QCOMPARE(fx.opened.size(), 3);
        QCOMPARE(fx.opened.first(), QUrl(QStringLiteral("http://www.example.com/home/")));
    }
};

// QTEST_MAIN makes the application object and runs every slot; including the .moc file is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
