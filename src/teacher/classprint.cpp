/*
 * Builds a teacher's printouts for a class: one worksheet per child in a single PDF, a landscape
 * weekly report PDF, and a CSV of every child's answer history. For worksheets, each child's own
 * facts (from `history::ownFacts`, kept only where the practice set has forms for them) are placed
 * first. They are then topped up from the set's ordinary worksheet and shuffled with a seed taken
 * from the sheet number, so a sheet number always yields the same sheet. For the report,
 * `childWeek` figures for each child and totals pooled over all children's entries are painted
 * through the `Sheet` helper, which sizes fonts in millimetres. `classPages` comes first, then one
 * `childPage` per child. `classReportPdf` loads the carried fonts before any painting.
 */
#include "sumwick/teacher/classprint.h"

#include "sumwick/platform/fonts.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/pdfpages.h"
#include "sumwick/parents/worksheet.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace sumwick::teacher {

using parents::FactForms;
using parents::MasteryView;
using parents::PrintedSheet;
using parents::factForms;
using parents::kMaxSheetNumber;
using parents::kMaxSheetQuestions;
using parents::sheetNumber;
using parents::sheetsPdf;
using parents::worksheetQuestions;

using engine::FactKey;
using engine::Question;
using history::Fact;

namespace {

// Length of the report's week; the week runs from six days before today through today.
constexpr int kWeekDays = 7;

// Takes the list by value and returns a sorted copy; the stable sort keeps entries with equal
// times in their stored order.
QList<history::Entry> oldestFirst(QList<history::Entry> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const history::Entry &a, const history::Entry &b) { return a.time < b.time; });
    return rows;
}

// Picks `count` questions for one sheet, putting the child's own facts first. Questions are
// deduplicated by their text, so two keys whose forms read the same appear once. Zero or negative
// `count` gives an empty list.
QList<Question> sheetFrom(const FactForms &pool, const engine::PracticeSet &set, const QList<FactKey> &own,
                          unsigned number, int count)
{
    QList<Question> out;
    if (count <= 0)
        return out;
    QSet<QString> onSheet;
    // Round by round, so every own fact is on the sheet before any comes back.
    for (int round = 0; round < kTimesPerOwnFact && out.size() < count; ++round) {
        for (const FactKey &key : own) {
            if (out.size() >= count)
                break;
            // Each key in `own` comes from `ownFactsIn`, which keeps only keys present in `pool`,
            // so this lookup finds the fact's forms.
            const QList<Question> &forms = pool[key];
            if (round >= forms.size())
                continue; // no other form left: once is enough
            // The sheet number rotates which form each round uses. With number 5 and three forms,
            // round 0 takes form 2 and round 1 takes form 0.
            const Question &q = forms[(qsizetype(number) + round) % forms.size()];
            if (onSheet.contains(engine::questionText(q)))
                continue;
            onSheet.insert(engine::questionText(q));
            out << q;
        }
    }
    if (out.size() < count) {
        // If the set's ordinary worksheet gives nothing, the whole sheet is dropped, own-fact
        // questions included; `classWorksheetPdf` then returns no PDF.
        const QList<Question> usual = worksheetQuestions(set, number, count);
        if (usual.isEmpty())
            return {};
        for (const Question &q : usual)
            if (out.size() < count && !onSheet.contains(engine::questionText(q))) {
                onSheet.insert(engine::questionText(q));
                out << q;
            }
        // A set of few questions repeats them rather than leave the sheet short.
        for (qsizetype i = 0; out.size() < count; ++i)
            out << usual[i % usual.size()];
    }
    // Mixed, so one fact's forms do not stand side by side.
    engine::SeededRandom rng(number ^ 0xc1a55u);
    // Fisher–Yates pass from the end. The `min` keeps the index at or below `i` even if the scaled
    // random value reaches `i + 1`. Because the seed depends only on `number`, the same number
    // gives the same order.
    for (qsizetype i = out.size() - 1; i > 0; --i)
        std::swap(out[i], out[std::min<qsizetype>(qsizetype(rng.next() * float(i + 1)), i)]);
    return out;
}

