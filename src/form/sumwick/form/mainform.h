#pragma once

// MainForm is the whole program as the child sees it: one fixed window whose state lives
// in its controls. The exercise kind is JSClass's text, the operands JSText's captions,
// the counter MyLevel's text, the settings JSFW/JSSJ, the report flag RamJS[1]. Handlers
// (JS1_Click, JSBtn_Click, AutoSave_Timer, ...) read and write those controls and call the
// pure rules of the engine and storage libraries for everything computable without a
// window. Screens change by moving controls to parking places outside the client area.
// Widgets are created bottom to top, so every overlap is stacked right without raise().
// Everything the tests must control (clock, random source, folders, message box, opener,
// report) comes in through FormEnv.

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/random.h"
#include "sumwick/engine/round.h"
#include "sumwick/form/controls.h"
#include "sumwick/voice/soundcue.h"

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QMessageBox;

namespace sumwick::usagereport {
class ReportSender;
}

namespace sumwick::form {

// The day's practice with 智能练习, as the light on the window shows it.
struct DayLight {
    double done = 0;      // share of the day's goal, 0..1
    bool reached = false; // the goal is reached: "今天的练习完成啦"
};

struct FormEnv {
    // The second of the current minute, 0..59.
    std::function<int()> secondOfMinute;
    std::shared_ptr<engine::RandomSource> random;
    // The folder that holds the data tree "inc".
    QString dataRoot;
    // Who plays: the child's number in the family. Its settings and counter are its own.
    int child = 1;
    QUrl reportUrl;
    QUrl homeUrl;
    // A modal message with an OK button only and no icon.
    std::function<void(QWidget *parent, const QString &title, const QString &text)> messageBox;
    std::function<void(const QUrl &)> openUrl;
    // The web engine module; empty to run without one.
    QString browserModule;
    // The usage report's module, loaded when a report is due.
    QString reportModule;
    // Finds the data root when start-up reads the data; when unset, dataRoot stands.
    std::function<QString()> locateData;
    // Start-up shows the window first and reads the data files right after its first
    // frame, so the window never waits for the disk. Off: Form_Load reads them at once.
    bool loadDataAfterFirstFrame = false;
    // Opens the parents' corner (behind its gate) over the window; unset: no parents' doors.
    std::function<void(QWidget *window, const QString &dataRoot)> openParents;

    // The hooks of what goes beyond the window's own rules; unset, nothing changes.
    // Runs when an outcome shows, before it is painted: the answer as the child saw it.
    std::function<void(const engine::Answer &)> outcomeShown;
    // Chooses what a click on a kind's button starts: engine::choose over what the child's
    // record and settings offer. Unset: every question is the plain draw.
    std::function<engine::Choice(engine::Kind kind, int range, int second,
                                 engine::RandomSource &rng)>
        choose;
    // The kinds (1..4) the practice set leaves out, so their buttons grey out; unset: none.
    std::function<QList<int>()> kindsLeftOut;
    // 智能练习 on: the day's practice for the light the child sees (how much of the day's
    // goal is done, 0..1, and whether it is reached); none (or unset): no light.
    std::function<std::optional<DayLight>()> dayLight;
    // 智能练习 on: true when a short typing warm-up is due before the next question; the
    // child's typing time it measured (median ms to type a number shown) goes to typingMeasured.
    std::function<bool()> warmUpDue;
    std::function<void(qint64 ms)> typingMeasured;
    // Runs when a question appears, an outcome shows (with it, never before) and the counter
    // gains a sun, medal or cup: what the sound module plays. Must return at once.
    std::function<void(const voice::SoundCue &)> sound;

    // The real clock, random source, message box and opener.
    static FormEnv system();
};

// The program's message box: OK only, no icon, the button in Chinese.
std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, const QString &title,
                                              const QString &text);

