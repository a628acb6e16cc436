/*
 * Turns a history::Report into the parents' report as on-screen tables, HTML and PDF. Row builders
 * give each row a name and cells. fill puts these rows into a QTableWidget and htmlTable writes
 * them as HTML, so screen and print show the same figures under the same headers. ReportTables
 * owns three tables: show fills them from a report, and showUnreadable fills them with dashes.
 * reportHtml assembles the page. reportPdf lays that HTML out across makePdf pages and adds a
 * separate page for a mastery image.
 */
#include "sumwick/parents/report.h"

#include "sumwick/parents/fluency.h"
#include "sumwick/parents/pdfpages.h"
#include "sumwick/storage/datafiles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QTableWidget>
#include <QTextDocument>

namespace sumwick::parents {

namespace {

const QString none = QStringLiteral("—");

// Example: 4.0 becomes "4.0 秒" with one decimal place; a missing value gives the dash.
QString seconds(const std::optional<double> &s) {
    return s ? QString::number(*s, 'f', 1) + QStringLiteral(" 秒") : none;
}

// A day in today's year gives month and day only, a day in another year puts the year in front,
// and an invalid date gives the dash.
QString dayText(const QDate &d, const QDate &today) {
    if (!d.isValid())
        return none;
    const QString md = QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
    return d.year() == today.year() ? md : QStringLiteral("%1年").arg(d.year()) + md;
}

// kindRows pairs kindNames[k] with r.kinds[k], so these names must follow the order of the
// report's kinds.
const QString kindNames[4] = {QStringLiteral("加法 ＋"), QStringLiteral("减法 －"),
                              QStringLiteral("乘法 ×"), QStringLiteral("除法 ÷")};

struct Row {
    QString name;
    QStringList cells;
};

// Three rows in a fixed order: today, the last 7 days, all. Their cells follow periodHeader's
// order: answered, percent right, median time, right.
QList<Row> periodRows(const history::Report &r) {
    const auto row = [](const QString &name, const history::Totals &t) {
        return Row{name,
                   {QString::number(t.answered), history::percentText(t.right, t.answered),
                    seconds(t.medianSeconds), QString::number(t.right)}};
    };
    // "All" is all the history holds: since it was last cleared.
    return {row(QStringLiteral("今天"), r.today), row(QStringLiteral("最近 7 天"), r.week),
            row(QStringLiteral("全部记录"), r.all)};
}
// The median, not the mean: one forgotten question left on screen should not count.
const QString timeHeader = QStringLiteral("每题用时\n（中位数）");
// Right answers in the history, not the stars: those are the reward counter's, which
// clearing the history leaves as it is.
const QStringList periodHeader{QStringLiteral("答题数"), QStringLiteral("答对比例"), timeHeader,
                               QStringLiteral("答对题数")};

QList<Row> kindRows(const history::Report &r) {
    QList<Row> rows;
    for (int k = 0; k < 4; ++k) {
        const history::KindFigures &f = r.kinds[static_cast<std::size_t>(k)];
        rows << Row{
            kindNames[k],
            {QString::number(f.answered), history::percentText(f.right, f.answered), seconds(f.medianSeconds)}};
    }
    return rows;
}
const QStringList kindHeader{QStringLiteral("答题数"), QStringLiteral("答对比例"), timeHeader};

// One row per most-missed fact, in the report's own order, holding "missed / asked" and the day of
// the last miss.
QList<Row> missedRows(const history::Report &r, const QDate &today) {
    QList<Row> rows;
    for (const history::MissedFact &m : r.mostMissed)
        rows << Row{
            history::factText(m.fact),
            {QStringLiteral("%1 / %2").arg(m.missed).arg(m.asked), dayText(m.lastMissed, today)}};
    return rows;
}
const QStringList missedHeader{QStringLiteral("答错 / 共做（次）"), QStringLiteral("最近一次答错")};
const QString noMisses = QStringLiteral("还没有答错的题目");

// Figures that stand for nothing read: a dash in every cell, never a zero.
QList<Row> dashRows(const QStringList &names, int cells) {
    QList<Row> rows;
    for (const QString &n : names)
        rows << Row{n, QStringList(cells, none)};
    return rows;
}

// The table has one column more than the header for the row names, which are headed by corner. Its
// height is fixed to the header plus rows of 26 pixels and 4 spare: for the 3-row periods table
// that is the header plus 82.
QTableWidget *makeTable(const QString &corner, const QStringList &header, int rows,
                        QWidget *parent) {
    auto *t = new QTableWidget(rows, static_cast<int>(header.size()) + 1, parent);
    t->setHorizontalHeaderLabels(QStringList{corner} + header);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(26);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setFixedHeight(t->horizontalHeader()->sizeHint().height() + rows * 26 + 4);
    return t;
}

void fill(QTableWidget *t, const QList<Row> &rows, const QString &empty = {}) {
    // Spans left by an earlier empty fill are cleared first, or row 0 would stay merged across
    // every column.
    t->clearSpans();
    // At least one row remains, so an empty list still has a row to hold the empty text.
    t->setRowCount(std::max(1, static_cast<int>(rows.size())));
    t->clearContents();
    const auto put = [t](int row, int col, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        t->setItem(row, col, item);
    };
    if (rows.isEmpty()) {
        put(0, 0, empty);
        // The empty text spans the whole row; with the default empty text the row is blank.
        t->setSpan(0, 0, 1, t->columnCount());
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        put(i, 0, rows[i].name);
        for (int c = 0; c < rows[i].cells.size(); ++c)
            put(i, c + 1, rows[i].cells[c]);
    }
}

// Header cells are escaped and their line breaks turned into <br>, so the two-line time header
// prints on two lines; body cells are escaped too.
QString htmlTable(const QString &corner, const QStringList &header, const QList<Row> &rows,
                  const QString &empty = {}) {
    QString h = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                               "width=\"100%\"><thead><tr>");
    for (const QString &c : QStringList{corner} + header)
        h += QStringLiteral("<th bgcolor=\"#EEF5EE\">") +
             c.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
             QStringLiteral("</th>");
    h += QStringLiteral("</tr></thead>");
    if (rows.isEmpty())
        h += QStringLiteral("<tr><td colspan=\"%1\">").arg(header.size() + 1) +
             empty.toHtmlEscaped() + QStringLiteral("</td></tr>");
    for (const Row &r : rows) {
        h += QStringLiteral("<tr><td>") + r.name.toHtmlEscaped() + QStringLiteral("</td>");
        for (const QString &c : r.cells)
            h += QStringLiteral("<td align=\"center\">") + c.toHtmlEscaped() +
                 QStringLiteral("</td>");
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

} // namespace

// Row counts of 3, 4 and 10 set each table's fixed height.
ReportTables::ReportTables(QWidget *page)
    : periods(makeTable(QStringLiteral("时间"), periodHeader, 3, page)),
      kinds(makeTable(QStringLiteral("题型"), kindHeader, 4, page)),
      missed(makeTable(QStringLiteral("题目"), missedHeader, 10, page)) {
    periods->setObjectName(QStringLiteral("periods"));
    kinds->setObjectName(QStringLiteral("kinds"));
    missed->setObjectName(QStringLiteral("missed"));
}

void ReportTables::show(const history::Report &r, const QDate &today) {
    fill(periods, periodRows(r));
    fill(kinds, kindRows(r));
    fill(missed, missedRows(r, today), noMisses);
}

// The period and kind tables keep their row names with a dash under every header. The missed table
// gets only the cannotRead text.
void ReportTables::showUnreadable() {
    fill(periods, dashRows({QStringLiteral("今天"), QStringLiteral("最近 7 天"),
                            QStringLiteral("全部记录")},
                           int(periodHeader.size())));
    fill(kinds, dashRows({kindNames[0], kindNames[1], kindNames[2], kindNames[3]},
                         int(kindHeader.size())));
    fill(missed, {}, cannotRead);
}

QString fullDayText(const QDate &d) {
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

QString starsText(const QString &dataRoot, int child) {
    // The counter is shown as the text that was read, not parsed as a number.
    const QString counter = storage::readCounter(storage::DataPaths{dataRoot, child}.mylevel());
    return QStringLiteral("孩子现有星星：%1 颗（奖励页上的数字，清除答题记录不会减少）").arg(counter);
}

QString practiceText(const history::Report &r, bool on) {
    // The two texts differ only in the wording of the count and the note that practice is off;
    // both show practising and learntThisWeek.
    return on ? QStringLiteral("正在练习的错题：%1 道　本周学会：%2 道")
                    .arg(r.practising)
                    .arg(r.learntThisWeek)
              : QStringLiteral("待练习的错题：%1 道　本周学会：%2 道（错题重练未开启）")
                    .arg(r.practising)
                    .arg(r.learntThisWeek);
}

QString reportHtml(const history::Report &r, const QDate &today, bool practiceOn,
                   const QString &chartImage, const QString &childName,
                   const FluencyFigures *fluency) {
    // One A4 page whatever the history holds: the two small tables side by side.
    QString h = QStringLiteral("<html><body>");
    // A non-empty child name goes before the date, followed by a full-width space; every text
    // placed in the HTML is escaped.
    h += QStringLiteral("<h1>Sumwick 学习报告</h1><p>") +
         (childName.isEmpty() ? QString() : childName.toHtmlEscaped() + QStringLiteral("　")) +
         fullDayText(today) + QStringLiteral("</p>");
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                        "<td width=\"56%\" valign=\"top\"><h2>概况</h2>") +
         htmlTable(QStringLiteral("时间"), periodHeader, periodRows(r)) +
         QStringLiteral("</td><td width=\"4%\"></td><td valign=\"top\"><h2>各类题目</h2>") +
         htmlTable(QStringLiteral("题型"), kindHeader, kindRows(r)) +
         QStringLiteral("</td></tr></table>");
    if (!chartImage.isEmpty())
        h += QStringLiteral("<h2>最近 30 天</h2><p><img src=\"") + chartImage.toHtmlEscaped() +
             QStringLiteral("\" width=\"640\" height=\"280\"></p>");
    h += QStringLiteral("<h2>最常答错的题目</h2>") +
         htmlTable(QStringLiteral("题目"), missedHeader, missedRows(r, today), noMisses);
    const QString practice = QStringLiteral("<h2>错题重练</h2><p>") +
                             practiceText(r, practiceOn).toHtmlEscaped() + QStringLiteral("</p>");
    // Without fluency figures the practice section has the full width; with them it shares a row
    // with the fluency lines.
    if (!fluency) {
        h += practice;
    } else {
        // Side by side, so the page stays one page.
        QStringList tables;
        // Tables 1 to 5 go on one line and 6 to 9 on the next.
        for (int t = 1; t <= 9; ++t)
            tables << tableLine(*fluency, t).toHtmlEscaped();
        h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                            "<td width=\"40%\" valign=\"top\">") +
             practice + QStringLiteral("</td><td width=\"4%\"></td><td valign=\"top\"><h2>熟练程度</h2><p>") +
             rhymesLine(*fluency).toHtmlEscaped() + QStringLiteral("<br>") +
             tables.mid(0, 5).join(QStringLiteral("　")) + QStringLiteral("<br>") +
             tables.mid(5).join(QStringLiteral("　")) + QStringLiteral("<br>") +
             familiesLine(*fluency).toHtmlEscaped() + QStringLiteral("</p></td></tr></table>");
    }
    return h + QStringLiteral("</body></html>");
}

QByteArray reportPdf(const QString &html, const QString &chartName, const QImage &chart,
                     const QImage &mastery, const QFont &font) {
    // Laid out on the page itself at screen-like pixels, so the page looks the same whatever
    // the dpi of the screen the report was made on.
    return makePdf({QStringLiteral("Sumwick 学习报告"), QPageLayout::Portrait, 15, 96, false}, [&](PdfPages &pages) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        // Laying out against the writer makes the document measure fonts and pages in the writer's
        // own pixels.
        doc.documentLayout()->setPaintDevice(&pages.writer);
        const QSizeF page(pages.writer.width(), pages.writer.height());
        doc.setPageSize(page);
        doc.addResource(QTextDocument::ImageResource, QUrl(chartName), chart);
        doc.setHtml(html);
        QPainter &p = pages.painter;
        for (int i = 0; i < doc.pageCount(); ++i) {
            pages.next();
            p.save();
            // For page i the painter is shifted up by i page heights and the band from i·height to
            // (i+1)·height is drawn, so with a height of 1000 page 1 shows the document from 1000
            // to 2000.
            p.translate(0, -i * page.height());
            doc.drawContents(&p, QRectF(QPointF(0, i * page.height()), page));
            p.restore();
        }
        // A null mastery image adds no page.
        if (!mastery.isNull()) {
            // 掌握情况 on a page of its own, as wide as the page allows.
            pages.next();
            QFont heading = font;
            heading.setPixelSize(22);
            heading.setBold(true);
            p.setFont(heading);
            p.drawText(QRectF(0, 0, page.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("掌握情况"));
            // 50 pixels are kept for the 40-pixel heading band. The image is scaled to fit the
            // rest with its shape kept, so a wide image is limited by the page width.
            const QSizeF room(page.width(), page.height() - 50);
            const QSizeF size = QSizeF(mastery.size()).scaled(room, Qt::KeepAspectRatio);
            p.drawImage(QRectF(QPointF(0, 50), size), mastery);
        }
    });
}

} // namespace sumwick::parents