// Filters the child's own facts to those the set can ask, so `sheetFrom` never looks up a fact
// without forms.
QList<FactKey> ownFactsIn(const FactForms &pool, const ClassChild &child, const QDateTime &now)
{
    return history::ownFacts(child.rows, now, [&pool](const FactKey &key) { return pool.contains(key); });
}

} // namespace

// Builds the set's fact forms only to filter with; callers that also build sheets should use
// `childSheetQuestions`, which builds the forms once.
QList<FactKey> ownFacts(const engine::PracticeSet &set, const ClassChild &child, const QDateTime &now)
{
    return ownFactsIn(factForms(set), child, now);
}

// Same questions as the matching sheet in `classWorksheetPdf` when given the same number, count
// and time, since both go through `sheetFrom`.
QList<Question> childSheetQuestions(const engine::PracticeSet &set, const ClassChild &child, unsigned number,
                                    int count, const QDateTime &now)
{
    const FactForms pool = factForms(set);
    return sheetFrom(pool, set, ownFactsIn(pool, child, now), number, count);
}

// Returns an empty array for no children, a question count outside 1..`kMaxSheetQuestions`, or a
// first number outside 1..`kMaxSheetNumber`.
QByteArray classWorksheetPdf(const QList<ClassChild> &children, const ClassSheetsRequest &r)
{
    if (children.isEmpty() || r.questions < 1 || r.questions > kMaxSheetQuestions || r.firstNumber < 1 ||
        r.firstNumber > kMaxSheetNumber)
        return {};
    const FactForms pool = factForms(r.set);
    QList<PrintedSheet> sheets;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const ClassChild &child = children[i];
        PrintedSheet sheet;
        // Each child's sheet number follows from the first number and the child's position. That
        // number seeds both the form rotation and the shuffle in `sheetFrom`.
        sheet.number = sheetNumber(r.firstNumber, int(i));
        sheet.questions = sheetFrom(pool, r.set, ownFactsIn(pool, child, r.now), sheet.number, r.questions);
        // One child with no questions makes the whole class PDF empty rather than leaving a gap in
        // the pile.
        if (sheet.questions.isEmpty())
            return {};
        sheet.title = r.set.name;
        sheet.name = child.name;
        sheet.note = child.className;
        // Footer text: sheet i+1 of n, with questions drawn from each child's own wrong answers
        // and review facts.
        sheet.footer = QStringLiteral("第 %1 张，共 %2 张　按每个孩子自己的错题和该复习的题出题")
                           .arg(i + 1)
                           .arg(children.size());
        sheets << sheet;
    }
    return sheetsPdf(sheets);
}

// Copies in only the `WeekFigures` part of `ChildWeek` through the base reference, then fills the
// child's id and name.
ChildWeek childWeek(const ClassChild &child, const QDate &today)
{
    ChildWeek w;
    // Assigning through the base-class reference writes the base subobject and leaves the
    // `ChildWeek`-only fields for the next lines.
    static_cast<history::WeekFigures &>(w) = history::weekFigures(child.rows, today);
    w.id = child.id;
    w.name = child.name;
    return w;
}

// ---- the report's pages

namespace {

// Family names are looked up once at load. The fonts themselves are loaded in `classReportPdf`
// before any page is painted.
const QString kCjk = platform::carriedFamily(platform::Carried::Chinese);
const QString kDigits = platform::carriedFamily(platform::Carried::Digits);
const QString kNames = platform::carriedFamily(platform::Carried::Names);

// Drawing helper shared by the report pages. `mm` is device pixels per millimetre, so every size
// below is given in millimetres.
struct Sheet {
    QPainter &p;
    QRectF area;
    qreal mm;

