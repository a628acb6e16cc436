// sumwick --class, the teacher's own door to the class page: with a sound school.ini the page
// opens alone, its login first, and shows the class from a real server; without one, or with
// one that does not read, one window says which and nothing else opens; and the real program,
// run from a copied folder, makes no file of a child's either way.

#include "classdoor.h"
#include "pgserver.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using sumwick::app::ClassDoor;
using sumwick::school::Config;
using sumwick::school::test::PgServer;

namespace {

QString iniText(const Config &c) {
    return QStringLiteral("[school]\nhost=%1\nport=%2\ndatabase=%3\nlogin=%4\nca_file=%5\npassword_file=%6\n")
        .arg(c.host)
        .arg(c.port)
        .arg(c.database, c.login, c.caFile, c.passwordFile);
}

bool write(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

QWidgetList shown() {
    QWidgetList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString &folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestClassDoor : public QObject {
    Q_OBJECT
    PgServer server;
    Config pc, teacher;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY2(server.start() && server.init(), qPrintable(server.error()));
        bool ok = true;
        for (const QStringList &args : {QStringList{"add-class", "三年级1班"}, QStringList{"add-room", "机房", "三年级1班"},
                                        QStringList{"add-child", "三年级1班", "小雨", "5"}}) {
            server.setup(args, {}, &ok);
            QVERIFY2(ok, qPrintable(server.error()));
        }
        pc = server.addPc(QStringLiteral("机房"), QStringLiteral("pc01"), &ok);
        QVERIFY(ok);
        teacher = server.addTeacher(QStringLiteral("zhou"), {QStringLiteral("三年级1班")}, &ok);
        QVERIFY(ok);
    }

    // The line names the file, or the key that does not read; %1 is school.ini's path.
    void problems_data() {
        QTest::addColumn<QString>("ini"); // null: no file at all
        QTest::addColumn<QString>("line");
        const QString good = iniText(pc);
        QTest::newRow("no school.ini") << QString() << "班级模式：找不到 %1，这台电脑还没有设置学校的服务器";
        QTest::newRow("no host") << QString(good).replace(QRegularExpression("host=[^\n]*\n"), QString())
                                 << "班级模式：%1 里的 host 没有填或填错了";
        QTest::newRow("port not a number") << QString(good).replace(QRegularExpression("port=[^\n]*"), "port=abc")
                                           << "班级模式：%1 里的 port 没有填或填错了";
        QTest::newRow("a password in it") << good + "password=secret\n"
                                          << "班级模式：%1 里不能写密码，请把密码放进密码文件";
        QTest::newRow("no CA file")
            << QString(good).replace(QRegularExpression("ca_file=[^\n]*"), "ca_file=/nonexistent/ca.crt")
            << "班级模式：找不到学校的证书文件 /nonexistent/ca.crt";
    }
    void problems() {
        QFETCH(QString, ini);
        QFETCH(QString, line);
        const QString path = dir.filePath(QStringLiteral("%1/school.ini").arg(QTest::currentDataTag()));
        if (!ini.isNull())
            QVERIFY(write(path, ini));
        ClassDoor door(path, QStringLiteral(SUMWICK_PARENTS_MODULE));
        QVERIFY(!door.open());
        QCOMPARE(door.problem(), line.contains("%1") ? line.arg(path) : line);
        // One window, with that line, and nothing to log in with.
        QCOMPARE(shown(), QWidgetList{door.window()});
        QCOMPARE(door.window()->windowTitle(), QStringLiteral("Sumwick 班级"));
        QCOMPARE(door.window()->findChild<QLabel *>(QStringLiteral("problem"))->text(), door.problem());
        QVERIFY(door.window()->findChildren<QLineEdit *>().isEmpty());
        door.window()->close();
    }

    // school.ini names the PC's login; the teacher logs in with their own and sees the class.
    void opensThePage() {
        const QString path = dir.filePath(QStringLiteral("good/school.ini"));
        QVERIFY(write(path, iniText(pc)));
        ClassDoor door(path, QStringLiteral(SUMWICK_PARENTS_MODULE));
        QVERIFY(door.open());
        QVERIFY(door.problem().isEmpty());
        QWidget *page = door.window();
        QVERIFY(page);
        QCOMPARE(shown(), QWidgetList{page});
        QCOMPARE(page->windowTitle(), QStringLiteral("Sumwick 班级"));
        auto *login = page->findChild<QLineEdit *>(QStringLiteral("login"));
        auto *password = page->findChild<QLineEdit *>(QStringLiteral("password"));
        QVERIFY(login && password);
        QVERIFY(login->isVisible());
        login->setText(teacher.login);
        password->setText(PgServer::passwordOf(teacher));
        QPushButton *go = nullptr;
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("登录"))
                go = b;
        QVERIFY(go);
        QTest::mouseClick(go, Qt::LeftButton);
        auto *roster = page->findChild<QTableWidget *>(QStringLiteral("roster"));
        QVERIFY(roster);
        QTRY_COMPARE_WITH_TIMEOUT(roster->rowCount(), 1, 15000);
        QCOMPARE(roster->item(0, 0)->text(), QStringLiteral("小雨"));
        QCOMPARE(shown(), QWidgetList{page});
        page->close();
        QTRY_VERIFY(!door.window()); // closing the page ends it
    }

    // The real program from a copied folder, as a teacher starts it: with school.ini it stays
    // up with its window and says nothing wrong; without, it says the line; and the program
    // folder and the user's data folder get no file either way.
    void realProgramMakesNoFile_data() {
        QTest::addColumn<bool>("withIni");
        QTest::newRow("school.ini") << true;
        QTest::newRow("none") << false;
    }
    void realProgramMakesNoFile() {
        QFETCH(bool, withIni);
        QTemporaryDir box;
        const QString folder = box.filePath(QStringLiteral("prog"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(SUMWICK_PROGRAM), folder + QStringLiteral("/sumwick")));
        QVERIFY(QFile::copy(QStringLiteral(SUMWICK_PARENTS_MODULE), folder + QStringLiteral("/sumwick_parents.so")));
        if (withIni)
            QVERIFY(write(folder + QStringLiteral("/inc/data/school.ini"), iniText(pc)));
        const QStringList before = filesBelow(folder);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), box.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), box.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(folder + QStringLiteral("/sumwick"), {QStringLiteral("--class")});
        QVERIFY(p.waitForStarted());
        // Up with its window until closed: still running a moment later.
        const bool ended = p.waitForFinished(3000);
        QByteArray said = p.readAllStandardError();
        QVERIFY2(!ended, said.constData());
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
        }
        const QString err = QString::fromUtf8(said + p.readAllStandardError());
        if (withIni)
            QVERIFY2(!err.contains(QStringLiteral("sumwick:")), qPrintable(err));
        else
            QVERIFY2(err.contains(QStringLiteral("sumwick: 班级模式：找不到 %1/inc/data/school.ini").arg(folder)),
                     qPrintable(err));
        QCOMPARE(filesBelow(folder), before);
        QVERIFY(!QFileInfo::exists(box.filePath(QStringLiteral("data/Sumwick"))));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/inc/data/mylevel.ini")));
    }

    // --class stands alone: with anything else it is a usage error, and --help names it.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("with another option") << QStringList{"--class", "--version"} << 2;
        QTest::newRow("with a value") << QStringList{"--class", "一年级1班"} << 2;
        QTest::newRow("as --class=") << QStringList{"--class=一年级1班"} << 2;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QProcess p;
        p.start(QStringLiteral(SUMWICK_PROGRAM), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), code);
        const QByteArray usage = code == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        QVERIFY2(usage.contains("  --class "), usage.constData());
    }
};

QTEST_MAIN(TestClassDoor)
#include "tst_classdoor.moc"
