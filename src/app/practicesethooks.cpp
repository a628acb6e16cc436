/*
 * Gives the window questions drawn by the practice set in the data folder. current() rereads the
 * set's file only when its path, time or size changed, and caches the result. draw() prefers a
 * missed fact turned into a question, when the set allows it, and otherwise draws at random.
 * install() captures the practice-fact hook already in the FormEnv, so the history's hooks must be
 * installed first.
 */
#include "practicesethooks.h"

#include "sumwick/storage/practicesetfile.h"

#include <QFileInfo>

namespace sumwick::app {

PracticeSetHooks::PracticeSetHooks(std::function<QString()> folder,
                                   std::shared_ptr<engine::RandomSource> random)
    : folder_(std::move(folder)), random_(std::move(random))
{
    // With no random source given, a ClockRandom is made, so draw() never meets a null random_.
    if (!random_)
        random_ = std::make_shared<engine::ClockRandom>();
}

std::optional<engine::PracticeSet> PracticeSetHooks::current()
{
    const QString folder = folder_ ? folder_() : QString();
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = storage::practiceSetPath(folder);
    const QFileInfo info(path);
    if (!info.exists()) {
        readPath_.clear();
        set_.reset();
        return std::nullopt;
    }
    // Read once per change, so a value that does not read is named once, not at every click.
    if (path != readPath_ || info.lastModified() != readTime_ || info.size() != readSize_) {
        readPath_ = path;
        readTime_ = info.lastModified();
        readSize_ = info.size();
        set_ = storage::readPracticeSet(folder);
    }
    return set_;
}

std::optional<engine::Question> factQuestion(int kind, const QList<int> &operands)
{
    if (kind < 1 || kind > 4 || operands.size() < 2 || operands.size() > 3)
        return std::nullopt;
    engine::Question q;
    q.kind = static_cast<engine::Kind>(kind);
    q.operands = operands;
    static const QChar signs[4] = {QLatin1Char('+'), QLatin1Char('-'), QChar(0x00D7), QChar(0x00F7)};
    // Operands are folded left to right, with one sign added for each operand after the first:
    // kind 2 with 9, 4, 2 gives 9-4-2 = 3.
    int value = operands.first();
    for (int i = 1; i < operands.size(); ++i) {
        q.signs << signs[kind - 1];
        const int v = operands.at(i);
        switch (kind) {
        case 1: value += v; break;
        case 2: value -= v; break;
        case 3: value *= v; break;
        default:
            // Each division step must be exact: 12 then 5 leaves a remainder and yields no
            // question, and so does a zero divisor.
            if (v == 0 || value % v != 0)
                return std::nullopt;
            value /= v;
        }
    }
    q.result = value;
    q.answer = value;
    return q;
}

form::SetDraw PracticeSetHooks::draw(const engine::PracticeSet &set, int kind,
                                     std::optional<QList<int>> fact)
{
    form::SetDraw d;
    d.roundLength = set.roundLength;
    const auto k = static_cast<engine::Kind>(kind);
    if (!set.has(k)) {
        d.leftOut = true;
        return d;
    }
    // A missed fact comes back only as a question the set allows.
    if (fact) {
        if (const auto q = factQuestion(kind, *fact); q && engine::obeys(*q, set)) {
            d.question = q;
            d.practice = true;
            return d;
        }
    }
    random_->reseed();
    d.question = engine::drawQuestion(set, k, *random_);
    return d;
}

void PracticeSetHooks::install(form::FormEnv &env)
{
    // The hook is copied at install time, so a practice-fact hook set on env later is not seen
    // here.
    const auto facts = env.practiceFact;
    env.drawQuestion = [this, facts](int kind, int range) -> std::optional<form::SetDraw> {
        const auto set = current();
        if (!set)
            return std::nullopt;
        std::optional<QList<int>> fact;
        // Facts are asked for only for kinds the set holds; draw() marks the other kinds leftOut
        // without using a fact.
        if (facts && set->has(static_cast<engine::Kind>(kind)))
            fact = facts(kind, range);
        return draw(*set, kind, fact);
    };
    env.kindsLeftOut = [this] {
        QList<int> out;
        if (const auto set = current())
            for (int kind = 1; kind <= 4; ++kind)
                if (!set->has(static_cast<engine::Kind>(kind)))
                    out << kind;
        return out;
    };
}

} // namespace sumwick::app
