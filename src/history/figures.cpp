/*
 * Computes report figures from compact answer records: totals and medians for today, the week and
 * all time, a 30-day bar chart, per-kind figures and the most-missed facts. factStandings groups
 * answers by a value Key made from each fact, and feeds each group's outcomes, in order, to its
 * own engine::MissedFactRule, which says whether an answer was a miss, a right answer or the fact
 * learnt. makeReport draws the missed list and the practising and learnt counts from those
 * standings. weekByChild gives one week's totals per child.
 */
#include "sumwick/history/history.h"

#include <QHash>
#include <algorithm>
#include <tuple>

namespace sumwick::history {

namespace {

// Per-kind figures are indexed by kind - 1.
constexpr int kinds = 4;
constexpr int chartDays = 30;
constexpr int weekDays = 7;
constexpr int mostMissedShown = 10;

// A fact as a hash key without an allocation: three operands at most, -1 for none.
// The signs, when they differ from the kind's, as digits of their kinds.
struct Key {
    int kind, a, b, c, signs;
    // The newer forms: form and brackets, and a compare's right side; 0 and -1 for today's.
    int shape = 0, r1 = -1, r2 = -1, rsign = 0;
    bool operator==(const Key &) const = default;
    bool operator<(const Key &o) const {
        return std::tie(kind, a, b, c, signs, shape, r1, r2, rsign) <
               std::tie(o.kind, o.a, o.b, o.c, o.signs, o.shape, o.r1, o.r2, o.rsign);
    }
};
size_t qHash(const Key &k, size_t seed = 0) {
    // Equal keys always have equal shape, so both take the same branch and their hashes agree.
    if (k.shape == 0)
        return qHashMulti(seed, k.kind, k.a, k.b, k.c, k.signs);
    return qHashMulti(seed, k.kind, k.a, k.b, k.c, k.signs, k.shape, k.r1, k.r2, k.rsign);
}

Key keyOf(const Fact &f) {
    int signs = 0;
    // Each sign adds one base-8 digit from its kind, and an unknown sign counts as Addition. So
    // "+-" and "-+" give different keys.
    for (QChar s : f.signs)
        signs = signs * 8 + static_cast<int>(engine::kindOfSign(s).value_or(engine::Kind::Addition));
    Key k{f.kind, f.operands.value(0, -1), f.operands.value(1, -1),
          f.operands.size() > 2 ? f.operands.at(2) : -1, signs};
    if (f.form != engine::Form::Plain || f.brackets != engine::Brackets::None) {
        k.shape = 1 + int(f.form) * 3 + int(f.brackets);
        // Only the first two right-side numbers and the first right sign enter the key, which is
        // as many as rightSideFromText accepts.
        k.r1 = f.right.value(0, -1);
        k.r2 = f.right.value(1, -1);
        k.rsign = f.rightSigns.isEmpty()
                      ? 0
                      : 1 + static_cast<int>(engine::kindOfSign(f.rightSigns.at(0)).value_or(engine::Kind::Addition));
    }
    return k;
}

// Takes the list by value because nth_element reorders it. For an even count it averages the
// element at mid with the largest one below it: {1000,3000,2000,4000} gives (3000+2000)/2, which
// is 2.5 s.
std::optional<double> medianSeconds(QList<qint64> ms) {
    if (ms.isEmpty())
        return std::nullopt;
    const qsizetype mid = ms.size() / 2;
    std::nth_element(ms.begin(), ms.begin() + mid, ms.end());
    double m = double(ms[mid]);
    if (ms.size() % 2 == 0) {
        const qint64 below = *std::max_element(ms.begin(), ms.begin() + mid);
        m = (m + double(below)) / 2;
    }
    return m / 1000.0;
}

void add(Totals &t, const Brief &a, QList<qint64> &ms) {
    ++t.answered;
    if (a.outcome == Outcome::Right)
        ++t.right;
    ms << a.ms;
}

} // namespace

QList<FactStanding> factStandings(const QList<Brief> &answers) {
    QHash<Key, FactStanding> facts;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Brief &a = answers[i];
        if (!engine::validKind(a.fact.kind))
            continue;
        FactStanding &s = facts[keyOf(a.fact)];
        // The first answer's fact stands for the whole group.
        if (s.asked == 0)
            s.fact = a.fact;
        ++s.asked;
        // A miss clears learnt, so the fact is not learnt again until the rule reports Learnt once
        // more.
        switch (s.rule.add(a.outcome)) {
        case engine::MissedFactRule::Step::Missed:
            ++s.missed;
            s.lastMissed = a.date;
            s.lastMissedRow = i;
            s.learnt = QDate();
            break;
        case engine::MissedFactRule::Step::Learnt:
            s.learnt = a.date;
            break;
        case engine::MissedFactRule::Step::Right:
            break;
        }
    }
    // Hash order is arbitrary; makeReport sorts what it shows.
    return facts.values();
}

