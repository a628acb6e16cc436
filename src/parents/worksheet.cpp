/*
 * Turns a practice set into printable 口算 sheets and draws them as an A4 PDF. Questions come from
 * one of two paths: worksheetQuestions draws seeded random questions of the set's allowed kinds,
 * while the weak-fact path first gathers each fact's forms with factForms, ranks the child's facts
 * with rankWeak, and deals their forms out in weakQuestions. worksheetPdf checks a request's
 * bounds, builds one PrintedSheet per sheet number and hands the list to sheetsPdf. sheetsPdf lays
 * each sheet out as question pages of up to 100 questions and then its answer pages, through
 * drawHeader, drawGrid (which splits each question into Pieces) and drawFooter.
 */
#include "sumwick/parents/worksheet.h"

#include "sumwick/parents/pdfpages.h"

#include "sumwick/platform/fonts.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace sumwick::parents {

using engine::Question;

namespace {

// A full page is 4 columns of kRowsPerColumn; drawGrid never makes more than 4 columns, so a page
// may hold at most this many.
constexpr int kPerPage = 100;  // 4 columns of 25
constexpr int kRowsPerColumn = 25;
// After this many draws that only repeat, the last one is kept anyway, so a set with few questions
// repeats some instead of looping forever.
constexpr int kFreshTries = 10; // draws to find a question not yet on the sheet
// Draws of the set's own rules that find the questions of each fact: a 口诀 set has 45
// facts, a two-digit set a hundred or so units facts.
constexpr int kPoolDraws = 6000;
// Each fact keeps at most this many distinct question texts, the first ones the draws give.
constexpr int kFormsPerFact = 12;

// The carried faces' family names, looked up once; registerCarriedFaces loads the faces before any
// drawing.
const QString kCjk = platform::carriedFamily(platform::Carried::Chinese);
const QString kDigits = platform::carriedFamily(platform::Carried::Digits);
const QString kNames = platform::carriedFamily(platform::Carried::Names);

// Called by sheetsPdf before it draws, so the families named in kCjk, kDigits and kNames resolve
// to the carried faces.
void registerCarriedFaces()
{
    platform::loadCarried(platform::Carried::Chinese);
    platform::loadCarried(platform::Carried::Digits);
    // Names and set names are typed by people: the common characters' face, loaded only here.
    platform::loadCarried(platform::Carried::Names);
}

// The pixel size is at least 1: a size that rounds to 0, such as 0.3 px, becomes 1.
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

    // Heights are in millimetres and are turned into device pixels; at 300 dpi one mm is about
    // 11.8 px, so 6.5 mm is about 77 px. The order of families is the fallback order: digits first
    // for numbers, the Chinese face first for text that people type.
    QFont chinese(qreal heightMm) const { return face({kCjk}, heightMm * mm); }
    QFont numbers(qreal heightMm) const { return face({kDigits, kCjk}, heightMm * mm); }
    QFont typed(qreal heightMm) const { return face({kCjk, kNames, kDigits}, heightMm * mm); }

    void text(const QRectF &r, int flags, const QFont &f, const QString &s, const QColor &c = Qt::black)
    {
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, flags, s);
    }
};

QString numberLabel(unsigned number) { return QStringLiteral("题卡编号 %1").arg(number); }

// The sheet's note goes before its number with an ideographic space between them; without a note
// only the number shows.
QString cornerLabel(const PrintedSheet &sheet)
{
    return sheet.note.isEmpty() ? numberLabel(sheet.number)
                                : sheet.note + QStringLiteral("　") + numberLabel(sheet.number);
}

