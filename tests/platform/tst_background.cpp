// Work off the window's thread comes back on it, and never to an owner that has gone.

#include "sumwick/platform/background.h"

#include <QTest>
#include <QThread>
#include <memory>

using sumwick::platform::runInBackground;

// Tests runInBackground in two cases. In the first, the work runs on a thread other than the
// test's, and the callback runs back on the owner's thread with the work's value. In the second,
// the owner is destroyed before the work ends, and the callback must then never run.
class TestBackground : public QObject {
    Q_OBJECT
private slots:
    void resultComesBackOnTheOwnersThread() {
        QObject owner;
        QThread *worker = nullptr;
        QThread *calledOn = nullptr;
        int got = 0;
        auto future = runInBackground(
            &owner,
            [&worker] {
                worker = QThread::currentThread();
                return 42;
            },
            [&](int v) {
                calledOn = QThread::currentThread();
                got = v;
            });
        // QTRY_COMPARE turns the event loop until the callback has stored 42, so the checks below
        // read values that are already set.
        QTRY_COMPARE(got, 42);
        QVERIFY(worker != QThread::currentThread());
        QCOMPARE(calledOn, QThread::currentThread());
        future.waitForFinished();
    }

    void noCallBackOnceTheOwnerIsGone() {
        auto owner = std::make_unique<QObject>();
        QAtomicInt release;
        bool called = false;
        auto future = runInBackground(
            owner.get(),
            [&release] {
                while (!release.loadAcquire())
                    QThread::msleep(1);
            },
            [&called] { called = true; });
        // The owner is destroyed while the work is still spinning. Only then is the work released,
        // so its result always arrives after the owner is gone.
        owner.reset();
        release.storeRelease(1);
        // This gives any queued callback 100 ms of event loop in which to land.
        QTest::qWait(100);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
