/*
 * Lets a grown-up see, open and end the child's homework, which is kept as files in that child's
 * folder under the data root. The constructor builds a state label, three buttons and a status
 * label, then fills the state. showState rereads the homework and its per-day figures from storage
 * on every call, so opening or ending a file only has to act on storage and then refresh. After
 * each action, fit grows the window to hold the new wrapped text. openHomeworkDialog shows an
 * instance that deletes itself on close.
 */
#include "sumwick/parents/homeworkdialog.h"

#include "sumwick/platform/fonts.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/homeworkfile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace sumwick::parents {

HomeworkDialog::HomeworkDialog(CornerEnv env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setWindowTitle(QStringLiteral("作业"));
    // The class's and the teacher's names are typed by a teacher: the face with the common
    // characters.
    setFont(platform::desktopFont(platform::Carried::Names));
    auto *layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("state"));
    state_->setWordWrap(true);
    state_->setMinimumWidth(420);
    layout->addWidget(state_);
    auto *buttons = new QHBoxLayout;
    auto *open = new QPushButton(QStringLiteral("打开作业文件…"), this);
    open->setObjectName(QStringLiteral("open"));
    auto *end = new QPushButton(QStringLiteral("结束作业"), this);
    end->setObjectName(QStringLiteral("end"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(open);
    buttons->addWidget(end);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    connect(open, &QPushButton::clicked, this, &HomeworkDialog::pickFile);
    connect(end, &QPushButton::clicked, this, &HomeworkDialog::end);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Filled at once, so the dialog opens on the current homework or on the no-homework hint.
    showState();
}

// Every storage call goes through this one folder, so the dialog always acts on the child named in
// env_.
QString HomeworkDialog::folder() const
{
    return storage::childFolder(env_.dataRoot, env_.child);
}

// Nothing is cached here, so the text reflects a file that was just opened or removed. The lines
// are the title, the class and teacher if either is set, the date range with the daily amount, and
// the days done out of the total. A last line for today follows, picked in this order: before the
// range, after it, today done, and otherwise today's progress in questions or in minutes.
void HomeworkDialog::showState()
{
    const auto hw = storage::readHomework(folder());
    if (!hw) {
        state_->setText(QStringLiteral("现在没有作业。老师发来的作业文件（.sumwick-homework）可以在这里打开。"));
        return;
    }
    const storage::HomeworkDays days = storage::readHomeworkDays(folder());
    const QDate today = env_.today();
    const storage::HomeworkDay now = days.value(today);
    const QString amount = hw->measure == storage::Homework::Measure::Questions
                               ? QStringLiteral("每天 %1 道题").arg(hw->amount)
                               : QStringLiteral("每天 %1 分钟").arg(hw->amount);
    QStringList lines{QStringLiteral("作业：%1").arg(hw->title())};
    // trimmed() drops the joining space when only one of the two names is set.
    if (!hw->className.isEmpty() || !hw->teacher.isEmpty())
        lines << QStringLiteral("%1 %2").arg(hw->className, hw->teacher).trimmed();
    lines << QStringLiteral("%1 到 %2，%3")
                 .arg(hw->from.toString(QStringLiteral("M月d日")), hw->to.toString(QStringLiteral("M月d日")), amount);
    lines << QStringLiteral("已完成 %1 / %2 天").arg(storage::homeworkDaysDone(*hw, days)).arg(storage::homeworkDayCount(*hw));
    if (today < hw->from)
        lines << QStringLiteral("作业还没开始");
    else if (today > hw->to)
        lines << QStringLiteral("作业已经结束");
    else if (storage::homeworkDayDone(*hw, now))
        lines << QStringLiteral("今天的作业完成啦");
    else if (hw->measure == storage::Homework::Measure::Questions)
        lines << QStringLiteral("今天做了 %1 / %2 道题").arg(now.answers).arg(hw->amount);
    else
        lines << QStringLiteral("今天练了 %1 / %2 分钟").arg(now.ms / 60'000).arg(hw->amount);
    state_->setText(lines.join(QLatin1Char('\n')));
}

// An empty string from openHomework means success; any other text is shown as the reason.
void HomeworkDialog::openFile(const QString &path)
{
    const QString why = storage::openHomework(path, folder());
    status_->setText(why.isEmpty() ? QStringLiteral("作业已打开，从下一道题起按作业出题。") : why);
    showState();
    fit();
}

void HomeworkDialog::pickFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开作业文件"), documentsFolder(),
                                                      homeworkFilter());
    // A cancelled file dialog returns an empty path, which is ignored.
    if (!path.isEmpty())
        openFile(path);
}

void HomeworkDialog::end()
{
    // Nothing is ended when there is neither a readable homework nor a file at its path. The file
    // check still lets a file that fails to read be removed.
    if (!storage::readHomework(folder()) && !QFileInfo::exists(storage::homeworkPath(folder())))
        return;
    // The confirm callback is optional: without one, ending goes ahead without asking.
    if (env_.confirm && !env_.confirm(this, windowTitle(), QStringLiteral("结束这份作业吗？完成的天数也会清除。"),
                                      QStringLiteral("结束作业")))
        return;
    status_->setText(storage::removeHomework(folder()) ? QStringLiteral("作业已结束。")
                                                       : QStringLiteral("无法删除作业文件，请检查数据文件夹。"));
    showState();
    fit();
}

void HomeworkDialog::fit()
{
    // Wrapped lines need their height once their text is known.
    layout()->activate();
    // Only grows. heightForWidth gives the height the wrapped labels need at the current width,
    // and max keeps a taller window as it is.
    resize(width(), std::max(height(), heightForWidth(width())));
}

QString HomeworkDialog::state() const
{
    return state_->text();
}

QString HomeworkDialog::status() const
{
    return status_->text();
}

QString homeworkFilter()
{
    return QStringLiteral("作业文件 (*.sumwick-homework);;所有文件 (*)");
}

HomeworkDialog *openHomeworkDialog(const CornerEnv &env, QWidget *parent)
{
    auto *dialog = new HomeworkDialog(env, parent);
    // The dialog frees itself when closed, so the returned pointer is only good while it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace sumwick::parents
