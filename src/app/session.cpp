#include "session.h"

#include "sumwick/platform/background.h"
#include "sumwick/storage/practicesetfile.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace sumwick::app {

namespace {

// A hand-written set may leave a kind with nothing to ask: its questions are then drawn as
// usual, which a parent should hear of once, as the corner's editor would have said.
void warnKindsWithoutQuestions(const engine::PracticeSet &set, const QString &path)
{
    static const char *const names[4] = {"addition", "subtraction", "multiplication",
                                         "division"};
    for (int kind = 1; kind <= 4; ++kind) {
        const auto k = static_cast<engine::Kind>(kind);
        if (!set.has(k))
            continue;
        if (const auto why = engine::whyNoQuestion(set, k))
            std::fprintf(stderr,
                         "sumwick: the practice set %s allows no %s question (%s); those are "
                         "drawn as usual\n",
                         qUtf8Printable(QDir::toNativeSeparators(path)), names[kind - 1],
                         qUtf8Printable(*why));
    }
}

} // namespace

Session::~Session()
{
    reading_.waitForFinished();
    replaying_.waitForFinished();
}

void Session::setDataRoot(const QString &root)
{
    if (root == root_)
        return;
    root_ = root;
    store_.reset();
    ++generation_;
    practice_ = Practice::NotRead;
    scheduler_.reset();
    schedulerReading_ = false;
    // A history already there is opened while the window is idle; a new one is made only
    // with the first answer, so a start alone leaves no new file.
    QTimer::singleShot(0, &guard_, [this] {
        if (switches().adaptive)
            readSchedulerAhead();
        if (!QFileInfo::exists(files().history())) {
            history::loadDriver();
            // Rows of this session only: the store reads them itself.
            practice_ = Practice::Ready;
            return;
        }
        if (history::Store *s = store(); s && s->isOpen() && switches().missedFacts)
            readPracticeAhead();
    });
}

void Session::setChild(int child, bool family)
{
    if (child != child_) {
        ++generation_;
        scheduler_.reset();
        schedulerReading_ = false;
        // One child's typing time is not another's: the next child warms up first.
        typingMs_ = 0;
        typingMeasuredAt_.reset();
    }
    child_ = child;
    family_ = family;
}

storage::ParentSettings Session::switches() const
{
    return root_.isEmpty() ? storage::ParentSettings()
                           : storage::readParentSettings(files().parents());
}

void Session::readPracticeAhead()
{
    if (practice_ != Practice::NotRead || root_.isEmpty())
        return;
    practice_ = Practice::Reading;
    const QString path = files().history();
    const int generation = generation_;
    reading_ = platform::runInBackground([this, path, generation] {
        const auto read = history::Store::readMissedFacts(path);
        // Runs on the window's thread; dropped if this object goes first (it waits for the
        // worker before its guard goes). Posted by the work itself, not as the helper's
        // continuation: that one is posted after a waiter wakes, when the guard may be going.
        QMetaObject::invokeMethod(
            &guard_, [this, generation, read] { adoptPractice(generation, read); },
            Qt::QueuedConnection);
    });
}

void Session::adoptPractice(int generation, const history::ReadResult<history::MissedFactsRead> &r)
{
    if (generation != generation_)
        return;
    practice_ = Practice::Ready;
    history::Store *s = store();
    if (!s)
        return;
    if (r.state == history::ReadState::Read)
        s->adoptMissedFacts(r.value);
    else if (r.state == history::ReadState::Damaged)
        s->moveAsideDamaged();
    // Otherwise (no file now, or a failed read) the store reads on its first look-up.
}

bool Session::practiceReady() const
{
    return practice_ == Practice::Ready;
}

history::Store *Session::store()
{
    if (root_.isEmpty())
        return nullptr;
    if (!store_)
        store_ = std::make_unique<history::Store>(files().history());
    return store_.get();
}

std::optional<storage::Homework> Session::homework()
{
    if (root_.isEmpty())
        return std::nullopt;
    const QString path = storage::homeworkPath(files().folder());
    const QFileInfo info(path);
    if (!info.exists()) {
        homeworkPath_.clear();
        homework_.reset();
        return std::nullopt;
    }
    if (path != homeworkPath_ || info.lastModified() != homeworkTime_ || info.size() != homeworkSize_) {
        homeworkPath_ = path;
        homeworkTime_ = info.lastModified();
        homeworkSize_ = info.size();
        homework_ = storage::readHomework(files().folder());
        if (!homework_)
            std::fprintf(stderr, "sumwick: %s no longer reads; the child practises as without it\n",
                         qUtf8Printable(QDir::toNativeSeparators(path)));
    }
    return homework_;
}