// The header of a question page: the title, the sheet's number, and the fields to fill in;
// a sheet made for one child has the name written in.
qreal drawHeader(Page &pg, const PrintedSheet &sheet)
{
    // Returns the y where the question grid may start: 4 mm below the grey rule that closes the
    // header.
    const qreal mm = pg.mm;
    const int count = int(sheet.questions.size());
    // A 10 mm band: the title on the left and the corner label on the right share it.
    const QRectF top(pg.area.left(), pg.area.top(), pg.area.width(), 10 * mm);
    QString title = QStringLiteral("口算题卡");
    if (!sheet.title.isEmpty())
        title += QStringLiteral("　") + sheet.title;
    pg.text(top, Qt::AlignLeft | Qt::AlignVCenter, pg.typed(6.5), title);
    pg.text(top, Qt::AlignRight | Qt::AlignVCenter, pg.typed(3.6), cornerLabel(sheet), QColor(80, 80, 80));

    // 姓名 ____  日期 ____  用时 ____  答对 ____ / N
    const QFont label = pg.chinese(4.2);
    // Measured against the painter's device, so widths are in the same pixels the text is drawn
    // in.
    const QFontMetricsF fm(label, pg.p.device());
    const qreal y = top.bottom() + 4 * mm;
    const qreal lineY = y + 6 * mm;
    qreal x = pg.area.left();
    // Each field is drawn left to right as its label, then a line lineMm long, then any text after
    // it, then a 5 mm gap. Only 答对 has text after its line, " / N", where N is the sheet's
    // question count.
    const struct {
        QString label;
        qreal lineMm;
        QString after;
        QString filled;
    } fields[] = {{QStringLiteral("姓名："), 38, {}, sheet.name},
                  {QStringLiteral("日期："), 34, {}, {}},
                  {QStringLiteral("用时："), 24, {}, {}},
                  {QStringLiteral("答对："), 14, QStringLiteral(" / %1").arg(count), {}}};
    pg.p.setPen(QPen(Qt::black, 0.3 * mm));
    for (const auto &f : fields) {
        const qreal w = fm.horizontalAdvance(f.label);
        pg.text(QRectF(x, y, w + mm, 7 * mm), Qt::AlignLeft | Qt::AlignBottom, label, f.label);
        x += w;
        if (!f.filled.isEmpty()) {
            // A long name shrinks to its line rather than run into the date.
            QFont written = pg.typed(4.2);
            // The name gets its line minus 2 mm. For example, on the 38 mm line a name 48 mm wide
            // is scaled by 36/48, to three quarters of its pixel size.
            const qreal room = (f.lineMm - 2) * mm;
            const qreal wide = QFontMetricsF(written, pg.p.device()).horizontalAdvance(f.filled);
            if (wide > room)
                written.setPixelSize(std::max(1, int(written.pixelSize() * room / wide)));
            pg.text(QRectF(x + mm, y, room, 7 * mm), Qt::AlignLeft | Qt::AlignBottom, written, f.filled);
        }
        // pg.text has just set the pen to a text colour with the default width, so the line's
        // width is set again here.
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

// A printed question in pieces: text in the carried faces, and the marks drawn as lines (a
// box wide enough for a child's two digits, a circle for 比大小, the dots of a remainder),
// sized to the text whatever the face has.
struct Piece {
    // Text runs and answers are printed as glyphs; Box, Circle and Dots are drawn with lines,
    // sized from the font's ascent.
    enum Shape { Text, Box, Circle, Dots };
    Shape shape = Text;
    QString text;
    bool answer = false; // filled in on the answer page: it stands out
};

// White square, white circle and horizontal ellipsis: sheet texts use these characters for the
// marks, and addPieces turns each one into a drawn shape.
const QChar kBox(0x25A1);
const QChar kCircle(0x25CB);
const QChar kDot(0x2026);

// Splits text into runs of plain text and one piece per mark character, so "……" gives two Dots
// pieces of three dots each. The answer flag is set on every piece made here.
void addPieces(QList<Piece> *out, const QString &text, bool answer = false)
{
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            *out << Piece{Piece::Text, run, answer};
        run.clear();
    };
    for (QChar c : text) {
        if (c == kBox || c == kCircle || c == kDot) {
            flush();
            *out << Piece{c == kBox ? Piece::Box : c == kCircle ? Piece::Circle : Piece::Dots, QString(c), answer};
        } else {
            run += c;
        }
    }
    flush();
}

// The question as the sheet shows it; on the answer page with every box filled in.
QList<Piece> piecesOf(const Question &q, bool answers)
{
    // The question page prints sheetText. The answer page instead asks questionText to write a
    // mark at each blank, splits the text at the marks, and puts a red fill in each gap. For a
    // remainder, two marks give three parts, with the result and the remainder between them.
    QList<Piece> out;
    if (!answers) {
        addPieces(&out, sheetText(q));
        return out;
    }
    const QString mark(QChar(0xFFFC));
    const QStringList around = engine::questionText(q, mark).split(mark);
    QStringList fills;
    switch (q.form) {
    case engine::Form::Plain: fills << QString::number(q.answer); break;
    case engine::Form::Remainder: fills << QString::number(q.result) << QString::number(q.remainder); break;
    case engine::Form::Compare: fills << QString(engine::relationOf(q)); break;
    }
    // A fill is placed only between two parts, so nothing follows the last part, and fills beyond
    // the number of gaps are dropped.
    for (qsizetype i = 0; i < around.size(); ++i) {
        addPieces(&out, around[i]);
        if (i < fills.size() && i + 1 < around.size())
            out << Piece{Piece::Text, fills[i], true};
    }
    return out;
}

// A box is as wide as "00" plus half an ascent, so two written digits fit in it. A circle takes
// 1.1 ascent and the dots 0.9 ascent.
qreal pieceWidth(const QFontMetricsF &fm, const Piece &piece)
{
    switch (piece.shape) {
    case Piece::Text: return fm.horizontalAdvance(piece.text);
    case Piece::Box: return fm.horizontalAdvance(QStringLiteral("00")) + fm.ascent() * 0.5;
    case Piece::Circle: return fm.ascent() * 1.1;
    case Piece::Dots: return fm.ascent() * 0.9;
    }
    return 0;
}

qreal piecesWidth(const QFontMetricsF &fm, const QList<Piece> &pieces)
{
    qreal w = 0;
    for (const Piece &p : pieces)
        w += pieceWidth(fm, p);
    return w;
}

void drawPieces(Page &pg, const QRectF &place, const QFont &font, const QList<Piece> &pieces)
{
    const QFontMetricsF fm(font, pg.p.device());
    // The text's middle height, where the shapes sit.
    const qreal middle = place.center().y();
    qreal x = place.left();
    for (const Piece &piece : pieces) {
        const qreal w = pieceWidth(fm, piece);
        // Pieces filled in on the answer page are drawn in red.
        const QColor colour = piece.answer ? QColor(0xc0, 0x10, 0x10) : QColor(Qt::black);
        switch (piece.shape) {
        case Piece::Text:
            pg.text(QRectF(x, place.top(), w + pg.mm, place.height()), Qt::AlignLeft | Qt::AlignVCenter, font,
                    piece.text, colour);
            break;
        case Piece::Box: {
            // The box is 1.15 ascent tall and inset by 0.15 ascent on each side, so two
            // neighbouring boxes do not touch.
            const qreal h = fm.ascent() * 1.15;
            pg.p.setPen(QPen(colour, 0.25 * pg.mm));
            pg.p.setBrush(Qt::NoBrush);
            pg.p.drawRect(QRectF(x + fm.ascent() * 0.15, middle - h / 2, w - fm.ascent() * 0.3, h));
            break;
        }
        case Piece::Circle: {
            // A circle 0.9 ascent across, centred in its 1.1-ascent width.
            const qreal d = fm.ascent() * 0.9;
            pg.p.setPen(QPen(colour, 0.25 * pg.mm));
            pg.p.setBrush(Qt::NoBrush);
            pg.p.drawEllipse(QRectF(x + (w - d) / 2, middle - d / 2, d, d));
            break;
        }
        case Piece::Dots: {
            // Squares this small print as dots, and cost a PDF far less than round ones.
            const qreal d = std::max(fm.ascent() * 0.12, 0.3 * pg.mm);
            // Three squares at 1/6, 3/6 and 5/6 of the width, a little below the middle so they
            // sit near the baseline. Each is at least 0.3 mm across.
            for (int k = 0; k < 3; ++k)
                pg.p.fillRect(QRectF(x + w * (k + 0.5) / 3 - d / 2, middle + fm.ascent() * 0.15 - d / 2, d, d),
                              colour);
            break;
        }
        }
        x += w;
    }
}

// The questions first..first+n of a sheet in columns, numbered from first + 1, top to
// bottom, then left to right. With answers, every blank is filled in.
void drawGrid(Page &pg, const QRectF &box, const QList<Question> &qs, int first, int n, bool answers)
{
    // Columns are ceil(n/25), kept within 1..4, and rows are ceil(n/cols). For example, 30
    // questions give 2 columns of 15 and 100 give 4 columns of 25. A row is never taller than 14
    // mm.
    const int cols = std::clamp((n + kRowsPerColumn - 1) / kRowsPerColumn, 1, 4);
    const int rows = (n + cols - 1) / cols;
    const qreal colW = box.width() / cols;
    const qreal rowH = std::min(box.height() / std::max(rows, 1), 14 * pg.mm);

    QList<QList<Piece>> pieces;
    pieces.reserve(n);
    for (int i = 0; i < n; ++i)
        pieces << piecesOf(qs[first + i], answers);
    // One size for the whole page: the largest that fits the widest question in its
    // column, with room after "=" to write a blank result.
    qreal size = std::min(rowH * 0.5, 5.5 * pg.mm);
    for (int step = 0; step < 40; ++step) {
        const QFontMetricsF fm(face({kDigits, kCjk}, size), pg.p.device());
        qreal widest = 0;
        for (int i = 0; i < n; ++i) {
            const Question &q = qs[first + i];
            // A plain question whose result is blank gets the width of "0000" after "=", room for
            // the child to write the answer.
            const qreal room = !answers && q.blank == 0 && q.form == engine::Form::Plain
                                   ? fm.horizontalAdvance(QStringLiteral("0000"))
                                   : 0;
            // Every label is measured as the page's largest number, first + n (for example "200. "
            // on a sheet's second page), so all labels take the same width.
            widest = std::max(widest, fm.horizontalAdvance(QStringLiteral("%1. ").arg(first + n)) +
                                          piecesWidth(fm, pieces[i]) + room);
        }
        if (widest <= colW - 2 * pg.mm)
            break;
        size *= 0.94;
    }
    const QFont text = face({kDigits, kCjk}, size);
    const QFont label = face({kDigits, kCjk}, size * 0.7);
    // The label column is as wide as the largest label in the full-size font, while the labels are
    // drawn smaller and right-aligned within it.
    const qreal labelW = QFontMetricsF(text, pg.p.device()).horizontalAdvance(QStringLiteral("%1. ").arg(first + n));
    for (int i = 0; i < n; ++i) {
        // Questions fill a column top to bottom before the next one: with 25 rows, question index
        // 30 goes in column 1, row 5.
        const int col = i / rows;
        const int row = i % rows;
        const QRectF cell(box.left() + col * colW, box.top() + row * rowH, colW, rowH);
        pg.text(QRectF(cell.left(), cell.top(), labelW, rowH), Qt::AlignRight | Qt::AlignVCenter, label,
                QStringLiteral("%1. ").arg(first + i + 1), QColor(110, 110, 110));
        const QRectF place = cell.adjusted(labelW, 0, 0, 0);
        // A question-page question that is a single text run is drawn as one string; drawPieces is
        // used only where there are shapes or red fills.
        if (!answers && pieces[i].size() == 1 && pieces[i][0].shape == Piece::Text) {
            pg.text(place, Qt::AlignLeft | Qt::AlignVCenter, text, pieces[i][0].text);
            continue;
        }
        drawPieces(pg, place, text, pieces[i]);
    }
}

void drawFooter(Page &pg, const QString &s)
{
    // The footer takes the last 6 mm of the area; the grids stop 8 mm above the bottom, so the two
    // never overlap.
    const QRectF foot(pg.area.left(), pg.area.bottom() - 6 * pg.mm, pg.area.width(), 6 * pg.mm);
    pg.text(foot, Qt::AlignCenter, pg.chinese(3), s, QColor(120, 120, 120));
}

} // namespace

