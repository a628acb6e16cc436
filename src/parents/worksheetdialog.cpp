/*
 * Builds the dialog in which a parent prints practice worksheets as a PDF. The editor starts from
 * the child's saved practice set. The form picks the questions per sheet, the number of sheets and
 * the first sheet number, and a check box asks for questions from the child's weak facts. The
 * constructor starts reading the child's answer record on a worker. save() checks, in order, the
 * set, the record, the file path and the written PDF, and stops at the first that fails.
 * openWorksheetDialog shows the dialog window-modal and lets it delete itself on close.
 */
#include "sumwick/parents/worksheetdialog.h"

#include "sumwick/parents/fluency.h"
#include "sumwick/parents/practiceseteditor.h"
#include "sumwick/parents/report.h"
#include "sumwick/parents/worksheet.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/practicesetfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sumwick::parents {

WorksheetDialog::WorksheetDialog(CornerEnv env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setWindowTitle(QStringLiteral("口算题卡"));
    auto *layout = new QVBoxLayout(this);
    editor_ = new PracticeSetEditor(this);
    editor_->showRoundLength(false);
    // With no saved set for this child, the editor keeps the set it starts with.
    if (const auto set = storage::readPracticeSet(storage::childFolder(env_.dataRoot, env_.child)))
        editor_->setSet(*set);
    layout->addWidget(editor_);

    auto *form = new QFormLayout;
    questions_ = new QComboBox(this);
    questions_->setObjectName(QStringLiteral("questions"));
    questions_->addItem(QStringLiteral("50 道"), 50);
    questions_->addItem(QStringLiteral("100 道"), 100);
    form->addRow(QStringLiteral("每张题数："), questions_);
    sheets_ = new QSpinBox(this);
    sheets_->setObjectName(QStringLiteral("sheets"));
    sheets_->setRange(1, kMaxSheets);
    sheets_->setSuffix(QStringLiteral(" 张"));
    form->addRow(QStringLiteral("印几张（每张不同）："), sheets_);
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("number"));
    number_->setRange(1, int(kMaxSheetNumber));
    // A fresh number within 1..kMaxSheetNumber; the label says the same number always prints the
    // same sheet.
    number_->setValue(int(freshSheetNumber()));
    form->addRow(QStringLiteral("题卡编号（同一编号印出同一张）："), number_);
    layout->addLayout(form);
    weak_ = new QCheckBox(QStringLiteral("按孩子的薄弱题（从答得慢和答错的题里出题）"), this);
    weak_->setObjectName(QStringLiteral("weak"));
    layout->addWidget(weak_);

    // The child's record, read once on a worker: a long history never holds up the dialog.
    std::optional<int> child;
    // The child's id goes to readFluency only when two or more children are stored; with fewer, it
    // is passed as nullopt.
    if (storage::readChildren(env_.dataRoot).size() >= 2)
        child = env_.child;
    // The continuation runs on this dialog's thread, so record_ and recordUnreadable_ need no
    // lock. Until it runs, both stay unset, and save() then answers that the record is still being
    // read.
    readFluency(env_.dataRoot, child, env_.now())
        .then(this, [this](const FluencyFigures &f) {
            if (f.readable)
                record_ = f.facts;
            else
                recordUnreadable_ = true;
        });

    auto *save = new QPushButton(QStringLiteral("保存 PDF…"), this);
    save->setObjectName(QStringLiteral("save"));
    layout->addWidget(save);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);
    connect(save, &QPushButton::clicked, this, &WorksheetDialog::save);
}

QString WorksheetDialog::status() const { return status_->text(); }

void WorksheetDialog::save()
{
    // A non-empty problem from the editor blocks saving before any file is asked for.
    if (!editor_->problem().isEmpty()) {
        env_.message(this, windowTitle(), editor_->problem());
        return;
    }
    std::optional<QList<engine::FactView>> weakFrom;
    if (weak_->isChecked()) {
        // Three cases: record read, so go on; reading failed, so show cannotRead; neither yet, so
        // ask the parent to try again shortly.
        if (!record_) {
            env_.message(this, windowTitle(),
                         recordUnreadable_ ? cannotRead + QStringLiteral("无法按薄弱题出题。")
                                           : QStringLiteral("正在读取答题记录，请稍后再试。"));
            return;
        }
        // An empty list means the child has answered none of this set's facts, so no weak sheet
        // can be made from them.
        if (weakFacts(editor_->set(), *record_).isEmpty()) {
            env_.message(this, windowTitle(),
                         QStringLiteral("孩子还没有答过这个练习单里的题，无法按薄弱题出题。"));
            return;
        }
        // Stays nullopt when the box is unchecked, so only a checked box passes the record to
        // worksheetPdf.
        weakFrom = record_;
    }
    const int count = questions_->currentData().toInt();
    const int sheets = sheets_->value();
    const auto first = unsigned(number_->value());
    const QString path = env_.saveFileName(this, QStringLiteral("保存口算题卡"),
                                           QStringLiteral("口算题卡-%1.pdf").arg(first),
                                           QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the file dialog was cancelled; the status label is left as it was.
    if (path.isEmpty())
        return;
    const QByteArray pdf = worksheetPdf({editor_->set(), count, sheets, first, weakFrom});
    // An empty PDF is reported like a failed write, and the status label says nothing was saved.
    if (pdf.isEmpty() || !storage::replaceFile(path, pdf)) {
        env_.message(this, windowTitle(), QStringLiteral("无法写入这个文件，请换一个位置再试。"));
        status_->setText(QStringLiteral("题卡没有保存。"));
        return;
    }
    // The last number in the range comes from sheetNumber(first, sheets - 1) rather than from
    // adding here, so the text follows however that function numbers later sheets.
    status_->setText(sheets == 1 ? QStringLiteral("已保存题卡 %1。").arg(first)
                                 : QStringLiteral("已保存 %1 张题卡，编号 %2 到 %3。")
                                       .arg(sheets).arg(first).arg(sheetNumber(first, sheets - 1)));
}

WorksheetDialog *openWorksheetDialog(const CornerEnv &env, QWidget *parent)
{
    auto *dialog = new WorksheetDialog(env, parent);
    dialog->setObjectName(QStringLiteral("worksheetDialog"));
    // The dialog owns itself from here: closing it deletes it, so callers must not keep the
    // returned pointer past the close.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        dialog->setFont(parent->font()); // a window of its own does not take its parent's font
    // open() shows the dialog window-modal and returns at once; the result comes later through
    // save().
    dialog->open();
    return dialog;
}

} // namespace sumwick::parents