    // Lists the three families so that glyphs missing from the first fall back to the next.
    QFont font(qreal heightMm) const
    {
        QFont f;
        f.setFamilies({kCjk, kNames, kDigits});
        // With `mm` at 10, a 3.2 mm height gives 32 px. The size never drops below 1 px, however
        // small the request.
        f.setPixelSize(std::max(1, qRound(heightMm * mm)));
        return f;
    }
    void text(const QRectF &r, int flags, qreal heightMm, const QString &s, const QColor &c = Qt::black)
    {
        p.setFont(font(heightMm));
        p.setPen(c);
        p.drawText(r, flags, s);
    }
    // Text cut with "…" to its width: a long name never runs into the next column.
    void fitted(const QRectF &r, int flags, qreal heightMm, const QString &s, const QColor &c = Qt::black)
    {
        // Measures on the painter's own device so the cut matches what the painter will actually
        // draw.
        const QFontMetricsF fm(font(heightMm), p.device());
        text(r, flags, heightMm, fm.elidedText(s, Qt::ElideRight, r.width()), c);
    }
};

// Writes a date in year-month-day form with unpadded numbers.
QString dayText(const QDate &d) { return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

QString weekText(const QDate &today)
{
    // With today on the 14th, the range shown runs from the 8th to the 14th.
    const QDate start = today.addDays(-(kWeekDays - 1));
    return QStringLiteral("%1 至 %2").arg(dayText(start), dayText(today));
}

QString medianText(const history::Totals &t)
{
    // Shows one decimal of seconds, or a dash when the totals hold no median.
    return t.medianSeconds ? QStringLiteral("%1 秒").arg(*t.medianSeconds, 0, 'f', 1) : QStringLiteral("—");
}

QString factLabel(const history::FactRecord &r)
{
    // A missing operand reads as 0 through `value`.
    return QStringLiteral("%1×%2").arg(r.fact.operands.value(0)).arg(r.fact.operands.value(1));
}

// Order in which the legend lists the mastery states, left to right.
constexpr history::Mastery kLegend[] = {history::Mastery::Quick, history::Mastery::Slow, history::Mastery::Missed,
                                        history::Mastery::NotAsked};

void footer(Sheet &s, const QString &line)
{
    // Grey line in the bottom 6 mm strip of the page area, drawn over whatever lies there.
    s.text(QRectF(s.area.left(), s.area.bottom() - 6 * s.mm, s.area.width(), 6 * s.mm), Qt::AlignCenter, 3,
           line, QColor(120, 120, 120));
}

// Draws the swatches and names in a row from (`x`, `y`). Each name is measured first so the next
// swatch starts 7 mm after it.
void legend(Sheet &s, qreal x, qreal y)
{
    const qreal mm = s.mm;
    for (history::Mastery m : kLegend) {
        // An edge on every swatch: 还没练过's pale grey alone would vanish on the paper.
        s.p.fillRect(QRectF(x, y, 4 * mm, 4 * mm), MasteryView::colour(m));
        s.p.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.3 * mm));
        s.p.setBrush(Qt::NoBrush);
        s.p.drawRect(QRectF(x, y, 4 * mm, 4 * mm));
        const QString name = MasteryView::stateName(m);
        const qreal w = QFontMetricsF(s.font(3.2), s.p.device()).horizontalAdvance(name);
        s.text(QRectF(x + 5.5 * mm, y - mm, w + mm, 6 * mm), Qt::AlignLeft | Qt::AlignVCenter, 3.2, name);
        x += 5.5 * mm + w + 7 * mm;
    }
}

