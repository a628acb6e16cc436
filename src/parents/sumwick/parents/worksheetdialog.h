#pragma once

// The corner's door to 口算题卡: the set to draw from (the child's practice set when there is
// one, else a ready-made one, editable here), how many questions and sheets, the first
// sheet's number, and saving the PDF.

#include "sumwick/parents/env.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;

namespace sumwick::parents {

class PracticeSetEditor;

class WorksheetDialog : public QDialog {
    Q_OBJECT
public:
    explicit WorksheetDialog(CornerEnv env, QWidget *parent = nullptr);

    PracticeSetEditor *editor() const { return editor_; }
    // Asks where to save and writes the sheets; a set that allows no question is refused
    // with its reason.
    void save();
    QString status() const;

private:
    CornerEnv env_;
    PracticeSetEditor *editor_ = nullptr;
    QComboBox *questions_ = nullptr;
    QSpinBox *sheets_ = nullptr;
    QSpinBox *number_ = nullptr;
    QLabel *status_ = nullptr;
};

// The dialog over `parent`, not blocking it.
WorksheetDialog *openWorksheetDialog(const CornerEnv &env, QWidget *parent);

} // namespace sumwick::parents
