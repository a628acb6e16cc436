/*
 * Gives file dialogs one shared file-type provider that names drives, folders and files in
 * Chinese. For example, report.pdf shows as PDF 文件, a file with no suffix shows as 文件, and folders
 * take whatever translation Qt has for Folder.
 */
#include "sumwick/parents/filetypes.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>

namespace sumwick::parents {

namespace {

class ChineseFileTypes final : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QCoreApplication::translate("QFileDialog", "Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

} // namespace

QAbstractFileIconProvider *chineseFileTypes()
{
    static ChineseFileTypes provider;
    return &provider;
}

} // namespace sumwick::parents
