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
    // A history already there is opened while the window is idle; a new one is made only
    // with the first answer, so a start alone leaves no new file.
    QTimer::singleShot(0, &guard_, [this] {
        if (!QFileInfo::exists(history::historyPath(root_))) {
            history::loadDriver();
            return;
        }
        history::Store *s = store();
        // With practice on, the rows are read now rather than at the first question.
        if (s && history::readPracticeSwitch(history::parentsPath(root_, child_)))
            (void)s->practiceFact(1, 0);
    });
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
        const auto fact = family_ ? s->practiceFact(kind, range, child_)
                                  : s->practiceFact(kind, range);
        if (fact)
            return fact->operands;
        return std::nullopt;
    };
}

} // namespace sumwick::app
