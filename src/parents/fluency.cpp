/*
 * Works out and shows how fluent a child is with multiplication rhymes and addition/subtraction
 * families. fluencyFigures replays history entries through an engine Scheduler and snapshots the
 * fluent counts at the end of each week. It then fills totals, the nine tables, a one-week
 * retention forecast and a projected date for all practised facts. readFluency runs that on a
 * worker, and openFluencyWindow hands the result to a FluencyView. The view writes the text lines
 * and builds a bar or line chart through makeFluencyChart.
 */
#include "sumwick/parents/fluency.h"

#include "sumwick/parents/look.h"
#include "sumwick/parents/report.h"
#include "sumwick/platform/background.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace sumwick::parents {

using engine::FactGroup;
using engine::Scheduler;
using engine::Track;

namespace {

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 2 days and a Sunday
// 6.
QDate mondayOf(const QDate &d) {
    return d.addDays(1 - d.dayOfWeek());
}

} // namespace

// The pace is the gain over the last span weeks. With weekly 10, 12, 16, 20, a target of 40 and a
// span of 3, the pace is 10/3 a week, so 6 weeks remain and the date is 42 days on.
std::optional<QDate> projectAllFluent(const QList<int> &weekly, int target, const QDate &today) {
    if (weekly.isEmpty() || target <= 0)
        return std::nullopt;
    const int now = weekly.last();
    if (now >= target)
        return today;
    // Fewer than kFewestWeeks weeks give no date, though a target already reached is dated today
    // above.
    if (weekly.size() < kFewestWeeks)
        return std::nullopt;
    const int span = std::min<int>(kTrendWeeks, int(weekly.size()) - 1);
    const double perWeek = double(now - weekly[weekly.size() - 1 - span]) / span;
    // A flat or falling count gives no date rather than an endless one.
    if (perWeek <= 0)
        return std::nullopt;
    const double weeks = (target - now) / perWeek;
    // A pace that would take more than a few years says nothing a parent can plan by.
    if (weeks > 156)
        return std::nullopt;
    return today.addDays(qint64(std::ceil(weeks * 7)));
}

// Weekly counts assume rows in time order. A row from an earlier week that comes after a later one
// still feeds the scheduler but is counted in the current week.
FluencyFigures fluencyFigures(const QList<history::Entry> &rows, std::optional<int> child,
                              const QDateTime &now) {
    FluencyFigures f;
    Scheduler s;
    bool products = false, sums = false;
    QDate week;
    // close records the scheduler's fluent counts as they stand, so it is called before the first
    // entry of a new week is added.
    const auto close = [&](const QDate &monday) {
        f.weeks << FluencyWeek{monday, s.rhymeTally().fluent, s.familyTally().fluent};
    };
    for (const history::Entry &e : rows) {
        if (child && e.child != *child)
            continue;
        const QDate monday = mondayOf(e.time.date());
        // Crossing into a later week closes the old one and every empty week between. From Monday
        // A to an entry in week A+21, weeks A, A+7 and A+14 are closed.
        if (week.isValid() && monday > week) {
            close(week);
            // Weeks without practice keep the count they ended with.
            for (QDate w = week.addDays(7); w < monday; w = w.addDays(7))
                close(w);
        }
        if (!week.isValid() || monday > week)
            week = monday;
        // Only fact-track keys mark a group as practised, and the target and weekly series count
        // just the groups seen.
        if (const auto q = e.question())
            if (const auto key = engine::factKeyOf(*q); key && key->track == Track::Fact) {
                products = products || key->group == FactGroup::Products;
                sums = sums || key->group == FactGroup::Sums;
            }
        s.add(e, e.time);
        ++f.answers;
    }
    // Weeks from the last active one up to the current week are closed, so the series runs to
    // today. If now lies before that week, the loop adds nothing, and the last week is closed only
    // when no other was.
    if (week.isValid()) {
        const QDate thisWeek = mondayOf(now.date());
        for (QDate w = week; w <= thisWeek; w = w.addDays(7))
            close(w);
        if (f.weeks.isEmpty())
            close(week);
    }
    f.rhymes = s.rhymeTally();
    for (int t = 1; t <= 9; ++t)
        f.tables[t - 1] = s.tableTally(t);
    f.families = s.familyTally();
    f.keptAfterWeek = s.rhymesKept(now, 7);
    f.facts = s.facts(now);
    QList<int> weekly;
    for (const FluencyWeek &w : std::as_const(f.weeks))
        weekly << (products ? w.rhymes : 0) + (sums ? w.families : 0);
    f.target = (products ? f.rhymes.total : 0) + (sums ? f.families.total : 0);
    f.fluentNow = (products ? f.rhymes.fluent : 0) + (sums ? f.families.fluent : 0);
    f.allFluentBy = projectAllFluent(weekly, f.target, now.date());
    return f;
}