// The marks of non-plain forms are left in the text for addPieces to draw.
QString sheetText(const Question &q)
{
    // A remainder's two boxes and a compare's circle are written in, so they are printed.
    if (q.form != engine::Form::Plain)
        return engine::questionText(q);
    // A blank result prints as the text with nothing after "=", trimmed so no trailing space is
    // left. A blank operand prints as "(      )".
    if (q.blank == 0)
        return engine::questionText(q, QString()).trimmed();
    return engine::questionText(q, QStringLiteral("(      )"));
}

// Only the kinds 1..4 for which whyNoQuestion gives no reason are drawn from. The sheet number
// seeds the generator, so the same number and set give the same list, and a question's text
// decides whether it is a repeat.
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
            // Each draw first picks a kind uniformly; the min keeps the index in range even if the
            // product reaches kinds.size().
            const auto kind = kinds[std::min(int(rng.next() * float(kinds.size())), int(kinds.size()) - 1)];
            q = engine::drawQuestion(set, kind, rng);
            if (q && !seen.contains(engine::questionText(*q)))
                break;
        }
        // An empty list, not a short one, so worksheetPdf refuses the whole request.
        if (!q)
            return {}; // cannot happen for a kind that allows a question
        seen.insert(engine::questionText(*q));
        out << *q;
    }
    return out;
}

