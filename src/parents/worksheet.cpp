#include "sumwick/parents/worksheet.h"

#include "sumwick/form/fonts.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace sumwick::parents {

using engine::Question;

namespace {

constexpr int kPerPage = 100;  // 4 columns of 25
constexpr int kRowsPerColumn = 25;
constexpr int kFreshTries = 10; // draws to find a question not yet on the sheet

const QString kCjk = form::carriedFamily(form::Carried::Chinese);
const QString kDigits = form::carriedFamily(form::Carried::Digits);

void registerCarriedFaces()
{
    form::loadCarried(form::Carried::Chinese);
    form::loadCarried(form::Carried::Digits);
}

QFont face(const QStringList &families, qreal pixels)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(std::max(1, qRound(pixels)));
    return f;
}

// Lays one page out in device pixels at the writer's resolution.
struct Page {
    QPainter &p;
    QRectF area; // inside the margins
    qreal mm;    // pixels per millimetre

    QFont chinese(qreal heightMm) const { return face({kCjk}, heightMm * mm); }
    QFont numbers(qreal heightMm) const { return face({kDigits, kCjk}, heightMm * mm); }

    void text(const QRectF &r, int flags, const QFont &f, const QString &s, const QColor &c = Qt::black)
    {
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, flags, s);
    }
};

QString numberLabel(unsigned number) { return QStringLiteral("题卡编号 %1").arg(number); }

// The header of a question page: the title, the sheet's number, and the fields to fill in.
qreal drawHeader(Page &pg, const QString &name, unsigned number, int count)
{
    const qreal mm = pg.mm;
    const QRectF top(pg.area.left(), pg.area.top(), pg.area.width(), 10 * mm);
    QString title = QStringLiteral("口算题卡");
    if (!name.isEmpty())
        title += QStringLiteral("　") + name;
    pg.text(top, Qt::AlignLeft | Qt::AlignVCenter, pg.chinese(6.5), title);
    pg.text(top, Qt::AlignRight | Qt::AlignVCenter, pg.chinese(3.6), numberLabel(number), QColor(80, 80, 80));

    // 姓名 ____  日期 ____  用时 ____  答对 ____ / N
    const QFont label = pg.chinese(4.2);
    const QFontMetricsF fm(label, pg.p.device());
    const qreal y = top.bottom() + 4 * mm;
    const qreal lineY = y + 6 * mm;
    qreal x = pg.area.left();
    const struct {
        QString label;
        qreal lineMm;
        QString after;
    } fields[] = {{QStringLiteral("姓名："), 38, {}},
                  {QStringLiteral("日期："), 34, {}},
                  {QStringLiteral("用时："), 24, {}},
                  {QStringLiteral("答对："), 14, QStringLiteral(" / %1").arg(count)}};
    pg.p.setPen(QPen(Qt::black, 0.3 * mm));
    for (const auto &f : fields) {
        const qreal w = fm.horizontalAdvance(f.label);
        pg.text(QRectF(x, y, w + mm, 7 * mm), Qt::AlignLeft | Qt::AlignBottom, label, f.label);
        x += w;
        pg.p.setPen(QPen(Qt::black, 0.3 * mm));
        pg.p.drawLine(QPointF(x, lineY), QPointF(x + f.lineMm * mm, lineY));
        x += f.lineMm * mm;
        if (!f.after.isEmpty()) {
            const qreal aw = fm.horizontalAdvance(f.after);
            pg.text(QRectF(x, y, aw + mm, 7 * mm), Qt::AlignLeft | Qt::AlignBottom, label, f.after);
            x += aw;
        }
        x += 5 * mm;
    }
    const qreal rule = lineY + 4 * mm;
    pg.p.setPen(QPen(QColor(150, 150, 150), 0.2 * mm));
    pg.p.drawLine(QPointF(pg.area.left(), rule), QPointF(pg.area.right(), rule));
    return rule + 4 * mm;
}