std::optional<storage::Homework> Session::homeworkToday()
{
    auto hw = homework();
    if (hw && !hw->inForce(clock_.today()))
        hw.reset();
    return hw;
}

storage::HomeworkDay Session::homeworkDay()
{
    return root_.isEmpty() ? storage::HomeworkDay{}
                           : storage::readHomeworkDays(files().folder()).value(clock_.today());
}

std::optional<engine::PracticeSet> Session::practiceSet()
{
    if (assigned_)
        return assigned_->set;
    if (root_.isEmpty())
        return std::nullopt;
    if (const auto hw = homeworkToday())
        return hw->set;
    const QString path = files().practiceSet();
    const QFileInfo info(path);
    if (!info.exists()) {
        setPath_.clear();
        set_.reset();
        return std::nullopt;
    }
    if (path != setPath_ || info.lastModified() != setTime_ || info.size() != setSize_) {
        setPath_ = path;
        setTime_ = info.lastModified();
        setSize_ = info.size();
        set_ = storage::readPracticeSet(files().folder());
        if (set_)
            warnKindsWithoutQuestions(*set_, path);
    }
    return set_;
}

void Session::setAssignedSet(std::optional<AssignedSet> set)
{
    assigned_ = std::move(set);
}

void Session::noteChoice(const engine::Choice &choice)
{
    choiceAssignment_ = assigned_ && choice.underSet ? std::optional(assigned_->id) : std::nullopt;
}

void Session::historyChanged()
{
    ++generation_;
    store_.reset();
    practice_ = Practice::NotRead;
    scheduler_.reset();
    schedulerReading_ = false;
    if (switches().adaptive)
        readSchedulerAhead();
    if (history::Store *s = store(); s && s->isOpen() && switches().missedFacts)
        readPracticeAhead();
}

std::optional<history::Fact> Session::missedFact(int kind, int range)
{
    history::Store *s = store();
    if (!s)
        return std::nullopt;
    // A long history is read on a worker; until it is in, questions are drawn.
    if (!s->missedFactsLoaded() && practice_ != Practice::Ready) {
        readPracticeAhead();
        return std::nullopt;
    }
    return s->missedFact(kind, range, child_);
}

void Session::readSchedulerAhead()
{
    if (scheduler_ || schedulerReading_ || root_.isEmpty())
        return;
    const QString path = files().history();
    if (!QFileInfo::exists(path)) {
        engine::SchedulerSettings settings;
        settings.typingMs = typingMs_;
        scheduler_.emplace(settings);
        return;
    }
    schedulerReading_ = true;
    const int generation = generation_;
    const int child = child_;
    engine::SchedulerSettings settings;
    settings.typingMs = typingMs_;
    replaying_ = platform::runInBackground([this, path, generation, child, settings] {
        const auto rows = history::Store::readEntries(path);
        QList<engine::Answered> answered;
        if (rows)
            for (const history::Entry &e : *rows)
                if (e.child == child)
                    answered << engine::Answered{e, e.time};
        // Rows pulled from other PCs of the class come after this PC's own: the record
        // follows the time each answer was given.
        std::stable_sort(answered.begin(), answered.end(),
                         [](const engine::Answered &a, const engine::Answered &b) {
                             return a.when < b.when;
                         });
        auto built = std::make_shared<engine::Scheduler>(engine::Scheduler::replay(answered, settings));
        QMetaObject::invokeMethod(
            &guard_,
            [this, generation, built] {
                if (generation != generation_)
                    return;
                schedulerReading_ = false;
                scheduler_ = *built;
            },
            Qt::QueuedConnection);
    });
}