namespace {

QList<engine::Kind> kindsOf(const engine::PracticeSet &set)
{
    QList<engine::Kind> kinds;
    for (int k = 1; k <= 4; ++k)
        if (!engine::whyNoQuestion(set, engine::Kind(k)))
            kinds << engine::Kind(k);
    return kinds;
}

using FactPool = FactForms;

} // namespace

// Uses a fixed seed, so a set always gets the same pool whatever sheet it is for, and worksheetPdf
// can build it once for every sheet. Draws that have no fact key are skipped, and a text already
// seen under any fact is not kept again.
FactForms factForms(const engine::PracticeSet &set)
{
    QHash<engine::FactKey, QList<Question>> pool;
    const QList<engine::Kind> kinds = kindsOf(set);
    if (kinds.isEmpty())
        return pool;
    engine::SeededRandom rng(1);
    QSet<QString> seen;
    for (int i = 0; i < kPoolDraws; ++i) {
        const auto kind = kinds[std::min(int(rng.next() * float(kinds.size())), int(kinds.size()) - 1)];
        const auto q = engine::drawQuestion(set, kind, rng);
        if (!q)
            continue;
        const auto key = engine::factKeyOf(*q);
        if (!key)
            continue;
        QList<Question> &forms = pool[*key];
        if (forms.size() < kFormsPerFact && !seen.contains(engine::questionText(*q))) {
            seen.insert(engine::questionText(*q));
            forms << *q;
        }
    }
    return pool;
}

