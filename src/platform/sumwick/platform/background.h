#pragma once

// The one way to work off the window's thread: `work` runs on Qt's thread pool, then `done`
// gets its result on `context`'s thread. Nothing is called back once `context` is gone. The
// returned future lets an owner wait for the work before it lets go of what the work reads.

#include <QFuture>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace sumwick::platform {

template <class Work, class Done>
auto runInBackground(QObject *context, Work &&work, Done &&done) {
    return QtConcurrent::run(std::forward<Work>(work)).then(context, std::forward<Done>(done));
}

// Work whose result nobody waits for on the window's thread.
template <class Work>
auto runInBackground(Work &&work) {
    return QtConcurrent::run(std::forward<Work>(work));
}

} // namespace sumwick::platform
