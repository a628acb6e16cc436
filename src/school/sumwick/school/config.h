#pragma once

// Class mode's one file, school.ini: where the school's PostgreSQL is and how this PC logs
// in. It never holds a password: that lives in libpq's own password file, which must be
// readable by its owner alone. Without the file the program is what it always was.

#include <QString>
#include <optional>

namespace sumwick::school {

struct Config {
    QString host;
    int port = 5432;
    QString database;
    QString login;        // this PC's login on the server
    QString caFile;       // the school's CA, for sslmode=verify-full
    QString passwordFile; // libpq's password file; a leading ~/ is the user's home
};

// /etc/sumwick/school.ini for an installed program, inc/data/school.ini below the data root
// of a copied program folder.
QString configPath(bool installed, const QString &dataRoot);

struct ConfigRead {
    bool present = false;          // false: no file, class mode off, nothing said
    std::optional<Config> config;  // set when every value is there and sound
    QString line;                  // what is wrong, one line in Chinese for the corner
    QString detail;                // the same for stderr, in English; never a secret
};
ConfigRead readConfig(const QString &path);

// Empty when the password file may be used: a regular file of this user's, readable by
// them alone. Otherwise the Chinese line saying why not.
QString checkPasswordFile(const QString &path);

// The file's path with ~/ made the home folder.
QString expandHome(const QString &path);

// The QPSQL connection options: verify-full against the CA, the password file, short
// connect and keep-alive time-outs.
QString connectOptions(const Config &config);

} // namespace sumwick::school
