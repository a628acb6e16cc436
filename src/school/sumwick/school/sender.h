#pragma once

// The sender: answers go from the PC's history (inc/data/history.db, the truth on the PC
// and the outbox) to the school's server, on a worker thread with its own connections to
// both, so the window never waits for the network.
//
// Rows not yet sent (answers.sent = 0) go in batches, each one multi-row INSERT ... ON
// CONFLICT (id) DO NOTHING in one transaction, keyed by the row's UUID; a row is marked
// sent only after COMMIT has returned, so a reply lost on the way is sent again and adds
// nothing. While the server is away the sender backs off from 1 s to 60 s with jitter.
// A row the server refuses (42501, 23..., 22...) is set aside: kept on the PC
// (sent = 2, or 3 once the server's set_aside table has it), never deleted; the rest of
// the batch still goes. A server whose schema version differs gets nothing.

#include "sumwick/school/config.h"
#include "sumwick/school/connection.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace sumwick::school {

// answers.sent: what became of a row in class mode.
enum SentState { Waiting = 0, Sent = 1, SetAside = 2, SetAsideReported = 3 };

enum class SenderState { Off, Connecting, Online, Away, WrongSchema, NotAllowed };

struct SenderStatus {
    SenderState state = SenderState::Off;
    QString line;                     // the last problem, one line in Chinese; empty when all is well
    QString clockLine;                // set when this PC's clock is more than 2 minutes off
    int waiting = 0;                  // rows not yet on the server
    int setAside = 0;                 // rows the server refused, kept here
    std::optional<qint64> clockOffsetMs; // the server's clock minus this PC's, at connect
    qint64 sent = 0;                  // rows the server has confirmed since start
    int reconnects = 0;               // connections made since start, the first included
    qint64 lastCommitMs = -1;         // the last batch's INSERT and COMMIT, in milliseconds
    QList<qint64> commitsMs;          // every batch's, since the status before
};

// The server's id of the child who answered a row, from the row's child number in the
// family; none when the row is not one of the class's. Called on the sender's thread.
using ChildResolver = std::function<std::optional<int>(int localChild)>;

struct SenderOptions {
    Config config;
    QString historyPath;
    ChildResolver resolver;
    Clock clock = [] { return QDateTime::currentDateTime(); };
    int batchSize = 200;
    int idlePollMs = 2000; // how often the outbox is looked at without a wake()
};

class Sender : public QObject {
    Q_OBJECT
public:
    explicit Sender(QObject *parent = nullptr);
    ~Sender() override;

    void start(const SenderOptions &options);
    // Finishes the batch in hand (at most one connect time-out) and stops the thread.
    void stop();
    bool isRunning() const;
    // A row was recorded: send it soon (ignored while the server is away).
    void wake();
    SenderStatus status() const { return status_; }

signals:
    void statusChanged(const sumwick::school::SenderStatus &status);

private:
    class Worker;
    QThread *thread_ = nullptr;
    Worker *worker_ = nullptr;
    SenderStatus status_;
};

} // namespace sumwick::school

Q_DECLARE_METATYPE(sumwick::school::SenderStatus)
