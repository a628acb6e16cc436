#pragma once

// Wires the practice set (练习单) to the window: with inc/data/practiceset.ini in place the
// kind buttons draw by it, and missed facts come back only when they obey it.

#include "sumwick/engine/practiceset.h"
#include "sumwick/engine/random.h"
#include "sumwick/form/mainform.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sumwick::app {

class PracticeSetHooks {
public:
    // folder: where the set's file lies, asked at every use (the data root may be found late).
    explicit PracticeSetHooks(std::function<QString()> folder,
                              std::shared_ptr<engine::RandomSource> random = {});

    // Sets the window's draw and left-out hooks; keeps the practice-fact hook already set
    // (the history's) for facts inside the set.
    void install(form::FormEnv &env);

    // The set in the folder, read again only when its file changed; none when there is no file.
    std::optional<engine::PracticeSet> current();

    // What a click on a kind's button draws with this set.
    form::SetDraw draw(const engine::PracticeSet &set, int kind, std::optional<QList<int>> fact);

private:
    std::function<QString()> folder_;
    std::shared_ptr<engine::RandomSource> random_;
    QString readPath_;
    QDateTime readTime_;
    qint64 readSize_ = -1;
    std::optional<engine::PracticeSet> set_;
};

// The question a missed fact makes (the result asked for), or none when it cannot be one.
std::optional<engine::Question> factQuestion(int kind, const QList<int> &operands);

} // namespace sumwick::app
