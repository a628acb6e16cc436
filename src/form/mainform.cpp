#include "sumwick/form/mainform.h"

#include "places.h"
#include "sumwick/form/answercopy.h"
#include "sumwick/engine/integer.h"
#include "sumwick/engine/judge.h"
#include "sumwick/engine/operands.h"
#include "sumwick/engine/round.h"
#include "sumwick/form/browserengine.h"
#include "sumwick/form/daylight.h"
#include "sumwick/form/pictures.h"
#include "sumwick/form/roundsummary.h"
#include "sumwick/form/warmup.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/modules.h"
#include "sumwick/platform/startuptrace.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/datafolder.h"
#include "sumwick/usagereport/reportsender.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QtMath>
#include <QTime>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace sumwick::form {

using platform::Carried;
using platform::carriedBold;
using platform::carriedFamily;
using platform::loadCarried;

namespace {

const QString appTitle = QStringLiteral("Sumwick");
const QString emptyAnswerMessage = QStringLiteral("错误提示：请输入答案");

// The digits face is on the first frame; it is registered with the first window.
void registerDigitsFont()
{
    static const bool done = [] {
        loadCarried(Carried::Digits);
        // Texts without a font of their own (the message box) fall back to the carried
        // Chinese face on machines that have none.
        if (qApp) {
            QFont f = QApplication::font();
            QStringList names = f.families();
            if (names.isEmpty())
                names << f.family();
            names << carriedFamily(Carried::Chinese);
            f.setFamilies(names);
            QApplication::setFont(f);
        }
        return true;
    }();
    Q_UNUSED(done);
}

QFont windowDefaultFont()
{
    QFont f;
    f.setPixelSize(11);
    return f;
}

// A sign as the window writes it: the ASCII one ("x", "/"), as the kind buttons' questions
// always had it.
QString windowSign(QChar sign)
{
    return QString(QLatin1Char(engine::asciiSign(sign)));
}

// A button of a kind the practice set leaves out: pale and grey. Opaque wherever the button
// is, since the start picture has the coloured buttons under it.
QPixmap dimmed(const QPixmap &picture)
{
    if (picture.isNull())
        return picture;
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage grey = source.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    grey.setAlphaChannel(source.convertToFormat(QImage::Format_Alpha8));
    {
        QPainter p(&grey);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(grey.rect(), QColor(255, 255, 255, 150));
    }
    QPixmap out = QPixmap::fromImage(grey);
    out.setDevicePixelRatio(picture.devicePixelRatio());
    return out;
}

const QString leftOutTip = QStringLiteral("练习单里没有这种题");

// 智能练习's fact brought in new: the 口诀 for × and ÷, a 算式 for + and −.
QString newFactLine(engine::Kind kind)
{
    return kind == engine::Kind::Multiplication || kind == engine::Kind::Division
               ? QStringLiteral("新口诀：看一看，把答案打出来")
               : QStringLiteral("新算式：看一看，把答案打出来");
}
const QString copyAfterMissLine = QStringLiteral("把答案打出来");

// The answer box where the picture paints no field for it: a blank's, a copy's on the outcome.
const QString writeHereStyle = QStringLiteral(
    "QLineEdit { border: 3px dashed #f08c00; border-radius: 10px; background: #fffbe6; }");

// A remainder, a compare, a two-step question with brackets or with signs of two levels.
bool newForm(const engine::Question &q)
{
    return q.form != engine::Form::Plain || q.brackets != engine::Brackets::None ||
           (q.signs.size() == 2 && engine::signLevel(q.signs[0]) != engine::signLevel(q.signs[1]));
}

// The numbers as the cards show them: a bracket on the number it opens or closes at, the
// blank's place empty.
QStringList cardNumbers(const QList<int> &operands, engine::Brackets brackets, int blank = 0)
{
    const int open = brackets == engine::Brackets::First ? 0 : brackets == engine::Brackets::Last ? 1 : -1;
    QStringList out;
    for (int i = 0; i < operands.size(); ++i) {
        QString n = blank == i + 1 ? QString() : engine::numberText(operands.at(i));
        if (i == open)
            n.prepend(QLatin1Char('('));
        if (open >= 0 && i == open + 1)
            n.append(QLatin1Char(')'));
        out << n;
    }
    return out;
}

// One side of a compare on a single card: "8 + 5".
QString sideOnOneCard(const QList<int> &operands, const QList<QChar> &signs)
{
    QString out;
    for (int i = 0; i < operands.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ') + windowSign(signs.value(i - 1)) + QLatin1Char(' ');
        out += engine::numberText(operands.at(i));
    }
    return out;
}

const QString circle = QStringLiteral("\u25CB");
const QString dots = QStringLiteral("\u2026\u2026");
const char *const relationNames[3] = {"relationMore", "relationLess", "relationEqual"};
const QChar relationSigns[3] = {QLatin1Char('>'), QLatin1Char('<'), QLatin1Char('=')};

// A card's number in the cards' face, smaller where it would run out of its card (a long
// two-step number with its bracket, a compare's side), its middle where the full size has it.
void fitCard(Label &card, const QFont &base, int top)
{
    QWidget *w = card.widget();
    QFont f = base;
    const qreal room = twipsToPx(card.Width()) - 6;
    // The faces are sized in pixels or in points, as the design gives them.
    const bool pixels = base.pixelSize() > 0;
    qreal size = pixels ? base.pixelSize() : base.pointSizeF();
    const qreal smallest = pixels ? 12 : 9;
    for (int i = 0; i < 40; ++i) {
        const qreal wide = QFontMetricsF(f).horizontalAdvance(card.Caption());
        if (wide <= room || size <= smallest)
            break;
        size = std::max(smallest, size * std::min(0.95, room / wide));
        if (pixels)
            f.setPixelSize(qFloor(size));
        else
            f.setPointSizeF(size);
    }
    w->setFont(f);
    const qreal lower = (QFontMetricsF(base).height() - QFontMetricsF(f).height()) / 2;
    card.setTop(top + qRound(lower * 15));
}

// The fact read whole with its answer, on top of the cue it goes with.
voice::SoundCue withFact(voice::SoundCue cue, const engine::Question &q)
{
    if (newForm(q)) {
        voice::SoundCue whole = voice::SoundCue::question(q, true);
        whole.event = cue.event;
        whole.outcome = cue.outcome;
        return whole;
    }
    cue.kind = static_cast<int>(q.kind);
    cue.operands = q.operands;
    cue.blank = -1;
    cue.result = q.result;
    cue.withAnswer = true;
    cue.gapKinds.clear();
    for (QChar sign : q.signs)
        cue.gapKinds << static_cast<int>(engine::kindOfSign(sign).value_or(q.kind));
    return cue;
}


const QColor windowColour(0xFF, 0xFF, 0xFF);
const QColor windowText(0, 0, 0);

} // namespace

