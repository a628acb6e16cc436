#include "historyhooks.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace sumwick::app {

void HistoryHooks::setDataRoot(const QString &root) {
    if (root == root_)
        return;
    root_ = root;
    store_.reset();
    ++generation_;
    practice_ = Practice::NotRead;
    // A history already there is opened while the window is idle; a new one is made only
    // with the first answer, so a start alone leaves no new file.
    QTimer::singleShot(0, &guard_, [this] {
        if (!QFileInfo::exists(history::historyPath(root_))) {
            history::loadDriver();
            // Rows of this session only: the store reads them itself.
            practice_ = Practice::Ready;
            return;
        }
        if (history::Store *s = store(); s && s->isOpen() &&
                                         history::readPracticeSwitch(history::parentsPath(root_, child_)))
            readPracticeAhead();
    });
}

void HistoryHooks::readPracticeAhead() {
    if (practice_ != Practice::NotRead || root_.isEmpty())
        return;
    practice_ = Practice::Reading;
    const QString path = history::historyPath(root_);
    const int generation = generation_;
    reading_ = std::async(std::launch::async, [this, path, generation] {
        const auto read = history::Store::readPractice(path);
        // Runs on the window's thread; dropped if this object goes first (it waits for the
        // worker before its guard goes).
        QMetaObject::invokeMethod(
            &guard_, [this, generation, read] { adoptPractice(generation, read); },
            Qt::QueuedConnection);
    });
}

void HistoryHooks::adoptPractice(int generation,
                                 const history::ReadResult<history::PracticeRead> &r) {
    if (generation != generation_)
        return;
    practice_ = Practice::Ready;
    history::Store *s = store();
    if (!s)
        return;
    if (r.state == history::ReadState::Read)
        s->adoptPractice(r.value);
    else if (r.state == history::ReadState::Damaged)
        s->moveAsideDamaged();
    // Otherwise (no file now, or a failed read) the store reads on its first look-up.
}

HistoryHooks::~HistoryHooks() {
    if (reading_.valid())
        reading_.wait();
}

bool HistoryHooks::practiceReady() const {
    return practice_ == Practice::Ready;
}

void HistoryHooks::setChild(int child, bool family) {
    child_ = child;
    family_ = family;
}

history::Store *HistoryHooks::store() {
    if (root_.isEmpty())
        return nullptr;
    if (!store_)
        store_ = std::make_unique<history::Store>(history::historyPath(root_));
    return store_.get();
}

void HistoryHooks::install(form::FormEnv &env) {
    env.outcomeShown = [this](const form::AnswerSeen &seen) {
        history::Store *s = store();
        if (!s)
            return;
        history::Entry e;
        e.time = QDateTime::currentDateTime();
        e.kind = seen.kind;
        e.operands = seen.operands;
        e.answer = seen.answer;
        e.outcome = seen.result == form::AnswerSeen::Right   ? history::Outcome::Right
                    : seen.result == form::AnswerSeen::Wrong ? history::Outcome::Wrong
                                                             : history::Outcome::Timeout;
        e.ms = seen.ms;
        e.range = seen.range;
        e.limit = seen.limit;
        e.practice = seen.practice;
        e.blank = seen.blank;
        e.child = child_;
        s->record(e);
    };
    env.practiceFact = [this](int kind, int range) -> std::optional<QList<int>> {
        // Read at every question, so the parents' switch takes effect at once.
        if (root_.isEmpty() ||
            !history::readPracticeSwitch(history::parentsPath(root_, child_)))
            return std::nullopt;
        history::Store *s = store();
        if (!s)
            return std::nullopt;
        // A long history is read on a worker; until it is in, questions are drawn.
        if (!s->practiceLoaded() && practice_ != Practice::Ready) {
            readPracticeAhead();
            return std::nullopt;
        }
        if (const auto fact = s->practiceFact(kind, range, child_))
            return fact->operands;
        return std::nullopt;
    };
}

} // namespace sumwick::app
