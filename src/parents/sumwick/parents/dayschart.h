#pragma once

// The chart of the last 30 days: one stacked bar per day, right, wrong and time-out.

#include "sumwick/history/history.h"

#include <QImage>
#include <QSizeF>

class QChart;

namespace sumwick::parents {

QChart *makeDaysChart(const QList<history::DayBar> &days);

// The chart drawn at `size`, with three times the pixels so that it stays sharp on paper.
QImage daysChartImage(const QList<history::DayBar> &days, const QSizeF &size);

} // namespace sumwick::parents