QPixmap MainForm::loadPicture(const QString &name)
{
    const QImage preloaded = takePreloaded(name);
    if (!preloaded.isNull())
        return QPixmap::fromImage(preloaded);
    // Decoded pictures stay in the pixmap cache, so the backgrounds of the next questions
    // are not decoded again.
    const QString key = QStringLiteral("sumwick/") + name;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(decodePicture(name, qApp ? qApp->devicePixelRatio() : 1.0));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

const QStringList &MainForm::firstFramePictures()
{
    // The start picture first: the window needs it last, but it takes longest to decode
    // and would otherwise keep the window waiting. Then the buttons, in the order the
    // window takes them.
    static const QStringList names{
        QStringLiteral("start"),   QStringLiteral("js1"),     QStringLiteral("js2"),
        QStringLiteral("js3"),     QStringLiteral("js4"),     QStringLiteral("levelbtn"),
        QStringLiteral("jsbtn"),   QStringLiteral("weblink"), QStringLiteral("nextbtn"),
        QStringLiteral("viewbtn"), QStringLiteral("icon")};
    return names;
}

namespace {

// The window alone: nothing beyond its own rules.
GameHooks &noHooks()
{
    static GameHooks none;
    return none;
}

} // namespace

MainForm::MainForm(FormEnv env, QWidget *parent)
    : QWidget(parent), env_(std::move(env)), hooks_(env_.hooks ? *env_.hooks : noHooks())
{
    if (!env_.random)
        env_.random = std::make_shared<engine::ClockRandom>();
    if (!env_.secondOfMinute)
        env_.secondOfMinute = [] { return QTime::currentTime().second(); };

    setWindowTitle(appTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPx(11970), twipsToPx(6960));

    trace::mark("window: widget and title");
    registerDigitsFont();
    const QFont verdana = carriedBold(Carried::Digits, QStringLiteral("Verdana"), 26.25);
    const QFont calibri48 = carriedBold(Carried::Digits, QStringLiteral("Calibri"), 48);
    const QFont simhei = carriedBold(Carried::Chinese, QStringLiteral("SimHei"), 26.25);
    const QFont boxFont = carriedBold(Carried::Digits, QStringLiteral("Verdana"), 21.75);
    const QFont answerFont = carriedBold(Carried::Digits, QStringLiteral("Calibri"), 32.25);
    const QColor green(0x00, 0x80, 0x00);
    const auto hand = true;

    // Bottom to top: the windowless controls first, then the windowed ones, so that the
    // creation order is the stacking order. The parents' door lies under everything, so it
    // can never cover a control of the game.
    ParentsDoor.create(this, 5160, 6030, 4800, 840, QPixmap(), hand);
    JS1.create(this, 720, 3120, 1845, 540, QPixmap(), hand);
    JS2.create(this, 720, 3840, 1845, 540, QPixmap(), hand);
    JS3.create(this, 720, 4560, 1845, 540, QPixmap(), hand);
    JS4.create(this, 720, 5280, 1845, 540, QPixmap(), hand);
    Tip.create(this, {3600, 480, 4215, 735, true, QString(), simhei, QColor(0xC0, 0x40, 0x00),
                      Align::Left});
    LevelBtn.create(this, 370, 280, 2565, 735, QPixmap(), hand);
    const int textLeft[3] = {5160, 8160, 10920};
    for (int i = 0; i < 3; ++i)
        JSText[i].create(this, {textLeft[i], 7080, 1695, 615, false, QStringLiteral("Label1"),
                                verdana, green, Align::Centre});
    const int typeLeft[2] = {1080, 120};
    for (int i = 0; i < 2; ++i)
        JSType[i].create(this, {typeLeft[i], 7080, 735, 975, false, QStringLiteral("+"),
                                calibri48, green, Align::Centre});
    SetResult.create(this, {6300, 7080, 2535, 855, false, QString(), answerFont, green,
                            Align::Centre});
    JSBtn.create(this, 10920, 8280, 1995, 1050, QPixmap(), hand);
    WebLink.create(this, 370, 5910, 2445, 840, QPixmap(), hand);
    ResultTip.create(this, 12480, 1920, 2295, 975, QPixmap(), false);
    NextBtn.create(this, 12480, 4200, 2820, 675, QPixmap(), hand);
    ViewBtn.create(this, 12600, 5400, 2820, 675, QPixmap(), hand);

    const QColor white(0xFF, 0xFF, 0xFF);
    JSFW.create(this, {1725, 1200, 955, 435, true, QStringLiteral("20"), boxFont,
                       QColor(0x00, 0x00, 0xFF), white, false, Align::Centre, 3});
    JSSJ.create(this, {1725, 1840, 975, 480, true, QStringLiteral("20"), boxFont,
                       QColor(0x00, 0xC0, 0x00), white, false, Align::Centre, 3});
    WebFrame.create(this, 3000, 8160, 7655, 4695, false);
    JSResult.create(this, {1920, 7080, 2535, 855, false, QString(), answerFont, green,
                           windowColour, false, Align::Centre, 5});
    cardFont_ = verdana;
    signFont_ = calibri48;
    answerFont_ = answerFont;
    const QFont plain = windowDefaultFont();
    JSClass.create(this, {360, 8040, 1095, 270, false, QStringLiteral("1"), plain, windowText,
                          windowColour, true, Align::Left, 0});
    RamJS[0].create(this, {360, 8760, 495, 270, true, QStringLiteral("1"), plain, windowText,
                           windowColour, true, Align::Left, 0});
    RamJS[1].create(this, {1200, 8760, 495, 270, true, QStringLiteral("1"), plain, windowText,
                           windowColour, true, Align::Left, 0});
    MyLevel.create(this, {12840, 840, 975, 495, true, QStringLiteral("0"), plain, windowText,
                          windowColour, true, Align::Left, 0});
    FrameLine[0].create(this, 3600, 960, 7695, 200, windowColour);
    FrameLine[1].create(this, 3600, 5520, 7695, 255, windowColour);
    FrameLine[2].create(this, 3600, 1200, 255, 4815, windowColour);
    FrameLine[3].create(this, 11160, 960, 255, 5055, white);

    // Tab order follows the tab indexes of the windowed controls.
    QWidget *tabOrder[] = {JSFW.widget(),    JSSJ.widget(),     JSResult.widget(),
                           JSClass.widget(), RamJS[0].widget(), RamJS[1].widget(),
                           MyLevel.widget()};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    trace::mark("window: fonts named, controls built");

    JS1.onClick([this] { JS1_Click(); });
    JS2.onClick([this] { JS2_Click(); });
    JS3.onClick([this] { JS3_Click(); });
    JS4.onClick([this] { JS4_Click(); });
    JSBtn.onClick([this] { JSBtn_Click(); });
    NextBtn.onClick([this] { NextBtn_Click(); });
    ViewBtn.onClick([this] { ViewBtn_Click(); });
    LevelBtn.onClick([this] { LevelBtn_Click(); });
    WebLink.onClick([this] { WebLink_Click(); });
    ParentsDoor.onClick([this] { ParentsDoor_Click(); });
    JSFW.edit()->keyPress = [this](int &k) { JSFW_KeyPress(k); };
    JSSJ.edit()->keyPress = [this](int &k) { JSSJ_KeyPress(k); };
    JSResult.edit()->keyPress = [this](int &k) { JSResult_KeyPress(k); };
    JSResult.edit()->keyDown = [this](int key, Qt::KeyboardModifiers shift) {
        JSResult_KeyDown(key, shift);
    };
    for (TextBox *box : {&JSFW, &JSSJ, &JSResult}) {
        // Digits only: an input method would offer full-width digits and Chinese.
        box->edit()->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    }

    // The pictures come last: they may still be decoding on the worker thread while the
    // controls above are built.
    const std::pair<Image *, const char *> buttons[] = {
        {&JS1, "js1"},         {&JS2, "js2"},         {&JS3, "js3"},
        {&JS4, "js4"},         {&LevelBtn, "levelbtn"}, {&JSBtn, "jsbtn"},
        {&WebLink, "weblink"}, {&NextBtn, "nextbtn"}, {&ViewBtn, "viewbtn"}};
    for (const auto &[image, name] : buttons)
        image->setPicture(loadPicture(QLatin1String(name)));
    for (int i = 0; i < 4; ++i)
        kindPictures_[i] = buttons[i].first->picture()->pixmap();
    trace::mark("window: button pictures handed over");
    QIcon icon(loadPicture(QStringLiteral("icon")));
    icon.addFile(QStringLiteral(":/pictures/icon@2x.png"));
    setWindowIcon(icon);
    trace::mark("window: icon");
    setPicture(QStringLiteral("start"));
    trace::mark("window: start picture handed over");


    AutoSave.create(this, true, 3500, [this] { AutoSave_Timer(); });
    CheckTime.create(this, false, 0, [this] { CheckTime_Timer(); });
}

MainForm::~MainForm() = default;

void MainForm::setPicture(const QString &name)
{
    picture_ = loadPicture(name);
    pictureName_ = name;
    // The parents' line is painted on the start picture only.
    ParentsDoor.setVisible(name == QLatin1String("start") && hooks_.hasParents());
    update();
}

void MainForm::paintEvent(QPaintEvent *)
{
    if (!painted_)
        trace::mark("first paint event");
    QPainter p(this);
    // Drawn at natural size from the top-left corner, never scaled.
    p.drawPixmap(0, 0, picture_);
    if (!painted_) {
        painted_ = true;
        trace::mark("start picture painted");
        emit firstFramePainted();
        // What the first frame does not show comes after it: the data files, the Chinese
        // face, then the web engine, by far the slowest.
        QTimer::singleShot(0, this, [this] {
            if (dataPending_)
                loadData();
            ensureChineseFont();
            // One more turn of the event loop first, so the stored settings are on screen
            // before the engine loads.
            if (!env_.browserModule.isEmpty())
                QTimer::singleShot(0, this, &MainForm::loadBrowser);
        });
    }
}

void MainForm::ensureChineseFont()
{
    loadCarried(Carried::Chinese);
}

void MainForm::loadBrowser()
{
    WebFrame.loadEngine(env_.browserModule);
}

// ------------------------------------------------------------------ layout procedures

void MainForm::HideResult()
{
    placeOutcome(false);
    JSResult.setText(QString());
    if (rightAnswer_)
        rightAnswer_->hide();
}

void MainForm::placeOutcome(bool shown)
{
    ResultTip.setLeft(place::resultTipLeft);
    ResultTip.setTop(shown ? place::resultTipTop : place::resultTipAway);
    NextBtn.setLeft(place::nextLeft);
    NextBtn.setTop(shown ? place::buttonsTop : place::buttonsAway);
    ViewBtn.setLeft(place::viewLeft);
    ViewBtn.setTop(shown ? place::buttonsTop : place::buttonsAway);
}

void MainForm::ShowFrame()
{
    FrameLine[0].setTop(1200);
    FrameLine[1].setTop(5850);
    FrameLine[2].setTop(1200);
    FrameLine[3].setTop(1200);
    FrameLine[0].setLeft(3600);
    FrameLine[1].setLeft(3600);
    FrameLine[2].setLeft(3600);
    FrameLine[3].setLeft(11190);
}

void MainForm::HideFrame()
{
    for (PictureBox &bar : FrameLine)
        bar.setTop(8800);
}

// ------------------------------------------------------------------ questions

void MainForm::JS1_Click() { startQuestion(1); }
void MainForm::JS2_Click() { startQuestion(2); }
void MainForm::JS3_Click() { startQuestion(3); }
void MainForm::JS4_Click() { startQuestion(4); }

void MainForm::startQuestion(int kind)
{
    const auto k = static_cast<engine::Kind>(kind);
    ensureChineseFont();
    const int range = static_cast<int>(engine::questionRange(JSFW.Text()));
    // The second picks two operands or three.
    second_ = env_.secondOfMinute();
    // The time limit counts from before the draw, so a time-out never shows less than it.
    QElapsedTimer started;
    started.start();
    const engine::Choice choice = hooks_.choose(k, range, second_, *env_.random);
    if (choice.leftOut) {
        // Nothing starts: the question on screen, if any, keeps running.
        showLeftOutTip(kind);
        return;
    }
    if (waiting_) {
        // Another kind asked for during the warm-up: that one follows it.
        waiting_ = Waiting{kind, range, choice};
        return;
    }
    if (copy_) {
        // Likewise during a copy: it is one short typing, and the click is not lost.
        copy_->then = Waiting{kind, range, choice};
        copy_->thenIsThisFact = false;
        return;
    }
    if (hooks_.warmUpDue()) {
        beginWarmUp(kind, range, choice);
        return;
    }
    ask(Waiting{kind, range, choice}, started);
}

// A fact 智能练习 brings in new is shown with its answer first; any other question is asked.
void MainForm::ask(const Waiting &question, const QElapsedTimer &started)
{
    if (question.choice.source == engine::Choice::Adaptive && question.choice.showAnswerFirst)
        beginNewFact(question);
    else
        presentQuestion(question.kind, question.range, question.choice, started);
}

void MainForm::presentQuestion(int kind, int range, const engine::Choice &choice,
                               const QElapsedTimer &started)
{
    const auto k = static_cast<engine::Kind>(kind);
    resetQuestionScreen();
    if (choice.underSet && round_.length() != choice.roundLength)
        round_ = engine::Round(choice.roundLength);
    const engine::KindInfo &info = engine::kindInfo(k);
    JSClass.setText(info.code);
    Tip.setCaption(info.title);
    showQuestion(choice.question);
    placeAnswerInputs(choice.question, place::answerBox);
    JSResult.SetFocus();

    asked_.emplace();
    asked_->question = choice.question;
    asked_->answer = engine::answerOf(choice.question);
    asked_->answer.range = range;
    asked_->answer.limit = engine::timeLimitMs(JSSJ.Text()) / 1000;
    asked_->answer.missedFact = choice.missedFact();
    asked_->inSet = choice.underSet;
    asked_->adaptive = choice.source == engine::Choice::Adaptive;
    // Outside a set, the window's own rule judges its own questions.
    asked_->byCaptions = !asked_->inSet && choice.question.blank == 0 &&
                         !newForm(choice.question) &&
                         choice.question.signs ==
                             engine::kindSigns(k, static_cast<int>(choice.question.operands.size()));
    asked_->started = started;
    if (holds_.held())
        holdRunningClock();
    showDayLight(false);
    cueQuestion();
}

// ------------------------------------------------------------------ the day's light

void MainForm::showDayLight(bool atOutcome, bool roomForWord)
{
    if (!dayLight_)
        dayLight_ = std::make_unique<DayLightView>(this, [this] { hooks_.checkIn(this); });
    dayLight_->show(hooks_.dayLight(), atOutcome, roomForWord);
}

void MainForm::hideDayLight()
{
    if (dayLight_)
        dayLight_->hide();
}

// ------------------------------------------------------------------ typing warm-up

void MainForm::beginWarmUp(int kind, int range, const engine::Choice &choice)
{
    resetQuestionScreen();
    // The question's clock has not started: nothing can time out during the warm-up.
    CheckTime.setEnabled(false);
    asked_.reset();
    hideDayLight();
    setPicture(QStringLiteral("102"));
    for (Label &text : JSText)
        text.setVisible(false);
    for (Label &sign : JSType)
        sign.setVisible(false);
    Tip.setCaption(QString());

    waiting_ = Waiting{kind, range, choice};
    if (!warmUp_)
        warmUp_ = new WarmUpPanel(this, JSResult.edit());
    warmUp_->begin(WarmUpPanel::drawNumbers(range));
    JSResult.SetFocus();
}

void MainForm::warmUpEnter()
{
    switch (warmUp_->enter()) {
    case WarmUpPanel::Step::Ignored:
    case WarmUpPanel::Step::Next:
        return;
    case WarmUpPanel::Step::Again:
        JSResult.SetFocus();
        return;
    case WarmUpPanel::Step::Done:
        break;
    }
    const qint64 typingMs = warmUp_->typingMs();
    const Waiting question = *waiting_;
    endWarmUp();
    hooks_.typingMeasured(typingMs);
    // The question's time limit starts now, with the question.
    QElapsedTimer started;
    started.start();
    ask(question, started);
}

void MainForm::endWarmUp()
{
    waiting_.reset();
    if (warmUp_)
        warmUp_->end();
}

void MainForm::showLeftOutTip(int kind)
{
    refreshKinds();
    Image *buttons[4] = {&JS1, &JS2, &JS3, &JS4};
    QWidget *button = buttons[kind - 1]->widget();
    QToolTip::showText(button->mapToGlobal(QPoint(button->width() / 2, button->height())),
                       leftOutTip, button);
}

// The question screen as every question starts it: nothing of the last outcome, the
// round's summary or a blank's layout left, the time limit running again.
void MainForm::resetQuestionScreen()
{
    if (summary_)
        summary_->hide();
    // The grown-up may have changed the set with the corner still open.
    refreshKinds();
    SetResult.setVisible(false);
    plainAnswerBox();
    endCopy();
    CheckTime.setEnabled(false);
    HideResult();
    HideFrame();
    CheckTime.setEnabled(true);
    CheckTime.setInterval(engine::timeLimitMs(JSSJ.Text()));
    WebFrame.setVisible(false);
    JSResult.setVisible(true);
    JSResult.setTop(place::answerBox.y());
    JSResult.setLeft(place::answerBox.x());
    JSBtn.setTop(place::submit.y());
    JSBtn.setLeft(place::submit.x());
    JSBtn.setVisible(true);
}

// The answer box as a question with the result asked for has it, not a blank's.
void MainForm::plainAnswerBox()
{
    hideFormControls();
    if (!JSResult.widget()->styleSheet().isEmpty()) {
        JSResult.widget()->setFont(answerFont_);
        JSResult.setSize(place::answerBoxSize.width(), place::answerBoxSize.height());
        JSResult.widget()->setStyleSheet(QString());
    }
}

void MainForm::cueQuestion()
{
    if (!asked_)
        return;
    const engine::Question &q = asked_->question;
    if (newForm(q)) {
        hooks_.sound(voice::SoundCue::question(q));
        return;
    }
    voice::SoundCue cue =
        voice::SoundCue::question(static_cast<int>(q.kind), asked_->answer.operands);
    if (q.blank >= 1) {
        cue.blank = q.blank - 1;
        cue.result = q.result;
    }
    if (!asked_->byCaptions || asked_->inSet)
        for (QChar sign : q.signs)
            cue.gapKinds << static_cast<int>(engine::kindOfSign(sign).value_or(q.kind));
    hooks_.sound(cue);
}

void MainForm::showQuestion(const engine::Question &q)
{
    // A card per number, a sign between; a compare's circle between its sides, each side
    // on one card when both have two numbers.
    QStringList cards = cardNumbers(q.operands, q.brackets, q.blank);
    QStringList signs;
    for (QChar sign : q.signs)
        signs << windowSign(sign);
    if (q.form == engine::Form::Compare) {
        if (q.right.size() == 1) {
            cards << engine::numberText(q.right.at(0));
            signs << circle;
        } else {
            cards = {sideOnOneCard(q.operands, q.signs), sideOnOneCard(q.right, q.rightSigns)};
            signs = {circle};
        }
    }
    const bool two = cards.size() == 2;
    setPicture(two ? QStringLiteral("102") : QStringLiteral("103"));
    for (int i = 0; i < 3; ++i) {
        const bool shown = i < cards.size();
        JSText[i].setVisible(shown);
        if (!shown) {
            JSText[i].setCaption(engine::kindInfo(q.kind).neutral);
            continue;
        }
        JSText[i].setLeft(two ? place::operandLeft2[i] : place::operandLeft3[i]);
        JSText[i].setCaption(cards.at(i));
        fitCard(JSText[i], cardFont_, place::operandTop);
    }
    for (int i = 0; i < 2; ++i) {
        const bool shown = i < signs.size();
        JSType[i].setVisible(shown);
        if (!shown)
            continue;
        JSType[i].setTop(place::signTop);
        JSType[i].setLeft(two ? place::signLeft2[i] : place::signLeft3[i]);
        // The circle's glyph reaches below the signs' label; smaller, it is whole.
        QFont font = signFont_;
        if (signs.at(i) == circle) {
            if (font.pixelSize() > 0)
                font.setPixelSize(font.pixelSize() * 4 / 5);
            else
                font.setPointSizeF(font.pointSizeF() * 0.8);
        }
        JSType[i].widget()->setFont(font);
        JSType[i].setCaption(signs.at(i));
    }
    if (q.blank >= 1 && q.blank <= q.operands.size()) {
        // The box takes the missing number's place; the result stands where the box was.
        const Label &gap = JSText[q.blank - 1];
        JSResult.setSize(gap.Width(), place::answerBoxSize.height());
        JSResult.setLeft(gap.Left());
        JSResult.setTop(gap.Top() + (gap.Height() - JSResult.Height()) / 2);
        // Marked as the place to write in, unlike the numbers given around it.
        JSResult.widget()->setStyleSheet(writeHereStyle);
        SetResult.setTop(place::answerBox.y());
        SetResult.setLeft(place::answerBox.x());
        SetResult.setCaption(QStringLiteral("= ") + engine::numberText(q.result));
        SetResult.setVisible(true);
    }
}

void MainForm::refreshKinds()
{
    const QList<int> out = hooks_.kindsLeftOut();
    if (out == kindsLeftOut_)
        return;
    kindsLeftOut_ = out;
    Image *buttons[4] = {&JS1, &JS2, &JS3, &JS4};
    for (int i = 0; i < 4; ++i) {
        const bool left = out.contains(i + 1);
        if (kindPictures_[i].isNull())
            continue;
        buttons[i]->setPicture(left ? dimmed(kindPictures_[i]) : kindPictures_[i],
                               left ? QStringLiteral("dimmed") : QString());
        buttons[i]->widget()->setToolTip(left ? leftOutTip : QString());
    }
}

QFrame *MainForm::roundSummary() const
{
    return summary_;
}

void MainForm::showRoundSummary()
{
    if (!summary_) {
        summary_ = new RoundSummary(this);
        connect(summary_, &RoundSummary::goOn, this, &MainForm::NextBtn_Click);
    }
    summary_->showRound(round_);
}

// ------------------------------------------------------------------ the answer to copy

namespace {

// The question with its whole answer, each number (with its bracket) and sign in its face.
QList<FactLine::Piece> factPieces(const engine::Question &q, const QFont &numbers,
                                  const QFont &signs)
{
    QList<FactLine::Piece> out;
    const auto side = [&](const QList<int> &operands, const QList<QChar> &gaps,
                          engine::Brackets brackets) {
        const QStringList shown = cardNumbers(operands, brackets);
        for (int i = 0; i < operands.size(); ++i) {
            if (i > 0)
                out.append({i - 1 < gaps.size() ? windowSign(gaps.at(i - 1))
                                                : engine::kindInfo(q.kind).sign,
                            signs});
            out.append({shown.at(i), numbers});
        }
    };
    side(q.operands, q.signs, q.brackets);
    switch (q.form) {
    case engine::Form::Plain:
        out.append({QStringLiteral("="), signs});
        out.append({engine::numberText(q.result), numbers});
        break;
    case engine::Form::Remainder:
        out.append({QStringLiteral("="), signs});
        out.append({engine::numberText(q.result) + dots + engine::numberText(q.remainder), numbers});
        break;
    case engine::Form::Compare:
        out.append({QString(engine::relationOf(q)), signs});
        side(q.right, q.rightSigns, engine::Brackets::None);
        break;
    }
    return out;
}

} // namespace

void MainForm::beginNewFact(const Waiting &question)
{
    const engine::Question &q = question.choice.question;
    resetQuestionScreen();
    // The question's clock starts once the answer is copied.
    CheckTime.setEnabled(false);
    asked_.reset();
    setPicture(QStringLiteral("102"));
    for (Label &text : JSText)
        text.setVisible(false);
    for (Label &sign : JSType)
        sign.setVisible(false);
    const engine::KindInfo &info = engine::kindInfo(q.kind);
    JSClass.setText(info.code);
    Tip.setCaption(info.title);
    copy_ = Copy{q, question, true};
    if (!copyView_)
        copyView_ = std::make_unique<AnswerCopyView>(this);
    copyView_->show(AnswerCopyView::Layout::NewFact,
                    factPieces(q, cardFont_, signFont_),
                    JSText[0].widget()->palette().color(QPalette::WindowText), newFactLine(q.kind));
    placeAnswerInputs(q, place::answerBox);
    showDayLight(false);
    JSResult.SetFocus();
    hooks_.sound(withFact(voice::SoundCue::question(info.code.toInt(), q.operands), q));
}

void MainForm::parkOutcomeButtons()
{
    NextBtn.setTop(place::buttonsAway);
    ViewBtn.setTop(place::buttonsAway);
}

void MainForm::beginCopyAfterMiss(const engine::Question &q)
{
    copy_ = Copy{q, std::nullopt, false};
    // The copy goes on in place of NextBtn; the reward view stays a click away on LevelBtn.
    parkOutcomeButtons();
    plainAnswerBox();
    JSResult.widget()->setStyleSheet(writeHereStyle);
    JSResult.setText(QString());
    JSResult.setLeft(place::copyBox.x());
    JSResult.setTop(place::copyBox.y());
    if (!copyView_)
        copyView_ = std::make_unique<AnswerCopyView>(this);
    copyView_->show(AnswerCopyView::Layout::AfterMiss,
                    factPieces(q, cardFont_, signFont_),
                    JSText[0].widget()->palette().color(QPalette::WindowText), copyAfterMissLine);
    placeAnswerInputs(q, place::copyBox);
    JSResult.SetFocus();
}

void MainForm::copyEnter()
{
    const QString typed = JSResult.Text();
    if (typed.isEmpty()) {
        JSResult.SetFocus();
        return;
    }
    if (inputsFor_ == engine::Form::Remainder && JSResult2.Text().isEmpty()) {
        JSResult2.SetFocus();
        return;
    }
    if (!answers(copy_->question)) {
        JSResult.setText(QString());
        if (inputsFor_ == engine::Form::Remainder)
            JSResult2.setText(QString());
        JSResult.SetFocus();
        copyView_->showHint();
        return;
    }
    const Copy done = *copy_;
    endCopy();
    if (!done.then) {
        // The outcome as NextBtn leaves it, should the next kind start nothing.
        placeOutcome(true);
        JSResult.setTop(place::answerBoxAway);
        NextBtn_Click();
        return;
    }
    const Waiting next = *done.then;
    QElapsedTimer started;
    started.start();
    if (done.thenIsThisFact)
        presentQuestion(next.kind, next.range, next.choice, started);
    else if (hooks_.warmUpDue())
        beginWarmUp(next.kind, next.range, next.choice);
    else
        ask(next, started);
}

void MainForm::endCopy()
{
    copy_.reset();
    if (copyView_)
        copyView_->hide();
}

// ------------------------------------------------------------------ answers

void MainForm::JSBtn_Click()
{
    if (waiting_) {
        warmUpEnter();
        return;
    }
    if (copy_) {
        copyEnter();
        return;
    }
    CheckTime.setEnabled(false);
    const auto kind = engine::kindOf(JSClass.Text());
    if (!kind)
        return;
    if (JSResult.Text().isEmpty()) {
        ensureChineseFont();
        if (env_.messageBox)
            env_.messageBox(this, appTitle, emptyAnswerMessage);
        return;
    }
    // A remainder question wants both boxes.
    if (inputsFor_ == engine::Form::Remainder && JSResult2.Text().isEmpty()) {
        if (env_.messageBox)
            env_.messageBox(this, appTitle, emptyAnswerMessage);
        JSResult2.SetFocus();
        return;
    }
    if (asked_ && !asked_->byCaptions
            ? answers(asked_->question)
            : engine::isRight(*kind, JSText[0].Caption(), JSText[1].Caption(), JSText[2].Caption(),
                              JSResult.Text()))
        ShowRight();
    else
        ShowWrong();
}

void MainForm::ShowRight()
{
    const storage::DataPaths paths{env_.dataRoot, env_.child};
    // The file gets the new counter before the box shows it. Should the disk refuse it,
    // the star still counts on screen and the next right answer stores it with the rest.
    bool counted = false;
    const int before = MyLevel.Text().toInt(&counted);
    const storage::CounterWrite w = storage::writeCounter(paths.mylevel(), MyLevel.Text());
    MyLevel.setText(engine::numberText(w.value));
    showOutcome(QStringLiteral("105"), engine::Outcome::Right);
    if (const auto gained = voice::rewardGained(counted ? before : w.value - 1, w.value);
        gained)
        hooks_.sound(voice::SoundCue::of(*gained));
}

void MainForm::ShowWrong()
{
    showOutcome(QStringLiteral("106"), engine::Outcome::Wrong);
}

void MainForm::ShowTimeOut()
{
    showOutcome(QStringLiteral("107"), engine::Outcome::Timeout);
}

void MainForm::showOutcome(const QString &bitmap, engine::Outcome outcome)
{
    bool roundEnded = false;
    std::optional<engine::Question> missed;
    std::optional<engine::Question> wholeAnswer; // a miss of the newer forms: shown whole
    if (asked_) {
        // Without the time a grown-up's window held the clock, one still open included.
        engine::Answer &a = asked_->answer;
        a.outcome = outcome;
        if (outcome != engine::Outcome::Timeout) {
            a.answer = JSResult.Text();
            if (asked_->question.form == engine::Form::Remainder)
                a.answer2 = JSResult2.Text();
        }
        a.ms = asked_->elapsedMs(holds_.held() ? holds_.heldMs() : 0);
        // The history has its row before the outcome can be painted, so a crash right after
        // never loses what the child saw.
        hooks_.outcomeShown(a);
        if (asked_->inSet && round_.length() > 0)
            roundEnded = round_.record({asked_->question, outcome == engine::Outcome::Right,
                                        asked_->started.elapsed() - asked_->heldMs});
        // A round's summary lists the miss with its right answer already.
        if (asked_->adaptive && outcome != engine::Outcome::Right && !roundEnded)
            missed = asked_->question;
        else if (outcome != engine::Outcome::Right && newForm(asked_->question))
            wholeAnswer = asked_->question;
    }
    asked_.reset();
    hideFormControls();
    ResultTip.setPicture(loadPicture(bitmap), bitmap);
    const voice::SoundCue said = voice::SoundCue::answered(outcome);
    hooks_.sound(missed ? withFact(said, *missed) : said);
    placeOutcome(true);
    JSResult.setTop(place::answerBoxAway);
    showDayLight(true, !missed && !wholeAnswer);
    if (wholeAnswer)
        showRightAnswer(*wholeAnswer);
    if (missed)
        beginCopyAfterMiss(*missed);
    if (roundEnded) {
        showRoundSummary();
        hooks_.sound(voice::SoundCue::of(voice::SoundCue::RoundEnd));
    }
}

void MainForm::CheckTime_Timer()
{
    ShowTimeOut();
    CheckTime.setEnabled(false);
}

void MainForm::NextBtn_Click()
{
    if (JSClass.Text() == QLatin1String("1"))
        JS1_Click();
    if (JSClass.Text() == QLatin1String("2"))
        JS2_Click();
    if (JSClass.Text() == QLatin1String("3"))
        JS3_Click();
    if (JSClass.Text() == QLatin1String("4"))
        JS4_Click();
}

// The three number boxes share one filter: digits and Backspace only.
void MainForm::JSFW_KeyPress(int &keyAscii)
{
    if (!engine::keyAllowed(keyAscii))
        keyAscii = 0;
}

void MainForm::JSResult_KeyPress(int &keyAscii)
{
    // A compare is answered by the relation's key, typed nowhere.
    if (relationAsked() && keyAscii > 0 && keyAscii <= 0xFFFF) {
        if (const auto relation = engine::relationOfKey(QChar(char16_t(keyAscii)))) {
            keyAscii = 0;
            answerRelation(*relation);
            return;
        }
    }
    JSFW_KeyPress(keyAscii);
}

void MainForm::JSSJ_KeyPress(int &keyAscii)
{
    JSFW_KeyPress(keyAscii);
}

// Beyond the click: Enter in the answer box answers as JSBtn does, while the question is
// on screen. The key filter still keeps Enter out of the box.
void MainForm::JSResult_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    if (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter)
        return;
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    // The box stands in the client area only while a question waits for its answer; an
    // outcome moves it below, the reward view hides it.
    if (!JSResult.Visible() || JSResult.Top() >= 6960)
        return;
    // A remainder's first box goes on to the second.
    if (inputsFor_ == engine::Form::Remainder) {
        JSResult2.SetFocus();
        return;
    }
    JSBtn_Click();
}

