#pragma once

// The classroom as this PC sees it: the roster of the classes its room may write (pictures
// and given names only) and the practice sets the teacher assigned. Fetched on a worker
// with its own connection, kept in a cache file for when the server is away, brought up to
// date by LISTEN/NOTIFY on new assignments, a poll every 60 s and refresh() at each choice
// of child. The connection is checked every 2 s, so a server restart costs LISTEN no more
// than a reconnect.

#include "sumwick/history/history.h"
#include "sumwick/school/config.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

class QThread;

namespace sumwick::school {

struct RosterChild {
    int id = 0;          // the server's id, what the sender's resolver returns
    int classId = 0;
    QString className;
    QString givenName;   // at most 8 characters
    int picture = 0;     // 1..40, unique in the class
    bool operator==(const RosterChild &) const = default;
};

struct Assignment {
    int id = 0;
    int classId = 0;
    std::optional<int> childId; // none: the whole class
    QString setText;            // a practice set file's text
    QDateTime created;
    bool operator==(const Assignment &) const = default;
};

// The newest assignment that applies to this child of this class: one made for the child
// alone, or for the whole class, whichever came later.
std::optional<Assignment> assignmentFor(const QList<Assignment> &assignments,
                                        const RosterChild &child);

// The cache file's bytes and back; a damaged cache reads as nothing.
QByteArray cacheBytes(const QList<RosterChild> &roster, const QList<Assignment> &assignments);
bool readCache(const QByteArray &bytes, QList<RosterChild> *roster, QList<Assignment> *assignments);

// inc/data/school-cache.json below a data root.
QString cachePath(const QString &dataRoot);

class Classroom : public QObject {
    Q_OBJECT
public:
    explicit Classroom(QObject *parent = nullptr);
    ~Classroom() override;

    // Reads the cache at once (roster() has it on return), then connects on a worker.
    void start(const Config &config, const QString &cacheFile, int pollMs = 60000);
    void stop();
    // Asks the server again now, as at a choice of child.
    void refresh();
    // A child was chosen: their rows from every PC of the room are fetched (with the
    // assignments), oldest first by the server-corrected time, and come in childRowsPulled.
    // With the server away the PC goes on with what it has, and the rows come once it is
    // back: a pull is kept through any reconnect until its rows have come.
    void pullChild(int childId);

    QList<RosterChild> roster() const { return roster_; }
    QList<Assignment> assignments() const { return assignments_; }
    bool isOnline() const { return online_; }

signals:
    void rosterChanged(const QList<sumwick::school::RosterChild> &roster);
    void assignmentsChanged(const QList<sumwick::school::Assignment> &assignments);
    void onlineChanged(bool online);
    // Each row with its uuid (the same as in the history of the PC that recorded it) and
    // time; `child` is left 0 for the caller to set to its own number for the child.
    void childRowsPulled(int childId, const QList<sumwick::history::Entry> &rows);

private:
    class Worker;
    QThread *thread_ = nullptr;
    Worker *worker_ = nullptr;
    QList<RosterChild> roster_;
    QList<Assignment> assignments_;
    bool online_ = false;
};

} // namespace sumwick::school

Q_DECLARE_METATYPE(sumwick::school::RosterChild)
Q_DECLARE_METATYPE(sumwick::school::Assignment)