namespace {

// Keeps only facts the child has seen at least once that this set can give. They are sorted
// non-fluent first, then by weighted time with the slowest first, then in 口诀 order. Because
// non-fluent facts sort to the front, weak counts that leading run.
QList<engine::FactKey> rankWeak(const FactPool &pool,
                                const QList<engine::FactView> &record)
{
    QList<engine::FactView> seen;
    for (const engine::FactView &v : record)
        if (v.state.seen > 0 && pool.contains(v.key))
            seen << v;
    // Not fluent first, then the slowest; the 口诀 order settles ties, so a sheet is the same
    // for the same record.
    std::sort(seen.begin(), seen.end(), [](const engine::FactView &a, const engine::FactView &b) {
        if (a.fluent != b.fluent)
            return !a.fluent;
        if (a.state.weightedMs != b.state.weightedMs)
            return a.state.weightedMs > b.state.weightedMs;
        return engine::factBefore(a.key, b.key);
    });
    qsizetype weak = 0;
    while (weak < seen.size() && !seen[weak].fluent)
        ++weak;
    QList<engine::FactKey> out;
    // Takes all non-fluent facts, but never fewer than kFewestWeakFacts while the record has them.
    // For example, 3 non-fluent of 25 seen gives those 3 plus the 7 slowest fluent facts.
    const qsizetype take = std::min<qsizetype>(seen.size(), std::max<qsizetype>(weak, kFewestWeakFacts));
    for (qsizetype i = 0; i < take; ++i)
        out << seen[i].key;
    return out;
}

QList<Question> weakQuestions(const FactPool &pool, const QList<engine::FactView> &record, unsigned number,
                              int count)
{
    // Facts are dealt in turn. Pass p over the facts takes form (p + number) modulo that fact's
    // form count. With 10 facts and 50 questions, each fact appears 5 times; with number 7 and 12
    // forms, these are forms 7 to 11.
    const QList<engine::FactKey> facts = rankWeak(pool, record);
    QList<Question> out;
    if (facts.isEmpty() || count <= 0)
        return out;
    for (int i = 0; out.size() < count; ++i) {
        const QList<Question> &forms = pool[facts[i % facts.size()]];
        // Each sheet starts at another form of a fact, so the sheets of a request differ.
        out << forms[(i / facts.size() + qsizetype(number)) % forms.size()];
    }
    // Mixed, so a fact and its next form do not stand side by side.
    engine::SeededRandom rng(number ^ 0x5eedu);
    // A Fisher–Yates shuffle seeded from the sheet number mixed with a fixed constant, so the same
    // sheet number gives the same order.
    for (qsizetype i = out.size() - 1; i > 0; --i)
        std::swap(out[i], out[std::min<qsizetype>(qsizetype(rng.next() * float(i + 1)), i)]);
    return out;
}

} // namespace