// ------------------------------------------------------------------ the newer forms

QPushButton *MainForm::relationButton(QChar relation) const
{
    for (int i = 0; i < 3; ++i)
        if (relationSigns[i] == relation)
            return relations_[i];
    return nullptr;
}

void MainForm::makeFormControls()
{
    if (relations_[0])
        return;
    const QColor green(0x00, 0x80, 0x00);
    JSResult2.create(this, {1920, 7080, 1035, 855, false, QString(), answerFont_, green,
                            windowColour, false, Align::Centre, 3});
    JSResult2.edit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    JSResult2.edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    JSResult2.edit()->keyPress = [this](int &k) { JSFW_KeyPress(k); };
    JSResult2.edit()->keyDown = [this](int key, Qt::KeyboardModifiers shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && JSResult2.Visible())
            JSBtn_Click();
    };
    // Tab goes from the quotient to the remainder.
    setTabOrder(JSResult.widget(), JSResult2.widget());
    Dots.create(this, {1920, 7080, 465, 855, false, dots, answerFont_, green, Align::Centre});
    QFont big = answerFont_;
    if (big.pixelSize() > 0)
        big.setPixelSize(big.pixelSize() * 11 / 10);
    else
        big.setPointSizeF(big.pointSizeF() * 1.1);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString(relationSigns[i]), this);
        b->setObjectName(QLatin1String(relationNames[i]));
        b->setFont(big);
        b->setCursor(Qt::PointingHandCursor);
        // Clicked, the focus stays in the answer box, which takes the keys.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { color: #008000; background: #fffbe6; border: 3px solid #008000;"
            " border-radius: 12px; padding: 0; } QPushButton:pressed { background: #d8f5d0; }"));
        const QChar relation = relationSigns[i];
        connect(b, &QPushButton::clicked, this, [this, relation] { answerRelation(relation); });
        b->hide();
        relations_[i] = b;
    }
}

