#pragma once

// A seeded fault run of class mode: a real server, a computer room of PC processes
// (sumwick_school_pcagent) each behind a loopback relay, and a teacher; children move
// between PCs and answer while the server restarts or crashes, backends are killed, links
// are cut, slowed or reset, a COMMIT's reply is lost, PCs are killed and clocks are minutes
// apart. After a quiet phase the run checks what the school would see: every answer on the
// server once, every PC's history whole and without doubles, the teacher's counts the same,
// assignments and a child's rows arriving within seconds of a PC being connected.
//
// The plan of operations comes from the seed alone, so a failing seed runs the same plan
// again; only the timing of the real processes differs.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace sumwick::school::faultrun {

struct Options {
    quint32 seed = 1;
    QString agent;              // the sumwick_school_pcagent executable
    int pcs = 4;
    int children = 6;
    int runMs = 15000;          // the faulty phase; the quiet phase and the checks follow
    int maxOutageMs = 5000;     // the longest outage of the server, a link or a PC
    int deadlineMs = 10000;     // an assignment or a pull, counted from the PC being connected
    int settleMs = 90000;       // the quiet phase's wait for every outbox to empty
    std::function<void(const QString &)> log; // every line the run prints; stdout without
    bool verbose = false;       // also each operation as it is done
};

struct Result {
    quint32 seed = 0;
    QMap<QString, int> operations; // answers, choices, moves, assignments...
    QMap<QString, int> faults;     // by kind
    QStringList anomalies;         // each "what, at t=…s"
    QStringList checks;            // one line per invariant, with what it covered
    QString failure;               // the run could not be set up or driven; empty when it could
    bool clean() const { return failure.isEmpty() && anomalies.isEmpty(); }
};

Result run(const Options &options);

// "answers=120 choices=31 ..." in the keys' order.
QString counts(const QMap<QString, int> &figures);

} // namespace sumwick::school::faultrun
