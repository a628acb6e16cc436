/*
 * Builds the stacked bar chart of answers per day: right, wrong and time-out sets stacked on one
 * category per DayBar, labelled with the day of the month, with the first and last dates in the
 * axis title. The y axis rounds up to whole steps. The caller owns the returned chart;
 * daysChartImage lays the same chart out off-screen and paints it onto a white image three times
 * the size.
 */
#include "sumwick/parents/dayschart.h"

#include "sumwick/parents/look.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace sumwick::parents {

namespace {

const QColor rightColour(0x3B, 0xA5, 0x5C);
const QColor wrongColour(0xE0, 0x50, 0x3A);
const QColor timeoutColour(0xF0, 0xA0, 0x20);

} // namespace

QChart *makeDaysChart(const QList<history::DayBar> &days) {
    auto *right = new QBarSet(QStringLiteral("答对"));
    auto *wrong = new QBarSet(QStringLiteral("答错"));
    auto *timeout = new QBarSet(QStringLiteral("超时"));
    right->setColor(rightColour);
    wrong->setColor(wrongColour);
    timeout->setColor(timeoutColour);
    for (QBarSet *s : {right, wrong, timeout})
        s->setBorderColor(Qt::transparent);
    QStringList dates;
    int most = 0;
    // Every day has its category, so a day without practice stays as an empty gap.
    for (const history::DayBar &d : days) {
        *right << d.right;
        *wrong << d.wrong;
        *timeout << d.timeout;
        dates << QString::number(d.date.day());
        most = std::max(most, d.right + d.wrong + d.timeout);
    }
    auto *series = new QStackedBarSeries;
    series->append({right, wrong, timeout});
    series->setBarWidth(0.7);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(QStringLiteral("最近 30 天每天的答题数"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(readingFont());
    chart->setTitleFont(readingFont(1.1));
    chart->setMargins(QMargins(0, 4, 0, 0));
    chart->setBackgroundRoundness(0);

    // Thirty dates do not fit under thin bars: the day of the month under each, the whole
    // dates in the title.
    auto *x = new QBarCategoryAxis;
    x->append(dates);
    if (!days.isEmpty())
        x->setTitleText(QStringLiteral("%1月%2日 至 %3月%4日")
                            .arg(days.first().date.month())
                            .arg(days.first().date.day())
                            .arg(days.last().date.month())
                            .arg(days.last().date.day()));
    x->setLabelsFont(readingFont(0.85));
    x->setTruncateLabels(false);
    x->setGridLineVisible(false);
    x->setTitleFont(readingFont());
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(readingFont(0.85));
    // Whole questions: a top that splits into whole steps.
    int top = std::max(5, most);
    int step = 1;
    for (const int s : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000}) {
        step = s;
        if ((top + s - 1) / s <= 6)
            break;
    }
    top = (top + step - 1) / step * step;
    y->setRange(0, top);
    y->setTickCount(top / step + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

// The chart is laid out at size and rendered into the image's full rect, so it is scaled up
// threefold. The scene owns the chart once added and deletes it at the end of the block, after the
// painter has finished.
QImage daysChartImage(const QList<history::DayBar> &days, const QSizeF &size) {
    QImage image((size * 3).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QGraphicsScene scene;
        QChart *chart = makeDaysChart(days);
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), size));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(image.rect()), QRectF(QPointF(0, 0), size));
    }
    return image;
}

} // namespace sumwick::parents