QFuture<FluencyFigures> readFluency(const QString &dataRoot, std::optional<int> child,
                                    const QDateTime &now) {
    const QString path = history::historyPath(dataRoot);
    // With no history file, the figures come back ready, built from no entries, without a worker.
    if (!QFileInfo::exists(path))
        return QtFuture::makeReadyFuture(fluencyFigures({}, child, now));
    // Read only: the game's own store is the one that changes the file.
    return platform::runInBackground([path, child, now] {
        const auto entries = history::Store::readEntries(path);
        // When reading fails, readable is false, so the view shows dashes rather than zeros.
        FluencyFigures f = fluencyFigures(entries ? entries.value : QList<history::Entry>{}, child, now);
        f.readable = entries.ok();
        return f;
    });
}

QString rhymesLine(const FluencyFigures &f) {
    return QStringLiteral("乘法口诀：已熟练 %1/%2").arg(f.rhymes.fluent).arg(f.rhymes.total);
}

QString tableLine(const FluencyFigures &f, int table) {
    const engine::Tally &t = f.tables[size_t(table - 1)];
    return QStringLiteral("×%1：%2/%3").arg(table).arg(t.fluent).arg(t.total);
}

QString familiesLine(const FluencyFigures &f) {
    return QStringLiteral("20以内加减法：已熟练 %1/%2").arg(f.families.fluent).arg(f.families.total);
}

// Checked in this order: nothing practised, all fluent, no estimate, then the date with the target
// count.
QString projectionLine(const FluencyFigures &f) {
    if (f.target == 0)
        return QStringLiteral("还没有答题记录。");
    if (f.fluentNow >= f.target)
        return QStringLiteral("练过的题已经全部熟练。");
    if (!f.allFluentBy)
        return QStringLiteral("全部熟练的日子：还需要更多练习才能估计。");
    return QStringLiteral("照最近几周的进度，预计 %1年%2月%3日 前后全部熟练（共 %4 道）。")
        .arg(f.allFluentBy->year())
        .arg(f.allFluentBy->month())
        .arg(f.allFluentBy->day())
        .arg(f.target);
}

QString forecastLine(const FluencyFigures &f) {
    if (f.rhymes.fluent == 0)
        return QStringLiteral("一周不练习之后：还没有熟练的口诀。");
    return QStringLiteral("如果一周不练习，已熟练的 %1 句口诀预计还能记住约 %2 句。")
        .arg(f.rhymes.fluent)
        .arg(qRound(f.keptAfterWeek));
}