void MainForm::hideFormControls()
{
    inputsFor_.reset();
    if (!relations_[0])
        return;
    JSResult2.setText(QString());
    JSResult2.setVisible(false);
    Dots.setVisible(false);
    for (QPushButton *b : relations_)
        b->hide();
}

void MainForm::placeAnswerInputs(const engine::Question &q, QPoint at)
{
    hideFormControls();
    if (q.form == engine::Form::Plain)
        return;
    makeFormControls();
    inputsFor_ = q.form;
    const int height = place::answerBoxSize.height();
    if (q.form == engine::Form::Remainder) {
        // The two boxes and the dots in the one box's place, the numbers a little smaller.
        constexpr int box = 1035, between = 465;
        // Three digits in each box, the dots between them as small as a child writes them.
        QFont f = answerFont_;
        f.setPixelSize(26);
        QFont small = answerFont_;
        small.setPixelSize(14);
        Dots.widget()->setFont(small);
        for (TextBox *b : {&JSResult, &JSResult2}) {
            b->setSize(box, height);
            b->widget()->setStyleSheet(writeHereStyle);
            b->widget()->setFont(f);
            b->setTop(at.y());
        }
        JSResult.setLeft(at.x());
        JSResult2.setLeft(at.x() + box + between);
        JSResult2.setText(QString());
        JSResult2.setVisible(true);
        Dots.setLeft(at.x() + box);
        Dots.setTop(at.y() + 390);
        Dots.setVisible(true);
        return;
    }
    // A compare: three buttons in the box's place; the box itself below the window, still
    // taking the keys.
    JSResult.setText(QString());
    JSResult.setTop(place::answerBoxAway);
    constexpr int button = 795, gap = 75;
    for (int i = 0; i < 3; ++i) {
        relations_[i]->setGeometry(twipsToPx(at.x() + i * (button + gap)), twipsToPx(at.y()),
                                   twipsToPx(button), twipsToPx(height));
        relations_[i]->show();
        relations_[i]->raise();
    }
}

