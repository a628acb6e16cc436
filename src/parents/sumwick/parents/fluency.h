#pragma once

// 熟练程度: how many facts the child answers fluently, as 智能练习's scheduler counts them
// (the 45 口诀 facts, each table, the number families within 20), how that grew week by week,
// when all of them may be fluent at the recent pace, and how many 口诀 facts FSRS expects to
// stay fluent after a week without practice. The scheduler is replayed from the history on a
// worker: a long history never holds up the corner.

#include "sumwick/engine/scheduler.h"
#include "sumwick/history/history.h"

#include <QDate>
#include <QFuture>
#include <QWidget>
#include <array>
#include <optional>

class QChart;
class QLabel;
class QChartView;

namespace sumwick::parents {

struct FluencyWeek {
    QDate monday;
    int rhymes = 0;   // fluent 口诀 facts at the week's end
    int families = 0; // fluent number families at the week's end
};

struct FluencyFigures {
    // False when the history could not be read: nothing below is the child's.
    bool readable = true;
    engine::Tally rhymes;
    std::array<engine::Tally, 9> tables{}; // ×1 … ×9
    engine::Tally families;
    // Every week from the first answer's to today's, gaps included.
    QList<FluencyWeek> weeks;
    // The facts the projection counts: the 口诀 where the child has answered products, the
    // families where it has answered sums; and how many of them are fluent now.
    int target = 0;
    int fluentNow = 0;
    // The day all of them may be fluent at the recent weeks' pace; none with too little to go on.
    std::optional<QDate> allFluentBy;
    double keptAfterWeek = 0; // of the 口诀 facts fluent now
    qint64 answers = 0;
    // Every fact seen, with whether it is due and when it comes next (for the mastery grid).
    QList<engine::FactView> facts;
};

// The figures of the rows (oldest first) of one child, or of all rows without one, at `now`.
FluencyFigures fluencyFigures(const QList<history::Entry> &rows, std::optional<int> child,
                              const QDateTime &now);

// Weeks of the trend the projection reads, and the fewest weeks it needs.
inline constexpr int kTrendWeeks = 4;
inline constexpr int kFewestWeeks = 3;
// The projected day from weekly counts of fluent facts out of `target`; none when there are
// fewer than kFewestWeeks weeks or no growth lately. Today when all are fluent.
std::optional<QDate> projectAllFluent(const QList<int> &weekly, int target, const QDate &today);

// The figures of the history below dataRoot, read and replayed on a worker.
QFuture<FluencyFigures> readFluency(const QString &dataRoot, std::optional<int> child,
                                    const QDateTime &now);

// The lines a parent reads, shared by the view and the PDF report.
QString rhymesLine(const FluencyFigures &f);   // "口诀：已熟练 31/45"
QString tableLine(const FluencyFigures &f, int table); // "×3：7/9"
QString familiesLine(const FluencyFigures &f); // "20以内加减法：已熟练 N/121"
QString projectionLine(const FluencyFigures &f);
QString forecastLine(const FluencyFigures &f);

// The curve of fluent facts by week.
QChart *makeFluencyChart(const FluencyFigures &f);

class FluencyView : public QWidget {
    Q_OBJECT
public:
    explicit FluencyView(QWidget *parent = nullptr);
    void setReading();
    void setFigures(const FluencyFigures &f);
    const FluencyFigures &figures() const { return figures_; }

private:
    FluencyFigures figures_;
    QLabel *rhymes_ = nullptr;
    std::array<QLabel *, 9> tables_{};
    QLabel *families_ = nullptr;
    QLabel *projection_ = nullptr;
    QLabel *forecast_ = nullptr;
    QChartView *chart_ = nullptr;
};

// A window over `parent` with the view, filled in once the history is read.
FluencyView *openFluencyWindow(const QString &dataRoot, QWidget *parent, std::optional<int> child,
                               const QDateTime &now);

} // namespace sumwick::parents
