#pragma once

// Each of the school's workers lives on a thread of its own, with its own connection: it is
// started with begin(), and finished and deleted on that thread before the thread ends, as a
// QSqlDatabase may only be closed where it was opened.

#include <QMetaObject>
#include <QString>
#include <QThread>

namespace sumwick::school {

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
