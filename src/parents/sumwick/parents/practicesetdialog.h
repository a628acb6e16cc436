#pragma once

// The corner's door to the practice set (练习单): the child's questions follow the set while
// its file is there. Saving writes the file and so turns the set on; 不用练习单 removes it.

#include "sumwick/parents/env.h"

#include <QDialog>

class QLabel;

namespace sumwick::parents {

class PracticeSetEditor;

class PracticeSetDialog : public QDialog {
    Q_OBJECT
public:
    explicit PracticeSetDialog(CornerEnv env, QWidget *parent = nullptr);

    PracticeSetEditor *editor() const { return editor_; }
    // Stores the set and turns it on; a set that allows no question is refused with its reason.
    void save();
    // Turns the set off: the child's questions are drawn as without one.
    void turnOff();
    QString status() const;

private:
    QString folder() const;
    void showState();

    CornerEnv env_;
    PracticeSetEditor *editor_ = nullptr;
    QLabel *state_ = nullptr;
    QLabel *status_ = nullptr;
};

// The dialog over `parent`, not blocking it.
PracticeSetDialog *openPracticeSetDialog(const CornerEnv &env, QWidget *parent);

} // namespace sumwick::parents