// The class page(s): a row per child, its week's figures and the 45 口诀 facts as the mastery
// grid colours them, a column per fact; the rhymes of one table stand together.
void classPages(Sheet &s, parents::PdfPages &pdf, const QList<ChildWeek> &weeks, const history::Totals &all,
                const QString &className, const QDate &today)
{
    const qreal mm = s.mm;
    // A grid built from no history, used only for the number of fact columns and their labels.
    const history::MasteryGrid empty = history::makeMastery({});
    const struct {
        QString head;
        qreal widthMm;
    } columns[] = {{QStringLiteral("姓名"), 30}, {QStringLiteral("答题"), 14}, {QStringLiteral("正确率"), 15},
                   {QStringLiteral("中位用时"), 17}, {QStringLiteral("本周学会"), 16}};
    qreal figuresMm = 0;
    for (const auto &c : columns)
        figuresMm += c.widthMm;
    // The figure columns total 92 mm; the mastery map starts 3 mm after them and shares the rest
    // equally among the facts.
    const qreal mapLeft = s.area.left() + (figuresMm + 3) * mm;
    const qreal cellW = (s.area.right() - mapLeft) / qreal(empty.staircase.size());

    const qreal titleH = 12 * mm, headH = 12 * mm, legendH = 9 * mm, footH = 7 * mm;
    // Title, head, legend and footer strips take 40 mm; the rows share what is left.
    const qreal room = s.area.height() - titleH - headH - legendH - footH;
    const qsizetype lines = weeks.size() + 1; // and the class's own line
    // A class of 45 and its own line fit one page; a bigger one goes on over the next.
    const qreal rowH = std::clamp(room / qreal(lines), 3.2 * mm, 7 * mm);
    // Example: with 150 mm of room and 101 lines, rows clamp to 3.2 mm. That gives 46 per page
    // (150 / 3.2 = 46.875, floored) and so 3 pages. At least one row always fits a page, so
    // `pages` never divides by zero.
    const qsizetype perPage = std::max<qsizetype>(1, qsizetype(room / rowH));
    const qsizetype pages = (lines + perPage - 1) / perPage;

    for (qsizetype page = 0; page < pages; ++page) {
        // Each class page begins by asking for a new page, and the child pages that follow do the
        // same.
        pdf.next();
        QRectF top(s.area.left(), s.area.top(), s.area.width(), titleH);
        s.text(top, Qt::AlignLeft | Qt::AlignVCenter, 6,
               (className.isEmpty() ? QString() : className + QStringLiteral("　")) + QStringLiteral("本周学习情况") +
                   (page > 0 ? QStringLiteral("（续）") : QString()));
        s.text(top, Qt::AlignRight | Qt::AlignVCenter, 3.6, weekText(today), QColor(80, 80, 80));

        // Column heads: the figures', then each fact's, written upwards.
        qreal y = top.bottom();
        qreal x = s.area.left();
        for (const auto &c : columns) {
            s.text(QRectF(x, y, c.widthMm * mm, headH), Qt::AlignLeft | Qt::AlignBottom, 3.2, c.head);
            x += c.widthMm * mm;
        }
        s.p.setFont(s.font(2.4));
        for (qsizetype i = 0; i < empty.staircase.size(); ++i) {
            s.p.save();
            // Moves to the bottom centre of column `i` and turns −90°, so the label's rectangle
            // runs up `headH` and is centred on the column.
            s.p.translate(mapLeft + (qreal(i) + 0.5) * cellW, y + headH - 0.8 * mm);
            s.p.rotate(-90);
            s.p.setPen(QColor(60, 60, 60));
            s.p.drawText(QRectF(0, -cellW / 2, headH, cellW), Qt::AlignLeft | Qt::AlignVCenter,
                         factLabel(empty.staircase[i]));
            s.p.restore();
        }
        y += headH;
        s.p.setPen(QPen(QColor(150, 150, 150), 0.2 * mm));
        s.p.drawLine(QPointF(s.area.left(), y), QPointF(s.area.right(), y));

        const qsizetype from = page * perPage;
        const qsizetype to = std::min(lines, from + perPage);
        for (qsizetype line = from; line < to; ++line) {
            // The class's own line is numbered past the last child, so it falls at the end of the
            // final page.
            const bool classLine = line == weeks.size();
            const history::Totals &t = classLine ? all : weeks[line].week;
            const QStringList cells{classLine ? QStringLiteral("全班") : weeks[line].name,
                                    QString::number(t.answered), history::percentText(t.right, t.answered), medianText(t),
                                    classLine ? QString() : QString::number(weeks[line].learnt.size())};
            // Cell text takes 62% of the row height, capped at 3.6 mm, then turned back into
            // millimetres for `fitted`.
            const qreal h = std::min(rowH * 0.62, 3.6 * mm) / mm;
            x = s.area.left();
            for (qsizetype c = 0; c < cells.size(); ++c) {
                // Each cell is 1.5 mm narrower than its column, leaving a gap before the next.
                s.fitted(QRectF(x, y, columns[c].widthMm * mm - 1.5 * mm, rowH), Qt::AlignLeft | Qt::AlignVCenter, h,
                         cells[c]);
                x += columns[c].widthMm * mm;
            }
            if (!classLine) {
                const QList<history::Mastery> &rhymes = weeks[line].rhymes;
                for (qsizetype i = 0; i < rhymes.size(); ++i)
                    s.p.fillRect(QRectF(mapLeft + qreal(i) * cellW, y, cellW, rowH).adjusted(0.25 * mm, 0.4 * mm,
                                                                                               -0.25 * mm, -0.4 * mm),
                                 MasteryView::colour(rhymes[i]));
            }
            y += rowH;
            s.p.setPen(QPen(QColor(215, 215, 215), 0.15 * mm));
            s.p.drawLine(QPointF(s.area.left(), y), QPointF(s.area.right(), y));
        }
        // A line after each table's last rhyme (1 × 1 | 1 × 2, 2 × 2 | …).
        s.p.setPen(QPen(QColor(90, 90, 90), 0.25 * mm));
        // Table t holds t rhymes, so lines fall after 1, 3, 6, … 36 cells. The ninth table ends at
        // the right edge and gets none.
        for (int table = 1, at = 0; table < 9; ++table) {
            at += table;
            const qreal lineX = mapLeft + at * cellW;
            s.p.drawLine(QPointF(lineX, top.bottom() + 2 * mm), QPointF(lineX, y));
        }

        // The legend, in the grid's own words.
        const qreal ly = y + 2.5 * mm;
        legend(s, s.area.left(), ly);
        s.text(QRectF(s.area.left() + 150 * mm, ly - mm, s.area.right() - s.area.left() - 150 * mm, 6 * mm),
               Qt::AlignLeft | Qt::AlignVCenter, 3, QStringLiteral("本周学会：错过的题后来连续答对两次"),
               QColor(90, 90, 90));
        // Footer gives the class size, counting children without the class line.
        footer(s, QStringLiteral("全班 %1 人").arg(weeks.size()));
    }
}

