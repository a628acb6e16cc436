#include "sumwick/platform/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace sumwick::platform {

QString installQtTranslation()
{
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
    };
    // windeployqt merges the modules' files into qt_zh_CN.qm.
    const QStringList names = {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qt_zh_CN")};
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            // The file is mapped, not read: loading costs well under a millisecond.
            auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
            if (translator->load(name, folder) &&
                QCoreApplication::installTranslator(translator.get()))
                return QDir(folder).filePath(translator.release()->filePath());
        }
    }
    return {};
}

} // namespace sumwick::platform