bool MainForm::relationAsked() const
{
    return inputsFor_ == engine::Form::Compare && (asked_ || copy_);
}

void MainForm::answerRelation(QChar relation)
{
    if (!relationAsked())
        return;
    JSResult.setText(QString(relation));
    JSBtn_Click();
}

bool MainForm::answers(const engine::Question &q) const
{
    if (q.form == engine::Form::Plain)
        return engine::answersBlank(q, JSResult.Text());
    return engine::judgeAnswer(q, JSResult.Text(),
                               q.form == engine::Form::Remainder ? std::optional(JSResult2.Text())
                                                                 : std::nullopt);
}

void MainForm::showRightAnswer(const engine::Question &q)
{
    if (!rightAnswer_) {
        rightAnswer_ = new FactLine(this);
        rightAnswer_->setObjectName(QStringLiteral("rightAnswer"));
    }
    rightAnswer_->setGeometry(twipsToPx(place::copyFactLeft), twipsToPx(place::copyFactTop),
                              twipsToPx(place::copyFactWidth), twipsToPx(place::copyFactHeight));
    rightAnswer_->setPieces(factPieces(q, cardFont_, signFont_),
                            JSText[0].widget()->palette().color(QPalette::WindowText));
    rightAnswer_->show();
    rightAnswer_->raise();
}