// Facts in columns under a heading, as many as fit; the rest counted.
void factList(Sheet &s, const QRectF &box, const QString &heading, const QStringList &items, const QString &none)
{
    const qreal mm = s.mm;
    s.text(QRectF(box.left(), box.top(), box.width(), 9 * mm), Qt::AlignLeft | Qt::AlignVCenter, 4.6, heading);
    s.p.setPen(QPen(QColor(150, 150, 150), 0.2 * mm));
    s.p.drawLine(QPointF(box.left(), box.top() + 10 * mm), QPointF(box.right(), box.top() + 10 * mm));
    const QRectF list = box.adjusted(0, 12 * mm, 0, 0);
    if (items.isEmpty()) {
        s.text(QRectF(list.left(), list.top(), list.width(), 8 * mm), Qt::AlignLeft | Qt::AlignVCenter, 3.8, none,
               QColor(90, 90, 90));
        return;
    }
    // Items fill down the first column and then the second.
    const qreal rowH = 7.5 * mm;
    const int cols = 2;
    const int rows = std::max(1, int(list.height() / rowH));
    const qreal colW = list.width() / cols;
    const qsizetype fits = qsizetype(rows) * cols;
    // On overflow the last slot holds the count of the rest. For example, 8 rows give 16 slots; 20
    // items show 15, and the 16th slot says 5 more.
    const qsizetype shown = items.size() > fits ? fits - 1 : items.size();
    for (qsizetype i = 0; i < shown; ++i)
        s.fitted(QRectF(list.left() + qreal(i / rows) * colW, list.top() + qreal(i % rows) * rowH, colW - 2 * mm, rowH),
                 Qt::AlignLeft | Qt::AlignVCenter, 4, items[i]);
    if (shown < items.size())
        s.text(QRectF(list.left() + qreal(shown / rows) * colW, list.top() + qreal(shown % rows) * rowH, colW, rowH),
               Qt::AlignLeft | Qt::AlignVCenter, 3.6, QStringLiteral("……还有 %1 道").arg(items.size() - shown),
               QColor(90, 90, 90));
}