class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(FormEnv env, QWidget *parent = nullptr);
    ~MainForm() override;

    // Start-up: frame bars parked, window shown, focus parked, data tree prepared, counter,
    // flag and settings read, a due report sent, the reward page preloaded.
    void Form_Load();

    // Handlers, named after control and event.
    void JS1_Click();
    void JS2_Click();
    void JS3_Click();
    void JS4_Click();
    void JSBtn_Click();
    void NextBtn_Click();
    void LevelBtn_Click();
    void ViewBtn_Click();
    void WebLink_Click();
    void ParentsDoor_Click();
    void AutoSave_Timer();
    void CheckTime_Timer();
    void JSFW_KeyPress(int &keyAscii);
    void JSSJ_KeyPress(int &keyAscii);
    void JSResult_KeyPress(int &keyAscii);
    void JSResult_KeyDown(int keyCode, Qt::KeyboardModifiers shift);

    // The controls, named and stacked as the window's design has them.
    Label Tip;
    Label JSText[3];
    Label JSType[2];
    TextBox JSFW, JSSJ, JSResult, JSClass, MyLevel;
    TextBox RamJS[2];
    Image JS1, JS2, JS3, JS4, LevelBtn, JSBtn, NextBtn, ViewBtn, WebLink, ResultTip;
    PictureBox FrameLine[4];
    Timer AutoSave, CheckTime;
    WebBrowser WebFrame;
    // Over the parents' line of the start picture; on the start screen only.
    Image ParentsDoor;
    // A practice set's question with an operand blank: its result, where the box usually is.
    Label SetResult;

    // The window's picture: "start", or the number of a bitmap ("102".."104").
    QString pictureName() const { return pictureName_; }
    const FormEnv &env() const { return env_; }
    // The answer of the last usage report, as ReportAnswer holds it.
    QByteArray ReportAnswer;
    // The summary after a practice set's round; nullptr until the first round ends.
    QFrame *roundSummary() const { return summary_; }
    // Greys out the buttons of the kinds the practice set leaves out.
    void refreshKinds();
    // A question is up and its outcome not shown yet.
    bool questionOnScreen() const { return asked_.has_value(); }

    // Loads bitmap 102..107 or a named picture of the window, sharp on high-DPI screens.
    static QPixmap loadPicture(const QString &name);
    // The pictures the start screen shows, to preload before the window is built.
    static const QStringList &firstFramePictures();

public slots:
    // A grown-up's window over the game (the parents' gate or corner): a running question's
    // clock stands until every hold is released. The time held counts neither toward the
    // limit nor in the history's ms.
    void holdQuestionClock();
    void releaseQuestionClock();

signals:
    void firstFramePainted();
    void reportFinished();

protected:
    void paintEvent(QPaintEvent *) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void HideResult();
    void placeOutcome(bool shown);
    void ShowFrame();
    void HideFrame();
    void ShowRight();
    void ShowWrong();
    void ShowTimeOut();
    void RecordUser();
    void FetchUrl(const QUrl &url);

    void startQuestion(int kind);
    void presentQuestion(int kind, int range, const engine::Choice &choice,
                         const QElapsedTimer &started);
    void showDayLight(bool atOutcome);
    void hideDayLight();
    void beginWarmUp(int kind, int range, const engine::Choice &choice);
    void showWarmUpNumber();
    void warmUpEnter();
    void endWarmUp();
    void showLeftOutTip(int kind);
    void resetQuestionScreen();
    void showQuestion(const engine::Question &q);
    void cueQuestion();
    void showRoundSummary();
    void showOutcome(const QString &bitmap, engine::Outcome outcome);
    void setPicture(const QString &name);
    void loadBrowser();
    void loadData();
    static void ensureChineseFont();

    FormEnv env_;
    QPixmap picture_;
    QString pictureName_;
    int second_ = 0;
    bool settingsRead_ = false;
    bool painted_ = false;
    bool dataPending_ = false;
    std::unique_ptr<usagereport::ReportSender> ReportRequest;

    // The question on screen; none once its outcome showed.
    struct Asked {
        engine::Answer answer;     // as the history records it, the outcome still to come
        engine::Question question; // as shown
        bool byCaptions = true;    // judged by the window's own rule over the captions
        bool inSet = false;        // drawn under a practice set: it counts toward its round
        QElapsedTimer started;     // monotonic, from when the time limit starts
        qint64 heldMs = 0;         // of that, the time a grown-up's window held the clock
        qint64 elapsedMs(qint64 stillHeldMs) const { return started.elapsed() - heldMs - stillHeldMs; }
    };
    std::optional<Asked> asked_;
    engine::Round round_;
    QFrame *summary_ = nullptr;
    QLabel *summaryLines_ = nullptr;
    QPixmap kindPictures_[4]; // the buttons as drawn, before any greying
    QList<int> kindsLeftOut_;  // the kinds greyed now
    void holdRunningClock();
    int clockHolds_ = 0;
    QElapsedTimer heldSince_;
    std::optional<int> heldRemainingMs_; // the time limit left when the clock was held

    // 智能练习's day light, made when first needed, and whether "今天的练习完成啦" showed
    // for the goal reached now: once a day, the next outcome after it is reached.
    QWidget *dayLight_ = nullptr;
    QLabel *goalReached_ = nullptr;
    bool goalCelebrated_ = false;

    // The typing warm-up before the question asked for, which is drawn already and waits.
    struct WarmUp {
        int kind = 1;
        int range = 0;
        engine::Choice choice;
        QList<int> numbers;     // to type, in turn
        int index = 0;          // the one shown
        QElapsedTimer shown;    // since it showed
        qint64 heldMs = 0;      // of that, the time a grown-up's window held the game
        std::optional<qint64> typedMs; // when the box last came to hold it
        QList<qint64> times;
    };
    std::optional<WarmUp> warmUp_;
    QFrame *warmUpPanel_ = nullptr;
    QLabel *warmUpNumber_ = nullptr;
    QLabel *warmUpDots_ = nullptr;
};

} // namespace sumwick::form
