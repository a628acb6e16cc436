/*
 * Writes A4 PDF pages into memory. makePdf sets up a writer and a painter from a PdfLayout, hands
 * a PdfPages bundle to a drawing callback, and returns the bytes. It returns an empty array if the
 * buffer, the painter or the end of painting fails. The callback must call next before drawing
 * each page, the first included.
 */
#include "sumwick/parents/pdfpages.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace sumwick::parents {

void PdfPages::next() {
    // The first call only marks the document started, because the writer already holds a first
    // page; each later call adds one.
    if (started)
        writer.newPage();
    started = true;
}

QByteArray makePdf(const PdfLayout &layout, const std::function<void(PdfPages &pages)> &draw) {
    QByteArray bytes;
    {
        // Out of scope before the bytes are taken: the writer has had its last word.
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return {};
        QPdfWriter pdf(&buffer);
        const qreal m = layout.marginMm;
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), layout.orientation, QMarginsF(m, m, m, m),
                                      QPageLayout::Millimeter));
        pdf.setResolution(layout.resolution);
        pdf.setTitle(layout.title);
        pdf.setCreator(QStringLiteral("Sumwick"));
        QPainter painter(&pdf);
        if (!painter.isActive())
            return {};
        if (layout.antialiased)
            painter.setRenderHint(QPainter::Antialiasing);
        // The drawing rect is the page in device pixels, and the last field is pixels per
        // millimetre: at 96 dpi, 96 / 25.4 ≈ 3.78.
        PdfPages pages{pdf, painter, QRectF(0, 0, pdf.width(), pdf.height()), pdf.resolution() / 25.4};
        draw(pages);
        if (!painter.end())
            return {};
    }
    return bytes;
}

} // namespace sumwick::parents