// The child's 口诀 as the corner's staircase shows it: row r holds 1 × r to r × r.
void staircase(Sheet &s, const QRectF &box, const QList<history::Mastery> &rhymes)
{
    const qreal mm = s.mm;
    s.text(QRectF(box.left(), box.top(), box.width(), 9 * mm), Qt::AlignLeft | Qt::AlignVCenter, 4.6,
           QStringLiteral("乘法口诀掌握情况"));
    s.p.setPen(QPen(QColor(150, 150, 150), 0.2 * mm));
    s.p.drawLine(QPointF(box.left(), box.top() + 10 * mm), QPointF(box.right(), box.top() + 10 * mm));
    const qreal top = box.top() + 12 * mm;
    // Nine rows share the box below the heading, 8 mm being kept for the legend; a row is never
    // taller than 8 mm.
    const qreal cellH = std::min((box.bottom() - top - 8 * mm) / 9, 8 * mm);
    // Cells are at most twice as wide as tall, and nine of them fit the box's width.
    const qreal cellW = std::min(box.width() / 9, 2 * cellH);
    // `i` walks the triangle row by row, matching the order of `rhymes`. A shorter list shows the
    // remaining cells as not yet asked.
    int i = 0;
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= r; ++c, ++i) {
            const QRectF cell(box.left() + (c - 1) * cellW, top + (r - 1) * cellH, cellW, cellH);
            s.p.fillRect(cell.adjusted(0.4 * mm, 0.4 * mm, -0.4 * mm, -0.4 * mm),
                         MasteryView::colour(rhymes.value(i, history::Mastery::NotAsked)));
            s.text(cell, Qt::AlignCenter, std::min(cellH * 0.45, 3.4 * mm) / mm, QStringLiteral("%1×%2").arg(c).arg(r),
                   QColor(0x22, 0x22, 0x22));
        }
    // Legend placed 3 mm under the ninth row.
    legend(s, box.left(), top + 9 * cellH + 3 * mm);
}