// Builds the whole pool of kPoolDraws draws on every call.
QList<engine::FactKey> weakFacts(const engine::PracticeSet &set, const QList<engine::FactView> &record)
{
    return rankWeak(factForms(set), record);
}

QList<Question> weakWorksheetQuestions(const engine::PracticeSet &set, const QList<engine::FactView> &record,
                                       unsigned number, int count)
{
    return weakQuestions(factForms(set), record, number, count);
}

// Counts on from first and wraps after 999999: first 999999 with i 1 gives 1, and first 5 with i 2
// gives 7. worksheetPdf calls it only with first in 1..999999.
unsigned sheetNumber(unsigned first, int i)
{
    return (first - 1 + static_cast<unsigned>(i)) % kMaxSheetNumber + 1;
}

unsigned freshSheetNumber()
{
    // bounded's upper end is exclusive, so the number is 100000..999999.
    return QRandomGenerator::global()->bounded(100000u, kMaxSheetNumber + 1);
}

QByteArray sheetsPdf(const QList<PrintedSheet> &sheets)
{
    // Every sheet is checked before anything is drawn, so a bad sheet yields no PDF at all rather
    // than a partial one.
    if (sheets.isEmpty())
        return {};
    for (const PrintedSheet &sheet : sheets)
        if (sheet.questions.isEmpty() || sheet.questions.size() > kMaxSheetQuestions)
            return {};
    registerCarriedFaces();

    // A4 portrait with 12 mm margins at 300 dpi, so the Page helpers' mm is about 11.8 px.
    return makePdf({QStringLiteral("口算题卡"), QPageLayout::Portrait, 12, 300, true}, [&](PdfPages &pages) {
        Page pg{pages.painter, pages.area, pages.mm};
        // The first call draws on the page that is already open; each later call starts a new
        // page.
        const auto newPage = [&pages] { pages.next(); };
        for (const PrintedSheet &sheet : sheets) {
            const QList<Question> &qs = sheet.questions;
            // A sheet of 200 questions has two question pages: the first under the header, the
            // second under a (续) line with the grid starting 10 mm lower. Its two answer pages
            // follow.
            for (int first = 0; first < qs.size(); first += kPerPage) {
                newPage();
                qreal top = pg.area.top();
                if (first == 0) {
                    top = drawHeader(pg, sheet);
                } else {
                    pg.text(QRectF(pg.area.left(), top, pg.area.width(), 8 * pg.mm), Qt::AlignRight | Qt::AlignVCenter,
                            pg.typed(3.6), cornerLabel(sheet) + QStringLiteral("（续）"));
                    top += 10 * pg.mm;
                }
                const QRectF grid(pg.area.left(), top, pg.area.width(), pg.area.bottom() - 8 * pg.mm - top);
                drawGrid(pg, grid, qs, first, std::min<int>(kPerPage, qs.size() - first), false);
                drawFooter(pg, sheet.footer);
            }
            for (int first = 0; first < qs.size(); first += kPerPage) {
                newPage();
                // Each answer page repeats the title with the child's name, and has no fields to
                // fill in.
                const QRectF top(pg.area.left(), pg.area.top(), pg.area.width(), 10 * pg.mm);
                QString title = QStringLiteral("口算题卡答案");
                if (!sheet.name.isEmpty())
                    title += QStringLiteral("　") + sheet.name;
                pg.text(top, Qt::AlignLeft | Qt::AlignVCenter, pg.typed(6.5), title);
                pg.text(top, Qt::AlignRight | Qt::AlignVCenter, pg.typed(3.6), cornerLabel(sheet), QColor(80, 80, 80));
                const qreal y = top.bottom() + 6 * pg.mm;
                const QRectF grid(pg.area.left(), y, pg.area.width(), pg.area.bottom() - 8 * pg.mm - y);
                drawGrid(pg, grid, qs, first, std::min<int>(kPerPage, qs.size() - first), true);
                drawFooter(pg, sheet.footer);
            }
        }
    });
}

