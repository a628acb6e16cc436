#pragma once

// A PDF made in memory and drawn page by page: the worksheets, the class print-outs and the
// parents' report set up their writer and painter here, the same way.

#include <QByteArray>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QPdfWriter;

namespace sumwick::parents {

struct PdfLayout {
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal marginMm = 12;   // on every side of an A4 page
    int resolution = 300;  // dots per inch of the painter's coordinates
    bool antialiased = true;
};

struct PdfPages {
    QPdfWriter &writer;
    QPainter &painter;
    QRectF area; // the page within its margins, in the painter's coordinates
    qreal mm;    // painter units in a millimetre
    // Before each page: the first is open already, every later call starts a new one.
    void next();
    bool started = false;
};

// The PDF's bytes after draw() has drawn its pages; empty when the painter could not start or
// finish.
QByteArray makePdf(const PdfLayout &layout, const std::function<void(PdfPages &pages)> &draw);

} // namespace sumwick::parents