// ------------------------------------------------------------------ reward view

void MainForm::LevelBtn_Click()
{
    endWarmUp();
    endCopy();
    hideFormControls();
    hideDayLight();
    HideResult();
    HideFrame();
    ShowFrame();
    CheckTime.setEnabled(false);
    WebFrame.setVisible(true);
    JSResult.setVisible(false);
    Tip.setCaption(QString());
    WebFrame.setTop(1320);
    WebFrame.setLeft(3800);
    setPicture(QStringLiteral("104"));
    WebFrame.Navigate(storage::DataPaths{env_.dataRoot, env_.child}.rewardPage() +
                      QStringLiteral("?mylevel=") + MyLevel.Text());
}

void MainForm::ViewBtn_Click()
{
    HideResult();
    LevelBtn_Click();
}

// ------------------------------------------------------------------ files and report

void MainForm::AutoSave_Timer()
{
    // Until start-up has read the stored settings the boxes hold design values, which
    // must never overwrite what the parents set.
    if (!settingsRead_)
        return;
    storage::autoSave(storage::DataPaths{env_.dataRoot, env_.child}, JSFW.Text(), JSSJ.Text(),
                      RamJS[1].Text());
}

void MainForm::Form_Load()
{
    HideFrame();
    showCentred(this);
    RamJS[0].SetFocus();
    trace::mark("window: shown");

    if (hooks_.readDataAfterFirstFrame())
        dataPending_ = true;
    else
        loadData();
}

