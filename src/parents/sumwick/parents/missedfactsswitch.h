#pragma once

// The corner's 错题重练 box for one child: the switch, what it does, and how many missed
// facts are being practised and were learnt this week. The switch is the child's
// parents.ini, which the game reads at its next question.

#include "sumwick/history/history.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;

namespace sumwick::parents {

class MissedFactsSwitch : public QGroupBox {
    Q_OBJECT
public:
    // parentsFile: the child's parents.ini.
    explicit MissedFactsSwitch(const QString &parentsFile, QWidget *parent = nullptr);

    bool isOn() const;
    // Stores the switch; false when it could not, and the box shows the stored state again.
    bool store(bool on);
    // Shows another child's switch.
    void setParentsFile(const QString &parentsFile);
    // The counts under the switch, from the report read.
    void showFigures(const history::Report &r);
    // No report could be read.
    void showUnknown();

signals:
    // The parent clicked the box.
    void toggled(bool on);

private:
    QString path_;
    history::Report figures_;
    QCheckBox *box_ = nullptr;
    QLabel *counts_ = nullptr;
};

} // namespace sumwick::parents
