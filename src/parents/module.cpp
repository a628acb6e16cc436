// The entry point of the parents' module, loaded by the program when the door is opened.

#include "sumwick/parents/env.h"
#include "sumwick/parents/gate.h"
#include "sumwick/parents/homeworkdialog.h"
#include "sumwick/storage/children.h"
#include "sumwick/parents/module.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/teacher/classpage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>

extern "C" Q_DECL_EXPORT void sumwick_open_parents(QWidget *gameWindow, const QString &dataRoot,
                                                   int child,
                                                   const sumwick::parents::WindowStore &store,
                                                   const sumwick::parents::SchoolStatus &school)
{
    // Checked at compile time: the program calls this through the declared pointer type.
    [[maybe_unused]] constexpr sumwick::parents::OpenParents self = &sumwick_open_parents;
    sumwick::parents::CornerEnv corner = sumwick::parents::CornerEnv::system(dataRoot);
    corner.child = child;
    corner.store = store;
    corner.schoolStatus = school;
    // The teacher's page needs the server school.ini names, from the file the program read:
    // an installed program keeps its modules away from the executable and reads /etc's.
    if (school) {
#if defined(Q_OS_WIN)
        const QString browserModule = QStringLiteral("/sumwick_browser.dll");
#else
        const QString browserModule = QStringLiteral("/sumwick_browser.so");
#endif
        const bool installed =
            !QFileInfo::exists(QCoreApplication::applicationDirPath() + browserModule);
        corner.schoolConfig = [dataRoot, installed]() -> std::optional<sumwick::school::Config> {
            const sumwick::school::ConfigRead read =
                sumwick::school::readConfig(sumwick::school::configPath(installed, dataRoot));
            if (read.present)
                return read.config;
            return std::nullopt;
        };
    }
    corner.openClassPage = [](const sumwick::parents::CornerEnv &env, const sumwick::school::Config &school,
                              QWidget *over) { sumwick::teacher::openClassPage(env, school, over); };
    sumwick::parents::openThroughGate(gameWindow, std::move(corner));
}

extern "C" Q_DECL_EXPORT QWidget *sumwick_open_class(const sumwick::school::Config &school)
{
    [[maybe_unused]] constexpr sumwick::parents::OpenClass self = &sumwick_open_class;
    // No data root: the page reads and writes nothing of a child on this PC.
    const sumwick::parents::CornerEnv env =
        sumwick::parents::rememberSaveFolder(sumwick::parents::CornerEnv::system(QString()));
    auto *page = new sumwick::teacher::ClassPage(env, school);
    page->setWindowTitle(QStringLiteral("Sumwick 班级"));
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
    return page;
}

extern "C" Q_DECL_EXPORT void sumwick_open_homework(QWidget *window, const QString &dataRoot,
                                                    const QString &file)
{
    [[maybe_unused]] constexpr sumwick::parents::OpenHomework self = &sumwick_open_homework;
    if (dataRoot.isEmpty())
        return;
    // The same grown-up's question as the corner's door: a child does not change homework.
    sumwick::parents::Gate gate(window);
    if (gate.exec() != QDialog::Accepted)
        return;
    const QList<sumwick::storage::Child> family = sumwick::storage::readChildren(dataRoot);
    int child = family.first().number;
    if (family.size() >= 2) {
        QStringList names;
        for (const sumwick::storage::Child &c : family)
            names << c.name;
        QInputDialog ask(window);
        ask.setFont(sumwick::platform::desktopFont(sumwick::platform::Carried::Names));
        ask.setWindowTitle(QStringLiteral("作业"));
        ask.setLabelText(QStringLiteral("这份作业给哪个孩子？"));
        ask.setComboBoxItems(names);
        ask.setComboBoxEditable(false);
        if (ask.exec() != QDialog::Accepted)
            return;
        child = family.at(int(names.indexOf(ask.textValue()))).number;
    }
    sumwick::parents::CornerEnv env = sumwick::parents::CornerEnv::system(dataRoot);
    env.child = child;
    sumwick::parents::openHomeworkDialog(env, window)->openFile(file);
}