std::optional<engine::Step> Session::adaptiveQuestion(engine::Kind kind, int range,
                                                          const engine::PracticeSet *set,
                                                          engine::RandomSource &rng, int newPerDay)
{
    // A long history is read on a worker; until it is in, the usual choice goes on.
    if (!scheduler_) {
        readSchedulerAhead();
        if (!scheduler_)
            return std::nullopt;
    }
    // The parents may have changed the pace a moment ago; it only steers the choosing.
    if (newPerDay != scheduler_->settings().newPerDay) {
        engine::SchedulerSettings settings = scheduler_->settings();
        settings.newPerDay = newPerDay;
        scheduler_->setSettings(settings);
    }
    // Two numbers: the facts it tracks and teaches; three-number questions come from sets.
    const engine::Scope scope =
        set ? engine::Scope::ofSet(kind, *set) : engine::Scope::plain(kind, range, 2);
    return scheduler_->nextStep(scope, clock_.now(), rng);
}

engine::ChoiceSources Session::choiceSources()
{
    engine::ChoiceSources sources;
    sources.set = practiceSet();
    // Read at every question, so the parents' switches take effect at once. 智能练习 brings
    // missed facts back itself.
    const storage::ParentSettings on = switches();
    if (on.adaptive)
        sources.adaptive = [this, pace = on.newPerDay](engine::Kind kind, int range,
                                                       const engine::PracticeSet *set,
                                                       engine::RandomSource &rng) {
            return adaptiveQuestion(kind, range, set, rng, pace);
        };
    else if (on.missedFacts)
        sources.missedFact = [this](int kind, int range) { return missedFact(kind, range); };
    return sources;
}

const engine::Scheduler *Session::scheduler() const
{
    return scheduler_ ? &*scheduler_ : nullptr;
}

engine::DayProgress Session::today() const
{
    return scheduler_ ? scheduler_->progress(clock_.today()) : engine::DayProgress{};
}

bool Session::goalReached() const
{
    return scheduler_ &&
           scheduler_->goalReached(engine::dailyGoal(switches().goalAnswers), clock_.today());
}

std::optional<form::DayLight> Session::dayLight()
{
    if (const auto hw = homeworkToday()) {
        const storage::HomeworkDay day = homeworkDay();
        const bool done = storage::homeworkDayDone(*hw, day);
        return form::DayLight{storage::homeworkShare(*hw, day), done, done};
    }
    const storage::ParentSettings on = switches();
    if (!scheduler_ || !on.adaptive)
        return std::nullopt;
    const QDate day = clock_.today();
    const engine::DailyGoal goal = engine::dailyGoal(on.goalAnswers);
    return form::DayLight{engine::goalShare(goal, scheduler_->progress(day)),
                          scheduler_->goalReached(goal, day)};
}

bool Session::warmUpDue() const
{
    if (!scheduler_ || !switches().adaptive)
        return false;
    return engine::warmUpDue(typingMeasuredAt_, scheduler_->answered());
}

void Session::setTypingMs(qint64 ms)
{
    typingMs_ = ms;
    typingMeasuredAt_ = scheduler_ ? scheduler_->answered() : 0;
    if (scheduler_) {
        engine::SchedulerSettings settings = scheduler_->settings();
        settings.typingMs = ms;
        scheduler_->setSettings(settings);
    }
}

void Session::record(const engine::Answer &answer)
{
    history::Store *s = store();
    if (!s)
        return;
    history::Entry e;
    static_cast<engine::Answer &>(e) = answer;
    // The row keeps the typing time it is graded with, so a replay grades it the same.
    if (e.typingMs < 0 && typingMeasuredAt_ && switches().adaptive)
        e.typingMs = typingMs_;
    // To the whole second, as the history keeps it: the live record and a replay of the
    // rows then see the same times.
    const QDateTime now = clock_.now();
    e.time = now.addMSecs(-(now.time().msec()));
    e.child = child_;
    e.assignment = choiceAssignment_;
    s->record(e);
    if (scheduler_)
        scheduler_->add(e, e.time);
    // The homework's day counts what the child answered under it, whatever the history does.
    if (homeworkToday()) {
        const QString folder = files().folder();
        storage::HomeworkDays days = storage::readHomeworkDays(folder);
        storage::HomeworkDay &day = days[clock_.today()];
        ++day.answers;
        day.right += answer.outcome == engine::Outcome::Right ? 1 : 0;
        day.ms += std::max<qint64>(0, answer.ms);
        if (!storage::writeHomeworkDays(folder, days))
            std::fprintf(stderr, "sumwick: the homework's day could not be written\n");
    }
    if (recorded)
        recorded();
}

} // namespace sumwick::app
