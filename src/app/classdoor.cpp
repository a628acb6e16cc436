/*
 * Opens the class page for the class entry of the menu. runClassDoor sets Qt up as the program
 * does, with its own desktop name, and makes a ClassDoor for the school.ini path. open() reads the
 * file and looks up the class page's entry point in the parents module. Any failure shows a small
 * window with one line, also printed to stderr, and the process then exits 1 after the event loop
 * ends. window_ points at the class page or at the problem window.
 */
#include "classdoor.h"

#include "application.h"
#include "sumwick/app/paths.h"
#include "sumwick/parents/module.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/platform/modules.h"
#include "sumwick/platform/qttranslation.h"
#include "sumwick/school/config.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace sumwick::app {

namespace {

const QString windowTitle = QStringLiteral("Sumwick 班级");

} // namespace

ClassDoor::ClassDoor(QString schoolIni, QString parentsModule)
    : schoolIni_(std::move(schoolIni)), parentsModule_(std::move(parentsModule))
{
}

ClassDoor::~ClassDoor() = default;

// Three failures, checked in order: no file, a file with a fault (readConfig's own line), and a
// module without the class page's symbol.
bool ClassDoor::open()
{
    const QString shown = QDir::toNativeSeparators(schoolIni_);
    const school::ConfigRead read = school::readConfig(schoolIni_);
    if (!read.present) {
        showProblem(QStringLiteral("班级模式：找不到 %1，这台电脑还没有设置学校的服务器").arg(shown));
        return false;
    }
    if (!read.config) {
        showProblem(read.line);
        return false;
    }
    QString why;
    // The reason in why goes only to stderr; the user is told to reinstall.
    const auto openClass = reinterpret_cast<parents::OpenClass>(
        platform::moduleSymbol(parentsModule_, parents::openClassSymbol, &why));
    if (!openClass) {
        std::fprintf(stderr, "sumwick: the class page is not available: %s\n", qUtf8Printable(why));
        showProblem(QStringLiteral("班级页面打不开：程序缺少它的组件，请重新安装本程序"));
        return false;
    }
    problem_.clear();
    window_ = openClass(*read.config);
    return true;
}

void ClassDoor::showProblem(const QString &line)
{
    problem_ = line;
    // The same line for whoever started it from a terminal.
    std::fprintf(stderr, "sumwick: %s\n", qUtf8Printable(line));
    // problemWindow_ owns the widget; close is the default button, so Enter closes it.
    problemWindow_ = std::make_unique<QWidget>();
    QWidget *w = problemWindow_.get();
    w->setObjectName(QStringLiteral("classDoorProblem"));
    w->setWindowTitle(windowTitle);
    w->setFont(platform::desktopFont(platform::Carried::Chinese));
    auto *v = new QVBoxLayout(w);
    auto *label = new QLabel(line, w);
    label->setObjectName(QStringLiteral("problem"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(label);
    auto *close = new QPushButton(QStringLiteral("关闭"), w);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
    v->addWidget(close, 0, Qt::AlignRight);
    window_ = w;
    w->show();
}

int runClassDoor(int argc, char *argv[])
{
    Application::beforeQApplication();
    platform::startFontconfig();
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumwick"));
    // The launcher shows the window under the class entry's icon, not the game's.
    QGuiApplication::setDesktopFileName(QStringLiteral(SUMWICK_APP_ID ".Class"));
    platform::installQtTranslation();
    const ProgramLayout layout = currentLayout();
    // dataRoot(false) only names the folder a copied program keeps school.ini under; nothing
    // is made there.
    ClassDoor door(school::configPath(layout.installed, dataRoot(false)), layout.parentsModule);
    const bool opened = door.open();
    // The loop runs even after a failure so the problem window is seen; a failed open still exits
    // 1, whatever exec returns.
    const int code = qt.exec();
    return opened ? code : 1;
}

} // namespace sumwick::app
