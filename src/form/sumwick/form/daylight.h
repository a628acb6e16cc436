#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace sumwick::form {

// The day's practice with 智能练习, as the light on the window shows it.
struct DayLight {
    double done = 0;      // share of the day's goal, 0..1
    bool reached = false; // the goal is reached: "今天的练习完成啦"
    // The day's homework is done: "今天的作业完成啦", and the outcome offers 打卡.
    bool checkIn = false;
};

// The day's light of 智能练习: a short bar of a few segments that fills as the day's goal is
// done. Calm on purpose: no figures, nothing that moves on its own.
class DayLightBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int segments = 5;
    explicit DayLightBar(QWidget *parent = nullptr);

    // The share of the day's goal done, 0..1; anything outside (or not a number) is clamped.
    void setShare(double share);
    double share() const { return share_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double share_ = 0;
};

// The light on the game window: the bar on the grass below the cards, and once a day, at the
// outcome that reaches the goal, "今天的练习完成啦" on the outcome picture. Both are the
// window's own children, made when first needed.
class DayLightView {
public:
    // onCheckIn: what the 打卡 button on the outcome does; unset, no button.
    explicit DayLightView(QWidget *window, std::function<void()> onCheckIn = {})
        : window_(window), onCheckIn_(std::move(onCheckIn))
    {
    }

    // The day as it stands (none: no light). atOutcome: the outcome screen, where the bar
    // sits lower and the goal's word may show; a question screen takes the word away.
    // Without room for the word (a miss's answer to copy), it waits for the next outcome.
    void show(const std::optional<DayLight> &day, bool atOutcome, bool roomForWord = true);
    void hide();

private:
    QWidget *window_;
    std::function<void()> onCheckIn_;
    DayLightBar *bar_ = nullptr;
    QPushButton *checkIn_ = nullptr;
    QLabel *goalReached_ = nullptr;
    bool celebrated_ = false; // the word showed for the goal reached now
};

} // namespace sumwick::form
