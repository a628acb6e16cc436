#pragma once

// 掌握情况: the 口诀 staircase and the grids of + and − within 20, each fact a cell coloured
// by how the child is doing; a click on a cell shows that fact's record below the grids.
// The figures come from history::makeMastery; this only draws them. With 智能练习's
// schedule (setSchedule), a fact due for practice carries a dark dot and a click also tells
// its next review; the units-digit facts the scheduler tracks for bigger sums (个位 7 + 8,
// carrying or not) get grids of their own below, when the child has answered such questions.

#include "sumwick/engine/clock.h"
#include "sumwick/engine/scheduler.h"
#include "sumwick/history/mastery.h"
#include "sumwick/parents/fluency.h"

#include <QHash>

#include <QColor>
#include <QFuture>
#include <QWidget>
#include <optional>

namespace sumwick::parents {

class MasteryView : public QWidget {
    Q_OBJECT
public:
    explicit MasteryView(history::MasteryGrid grid, QWidget *parent = nullptr);

    // Shows the grid, ending the "reading" note.
    void setGrid(history::MasteryGrid grid);
    // While the history is read, the record line says so.
    void setReading(bool reading);
    const history::MasteryGrid &grid() const { return grid_; }
    // The scheduler's view of every fact seen: which are due, and when each comes next.
    void setSchedule(const QList<engine::FactView> &facts);
    // The fact a grid cell practises, as the scheduler keys it.
    static std::optional<engine::FactKey> keyOf(const history::Fact &fact);
    // The cell's fact is due for practice (drawn with a dot).
    bool isDue(const history::Fact &fact) const;
    // The units-digit grids: one per family and carrying, in the order drawn.
    struct UnitsPanel {
        engine::FactGroup group;
        bool carries;
    };
    QList<UnitsPanel> unitsPanels() const;
    // Where a units-digit fact is drawn; empty when it has no cell (or no panel).
    QRect unitsRect(const engine::FactKey &key) const;
    static QColor dueColour() { return QColor(0x20, 0x30, 0x80); }
    // The dot's square inside a cell.
    static QRect dotRect(const QRect &cell);

    // Where a fact's cell is drawn: the staircase for ×, the grids for + and −; an empty
    // rectangle for a fact with no cell.
    QRect cellRect(const history::Fact &fact) const;
    // The record shown after the last click, in words; empty before any.
    QString recordText() const { return recordText_; }

    static QColor colour(history::Mastery state);
    static QString stateName(history::Mastery state);
    // "3 × 7：答了 5 次，对 4 次，错 1 次……" as the view shows it.
    static QString describe(const history::FactRecord &record);

    QSize sizeHint() const override;

signals:
    void factClicked(const history::FactRecord &record);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    const history::FactRecord *recordAt(const QPoint &pos) const;
    const engine::FactView *unitsAt(const QPoint &pos) const;
    const engine::FactView *viewOf(const history::Fact &fact) const;
    QString reviewText(const engine::FactView &v) const;
    int legendTop() const;
    int recordTop() const;

    history::MasteryGrid grid_;
    QHash<engine::FactKey, engine::FactView> schedule_;
    QList<engine::FactView> units_;
    std::optional<engine::FactKey> selectedUnits_;
    QString recordText_;
    bool reading_ = false;
    std::optional<history::Fact> selected_;
};

struct MasteryRead {
    history::MasteryGrid grid;
    FluencyFigures fluency; // its facts are the schedule
};

// The figures of the history below dataRoot, read on a worker thread with a connection of its
// own, and the scheduler replayed from the same rows as at `now`; no rows without a history
// file.
QFuture<MasteryRead> readMastery(const QString &dataRoot, std::optional<int> child = {},
                                 const QDateTime &now = engine::systemClock().now());

// A window over `parent` with the view, filled in once the history is read.
MasteryView *openMasteryWindow(const QString &dataRoot, QWidget *parent,
                               std::optional<int> child = {},
                               const QDateTime &now = engine::systemClock().now());

} // namespace sumwick::parents
