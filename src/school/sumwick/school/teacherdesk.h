#pragma once

// The teacher's desk: the class page's worker. It logs in and runs the queries on a thread of
// its own with its own connection, so the window never waits for the network, and keeps the
// open class's rows in memory between refreshes: a refresh fetches only the rows received
// since the last one.

#include "sumwick/engine/clock.h"
#include "sumwick/school/classview.h"
#include "sumwick/school/config.h"

#include <QList>
#include <QObject>
#include <QString>

class QThread;

namespace sumwick::school {

class TeacherDesk : public QObject {
    Q_OBJECT
public:
    explicit TeacherDesk(QObject *parent = nullptr) : TeacherDesk(engine::systemClock(), parent) {}
    // The clock is this PC's, read on the worker: the view's "now" is it plus the server's offset
    // measured at login. It outlives the desk.
    explicit TeacherDesk(const engine::Clock &clock, QObject *parent = nullptr);
    ~TeacherDesk() override;

    // Connects on the worker; loggedIn or loginFailed follows. The password is handed to the
    // worker's connection and dropped here.
    void logIn(const Config &config, const QString &password);
    void logOut();
    bool isLoggedIn() const { return loggedIn_; }
    QList<TeacherClass> classes() const { return classes_; }

    // Reads the class now and every `refreshMs` after, until another class is opened.
    void openClass(int classId, int refreshMs = 3000);
    void refresh();
    int openClassId() const { return classId_; }
    const ClassView &view() const { return view_; }

    // Changes, each followed by done(ok, line) and a refresh. The answer count for removal
    // comes first through counted().
    void assign(const QList<int> &children, const QString &setText);
    void addChild(const QString &name, int picture);
    void renameChild(int childId, const QString &name);
    void moveChild(int childId, int toClassId);
    void countAnswers(int childId);
    void removeChild(int childId, qint64 expected);

signals:
    void loggedIn(const QList<sumwick::school::TeacherClass> &classes);
    void loginFailed(const QString &line);
    void viewChanged(const sumwick::school::ClassView &view);
    // A read failed: the line says why; the last view stays.
    void readFailed(const QString &line);
    void done(bool ok, const QString &line);
    void counted(int childId, qint64 answers);

private:
    class Worker;
    QThread *thread_ = nullptr;
    Worker *worker_ = nullptr;
    bool loggedIn_ = false;
    QList<TeacherClass> classes_;
    int classId_ = 0;
    ClassView view_;
};

} // namespace sumwick::school
