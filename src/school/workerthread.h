#pragma once

// Each of the school's workers lives on a thread of its own, with its own connection: it is
// started with begin(), and finished and deleted on that thread before the thread ends, as a
// QSqlDatabase may only be closed where it was opened. SchoolWorker is what they share: the
// timer of their turns, made on their own thread, and the way back to their owner.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

namespace sumwick::school {

template <class Owner>
class SchoolWorker : public QObject {
public:
    explicit SchoolWorker(Owner *owner) : owner_(owner) {}

    // On the worker's thread, first.
    void begin() {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this] { turn(); });
        began();
    }
    // On the worker's thread, last, just before it is deleted.
    void finish() {
        timer->stop();
        finishing();
    }

protected:
    // One round of the worker's work; the timer calls it, and so may the worker itself.
    virtual void turn() = 0;
    virtual void began() {}
    virtual void finishing() {}

    // Runs f(owner) on the owner's thread, after what is queued there already.
    template <typename F>
    void post(F f) {
        Owner *o = owner_;
        QMetaObject::invokeMethod(o, [o, f] { f(o); }, Qt::QueuedConnection);
    }

    QTimer *timer = nullptr; // single shot: the next turn
    Owner *owner_;
};

template <class W>
void startWorker(QThread *&thread, W *&worker, W *made, const QString &name) {
    thread = new QThread;
    thread->setObjectName(name);
    worker = made;
    worker->moveToThread(thread);
    thread->start();
    W *w = worker;
    QMetaObject::invokeMethod(w, [w] { w->begin(); }, Qt::QueuedConnection);
}

template <class W>
void stopWorker(QThread *&thread, W *&worker) {
    if (!thread)
        return;
    W *w = worker;
    QMetaObject::invokeMethod(
        w, [w] {
            w->finish();
            delete w;
        },
        Qt::BlockingQueuedConnection);
    worker = nullptr;
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}

} // namespace sumwick::school
