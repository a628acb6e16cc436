// school.ini: what turns class mode on, and every way it can be wrong.

#include "sumwick/school/config.h"
#include "sumwick/school/connection.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick::school;

class TestSchoolConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int rows_ = 0;

    QString put(const QString &name, const QByteArray &bytes, QFile::Permissions perms) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        f.setPermissions(perms);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        put(QStringLiteral("ca.crt"), "-----BEGIN CERTIFICATE-----\n", QFile::ReadOwner | QFile::ReadOther);
        put(QStringLiteral("pgpass"), "h:5432:sumwick:pc01:secret\n", QFile::ReadOwner | QFile::WriteOwner);
        put(QStringLiteral("open.pgpass"), "h:5432:sumwick:pc01:secret\n",
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    void noFileIsNoClassMode() {
        const ConfigRead r = readConfig(dir.filePath(QStringLiteral("absent.ini")));
        QVERIFY(!r.present);
        QVERIFY(!r.config);
        QVERIFY(r.line.isEmpty());
    }

    void paths() {
        QCOMPARE(configPath(true, QStringLiteral("/home/x/sumwick")), QStringLiteral("/etc/sumwick/school.ini"));
        QCOMPARE(configPath(false, QStringLiteral("/media/usb/sumwick")),
                 QStringLiteral("/media/usb/sumwick/inc/data/school.ini"));
    }

    void read_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("wrongKey"); // empty: read
        const QByteArray good = "[school]\nhost=sumwick.school.lan\nport=5433\ndatabase=sumwick\nlogin=pc01\n"
                                "ca_file=ca.crt\npassword_file=pgpass\n";
        QTest::newRow("all there") << good << "";
        QTest::newRow("port left out") << QByteArray(good).replace("port=5433\n", "") << "";
        QTest::newRow("no host") << QByteArray(good).replace("host=sumwick.school.lan\n", "") << "host";
        QTest::newRow("host with a space") << QByteArray(good).replace("host=sumwick", "host=sum wick") << "host";
        QTest::newRow("host smuggling an option") << QByteArray(good).replace("host=sumwick.school.lan", "host=\"x sslmode=disable\"") << "host";
        QTest::newRow("port out of range") << QByteArray(good).replace("5433", "70000") << "port";
        QTest::newRow("port not a number") << QByteArray(good).replace("5433", "fifty") << "port";
        QTest::newRow("no database") << QByteArray(good).replace("database=sumwick\n", "") << "database";
        QTest::newRow("login in capitals") << QByteArray(good).replace("login=pc01", "login=PC01") << "login";
        QTest::newRow("login with a quote") << QByteArray(good).replace("login=pc01", "login=pc'01") << "login";
        QTest::newRow("no CA") << QByteArray(good).replace("ca_file=ca.crt\n", "") << "ca_file";
        QTest::newRow("CA path splitting options") << QByteArray(good).replace("ca_file=ca.crt", "ca_file=\"ca.crt;sslmode=disable\"") << "ca_file";
        QTest::newRow("CA missing") << QByteArray(good).replace("ca_file=ca.crt", "ca_file=nothing.crt") << "证书";
        QTest::newRow("no password file") << QByteArray(good).replace("password_file=pgpass\n", "") << "password_file";
        QTest::newRow("password file missing") << QByteArray(good).replace("password_file=pgpass", "password_file=none") << "找不到密码文件";
        QTest::newRow("password file readable by others") << QByteArray(good).replace("password_file=pgpass", "password_file=open.pgpass") << "chmod 600";
        QTest::newRow("a password in school.ini") << good + "password=secret\n" << "不能写密码";
    }
    void read() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, wrongKey);
        // A file of its own per row: QSettings keeps a process-wide copy of a file it read,
        // checked by time and size only, so a rewrite in the same second could read stale.
        const QString path = put(QStringLiteral("school-%1.ini").arg(++rows_), ini,
                                 QFile::ReadOwner | QFile::WriteOwner);
        const ConfigRead r = readConfig(path);
        QVERIFY(r.present);
        if (wrongKey.isEmpty()) {
            QVERIFY2(r.config, qPrintable(r.detail));
            QCOMPARE(r.config->host, QStringLiteral("sumwick.school.lan"));
            QCOMPARE(r.config->port, ini.contains("port=") ? 5433 : 5432);
            QCOMPARE(r.config->login, QStringLiteral("pc01"));
            // Relative paths are beside school.ini.
            QCOMPARE(r.config->caFile, dir.filePath(QStringLiteral("ca.crt")));
            QCOMPARE(r.config->passwordFile, dir.filePath(QStringLiteral("pgpass")));
            QVERIFY(r.line.isEmpty());
            return;
        }
        QVERIFY(!r.config);
        QVERIFY2(r.line.contains(wrongKey), qPrintable(r.line));
        QVERIFY(r.line.startsWith(QStringLiteral("班级模式：")));
        QVERIFY(!r.line.contains(QLatin1Char('\n')));
        QVERIFY(!r.detail.isEmpty());
        // Never a secret, neither in the corner's line nor on stderr.
        QVERIFY(!r.line.contains(QStringLiteral("secret")));
        QVERIFY(!r.detail.contains(QStringLiteral("secret")));
    }

    void homeFolder() {
        QCOMPARE(expandHome(QStringLiteral("~/.pgpass")), QDir::homePath() + QStringLiteral("/.pgpass"));
        QCOMPARE(expandHome(QStringLiteral("/etc/x")), QStringLiteral("/etc/x"));
    }

    void optionsAskForVerifiedTls() {
        Config c;
        c.caFile = QStringLiteral("/etc/sumwick/school-ca.crt");
        c.passwordFile = QStringLiteral("/home/pc/.pgpass");
        const QStringList options = connectOptions(c).split(QLatin1Char(';'));
        for (const char *o : {"sslmode=verify-full", "sslrootcert='/etc/sumwick/school-ca.crt'",
                              "passfile='/home/pc/.pgpass'", "connect_timeout=5", "keepalives=1"})
            QVERIFY2(options.contains(QLatin1String(o)), o);
    }

    void errorsBySqlState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("no answer") << "" << "server closed the connection unexpectedly" << int(ErrorKind::Connection);
        QTest::newRow("wrong password, before any state") << "" << "FATAL:  password authentication failed for user \"pc01\"" << int(ErrorKind::Login);
        QTest::newRow("08006") << "08006" << "" << int(ErrorKind::Connection);
        QTest::newRow("57P01 terminated") << "57P01" << "" << int(ErrorKind::Connection);
        QTest::newRow("57P03 starting") << "57P03" << "" << int(ErrorKind::Connection);
        QTest::newRow("40001 serialization") << "40001" << "" << int(ErrorKind::Connection);
        QTest::newRow("28P01") << "28P01" << "" << int(ErrorKind::Login);
        QTest::newRow("42501") << "42501" << "" << int(ErrorKind::Refused);
        QTest::newRow("23503") << "23503" << "" << int(ErrorKind::Refused);
        QTest::newRow("22P02") << "22P02" << "" << int(ErrorKind::Refused);
        QTest::newRow("42P01 no table") << "42P01" << "" << int(ErrorKind::Server);
    }
    void errorsBySqlState() {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(int, kind);
        const QSqlError e(QStringLiteral("driver"), text, QSqlError::StatementError, state);
        QCOMPARE(int(classify(e)), kind);
        QVERIFY(lineFor(classify(e), e).startsWith(QStringLiteral("班级模式：")));
    }

    // The line a PC shows when the server's name in school.ini does not resolve there: it
    // names where to look, not just "cannot connect".
    void unresolvedServerName() {
        const QSqlError e(QStringLiteral("driver"),
                          QStringLiteral("could not translate host name \"sumwick.school.lan\" to "
                                         "address: Name or service not known"),
                          QSqlError::ConnectionError);
        QCOMPARE(int(classify(e)), int(ErrorKind::Connection));
        QCOMPARE(lineFor(classify(e), e),
                 QStringLiteral("班级模式：这台电脑查不到学校服务器的名字，请检查 DNS 或 /etc/hosts，答题先存在本机"));
    }

    void clockFlag_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("line");
        QTest::newRow("on time") << qint64(1500) << "";
        QTest::newRow("2 minutes behind, allowed") << qint64(120000) << "";
        QTest::newRow("5 minutes slow") << qint64(300000) << "本机时钟比学校服务器慢 5 分钟，请校准时间";
        QTest::newRow("5 minutes fast") << qint64(-300000) << "本机时钟比学校服务器快 5 分钟，请校准时间";
    }
    void clockFlag() {
        QFETCH(qint64, offset);
        QFETCH(QString, line);
        QCOMPARE(clockLine(offset), line);
    }
};

QTEST_GUILESS_MAIN(TestSchoolConfig)
#include "tst_schoolconfig.moc"