void MainForm::loadData()
{
    dataPending_ = false;
    ensureChineseFont();
    env_.dataRoot = hooks_.locateData(env_.dataRoot);
    const storage::DataPaths paths{env_.dataRoot, env_.child};
    storage::writeMissingDefaults(env_.dataRoot, env_.homeUrl.toString());
    if (env_.child > 1) // a folder lost by hand comes back, so the settings can be saved
        QDir().mkpath(storage::childFolder(env_.dataRoot, env_.child));
    storage::removeWriteLeftovers(paths);
    MyLevel.setText(storage::readCounter(paths.mylevel()));
    if (storage::readReportDue(paths.appuser())) {
        RamJS[1].setText(QStringLiteral("0"));
        RecordUser();
    }
    const storage::Settings s = storage::readSettings(paths.config(), {JSFW.Text(), JSSJ.Text()});
    JSFW.setText(s.range);
    JSSJ.setText(s.limit);
    settingsRead_ = true;
    refreshKinds();
    WebFrame.Navigate(paths.rewardPage() + QStringLiteral("?mylevel=") + MyLevel.Text());
}

void MainForm::RecordUser()
{
    FetchUrl(env_.reportUrl);
}

void MainForm::FetchUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const auto done = [this](const QByteArray &answer, bool ok) {
        ReportAnswer = answer;
        if (usagereport::acknowledges(answer, ok))
            RamJS[1].setText(QStringLiteral("1"));
        emit reportFinished();
    };
    if (!ReportRequest) {
        QString why;
        const auto create = reinterpret_cast<usagereport::CreateReportSender>(
            platform::moduleSymbol(env_.reportModule, usagereport::createReportSenderSymbol, &why));
        if (create)
            ReportRequest.reset(create());
        if (!ReportRequest) {
            // Unsent, as with no network: the report stays due for the next start.
            if (create)
                why = QStringLiteral("the module made no sender");
            qWarning("sumwick: the usage report is not available: %s", qUtf8Printable(why));
            done({}, false);
            return;
        }
    }
    ReportRequest->start(url, done);
}

