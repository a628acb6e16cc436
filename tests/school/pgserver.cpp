/*
 * Runs a throwaway PostgreSQL cluster by spawning external programs. The constructor finds the
 * server binaries through pg_config and, under root, picks an unprivileged account. prepare builds
 * TLS files with openssl, copies the setup script and schema, runs initdb and rewrites the access
 * and server settings; start then runs pg_ctl. Each program launched after pg_config goes through
 * run, which points PGHOST at the temporary folder and PGPORT at the chosen port, wraps the
 * command in runuser when an owner is set, and leaves the failure text in error_. PgSession holds
 * one named Qt SQL connection for as long as it lives.
 */
#include "pgserver.h"

#include "sumwick/school/connection.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <QTcpServer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sumwick::school::test {

namespace {

// Truncates any old file and writes all bytes, then sets the mode after closing. Returns false
// when the open fails, the write is short, or the mode cannot be set.
bool write(const QString &path, const QByteArray &bytes, QFile::Permissions perms) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return f.setPermissions(perms);
}

// Binds port 0 on loopback so the system picks a free port, and returns its number. The probe
// releases the port when it is destroyed, before the server binds it. Returns 0 when listen fails.
int freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// If pg_config cannot be run, bin_ stays empty and prepare reports it instead of failing here.
PgServer::PgServer(bool durable) : durable_(durable) {
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    p.waitForFinished();
    bin_ = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    // PostgreSQL will not run as root, so the account is postgres when it exists, otherwise
    // nobody; owner_ stays empty for an ordinary user, and run then starts commands directly.
    if (::geteuid() == 0)
        owner_ = ::getpwnam("postgres") ? QStringLiteral("postgres") : QStringLiteral("nobody");
}

// The immediate stop happens before dir_ is destroyed, so the server is down before its data
// folder is removed.
PgServer::~PgServer() {
    if (running_)
        stop(QStringLiteral("immediate"));
}

// The file exists only after prepare has made it.
QString PgServer::caFile() const {
    return dir_.filePath(QStringLiteral("ca.crt"));
}

// Returns true only when the program starts within 10 s and exits normally with code 0; otherwise
// error_ holds the program name and its standard error. out receives standard output even on
// failure.
bool PgServer::run(const QString &program, const QStringList &args, QString *out,
                   const QByteArray &input, bool asOwner) {
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    // A PGHOST that names a directory makes libpq clients such as psql use the Unix socket in that
    // folder.
    QStringList env{QStringLiteral("PGHOST=") + dir_.path(),
                    QStringLiteral("PGPORT=") + QString::number(port_)};
    // runuser does not carry the variables over, so env sets them before it executes the program
    // as the owner.
    if (asOwner && !owner_.isEmpty())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), owner_, QStringLiteral("--"), QStringLiteral("env")} +
                    env + QStringList{program} + args);
    else {
        // A variable is split at its first '=', so for example "PGPORT=5433" inserts PGPORT with
        // the value 5433.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : env)
            e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(e);
        p.start(program, args);
    }
    if (!p.waitForStarted(10000)) {
        error_ = program + QStringLiteral(": ") + p.errorString();
        return false;
    }
    // Closing the write channel even with no input gives programs that read standard input an end
    // of file, so they do not wait for input.
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // The wait result is not checked; the exit status and code below decide success.
    p.waitForFinished(120000);
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    if (out)
        *out = stdoutText;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = program + QStringLiteral(" ") + args.join(QLatin1Char(' ')) +
                 QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// prepared_ is set only after every step has succeeded, so a failed prepare repeats all steps on
