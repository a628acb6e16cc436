#pragma once

// MainForm is the whole program as the child sees it: one fixed window whose state lives
// in its controls. The exercise kind is JSClass's text, the operands JSText's captions,
// the counter MyLevel's text, the settings JSFW/JSSJ, the report flag RamJS[1]. Handlers
// (JS1_Click, JSBtn_Click, AutoSave_Timer, ...) read and write those controls and call the
// pure rules of the engine and storage libraries for everything computable without a
// window. Screens change by moving controls to parking places outside the client area.
// Widgets are created bottom to top, so every overlap is stacked right without raise().
// Everything the tests must control (clock, random source, folders, message box, opener,
// report) comes in through FormEnv; what goes beyond the window's own rules (history, choice
// of questions, 智能练习, sound, the parents' corner) through its GameHooks. The warm-up, the
// day light and a round's summary are small widgets beside it (warmup.h, daylight.h,
// roundsummary.h); 智能练习's fact with its answer, copied after a miss or before a new fact
// is asked, is one more (answercopy.h).

#include "sumwick/engine/answer.h"
#include "sumwick/engine/chooser.h"
#include "sumwick/engine/round.h"
#include "sumwick/form/clockholds.h"
#include "sumwick/form/controls.h"
#include "sumwick/form/formenv.h"
#include "sumwick/form/gamehooks.h"

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>

class QFrame;
class QPushButton;

namespace sumwick::usagereport {
class ReportSender;
}

namespace sumwick::form {

class AnswerCopyView;
class FactLine;
class DayLightView;
class RoundSummary;
class WarmUpPanel;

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
    // A remainder question's second box, with the dots between the two (17 / 5 = □……□); made
    // with the first such question.
    TextBox JSResult2;
    Label Dots;
    // A compare question's answers (8 + 5 ○ 12), in the box's place; also typed as the keys
    // > < = (and . , without Shift). nullptr until the first compare question.
    QPushButton *relationButton(QChar relation) const;

    // The window's picture: "start", or the number of a bitmap ("102".."104").
    QString pictureName() const { return pictureName_; }
    const FormEnv &env() const { return env_; }
    // The answer of the last usage report, as ReportAnswer holds it.
    QByteArray ReportAnswer;
    // The summary after a practice set's round; nullptr until the first round ends.
    QFrame *roundSummary() const;
    // Greys out the buttons of the kinds the practice set leaves out.
    void refreshKinds();
    // A question is up and its outcome not shown yet.
    bool questionOnScreen() const { return asked_.has_value(); }
    // A fact with its answer waits for the answer to be copied into the box.
    bool copyOnScreen() const { return copy_.has_value(); }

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
    void showDayLight(bool atOutcome, bool roomForWord = true);
    void hideDayLight();
    void beginWarmUp(int kind, int range, const engine::Choice &choice);
    void warmUpEnter();
    void endWarmUp();
    struct Waiting;
    void ask(const Waiting &question, const QElapsedTimer &started);
    void beginNewFact(const Waiting &question);
    void beginCopyAfterMiss(const engine::Question &q);
    void copyEnter();
    void endCopy();
    void parkOutcomeButtons();
    void plainAnswerBox();
    void showLeftOutTip(int kind);
    void resetQuestionScreen();
    void showQuestion(const engine::Question &q);
    // The boxes (or the relation buttons) a question of the newer forms is answered in, their
    // left top at `at`; the plain box for any other question.
    void placeAnswerInputs(const engine::Question &q, QPoint at);
    void makeFormControls();
    void hideFormControls();
    void answerRelation(QChar relation);
    bool relationAsked() const;
    // Whether the answer in the boxes answers q, as the window reads numbers.
    bool answers(const engine::Question &q) const;
    void showRightAnswer(const engine::Question &q);
    void cueQuestion();
    void showRoundSummary();
    void showOutcome(const QString &bitmap, engine::Outcome outcome);
    void setPicture(const QString &name);
    void loadBrowser();
    void loadData();
    static void ensureChineseFont();

    FormEnv env_;
    GameHooks &hooks_;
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
        bool adaptive = false;     // chosen by 智能练习: a miss shows its answer to copy
        QElapsedTimer started;     // monotonic, from when the time limit starts
        qint64 heldMs = 0;         // of that, the time a grown-up's window held the clock
        qint64 elapsedMs(qint64 stillHeldMs) const { return started.elapsed() - heldMs - stillHeldMs; }
    };
    std::optional<Asked> asked_;
    engine::Round round_;
    RoundSummary *summary_ = nullptr; // made when the first round ends
    QPixmap kindPictures_[4]; // the buttons as drawn, before any greying
    QList<int> kindsLeftOut_;  // the kinds greyed now
    void holdRunningClock();
    ClockHolds holds_;

    std::unique_ptr<DayLightView> dayLight_;

    // The question asked for during the typing warm-up, drawn already: it waits for it.
    struct Waiting {
        int kind = 1;
        int range = 0;
        engine::Choice choice;
    };
    std::optional<Waiting> waiting_;
    WarmUpPanel *warmUp_ = nullptr; // made when the first warm-up is due

    // 智能练习's fact with its answer on screen, waiting for the answer to be copied: a copy is
    // no answer, so it has no time limit, and neither the history nor the counter sees it.
    struct Copy {
        engine::Question question;
        // What comes once it is copied: the fact itself (brought in new), or a kind clicked
        // meanwhile; none: the next question, as NextBtn goes on.
        std::optional<Waiting> then;
        bool thenIsThisFact = false;
    };
    std::optional<Copy> copy_;
    std::unique_ptr<AnswerCopyView> copyView_;

    // The newer forms' controls; the question whose inputs they show now.
    QPushButton *relations_[3] = {};
    std::optional<engine::Form> inputsFor_;
    FactLine *rightAnswer_ = nullptr; // a miss's whole right answer on the outcome
    QFont cardFont_;                  // the cards' numbers, before any shrinking to fit
    QFont signFont_;                  // the signs between the cards
    QFont answerFont_;
};

} // namespace sumwick::form