namespace {

// Below this many weeks a curve says little (one week is a dot at the edge): each week is a
// pair of bars over its own date instead.
constexpr qsizetype kFewestCurveWeeks = 4;

const QString rhymesName = QStringLiteral("乘法口诀");
const QString familiesName = QStringLiteral("20以内加减法");
const QColor rhymesColour(0x3B, 0x7D, 0xD8);
const QColor familiesColour(0x3B, 0xA5, 0x5C);

QChart *emptyChart() {
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(QStringLiteral("每周熟练的题数"));
    chart->setTitleFont(readingFont(1.1));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(readingFont());
    chart->setMargins(QMargins(0, 4, 0, 0));
    chart->setBackgroundRoundness(0);
    return chart;
}

// The count axis, in tens from 0.
QValueAxis *countAxis(int most) {
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(readingFont(0.85));
    // The top is at least 10 and rounded up to tens. Most 23 gives 0 to 30 with 4 ticks; most 150
    // gives 0 to 150 with 11 ticks, 15 apart.
    int top = std::max(10, most);
    top = (top + 9) / 10 * 10;
    y->setRange(0, top);
    y->setTickCount(std::min(top / 10, 10) + 1);
    return y;
}

// One category per Monday, labelled month/day, holds that week's two fluent counts.
QChart *weekBars(const FluencyFigures &f) {
    auto *rhymes = new QBarSet(rhymesName);
    auto *families = new QBarSet(familiesName);
    rhymes->setColor(rhymesColour);
    families->setColor(familiesColour);
    for (QBarSet *s : {rhymes, families}) {
        s->setLabelColor(QColor(0x33, 0x33, 0x33));
        s->setLabelFont(readingFont(0.85));
    }
    QStringList dates;
    int most = 0;
    for (const FluencyWeek &w : f.weeks) {
        *rhymes << w.rhymes;
        *families << w.families;
        dates << w.monday.toString(QStringLiteral("M/d"));
        most = std::max({most, w.rhymes, w.families});
    }
    auto *series = new QBarSeries;
    series->append(rhymes);
    series->append(families);
    series->setBarWidth(0.5); // a week or two stays a pair of bars, not two slabs
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    QChart *chart = emptyChart();
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(dates);
    x->setLabelsFont(readingFont(0.85));
    x->setTitleText(QStringLiteral("每周一"));
    x->setTitleFont(readingFont(0.9));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // Room above the tallest bar for its number.
    QValueAxis *y = countAxis(most + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

} // namespace

QChart *makeFluencyChart(const FluencyFigures &f) {
    // One to three weeks are drawn as bars. No weeks, or four and more, are drawn as lines, and
    // empty figures give a chart with no points.
    if (!f.weeks.isEmpty() && f.weeks.size() < kFewestCurveWeeks)
        return weekBars(f);
    auto *rhymes = new QLineSeries;
    rhymes->setName(rhymesName);
    auto *families = new QLineSeries;
    families->setName(familiesName);
    rhymes->setColor(rhymesColour);
    families->setColor(familiesColour);
    // A week's point shows even before there is a line to draw.
    for (QLineSeries *l : {rhymes, families}) {
        l->setPointsVisible(true);
        l->setMarkerSize(7);
    }
    int most = 0;
    for (const FluencyWeek &w : f.weeks) {
        // The date axis takes x as milliseconds since the epoch, at the start of each Monday.
        const qreal x = qreal(w.monday.startOfDay().toMSecsSinceEpoch());
        rhymes->append(x, w.rhymes);
        families->append(x, w.families);
        most = std::max({most, w.rhymes, w.families});
    }
    QChart *chart = emptyChart();
    chart->addSeries(rhymes);
    chart->addSeries(families);

    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("M/d"));
    x->setLabelsFont(readingFont(0.85));
    x->setTitleText(QStringLiteral("每周一"));
    x->setTitleFont(readingFont(0.9));
    if (!f.weeks.isEmpty()) {
        x->setRange(f.weeks.first().monday.startOfDay(), f.weeks.last().monday.startOfDay());
        // At most 8 ticks, and fewer when there are fewer weeks.
        x->setTickCount(int(std::min<qsizetype>(8, f.weeks.size())));
    }
    chart->addAxis(x, Qt::AlignBottom);
    rhymes->attachAxis(x);
    families->attachAxis(x);

    // No extra headroom here, since points carry no value labels.
    QValueAxis *y = countAxis(most);
    chart->addAxis(y, Qt::AlignLeft);
    rhymes->attachAxis(y);
    families->attachAxis(y);
    return chart;
}

FluencyView::FluencyView(QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    const auto label = [this](const char *name, qreal scale = 1.0) {
        auto *t = new QLabel(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setWordWrap(true);
        if (scale != 1.0)
            t->setFont(readingFont(scale));
        return t;
    };
    auto *rhymeBox = new QGroupBox(QStringLiteral("乘法口诀"), this);
    auto *rl = new QVBoxLayout(rhymeBox);
    rhymes_ = label("rhymes", 1.3);
    rl->addWidget(rhymes_);
    auto *tables = new QGridLayout;
    for (int t = 1; t <= 9; ++t) {
        tables_[size_t(t - 1)] = label(qPrintable(QStringLiteral("table%1").arg(t)));
        // Five tables to a row: ×6 goes to row 1, column 0.
        tables->addWidget(tables_[size_t(t - 1)], (t - 1) / 5, (t - 1) % 5);
    }
    rl->addLayout(tables);
    forecast_ = label("forecast");
    rl->addWidget(forecast_);
    l->addWidget(rhymeBox);

    families_ = label("families", 1.3);
    l->addWidget(families_);
    chart_ = new QChartView(this);
    chart_->setObjectName(QStringLiteral("fluencyChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumSize(560, 300);
    l->addWidget(chart_, 1);
    projection_ = label("projection");
    l->addWidget(projection_);
    auto *note = new QLabel(QStringLiteral("“熟练”：最近一次答得又对又快，而且近来的平均用时不超过 3 秒。"), this);
    note->setWordWrap(true);
    l->addWidget(note);
    // Empty figures come first, then the reading text, which setFigures would otherwise overwrite
    // in projection_.
    setFigures({});
    setReading();
}

void FluencyView::setReading() {
    projection_->setText(QStringLiteral("正在读取答题记录…"));
}

void FluencyView::setFigures(const FluencyFigures &f) {
    figures_ = f;
    if (!f.readable) {
        // Zeros would read as a child who never practised.
        rhymes_->setText(QStringLiteral("乘法口诀：已熟练 —/45"));
        for (int t = 1; t <= 9; ++t)
            tables_[size_t(t - 1)]->setText(QStringLiteral("×%1：—").arg(t));
        families_->setText(QStringLiteral("20以内加减法：已熟练 —/121"));
        projection_->setText(cannotRead);
        forecast_->clear();
        QChart *old = chart_->chart();
        chart_->setChart(makeFluencyChart(FluencyFigures{}));
        // The view does not delete the chart it replaces, so the old one is deleted after the new
        // one is set.
        delete old;
        return;
    }
    rhymes_->setText(rhymesLine(f));
    for (int t = 1; t <= 9; ++t)
        tables_[size_t(t - 1)]->setText(tableLine(f, t));
    families_->setText(familiesLine(f));
    projection_->setText(projectionLine(f));
    forecast_->setText(forecastLine(f));
    QChart *old = chart_->chart();
    chart_->setChart(makeFluencyChart(f));
    delete old;
}

// The window shows at once with the reading text. The figures arrive through a continuation tied
// to the view, which Qt drops if the view is gone first.
FluencyView *openFluencyWindow(const QString &dataRoot, QWidget *parent, std::optional<int> child,
                               const QDateTime &now) {
    auto *view = new FluencyView(parent);
    view->setObjectName(QStringLiteral("fluencyWindow"));
    makeWindow(view, QStringLiteral("熟练程度"));
    readFluency(dataRoot, child, now).then(view, [view](const FluencyFigures &f) { view->setFigures(f); });
    view->resize(680, 620);
    return showOwned(view);
}

} // namespace sumwick::parents
