#pragma once

// Class mode on a PC of the school's computer room: the picker shows the class roster from the
// school's server (cached for when it is away), choosing a child brings that child's rows from
// every PC of the room, the teacher's assignment applies from the next question, and every
// answer goes to the server on the sender's thread. Only made when school.ini is there.

#include "session.h"
#include "sumwick/school/config.h"
#include "sumwick/school/roster.h"
#include "sumwick/school/sender.h"
#include "sumwick/storage/children.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace sumwick::app {

class FamilyStart;

// A class child's number on this PC (their folder, their rows' child column).
constexpr int localChildOf(int serverId) { return storage::classChildBase + serverId; }
std::optional<int> serverChildOf(int localChild);

// The picker's tiles for a roster, in its order.
QList<storage::Child> pickerChildren(const QList<school::RosterChild> &roster);

// The status line the corner shows for the sender's state; empty when there is nothing to say.
QString statusLine(const school::SenderStatus &status);

class ClassMode : public QObject {
    Q_OBJECT
public:
    ClassMode(school::Config config, QString dataRoot, Session &session);
    ~ClassMode() override;

    // Starts the roster, the sender and the picker's link to them.
    void start(FamilyStart &start);
    QList<storage::Child> children() const { return pickerChildren(classroom_.roster()); }
    QString statusLine() const;

    school::Classroom &classroom() { return classroom_; }
    school::Sender &sender() { return sender_; }

signals:
    // The rows pulled for the child now playing are in the history (added: how many were
    // new), or -1: the history could not take them now, and they are tried again later.
    void rowsMerged(int added);

private:
    void childChosen(int localChild);
    void rowsPulled(int serverId, const QList<history::Entry> &rows);
    void merge(int local, const QList<history::Entry> &rows, bool retried);
    void applyAssignment();
    std::optional<school::RosterChild> rosterChild(int localChild) const;

    school::Config config_;
    QString root_;
    Session &session_;
    school::Classroom classroom_;
    school::Sender sender_;
    FamilyStart *start_ = nullptr;
    int playing_ = 0; // the local number of the child playing; 0 before the first choice
    QFuture<void> merging_;
    int mergeGeneration_ = 0; // a newer pull replaces a merge still to be tried again
    int mergeRetryMs_ = 0;
    // The roster's ids, read by the sender's resolver on its own thread.
    struct Ids;
    std::shared_ptr<Ids> ids_;
};

} // namespace sumwick::app