void childPage(Sheet &s, const ChildWeek &w, const QString &className, const QDate &today)
{
    const qreal mm = s.mm;
    const QRectF top(s.area.left(), s.area.top(), s.area.width(), 12 * mm);
    s.text(top, Qt::AlignLeft | Qt::AlignVCenter, 6.5, w.name + QStringLiteral("　本周学习情况"));
    s.text(top, Qt::AlignRight | Qt::AlignVCenter, 3.6,
           (className.isEmpty() ? QString() : className + QStringLiteral("　")) + weekText(today), QColor(80, 80, 80));
    // A week with no answers gets its own sentence, so no percentage or median is worked from zero
    // answers.
    const QString figures =
        w.week.answered == 0
            ? QStringLiteral("本周没有答题。")
            : QStringLiteral("本周答题 %1 道，答对 %2 道（%3），中位用时 %4。")
                  .arg(w.week.answered)
                  .arg(w.week.right)
                  .arg(history::percentText(w.week.right, w.week.answered), medianText(w.week));
    s.text(QRectF(s.area.left(), top.bottom() + 2 * mm, s.area.width(), 8 * mm), Qt::AlignLeft | Qt::AlignVCenter, 4.2,
           figures);

    QStringList learnt;
    for (const Fact &f : w.learnt)
        learnt << history::factText(f);
    QStringList missed;
    for (const history::MissedFact &m : w.stillMissed)
        missed << QStringLiteral("%1　错 %2 次，共答 %3 次").arg(history::factText(m.fact)).arg(m.missed).arg(m.asked);
    // Left the two lists, one above the other; right the staircase.
    const qreal y = top.bottom() + 14 * mm;
    // Splits the width into two halves with a 10 mm gap: lists on the left, staircase on the
    // right.
    const qreal half = (s.area.width() - 10 * mm) / 2;
    // Two list boxes of equal height with 6 mm between them, leaving 8 mm for the footer. The
    // staircase box spans both.
    const qreal h = (s.area.bottom() - 8 * mm - y - 6 * mm) / 2;
    factList(s, QRectF(s.area.left(), y, half, h), QStringLiteral("本周学会的题（%1 道）").arg(w.learnt.size()), learnt,
             QStringLiteral("本周没有新学会的题。"));
    factList(s, QRectF(s.area.left(), y + h + 6 * mm, half, h),
             QStringLiteral("还在错的题（%1 道）").arg(w.stillMissed.size()), missed,
             QStringLiteral("没有还在错的题。"));
    staircase(s, QRectF(s.area.left() + half + 10 * mm, y, half, 2 * h + 6 * mm), w.rhymes);
    footer(s, QStringLiteral("还在错的题：错过以后还没有连续答对两次"));
}

} // namespace

QByteArray classReportPdf(const QList<ClassChild> &children, const QString &className, const QDate &today)
{
    // No children gives an empty array and no PDF.
    if (children.isEmpty())
        return {};
    // Loaded before painting, so the families named in `kCjk`, `kDigits` and `kNames` resolve to
    // real fonts.
    platform::loadCarried(platform::Carried::Chinese);
    platform::loadCarried(platform::Carried::Digits);
    platform::loadCarried(platform::Carried::Names);

    QList<ChildWeek> weeks;
    // Every entry of every child is pooled, so the class line's rate and median come from all
    // answers together, not from averaging the children.
    QList<history::Brief> everyone;
    for (const ClassChild &c : children) {
        weeks << childWeek(c, today);
        for (const history::Entry &e : c.rows)
            everyone << history::briefOf(e);
    }
    const history::Totals all = history::makeReport(everyone, today).week;

    return parents::makePdf({QStringLiteral("本周学习情况"), QPageLayout::Landscape, 10, 300, true},
                            [&](parents::PdfPages &pages) {
                                Sheet s{pages.painter, pages.area, pages.mm};
                                classPages(s, pages, weeks, all, className, today);
                                // One page per child after the class pages, in the order the
                                // children were given.
                                for (const ChildWeek &w : std::as_const(weeks)) {
                                    pages.next();
                                    childPage(s, w, className, today);
                                }
                            });
}

QByteArray classCsv(const QList<ClassChild> &children)
{
    // The history CSV's columns up to typing, the child's name and class, then the history's
    // later columns: a sheet that reads the columns by their place reads them as before.
    const history::CsvHeader head = history::csvHeader();
    // Starts with the UTF-8 byte-order mark, and ends every line with CRLF. An empty class still
    // gets the header line.
    QByteArray out = "\xEF\xBB\xBF" + head.first + ",name,class," + head.newer + "\r\n";
    for (const ClassChild &c : children) {
        // Begins and ends with a comma to sit between the row's first and later columns, matching
        // the header's layout.
        const QByteArray who = ',' + history::csvField(c.name) + ',' + history::csvField(c.className) + ',';
        // Rows are written oldest first within each child, children in the order given.
        for (const history::Entry &e : oldestFirst(c.rows)) {
            const history::CsvRow row = history::csvRow(e);
            out += row.first + who + row.newer + "\r\n";
        }
    }
    return out;
}

} // namespace sumwick::teacher