// the next start.
bool PgServer::prepare() {
    if (prepared_)
        return true;
    if (!dir_.isValid() || bin_.isEmpty()) {
        error_ = QStringLiteral("no temporary folder or no pg_config");
        return false;
    }
    // This port goes into postgresql.conf and into PGPORT for every later run.
    port_ = freePort();
    const QString d = dir_.path();
    // openssl runs as the tester, not the owner, so ca.key stays out of the server account's
    // reach; the server's files are given to the owner below.
    const auto ssl = [&](const QStringList &args) {
        return run(QStringLiteral("openssl"), args, nullptr, {}, false);
    };
    // The school's CA and the server's certificate, for localhost and 127.0.0.1.
    if (!write(d + QStringLiteral("/server.ext"),
               "subjectAltName=DNS:localhost,IP:127.0.0.1\n", QFile::ReadOwner | QFile::WriteOwner) ||
        !ssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
              QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.crt"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=Sumwick test school CA")}) ||
        !ssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("server.key"),
              QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
              QStringLiteral("/CN=localhost")}) ||
        !ssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
              QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
              QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
              QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
        return false;
    // PostgreSQL refuses a key file that group or others can read.
    QFile::setPermissions(d + QStringLiteral("/server.key"), QFile::ReadOwner | QFile::WriteOwner);
    // The CA certificate is readable by everyone, so clients running under other accounts can
    // verify the server.
    QFile::setPermissions(caFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                        QFile::ReadGroup);
    // The shipped script and schema, copied where the server's user can read them.
    QDir().mkpath(d + QStringLiteral("/ship"));
    // SUMWICK_SCHOOL_DIR is a compile-time path; the copies in ship/ get mode 0555, so the owner
    // account can read and execute them.
    for (const char *name : {"sumwick-school-setup", "schema.sql"}) {
        const QString to = d + QStringLiteral("/ship/") + QLatin1String(name);
        if (!QFile::copy(QStringLiteral(SUMWICK_SCHOOL_DIR "/") + QLatin1String(name), to)) {
            error_ = QStringLiteral("cannot copy ") + QLatin1String(name);
            return false;
        }
        QFile::setPermissions(to, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    // Only the folder, server.key and server.crt are given to the owner. A missing account or a
    // failed chown stops preparation.
    if (!owner_.isEmpty()) {
        const passwd *pw = ::getpwnam(owner_.toLocal8Bit().constData());
        for (const QString &f : {d, d + QStringLiteral("/server.key"), d + QStringLiteral("/server.crt")})
            if (!pw || ::chown(QFile::encodeName(f).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                error_ = QStringLiteral("cannot give the folder to ") + owner_;
                return false;
            }
    }
    // initdb runs as the owner, because run defaults asOwner to true.
    if (!run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), d + QStringLiteral("/data"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("-A"),
              QStringLiteral("scram-sha-256"), QStringLiteral("--auth-local=peer")}))
        return false;
    // initdb names the bootstrap superuser after the operating-system user that ran it, so the
    // peer line must name that same user.
    const QString superuser = owner_.isEmpty() ? QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name)
                                               : owner_;
    // Appended as root to files the owner keeps owning.
    QFile hba(d + QStringLiteral("/data/pg_hba.conf"));
    QFile conf(d + QStringLiteral("/data/postgresql.conf"));
    // pg_hba.conf is truncated, replacing initdb's rules. postgresql.conf is appended to, and
    // later settings in that file override earlier ones.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !conf.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    hba.write(QStringLiteral("local all %1 peer\n"
                             "hostssl all all 127.0.0.1/32 scram-sha-256\n")
                  .arg(superuser)
                  .toUtf8());
    // The socket directory is the temporary folder, matching the PGHOST that run sets; fsync
    // follows durable_.
    conf.write(QStringLiteral("\nlisten_addresses = '127.0.0.1'\nport = %1\n"
                              "unix_socket_directories = '%2'\nssl = on\n"
                              "ssl_cert_file = '%2/server.crt'\nssl_key_file = '%2/server.key'\n"
                              "password_encryption = 'scram-sha-256'\nfsync = %3\n"
                              "max_connections = 120\nlog_min_messages = warning\n")
                   .arg(port_)
                   .arg(d)
                   .arg(durable_ ? QStringLiteral("on") : QStringLiteral("off"))
                   .toUtf8());
    prepared_ = true;
    return true;
}

// pg_ctl -w returns only once the server accepts connections. After a stop, calling start again
// skips prepare and restarts the same cluster.
bool PgServer::start() {
    if (!prepare())
        return false;
    const QString d = dir_.path();
    if (!run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), d + QStringLiteral("/data"), QStringLiteral("-l"),
              d + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")}))
        return false;
    running_ = true;
    return true;
}

// The script's standard output is discarded; only success is reported.
bool PgServer::init() {
    bool ok = false;
    setup({QStringLiteral("init")}, {}, &ok);
    return ok;
}

// running_ is cleared only when pg_ctl succeeds, so after a failed stop the destructor still tries
// an immediate stop.
bool PgServer::stop(const QString &mode) {
    const bool ok = run(bin_ + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), dir_.path() + QStringLiteral("/data"),
                         QStringLiteral("-m"), mode, QStringLiteral("-w"), QStringLiteral("stop")});
    if (ok)
        running_ = false;
    return ok;
}

