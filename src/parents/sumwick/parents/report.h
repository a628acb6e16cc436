#pragma once

// The report of the answer history as a parent reads it: its tables in the corner, and the
// same figures as an HTML page and a PDF. The figures come from history; this only words
// and lays them out.

#include "sumwick/history/history.h"

#include <QDate>
#include <QFont>
#include <QImage>
#include <QString>

class QTableWidget;
class QWidget;

namespace sumwick::parents {

inline const QString cannotRead = QStringLiteral("答题记录暂时无法读取。");

// The corner's three tables: the periods (object name "periods"), the kinds of question
// ("kinds") and the most-missed facts ("missed").
struct ReportTables {
    explicit ReportTables(QWidget *page);

    void show(const history::Report &r, const QDate &today);
    // Nothing read: a dash in every cell, never a zero.
    void showUnreadable();

    QTableWidget *periods = nullptr;
    QTableWidget *kinds = nullptr;
    QTableWidget *missed = nullptr;
};

// The child's stars, as the reward page shows them.
QString starsText(const QString &dataRoot, int child);
// The line under the practice switch.
QString practiceText(const history::Report &r, bool on);
// "2026年12月13日".
QString fullDayText(const QDate &d);

// The report as an HTML page, the body of the PDF: the chart stands in as the image
// resource named by chartImage. With a family, the page names the child it is about.
QString reportHtml(const history::Report &r, const QDate &today, bool practiceOn,
                   const QString &chartImage, const QString &childName = {});

// The PDF of the report: the HTML page, whose image `chartName` is `chart`, then the
// mastery grid on a page of its own (none where it is null). Empty when it could not be
// made. Safe on a worker.
QByteArray reportPdf(const QString &html, const QString &chartName, const QImage &chart,
                     const QImage &mastery, const QFont &font);

} // namespace sumwick::parents
