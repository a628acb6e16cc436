#pragma once

// Wires the answer history to the window: a row for every outcome the child sees, and the
// facts that the parents' practice switch brings back. The window knows nothing of SQL;
// the history knows nothing of widgets.

#include "sumwick/form/mainform.h"
#include "sumwick/history/history.h"

#include <QObject>
#include <QString>
#include <future>
#include <memory>

namespace sumwick::app {

class HistoryHooks {
public:
    HistoryHooks() = default;
    ~HistoryHooks();
    HistoryHooks(const HistoryHooks &) = delete;
    HistoryHooks &operator=(const HistoryHooks &) = delete;

    // The history below this data root. An existing file opens once the event loop is idle
    // (the data tree is made by then), a new one at the first answer: start-up never waits
    // for it.
    void setDataRoot(const QString &root);
    QString dataRoot() const { return root_; }
    // Who plays, and whether others share the history; rows and the practice switch are
    // that child's.
    void setChild(int child, bool family);
    int child() const { return child_; }
    // nullptr until the data root is known.
    history::Store *store();

    // Sets the window's outcome and practice hooks to this history.
    void install(form::FormEnv &env);

    // True once the practice rule's state is in: until then no missed fact comes back, so
    // a question click never waits for the rows to be read.
    bool practiceReady() const;

private:
    // Reads the practice state on a worker and hands it to the store.
    void readPracticeAhead();
    void adoptPractice(int generation, const history::ReadResult<history::PracticeRead> &r);
    std::future<void> reading_;

    enum class Practice { NotRead, Reading, Ready };
    Practice practice_ = Practice::NotRead;
    int generation_ = 0;
    QObject guard_; // ends a pending open with this object
    QString root_;
    int child_ = 1;
    bool family_ = false;
    std::unique_ptr<history::Store> store_;
};

} // namespace sumwick::app