QByteArray worksheetPdf(const WorksheetRequest &r)
{
    if (r.questions < 1 || r.questions > kMaxSheetQuestions || r.sheets < 1 || r.sheets > kMaxSheets ||
        r.firstNumber < 1 || r.firstNumber > kMaxSheetNumber)
        return {};
    // The pool is built only for weak sheets, and once for all of them.
    const FactPool pool = r.weakFrom ? factForms(r.set) : FactPool();
    QList<PrintedSheet> sheets;
    for (int s = 0; s < r.sheets; ++s) {
        PrintedSheet sheet;
        sheet.number = sheetNumber(r.firstNumber, s);
        sheet.questions = r.weakFrom ? weakQuestions(pool, *r.weakFrom, sheet.number, r.questions)
                                     : worksheetQuestions(r.set, sheet.number, r.questions);
        // One sheet that cannot be filled refuses the whole request.
        if (sheet.questions.isEmpty())
            return {};
        sheet.title = r.weakFrom ? r.set.name + QStringLiteral("　薄弱题") : r.set.name;
        // The footer gives the sheet's place in the request, such as 第 2 张，共 5 张.
        sheet.footer = QStringLiteral("第 %1 张，共 %2 张　用同一个题卡编号可以再印出同一张题卡")
                           .arg(s + 1).arg(r.sheets);
        sheets << sheet;
    }
    return sheetsPdf(sheets);
}

} // namespace sumwick::parents
