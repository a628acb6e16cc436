#include "sumwick/parents/gate.h"

#include "sumwick/parents/corner.h"
#include "sumwick/parents/look.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace sumwick::parents {

namespace {

// 12 to 19: a grown-up works the product out in the head, while nothing the game drills (the
// 口诀, or a two-digit number times a one-digit one) gives it to a child.
int gateFactor() {
    return QRandomGenerator::global()->bounded(12, 20);
}

} // namespace

Gate::Gate(QWidget *parent) : Gate(gateFactor(), gateFactor(), parent) {}

Gate::Gate(int a, int b, QWidget *parent) : QDialog(parent), a_(a), b_(b) {
    setFont(readingFont());
    setWindowTitle(cornerTitle);
    // The question as the window manager sees it, for scripts that drive the program
    // through X (the clean-machine test): what the gate shows anyway, never its answer.
    setWindowRole(QStringLiteral("sumwick-gate %1x%2").arg(a).arg(b));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("家长园地请家长来打开。请回答下面的问题："), this));
    question_ = new QLabel(question(), this);
    QFont big = question_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    question_->setFont(big);
    question_->setAlignment(Qt::AlignCenter);
    layout->addWidget(question_);
    answer_ = new QLineEdit(this);
    answer_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,4}")), this));
    answer_->setAlignment(Qt::AlignCenter);
    answer_->setFont(big);
    layout->addWidget(answer_);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &Gate::check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    answer_->setFocus();
}

QString Gate::question() const {
    return QStringLiteral("%1 × %2 = ?").arg(a_).arg(b_);
}

void Gate::check() {
    bool ok = false;
    const int typed = answer_->text().toInt(&ok);
    if (ok && typed == a_ * b_)
        accept();
    else
        reject();
}


void openThroughGate(QWidget *gameWindow, CornerEnv env) {
    static QPointer<Corner> open;
    // Before the data folder is known there is no history to show.
    if (env.dataRoot.isEmpty())
        return;
    if (open) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *gate = new Gate(gameWindow);
    gate->setAttribute(Qt::WA_DeleteOnClose);
    // The child's question waits while a grown-up is on top of it.
    const QPointer<QWidget> game(gameWindow);
    const auto hold = [game](const char *slot) {
        // Only a game window that has the clock (a closing one is a plain widget by now).
        if (game && game->metaObject()->indexOfSlot(
                        QMetaObject::normalizedSignature(slot) + "()") >= 0)
            QMetaObject::invokeMethod(game, slot);
    };
    hold("holdQuestionClock");
    // The figures are read while the parent answers.
    QFuture<ReportRead> ahead = readReportAhead(env);
    QObject::connect(gate, &QDialog::finished, gate,
                     [gameWindow, env = std::move(env), ahead, hold](int result) {
                         if (result != QDialog::Accepted) {
                             hold("releaseQuestionClock");
                             return;
                         }
                         auto *corner = new Corner(env, gameWindow, ahead);
                         corner->setAttribute(Qt::WA_DeleteOnClose);
                         // Closing the game ends the program, corner and all.
                         corner->setAttribute(Qt::WA_QuitOnClose, false);
                         QObject::connect(corner, &QObject::destroyed, gameWindow,
                                          [hold] { hold("releaseQuestionClock"); });
                         open = corner;
                         corner->show();
                         corner->raise();
                         corner->activateWindow();
                     });
    gate->open();
}

} // namespace sumwick::parents