void MainForm::WebLink_Click()
{
    if (env_.openUrl)
        env_.openUrl(env_.homeUrl);
}

// ------------------------------------------------------------------ parents' doors

void MainForm::holdQuestionClock()
{
    if (holds_.hold())
        holdRunningClock();
}

void MainForm::holdRunningClock()
{
    holds_.standFromNow();
    holds_.remainingMs.reset();
    if (asked_ && CheckTime.isCounting()) {
        holds_.remainingMs = std::max(1, CheckTime.remainingMs());
        CheckTime.setEnabled(false);
    }
}

void MainForm::releaseQuestionClock()
{
    if (!holds_.release())
        return;
    // A question answered meanwhile keeps its outcome; one still open goes on where it stood.
    const qint64 held = holds_.heldMs();
    if (asked_)
        asked_->heldMs += held;
    if (waiting_)
        warmUp_->addHeld(held);
    if (asked_ && holds_.remainingMs) {
        CheckTime.setInterval(*holds_.remainingMs);
        CheckTime.setEnabled(true);
    }
    holds_.remainingMs.reset();
    // The grown-up may have changed the practice set.
    refreshKinds();
}

void MainForm::ParentsDoor_Click()
{
    if (hooks_.hasParents())
        hooks_.openParents(this, env_.dataRoot);
}

void MainForm::contextMenuEvent(QContextMenuEvent *event)
{
    if (!hooks_.hasParents())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("家长园地"), this, &MainForm::ParentsDoor_Click);
    // The menu is a grown-up's too: the question waits while it is open.
    holdQuestionClock();
    menu.exec(event->globalPos());
    releaseQuestionClock();
}

} // namespace sumwick::form
