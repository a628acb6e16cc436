/*
 * Reads the class-mode ini file, checks every key, and turns it into a Config that the PostgreSQL
 * code can use. readConfig returns a ConfigRead in one of three shapes: default (file absent,
 * class mode off with no message), failed (present with a user line and an English detail, built
 * by wrong), or present with a filled config. Relative paths are resolved against the ini's own
 * folder, and then the CA file and the password file are checked on disk. connectOptions later
 * turns a Config into the semicolon-joined libpq option string, with both paths single-quoted.
 */
#include "sumwick/school/config.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

namespace sumwick::school {

namespace {

// Accepts letters, digits, dots, colons, underscores and hyphens, 1 to 253 characters, so a name,
// an IPv4 address or a bare IPv6 literal passes.
const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.:_-]{1,253}$"));
const QRegularExpression databasePattern(QStringLiteral("^[A-Za-z0-9_-]{1,63}$"));
// Must start with a lowercase letter or underscore and be at most 63 characters in all; "Ann"
// fails on the capital.
const QRegularExpression loginPattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));

// A failed read: present is set so the caller can tell a broken file from no file, while config
// stays default-constructed.
ConfigRead wrong(const QString &line, const QString &detail) {
    ConfigRead r;
    r.present = true;
    r.line = line;
    r.detail = detail;
    return r;
}

// Paths go into libpq's connection string, whose values Qt passes through unquoted after
// the first ';': keep out what could end or split a value.
bool plainPath(const QString &path) {
    // The class is semicolon, single quote, backslash or any whitespace; "/home/a b/ca.pem" fails
    // on the space.
    static const QRegularExpression bad(QStringLiteral("[;'\\\\\\s]"));
    return !path.isEmpty() && !path.contains(bad);
}

// "~/ca.pem" becomes the home folder plus "/ca.pem"; "ca.pem" with the ini in /etc/sumwick becomes
// /etc/sumwick/ca.pem; cleanPath folds "." and ".." segments.
QString resolve(const QString &value, const QString &iniFolder) {
    const QString path = expandHome(value);
    return QFileInfo(path).isAbsolute() ? QDir::cleanPath(path)
                                         : QDir::cleanPath(iniFolder + QLatin1Char('/') + path);
}