QString percentText(int right, int answered) {
    if (answered <= 0)
        return QStringLiteral("—");
    // Whole percent, but never 100% while one answer was missed, nor 0% with one right.
    const int p = qBound(right > 0 ? 1 : 0, (right * 100 + answered / 2) / answered, right < answered ? 99 : 100);
    // With 199 right of 200, (19900+100)/200 gives 100, capped to 99%. With 1 of 300, 250/300
    // gives 0, raised to 1%.
    return QStringLiteral("%1%").arg(p);
}

Brief briefOf(const Entry &entry) {
    return Brief{entry.time.date(), engine::factOf(entry), entry.outcome, entry.ms, entry.child,
                 entry.typingMs};
}

engine::Grade gradeOf(Outcome outcome, qint64 ms, qint64 typingMs) {
    engine::Answer a;
    a.outcome = outcome;
    a.ms = ms;
    // Uses the default fluency threshold. A negative typingMs (none measured) counts as 0.
    return engine::grade(a, engine::SchedulerSettings{}.fluencyMs, std::max<qint64>(typingMs, 0));
}

QMap<int, Totals> weekByChild(const QList<Brief> &answers, const QDate &today) {
    // The week is today and the six days before it.
    const QDate weekStart = today.addDays(-(weekDays - 1));
    QMap<int, Totals> byChild;
    QMap<int, QList<qint64>> ms;
    for (const Brief &a : answers) {
        if (a.date >= weekStart && a.date <= today)
            add(byChild[a.child], a, ms[a.child]);
    }
    for (auto it = byChild.begin(); it != byChild.end(); ++it)
        it->medianSeconds = medianSeconds(ms[it.key()]);
    return byChild;
}

QList<Brief> answersOfChild(const QList<Brief> &answers, int child) {
    QList<Brief> kept;
    for (const Brief &a : answers)
        if (a.child == child)
            kept << a;
    return kept;
}

QList<Entry> entriesOfChild(const QList<Entry> &entries, int child) {
    QList<Entry> kept;
    for (const Entry &e : entries)
        if (e.child == child)
            kept << e;
    return kept;
}

Report makeReport(const QList<Brief> &answers, const QDate &today) {
    Report r;
    const QDate weekStart = today.addDays(-(weekDays - 1));
    const QDate chartStart = today.addDays(-(chartDays - 1));
    QList<qint64> todayMs, weekMs, allMs;
    std::array<QList<qint64>, kinds> kindMs;
    // Oldest day first, so an answer's bar is its day offset from chartStart.
    for (int i = 0; i < chartDays; ++i)
        r.days << DayBar{chartStart.addDays(i)};

    for (const Brief &a : answers) {
        add(r.all, a, allMs);
        if (a.date >= weekStart && a.date <= today)
            add(r.week, a, weekMs);
        if (a.date == today)
            add(r.today, a, todayMs);
        if (a.date >= chartStart && a.date <= today) {
            DayBar &bar = r.days[chartStart.daysTo(a.date)];
            switch (a.outcome) {
            case Outcome::Right:
                ++bar.right;
                break;
            case Outcome::Wrong:
                ++bar.wrong;
                break;
            case Outcome::Timeout:
                ++bar.timeout;
                break;
            }
        }
        // Answers of an invalid kind still count in the totals and the chart.
        if (engine::validKind(a.fact.kind)) {
            KindFigures &k = r.kinds[a.fact.kind - 1];
            ++k.answered;
            if (a.outcome == Outcome::Right)
                ++k.right;
            kindMs[a.fact.kind - 1] << a.ms;
        }
    }
    r.today.medianSeconds = medianSeconds(todayMs);
    r.week.medianSeconds = medianSeconds(weekMs);
    r.all.medianSeconds = medianSeconds(allMs);
    for (int k = 0; k < kinds; ++k)
        r.kinds[k].medianSeconds = medianSeconds(kindMs[k]);

    for (const FactStanding &s : factStandings(answers)) {
        if (s.missed > 0)
            r.mostMissed << MissedFact{s.fact, s.missed, s.asked, s.lastMissed};
        // A fact still being practised is not counted as learnt this week, even if it has a learnt
        // date.
        if (s.rule.practising())
            ++r.practising;
        else if (s.learnt.isValid() && s.learnt >= weekStart && s.learnt <= today)
            ++r.learntThisWeek;
    }
    // Ties fall to the most recent miss, then to Key order, so equal facts always list the same
    // way.
    std::sort(r.mostMissed.begin(), r.mostMissed.end(),
              [](const MissedFact &a, const MissedFact &b) {
                  if (a.missed != b.missed)
                      return a.missed > b.missed;
                  if (a.lastMissed != b.lastMissed)
                      return a.lastMissed > b.lastMissed;
                  return keyOf(a.fact) < keyOf(b.fact);
              });
    if (r.mostMissed.size() > mostMissedShown)
        r.mostMissed.resize(mostMissedShown);
    return r;
}

// Replays every answer into an engine::MissedFacts and returns its due list; answers of all
// children are mixed here.
QList<Fact> dueFacts(const QList<Brief> &answers, int kind, int range) {
    engine::MissedFacts p;
    for (const Brief &a : answers)
        p.add(a.fact, a.outcome);
    return p.due(kind, range);
}

} // namespace sumwick::history
