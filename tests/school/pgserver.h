#pragma once

// A throwaway PostgreSQL for the school's tests and benchmark: initdb and pg_ctl from
// pg_config --bindir, run as an ordinary user (as root: the postgres user, else nobody,
// owning a temporary folder), listening on 127.0.0.1 at a free port and on a socket in that
// folder, TLS on with a CA and a server certificate made for it, pg_hba taking hostssl
// with scram-sha-256 only (and the administrator's own peer login on the socket). The
// schema is loaded by the shipped setup script, as a school's IT person would.

#include "sumwick/school/config.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace sumwick::school::test {

class PgServer {
public:
    // durable: fsync on, as a school's server runs; off by default, for quick tests.
    explicit PgServer(bool durable = false);
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Makes the cluster and the certificates once, then starts it; init runs the setup
    // script's init. Both false with error() set on failure.
    bool start();
    bool init();
    // "fast" or "immediate" (a crash as far as the clients see).
    bool stop(const QString &mode = QStringLiteral("fast"));
    bool isRunning() const { return running_; }
    QString error() const { return error_; }

    int port() const { return port_; }
    QString caFile() const;
    QString folder() const { return dir_.path(); }

    // The shipped setup script, run as the server's administrator; its standard output.
    QString setup(const QStringList &args, const QByteArray &input = {}, bool *ok = nullptr);
    // One statement as the administrator (psql -At); its output, trimmed.
    QString admin(const QString &sql, bool *ok = nullptr);

    // A PC's or a teacher's login made by the setup script, as the PC gets it: the
    // printed password put into a password file of the tester's alone (mode 0600).
    Config addPc(const QString &room, const QString &login, bool *ok = nullptr);
    Config addTeacher(const QString &login, const QStringList &classes, bool *ok = nullptr);
    // A config for a login with a password of one's choosing (a wrong one, say), reaching
    // the server at another port (a relay's) when one is given.
    Config configFor(const QString &login, const QString &password, int port = 0);
    // The password in a config's password file.
    static QString passwordOf(const Config &config);

private:
    bool run(const QString &program, const QStringList &args, QString *out = nullptr,
             const QByteArray &input = {}, bool asOwner = true);
    bool prepare();

    QTemporaryDir dir_;
    QString bin_;
    QString owner_; // the user the server runs as; empty when not root
    int port_ = 0;
    bool prepared_ = false;
    bool running_ = false;
    QString error_;
    int files_ = 0;
    bool durable_ = false;
};

// One login's connection through the library's own openConnection, for the length of a test.
struct PgSession {
    QString name;
    QSqlError error;
    bool open = false;
    explicit PgSession(const Config &c);
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    // The SQLSTATE of a statement: empty when it ran.
    QString state(const QString &sql, const QVariantList &values = {});
    // The first column of every row; "error SQLSTATE" when the statement failed.
    QStringList column(const QString &sql);
};

} // namespace sumwick::school::test