// Relies on plainPath having already rejected any single quote inside the value.
QString quoted(const QString &value) {
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString configPath(bool installed, const QString &dataRoot) {
    return installed ? QStringLiteral("/etc/sumwick/school.ini")
                     : dataRoot + QStringLiteral("/inc/data/school.ini");
}

// Only a lone "~" or a "~/" prefix is expanded; "~bob/x" comes back unchanged.
QString expandHome(const QString &path) {
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Returns an empty string when the file passes, otherwise the user-facing line. stat follows
// symlinks, so a link to a suitable regular file passes.
QString checkPasswordFile(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("班级模式：找不到密码文件 %1").arg(QDir::toNativeSeparators(path));
    // Mode 0600 or 0400 passes; 0640 fails on the group read bit, and a file owned by another user
    // fails even at 0600.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("班级模式：密码文件 %1 只能由本用户读写（chmod 600），暂不连接")
            .arg(QDir::toNativeSeparators(path));
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return QStringLiteral("班级模式：读不了密码文件 %1").arg(QDir::toNativeSeparators(path));
    return {};
}

ConfigRead readConfig(const QString &path) {
    const QFileInfo info(path);
    // No file means class mode is simply off: present stays false and there is no line to show.
    if (!info.exists())
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile() || !info.isReadable())
        return wrong(QStringLiteral("班级模式：读不了 %1").arg(shown),
                     QStringLiteral("class mode: cannot read %1").arg(shown));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return wrong(QStringLiteral("班级模式：%1 的格式不对").arg(shown),
                     QStringLiteral("class mode: %1 is not an ini file").arg(shown));
    ini.beginGroup(QStringLiteral("school"));
    // Trimmed text of a key in the [school] group; a missing key reads as an empty string, which
    // every pattern below rejects.
    const auto value = [&](const char *key) {
        return ini.value(QLatin1String(key)).toString().trimmed();
    };
    const auto missing = [&](const char *key) {
        return wrong(QStringLiteral("班级模式：%1 里的 %2 没有填或填错了")
                         .arg(shown, QLatin1String(key)),
                     QStringLiteral("class mode: %1 has no usable value for %2")
                         .arg(shown, QLatin1String(key)));
    };
    // A password here would be readable by anyone who can read the file.
    if (ini.contains(QStringLiteral("password")))
        return wrong(QStringLiteral("班级模式：%1 里不能写密码，请把密码放进密码文件").arg(shown),
                     QStringLiteral("class mode: %1 holds a password key; passwords belong in the "
                                    "password file only, so class mode stays off")
                         .arg(shown));

    Config c;
    c.host = value("host");
    if (!hostPattern.match(c.host).hasMatch())
        return missing("host");
    bool ok = false;
    const QString port = value("port");
    // An empty port falls back to 5432; "0", "70000" or "abc" are rejected.
    c.port = port.isEmpty() ? 5432 : port.toInt(&ok);
    if (!port.isEmpty() && (!ok || c.port < 1 || c.port > 65535))
        return missing("port");
    c.database = value("database");
    if (!databasePattern.match(c.database).hasMatch())
        return missing("database");
    c.login = value("login");
    if (!loginPattern.match(c.login).hasMatch())
        return missing("login");
    const QString folder = info.absolutePath();
    // Checked twice, once raw and once resolved: the raw check rejects an empty key, and the
    // resolved check catches a forbidden character brought in by the home folder or the ini's
    // folder.
    if (!plainPath(value("ca_file")))
        return missing("ca_file");
    c.caFile = resolve(value("ca_file"), folder);
    if (!plainPath(value("password_file")))
        return missing("password_file");
    c.passwordFile = resolve(value("password_file"), folder);
    if (!plainPath(c.caFile) || !plainPath(c.passwordFile))
        return missing(plainPath(c.caFile) ? "password_file" : "ca_file");
    if (!QFileInfo(c.caFile).isFile() || !QFileInfo(c.caFile).isReadable())
        return wrong(QStringLiteral("班级模式：找不到学校的证书文件 %1")
                         .arg(QDir::toNativeSeparators(c.caFile)),
                     QStringLiteral("class mode: the CA file %1 cannot be read")
                         .arg(QDir::toNativeSeparators(c.caFile)));
    // The user line comes from checkPasswordFile; the detail is one fixed English sentence for all
    // three failures.
    if (const QString why = checkPasswordFile(c.passwordFile); !why.isEmpty())
        return wrong(why, QStringLiteral("class mode: the password file %1 is missing or readable "
                                         "by others than its owner; class mode stays off")
                              .arg(QDir::toNativeSeparators(c.passwordFile)));
    ConfigRead r;
    r.present = true;
    r.config = c;
    return r;
}

// verify-full makes libpq check both the certificate chain against the school's CA and the host
// name. Paths are quoted, while the other values carry no quotes.
QString connectOptions(const Config &config) {
    return QStringList{
        QStringLiteral("sslmode=verify-full"),
        QStringLiteral("sslrootcert=") + quoted(config.caFile),
        QStringLiteral("passfile=") + quoted(config.passwordFile),
        QStringLiteral("connect_timeout=5"),
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=10"),
        QStringLiteral("keepalives_interval=3"),
        QStringLiteral("keepalives_count=3"),
        // A send whose reply never comes gives up instead of hanging the worker.
        QStringLiteral("tcp_user_timeout=15000"),
        QStringLiteral("application_name=sumwick"),
    }
        .join(QLatin1Char(';'));
}

} // namespace sumwick::school
