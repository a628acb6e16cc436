#pragma once

// The corner's 智能练习 box for one child: the switch and what it does. It is the child's
// parents.ini key adaptive=, which the game reads at its next question.

#include <QGroupBox>
#include <functional>

class QCheckBox;

namespace sumwick::parents {

class AdaptiveSwitch : public QGroupBox {
    Q_OBJECT
public:
    // parentsFile: the child's parents.ini; failed is told a line for the parent when the
    // switch could not be stored.
    explicit AdaptiveSwitch(const QString &parentsFile,
                            std::function<void(const QString &)> failed = {},
                            QWidget *parent = nullptr);

    bool isOn() const;
    QCheckBox *box() const { return box_; }
    // Shows another child's switch.
    void setParentsFile(const QString &parentsFile);

signals:
    // Stored after a click.
    void stored(bool on);

private:
    void showStored();
    void store(bool on);

    QString path_;
    std::function<void(const QString &)> failed_;
    QCheckBox *box_ = nullptr;
};

} // namespace sumwick::parents
