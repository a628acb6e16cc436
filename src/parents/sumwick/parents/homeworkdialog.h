#pragma once

// The corner's door to homework (作业): a file from the teacher is opened for the child whose
// figures are shown; the dialog shows what it asks, the days done and today's part, and can
// end it. A file that does not read changes nothing and says why in one line.

#include "sumwick/parents/env.h"

#include <QDialog>

class QLabel;

namespace sumwick::parents {

class HomeworkDialog : public QDialog {
    Q_OBJECT
public:
    explicit HomeworkDialog(CornerEnv env, QWidget *parent = nullptr);
    // Opens this file as the child's homework; the status line says what came of it.
    void openFile(const QString &path);
    // Asks for a file, then opens it.
    void pickFile();
    // Ends the child's homework.
    void end();
    QString state() const;
    QString status() const;

private:
    QString folder() const;
    void showState();
    void fit();
    CornerEnv env_;
    QLabel *state_ = nullptr;
    QLabel *status_ = nullptr;
};

// The file filter of homework files, for the open dialog.
QString homeworkFilter();

// The dialog over `parent`, not blocking it.
HomeworkDialog *openHomeworkDialog(const CornerEnv &env, QWidget *parent);

} // namespace sumwick::parents
