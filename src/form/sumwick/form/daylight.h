#pragma once

#include <QWidget>

namespace sumwick::form {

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

} // namespace sumwick::form