// The questions first..first+n of a sheet in columns, numbered from first + 1, top to
// bottom, then left to right. With answers, every blank is filled in.
void drawGrid(Page &pg, const QRectF &box, const QList<Question> &qs, int first, int n, bool answers)
{
    const int cols = std::clamp((n + kRowsPerColumn - 1) / kRowsPerColumn, 1, 4);
    const int rows = (n + cols - 1) / cols;
    const qreal colW = box.width() / cols;
    const qreal rowH = std::min(box.height() / std::max(rows, 1), 14 * pg.mm);

    // One size for the whole page: the largest that fits the widest question in its
    // column, with room after "=" to write a blank result.
    qreal size = std::min(rowH * 0.5, 5.5 * pg.mm);
    for (int step = 0; step < 40; ++step) {
        const QFontMetricsF fm(face({kDigits, kCjk}, size), pg.p.device());
        qreal widest = 0;
        for (int i = 0; i < n; ++i) {
            const Question &q = qs[first + i];
            const QString text = answers ? engine::answeredText(q) : sheetText(q);
            const qreal room = !answers && q.blank == 0 ? fm.horizontalAdvance(QStringLiteral("0000")) : 0;
            widest = std::max(widest, fm.horizontalAdvance(QStringLiteral("%1. ").arg(first + n)) + fm.horizontalAdvance(text) + room);
        }
        if (widest <= colW - 2 * pg.mm)
            break;
        size *= 0.94;
    }
    const QFont text = face({kDigits, kCjk}, size);
    const QFont label = face({kDigits, kCjk}, size * 0.7);
    const qreal labelW = QFontMetricsF(text, pg.p.device()).horizontalAdvance(QStringLiteral("%1. ").arg(first + n));
    for (int i = 0; i < n; ++i) {
        const Question &q = qs[first + i];
        const int col = i / rows;
        const int row = i % rows;
        const QRectF cell(box.left() + col * colW, box.top() + row * rowH, colW, rowH);
        pg.text(QRectF(cell.left(), cell.top(), labelW, rowH), Qt::AlignRight | Qt::AlignVCenter, label,
                QStringLiteral("%1. ").arg(first + i + 1), QColor(110, 110, 110));
        const QRectF place = cell.adjusted(labelW, 0, 0, 0);
        if (!answers) {
            pg.text(place, Qt::AlignLeft | Qt::AlignVCenter, text, sheetText(q));
            continue;
        }
        // The filled-in number stands out, so a parent checks a sheet at a glance.
        const QString mark(QChar(0xFFFC));
        const QStringList around = engine::questionText(q, mark).split(mark);
        const QFontMetricsF fm(text, pg.p.device());
        qreal x = place.left();
        const QString pieces[3] = {around.value(0), QString::number(q.answer), around.value(1)};
        for (int k = 0; k < 3; ++k) {
            const qreal w = fm.horizontalAdvance(pieces[k]);
            pg.text(QRectF(x, place.top(), w + pg.mm, place.height()), Qt::AlignLeft | Qt::AlignVCenter, text,
                    pieces[k], k == 1 ? QColor(0xc0, 0x10, 0x10) : QColor(Qt::black));
            x += w;
        }
    }
}

void drawFooter(Page &pg, const QString &s)
{
    const QRectF foot(pg.area.left(), pg.area.bottom() - 6 * pg.mm, pg.area.width(), 6 * pg.mm);
    pg.text(foot, Qt::AlignCenter, pg.chinese(3), s, QColor(120, 120, 120));
}

} // namespace

QString sheetText(const Question &q)
{
    if (q.blank == 0)
        return engine::questionText(q, QString()).trimmed();
    return engine::questionText(q, QStringLiteral("(      )"));
}

