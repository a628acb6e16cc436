#pragma once

// 掌握情况: the 口诀 staircase and the grids of + and − within 20, each fact a cell coloured
// by how the child is doing; a click on a cell shows that fact's record below the grids.
// The figures come from history::makeMastery; this only draws them.

#include "sumwick/history/mastery.h"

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

    history::MasteryGrid grid_;
    QString recordText_;
    bool reading_ = false;
    std::optional<history::Fact> selected_;
};

// The figures of the history below dataRoot, read on a worker thread with a connection of its
// own; no rows without a history file.
QFuture<history::MasteryGrid> readMastery(const QString &dataRoot,
                                          std::optional<int> child = {});

// A window over `parent` with the view, filled in once the history is read.
MasteryView *openMasteryWindow(const QString &dataRoot, QWidget *parent,
                               std::optional<int> child = {});

} // namespace sumwick::parents
