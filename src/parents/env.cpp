/*
 * Builds the corner's dialog environment. CornerEnv::system fills the save, confirm and message
 * callbacks with Qt dialogs that use the reading font and Chinese wording. documentsFolder picks
 * the folder where save dialogs start. rememberSaveFolder wraps any save callback so that each
 * later dialog opens in the folder last saved to.
 */
#include "sumwick/parents/env.h"

#include "sumwick/parents/filetypes.h"
#include "sumwick/parents/look.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

namespace sumwick::parents {

CornerEnv CornerEnv::system(const QString &dataRoot) {
    CornerEnv env;
    env.dataRoot = dataRoot;
    env.saveFileName = [](QWidget *parent, const QString &title, const QString &suggested,
                          const QString &filter) {
        // QDir::filePath keeps an absolute name as it is, so a full path handed in by
        // rememberSaveFolder passes through unchanged, while a bare name such as report.csv lands
        // in the documents folder.
        const QString start = QDir(documentsFolder()).filePath(suggested);
        // A folder that is not there would send Qt's dialog to the working folder, the
        // program's own: documentsFolder() is one that is.
        QFileDialog dialog(parent, title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setIconProvider(chineseFileTypes());
        dialog.setFont(readingFont());
        // The suggested name's suffix, e.g. csv for report.csv, is added to a typed name that has
        // none.
        dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
        // Qt's own dialog speaks English without a translation installed; the platform's
        // dialogs, where there are any, speak the desktop's language anyway.
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存位置："));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    env.confirm = [](QWidget *parent, const QString &title, const QString &text,
                     const QString &yes) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        box.setFont(readingFont());
        QPushButton *ok = box.addButton(yes, QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // Cancel is the default button, so Enter alone does not confirm.
        box.setDefaultButton(cancel);
        box.exec();
        // Any way of closing other than the yes button, Escape included, answers false.
        return box.clickedButton() == ok;
    };
    env.message = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box.setFont(readingFont());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    };
    return env;
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty or missing Documents location falls back to the home folder.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

CornerEnv rememberSaveFolder(CornerEnv env) {
    if (!env.saveFileName)
        return env;
    // Shared by the copies the corner hands to its screens.
    auto last = std::make_shared<QString>();
    env.saveFileName = [ask = std::move(env.saveFileName),
                        last](QWidget *parent, const QString &title, const QString &suggested,
                              const QString &filter) {
        // The remembered folder is used only while it still exists.
        const QString folder =
            !last->isEmpty() && QFileInfo(*last).isDir() ? *last : documentsFolder();
        const QString chosen = ask(parent, title, QDir(folder).filePath(suggested), filter);
        if (!chosen.isEmpty())
            *last = QFileInfo(chosen).absolutePath();
        return chosen;
    };
    return env;
}

} // namespace sumwick::parents