// The script runs from the copy in ship/ as the owner, with PGHOST and PGPORT set by run.
QString PgServer::setup(const QStringList &args, const QByteArray &input, bool *ok) {
    QString out;
    const bool done = run(dir_.path() + QStringLiteral("/ship/sumwick-school-setup"), args, &out, input);
    if (ok)
        *ok = done;
    return out;
}

// psql is taken from PATH, not from bin_. -X skips psqlrc, -At prints unaligned rows with no
// headers, and ON_ERROR_STOP turns an SQL error into a nonzero exit, so ok becomes false. Rows
// come back separated by newlines.
QString PgServer::admin(const QString &sql, bool *ok) {
    QString out;
    const bool done = run(QStringLiteral("psql"),
                          {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"),
                           QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                           QStringLiteral("sumwick"), QStringLiteral("-c"), sql},
                          &out);
    if (ok)
        *ok = done;
    return out.trimmed();
}

// Password files hold host:port:database:login:password. section(':', 4) keeps everything from the
// fifth field on, so a password that contains ':' stays whole. Returns an empty string when the
// file cannot be read.
QString PgServer::passwordOf(const Config &config) {
    QFile f(config.passwordFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed().section(QLatin1Char(':'), 4)
                                       : QString();
}

Config PgServer::configFor(const QString &login, const QString &password, int port) {
    Config c;
    // localhost matches the DNS name in the server certificate, so TLS verification against the CA
    // succeeds.
    c.host = QStringLiteral("localhost");
    c.port = port > 0 ? port : port_;
    c.database = QStringLiteral("sumwick");
    c.login = login;
    c.caFile = caFile();
    // The counter keeps names unique, for example pass-pc01-1 and then pass-pc01-2, so earlier
    // configs keep their own files.
    c.passwordFile = dir_.filePath(QStringLiteral("pass-%1-%2").arg(login).arg(++files_));
    // Mode 0600 is needed because libpq ignores a password file that group or others can read. The
    // write's result is not checked.
    write(c.passwordFile,
          QStringLiteral("localhost:%1:sumwick:%2:%3\n").arg(c.port).arg(login, password).toUtf8(),
          QFile::ReadOwner | QFile::WriteOwner);
    return c;
}

Config PgServer::addPc(const QString &room, const QString &login, bool *ok) {
    bool done = false;
    const QString out = setup({QStringLiteral("add-pc"), room, login, QStringLiteral("--server-host"),
                               QStringLiteral("localhost"), QStringLiteral("--port"),
                               QString::number(port_)},
                              {}, &done);
    // The last line is the password file's: host:port:database:login:password.
    const QString line = out.trimmed().section(QLatin1Char('\n'), -1);
    const QString password = line.section(QLatin1Char(':'), 4);
    // For port 5433 and login pc01, the line must start with "localhost:5433:sumwick:pc01:" and
    // the password must have at least 20 characters. The config below is built even when ok is
    // false.
    if (ok)
        *ok = done && line.startsWith(QStringLiteral("localhost:%1:sumwick:%2:").arg(port_).arg(login)) &&
              password.size() >= 20;
    return configFor(login, password);
}

Config PgServer::addTeacher(const QString &login, const QStringList &classes, bool *ok) {
    bool done = false;
    const QString out = setup(QStringList{QStringLiteral("add-teacher"), login} + classes, {}, &done);
    // The teacher's last line is read as "label: password"; everything after the first ": " is the
    // password.
    const QString password = out.trimmed().section(QLatin1Char('\n'), -1).section(QStringLiteral(": "), 1);
    if (ok)
        *ok = done && password.size() >= 20;
    return configFor(login, password);
}

PgSession::PgSession(const Config &c)
    : name(QStringLiteral("test-") + c.login + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // open records whether the connection opened; on failure error holds the reason.
    open = openConnection(c, name, &error);
}

PgSession::~PgSession() {
    closeConnection(name);
}

// Returns an empty string on success, otherwise the SQLSTATE of the failed statement.
QString PgSession::state(const QString &sql, const QVariantList &values) {
    QSqlQuery q(db());
    if (values.isEmpty()) // TRUNCATE and CREATE ROLE cannot be prepared
        return q.exec(sql) ? QString() : sqlState(q.lastError());
    // Placeholders are bound by position, in the order the values are given.
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() ? QString() : sqlState(q.lastError());
}

QStringList PgSession::column(const QString &sql) {
    QSqlQuery q(db());
    QStringList out;
    if (!q.exec(sql))
        return {QStringLiteral("error ") + sqlState(q.lastError())};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace sumwick::school::test