QList<Question> worksheetQuestions(const engine::PracticeSet &set, unsigned number, int count)
{
    QList<engine::Kind> kinds;
    for (int k = 1; k <= 4; ++k)
        if (!engine::whyNoQuestion(set, engine::Kind(k)))
            kinds << engine::Kind(k);
    QList<Question> out;
    if (kinds.isEmpty() || count <= 0)
        return out;
    engine::SeededRandom rng(number);
    QSet<QString> seen;
    while (out.size() < count) {
        std::optional<Question> q;
        for (int t = 0; t < kFreshTries; ++t) {
            const auto kind = kinds[std::min(int(rng.next() * float(kinds.size())), int(kinds.size()) - 1)];
            q = engine::drawQuestion(set, kind, rng);
            if (q && !seen.contains(engine::questionText(*q)))
                break;
        }
        if (!q)
            return {}; // cannot happen for a kind that allows a question
        seen.insert(engine::questionText(*q));
        out << *q;
    }
    return out;
}

unsigned sheetNumber(unsigned first, int i)
{
    return (first - 1 + static_cast<unsigned>(i)) % kMaxSheetNumber + 1;
}

unsigned freshSheetNumber()
{
    return QRandomGenerator::global()->bounded(100000u, kMaxSheetNumber + 1);
}

QByteArray worksheetPdf(const WorksheetRequest &r)
{
    if (r.questions < 1 || r.questions > kMaxSheetQuestions || r.sheets < 1 || r.sheets > kMaxSheets ||
        r.firstNumber < 1 || r.firstNumber > kMaxSheetNumber)
        return {};
    registerCarriedFaces();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("口算题卡"));
    pdf.setCreator(QStringLiteral("Sumwick"));
    QPainter painter(&pdf);
    painter.setRenderHint(QPainter::Antialiasing);
    Page pg{painter, QRectF(0, 0, pdf.width(), pdf.height()), pdf.resolution() / 25.4};

    bool firstPage = true;
    const auto newPage = [&] {
        if (!firstPage)
            pdf.newPage();
        firstPage = false;
    };
    for (int s = 0; s < r.sheets; ++s) {
        const unsigned number = sheetNumber(r.firstNumber, s);
        const QList<Question> qs = worksheetQuestions(r.set, number, r.questions);
        if (qs.isEmpty())
            return {};
        const QString footer = QStringLiteral("第 %1 张，共 %2 张　用同一个题卡编号可以再印出同一张题卡")
                                   .arg(s + 1).arg(r.sheets);
        for (int first = 0; first < qs.size(); first += kPerPage) {
            newPage();
            qreal top = pg.area.top();
            if (first == 0) {
                top = drawHeader(pg, r.set.name, number, r.questions);
            } else {
                pg.text(QRectF(pg.area.left(), top, pg.area.width(), 8 * pg.mm), Qt::AlignRight | Qt::AlignVCenter,
                        pg.chinese(3.6), numberLabel(number) + QStringLiteral("（续）"));
                top += 10 * pg.mm;
            }
            const QRectF grid(pg.area.left(), top, pg.area.width(), pg.area.bottom() - 8 * pg.mm - top);
            drawGrid(pg, grid, qs, first, std::min<int>(kPerPage, qs.size() - first), false);
            drawFooter(pg, footer);
        }
        for (int first = 0; first < qs.size(); first += kPerPage) {
            newPage();
            const QRectF top(pg.area.left(), pg.area.top(), pg.area.width(), 10 * pg.mm);
            pg.text(top, Qt::AlignLeft | Qt::AlignVCenter, pg.chinese(6.5), QStringLiteral("口算题卡答案"));
            pg.text(top, Qt::AlignRight | Qt::AlignVCenter, pg.chinese(3.6), numberLabel(number), QColor(80, 80, 80));
            const qreal y = top.bottom() + 6 * pg.mm;
            const QRectF grid(pg.area.left(), y, pg.area.width(), pg.area.bottom() - 8 * pg.mm - y);
            drawGrid(pg, grid, qs, first, std::min<int>(kPerPage, qs.size() - first), true);
            drawFooter(pg, footer);
        }
    }
    if (!painter.end())
        return {};
    return bytes;
}

} // namespace sumwick::parents
