/*
 * A dialog for saving, or ceasing to use, the practice set stored in one child's folder. The
 * constructor loads any stored set into a PracticeSetEditor. Save writes the editor's set only if
 * the editor reports no problem, turn-off removes the file, and close accepts. After each
 * successful change showState checks again whether the set file exists. A status line reports the
 * last action, and failures also go through env_.message when one is set.
 */
#include "sumwick/parents/practicesetdialog.h"

#include "sumwick/parents/practiceseteditor.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/practicesetfile.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sumwick::parents {

PracticeSetDialog::PracticeSetDialog(CornerEnv env, QWidget *parent)
    : QDialog(parent), env_(std::move(env))
{
    setWindowTitle(QStringLiteral("练习单"));
    auto *layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("state"));
    state_->setWordWrap(true);
    layout->addWidget(state_);
    editor_ = new PracticeSetEditor(this);
    // When no set can be read, the editor keeps the set its own constructor loaded.
    if (const auto set = storage::readPracticeSet(folder()))
        editor_->setSet(*set);
    layout->addWidget(editor_);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存并使用"), this);
    save->setObjectName(QStringLiteral("save"));
    auto *off = new QPushButton(QStringLiteral("不用练习单"), this);
    off->setObjectName(QStringLiteral("turnOff"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(save);
    buttons->addWidget(off);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    connect(save, &QPushButton::clicked, this, &PracticeSetDialog::save);
    connect(off, &QPushButton::clicked, this, &PracticeSetDialog::turnOff);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    showState();
}

// The folder is derived anew from env_'s data root and child number, so every read, write and
// removal here touches the same child's folder.
QString PracticeSetDialog::folder() const { return storage::childFolder(env_.dataRoot, env_.child); }

QString PracticeSetDialog::status() const { return status_->text(); }

void PracticeSetDialog::showState()
{
    // The state follows the file on disk, not the editor: a set that is shown but was never saved
    // still reads as not in use.
    const bool on = QFileInfo::exists(storage::practiceSetPath(folder()));
    state_->setText(on ? QStringLiteral("正在使用练习单：孩子的题目按下面的练习单出。")
                       : QStringLiteral("没有使用练习单：孩子的题目按数字范围出。"));
}

void PracticeSetDialog::save()
{
    // Any problem text from the editor blocks the save: that same text is shown in the message and
    // nothing is written.
    if (!editor_->problem().isEmpty()) {
        if (env_.message)
            env_.message(this, windowTitle(), editor_->problem());
        status_->setText(QStringLiteral("练习单没有保存。"));
        return;
    }
    if (!storage::writePracticeSet(folder(), editor_->set())) {
        if (env_.message)
            env_.message(this, windowTitle(), QStringLiteral("无法保存练习单，请检查数据文件夹。"));
        status_->setText(QStringLiteral("练习单没有保存。"));
        return;
    }
    status_->setText(QStringLiteral("练习单已保存，孩子下一道题起就按它出题。"));
    showState();
}

void PracticeSetDialog::turnOff()
{
    // When removal fails the file stays, so the status says the set is still in use and the state
    // line is left as it was.
    if (!storage::removePracticeSet(folder())) {
        if (env_.message)
            env_.message(this, windowTitle(), QStringLiteral("无法删除练习单文件，请检查数据文件夹。"));
        status_->setText(QStringLiteral("练习单仍在使用。"));
        return;
    }
    status_->setText(QStringLiteral("已不用练习单。"));
    showState();
}

PracticeSetDialog *openPracticeSetDialog(const CornerEnv &env, QWidget *parent)
{
    auto *dialog = new PracticeSetDialog(env, parent);
    dialog->setObjectName(QStringLiteral("practiceSetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        dialog->setFont(parent->font());
    // open() shows the dialog window-modal and returns at once; with WA_DeleteOnClose the dialog
    // deletes itself when closed, so the returned pointer is valid only until then.
    dialog->open();
    return dialog;
}

} // namespace sumwick::parents
