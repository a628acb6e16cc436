/*
 * Draws a child's mastery map and shows the record of a clicked fact. History facts are coloured
 * by state in three charts: a staircase for kind 3, and 21-by-21 grids for kind 1 (addition) and
 * kind 2 (subtraction) within 20. Units-track facts from the schedule fill up to three triangular
 * digit panels below, and these push the legend and record text down. cellRect and unitsRect map
 * facts to pixels for both painting and hit-testing, and mousePressEvent turns a click into the
 * text at the bottom. readMastery reads history on a background thread, and openMasteryWindow
 * shows a reading message until that result arrives.
 */
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/look.h"
#include "sumwick/platform/background.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace sumwick::parents {

using history::Fact;
using history::FactRecord;
using history::Mastery;

namespace {

// The layout in pixels: the staircase on the left, the + and − grids beside it, then the
// legend and the record of the clicked cell.
constexpr int kMargin = 16;
constexpr int kTitleH = 28;
constexpr int kStairW = 40, kStairH = 26, kStairGap = 2;
constexpr int kGridCell = 11, kGridGap = 1;
constexpr int kGridStep = kGridCell + kGridGap;
constexpr int kWithin = 20;
// Operands 0 through 20 give 21 cells per side: 21 × 12 = 252 px.
constexpr int kGridSide = (kWithin + 1) * kGridStep;
constexpr int kAxis = 24; // room for the row and column numbers of a grid
constexpr int kStairLeft = kMargin;
constexpr int kTop = kMargin + kTitleH;
// Nine staircase rows: 9 × 28 = 252, the same height as a grid side.
constexpr int kStairSide = 9 * (kStairH + kStairGap);
// The addition grid follows nine stair columns (9 × 42 = 378), a margin and the room for its row
// numbers: 16 + 378 + 16 + 24 = 434.
constexpr int kAddLeft = kStairLeft + 9 * (kStairW + kStairGap) + kMargin + kAxis;
// 434 + 252 + 16 + 24 = 726.
constexpr int kSubLeft = kAddLeft + kGridSide + kMargin + kAxis;
constexpr int kGridTop = kTop + kAxis / 2;
// The taller of the staircase and a grid with its column numbers: max(252, 264) = 264. So the
// legend top is 44 + 264 + 16 = 324.
constexpr int kLegendTop = kTop + std::max(kStairSide, kGridSide + kAxis / 2) + kMargin;
// 726 + 252 + 16 = 994.
constexpr int kWidth = kSubLeft + kGridSide + kMargin;
// The units-digit grids, side by side under the others: digits 0..9 down and across.
constexpr int kUnitsCell = 15, kUnitsStep = kUnitsCell + 1;
constexpr int kUnitsSide = 10 * kUnitsStep;
constexpr int kUnitsTitleH = 24;
// The height the units panels add below the grids: 24 + 12 + 160 + 16 = 212. legendTop counts it
// only when there are units facts.
constexpr int kUnitsH = kUnitsTitleH + kAxis / 2 + kUnitsSide + kMargin;
constexpr int kUnitsW = kAxis + kUnitsSide + 2 * kMargin;
constexpr int kRecordH = 48;

QString outcomeWord(history::Outcome o)
{
    switch (o) {
    case history::Outcome::Right: return QStringLiteral("对");
    case history::Outcome::Wrong: return QStringLiteral("错");
    case history::Outcome::Timeout: return QStringLiteral("超时");
    }
    return {};
}

// Units facts have no FactRecord, so their text comes from the schedule's view. The state is
// chosen as in unitsState. The average is weightedMs shown in seconds to one decimal, so 2500 ms
// shows as 2.5.
QString unitsText(const engine::FactView &v)
{
    const QString name = engine::factText(v.key);
    const QString state = v.fluent                             ? MasteryView::stateName(Mastery::Quick)
                          : v.state.last == engine::Grade::Miss ? MasteryView::stateName(Mastery::Missed)
                                                                : MasteryView::stateName(Mastery::Slow);
    return QStringLiteral("%1（%2）：练了 %3 次，平均用时约 %4 秒，最后一次在 %5。")
        .arg(name, state)
        .arg(v.state.seen)
        .arg(v.state.weightedMs / 1000.0, 0, 'f', 1)
        .arg(v.state.lastSeen.date().toString(QStringLiteral("yyyy-MM-dd")));
}

// Fluent counts as quick before the last grade is looked at; otherwise a last Miss means missed
// and anything else means slow.
Mastery unitsState(const engine::FactView &v)
{
    return v.fluent ? Mastery::Quick : v.state.last == engine::Grade::Miss ? Mastery::Missed : Mastery::Slow;
}

// A font set in pixels reports a point size of -1, so it is scaled by pixel size instead, never
// below 1.
QFont scaled(const QFont &base, qreal factor)
{
    QFont f = base;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    else
        f.setPixelSize(std::max(1, qRound(f.pixelSize() * factor)));
    return f;
}

} // namespace

MasteryView::MasteryView(history::MasteryGrid grid, QWidget *parent) : QWidget(parent), grid_(std::move(grid))
{
    // At this point no units panels are counted; setSchedule resets the minimum once they are
    // known.
    setMinimumSize(sizeHint());
    setMouseTracking(false);
}

void MasteryView::setReading(bool reading)
{
    reading_ = reading;
    update();
}

// Clears the reading flag because the figures have arrived. The selection is held as a Fact, so
// its record is looked up again at the centre of its cell. If nothing is found there, the old text
// stays.
void MasteryView::setGrid(history::MasteryGrid grid)
{
    grid_ = std::move(grid);
    reading_ = false;
    if (selected_) {
        // Keep showing the clicked fact, with its new figures.
        const QRect r = cellRect(*selected_);
        if (const FactRecord *rec = recordAt(r.center())) {
            recordText_ = describe(*rec);
            if (const engine::FactView *v = viewOf(rec->fact))
                recordText_ += reviewText(*v);
        }
    }
    update();
}

int MasteryView::legendTop() const
{
    // When units panels exist they sit where the legend would be and push it down by their height.
    return kLegendTop + (units_.isEmpty() ? 0 : kUnitsH);
}

int MasteryView::recordTop() const
{
    // The legend row is drawn 22 px tall in paintEvent, and the record text starts 12 px below it.
    return legendTop() + 22 + 12;
}

// Without units: 324 + 34 + 48 + 16 = 422 px tall.
QSize MasteryView::sizeHint() const { return {kWidth, recordTop() + kRecordH + kMargin}; }

std::optional<engine::FactKey> MasteryView::keyOf(const Fact &fact)
{
    // Only kinds 1 to 4 with two operands can map to a key. The fact is rebuilt as an engine
    // question with that kind's signs, and factKeyOf gives its key. A question that makeQuestion
    // refuses gives no key.
    if (fact.kind < 1 || fact.kind > 4 || fact.operands.size() != 2)
        return std::nullopt;
    const auto kind = static_cast<engine::Kind>(fact.kind);
    const auto q = engine::makeQuestion(kind, fact.operands, engine::kindSigns(kind, 2));
    return q ? engine::factKeyOf(*q) : std::nullopt;
}

void MasteryView::setSchedule(const QList<engine::FactView> &facts)
{
    schedule_.clear();
    units_.clear();
    for (const engine::FactView &v : facts) {
        schedule_.insert(v.key, v);
        if (v.key.track == engine::Track::Units)
            units_ << v;
    }
    // Units panels change the height, so the minimum size and layout are refreshed.
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

const engine::FactView *MasteryView::viewOf(const Fact &fact) const
{
    const auto key = keyOf(fact);
    if (!key)
        return nullptr;
    const auto it = schedule_.constFind(*key);
    return it == schedule_.cend() ? nullptr : &*it;
}

bool MasteryView::isDue(const Fact &fact) const
{
    const engine::FactView *v = viewOf(fact);
    return v && v->due;
}

QList<MasteryView::UnitsPanel> MasteryView::unitsPanels() const
{
    QList<UnitsPanel> panels;
    // Panels come in a fixed order: sums without carries, sums with carries, then products
    // without. Only those holding at least one units fact are kept, so a panel's index, and so its
    // left edge, depends on which panels exist.
    for (const UnitsPanel p : {UnitsPanel{engine::FactGroup::Sums, false}, UnitsPanel{engine::FactGroup::Sums, true},
                               UnitsPanel{engine::FactGroup::Products, false}})
        for (const engine::FactView &v : units_)
            if (v.key.group == p.group && v.key.carries == p.carries) {
                panels << p;
                break;
            }
    return panels;
}

QRect MasteryView::unitsRect(const engine::FactKey &key) const
{
    // Only x ≤ y within 0..9 is drawn, the upper triangle, with y across and x down.
    if (key.track != engine::Track::Units || key.x < 0 || key.y > 9 || key.x > key.y)
        return {};
    const QList<UnitsPanel> panels = unitsPanels();
    for (int i = 0; i < panels.size(); ++i)
        if (panels[i].group == key.group && panels[i].carries == key.carries) {
            // For example, key x=2, y=5 in the second panel: left = 16 + 24 + 216 = 256, top = 324
            // + 24 + 12 = 360, and the cell sits at (336, 392).
            const int left = kMargin + kAxis + i * kUnitsW;
            const int top = kLegendTop + kUnitsTitleH + kAxis / 2;
            return {left + key.y * kUnitsStep, top + key.x * kUnitsStep, kUnitsCell, kUnitsCell};
        }
    // An empty rect paints nothing and contains no point, so an unplaced key is neither drawn nor
    // hit.
    return {};
}

QRect MasteryView::dotRect(const QRect &cell)
{
    // A square a third of the cell's shorter side, at least 3 px, in the top-right corner: 3 px in
    // grid cells, 5 in units cells and 8 in stair cells.
    const int d = std::max(3, std::min(cell.width(), cell.height()) / 3);
    return {cell.right() - d, cell.top() + 1, d, d};
}

const engine::FactView *MasteryView::unitsAt(const QPoint &pos) const
{
    for (const engine::FactView &v : units_)
        if (unitsRect(v.key).contains(pos))
            return &v;
    return nullptr;
}

QString MasteryView::reviewText(const engine::FactView &v) const
{
    // Being due outranks any date; an invalid next date gives no text.
    if (v.due)
        return QStringLiteral("该复习了。");
    if (!v.nextReview.isValid())
        return QString();
    return QStringLiteral("下次复习：%1。").arg(v.nextReview.toString(QStringLiteral("yyyy-MM-dd")));
}

QRect MasteryView::cellRect(const Fact &fact) const
{
    if (fact.operands.size() != 2)
        return {};
    const int a = fact.operands[0], b = fact.operands[1];
    switch (fact.kind) {
    case 3: {
        // Smaller factor across and larger down, so a×b and b×a share one cell. For example, 3×7
        // and 7×3 both land at x = 16 + 2 × 42 = 100, y = 44 + 6 × 28 = 212.
        if (history::staircaseIndex(a, b) < 0)
            return {};
        const int col = std::min(a, b), row = std::max(a, b);
        return {kStairLeft + (col - 1) * (kStairW + kStairGap), kTop + (row - 1) * (kStairH + kStairGap), kStairW, kStairH};
    }
    case 1:
        if (history::additionIndex(a, b) < 0)
            return {};
        // Grids put the first operand down and the second across. The index checks give facts
        // outside each chart an empty rect.
        return {kAddLeft + b * kGridStep, kGridTop + a * kGridStep, kGridCell, kGridCell};
    case 2:
        if (history::subtractionIndex(a, b) < 0)
            return {};
        return {kSubLeft + b * kGridStep, kGridTop + a * kGridStep, kGridCell, kGridCell};
    default:
        return {};
    }
}

QColor MasteryView::colour(Mastery state)
{
    switch (state) {
    case Mastery::NotAsked: return QColor(0xe6, 0xe6, 0xe6);
    case Mastery::Quick: return QColor(0x6c, 0xc0, 0x6c);
    case Mastery::Slow: return QColor(0xf2, 0xc2, 0x5c);
    case Mastery::Missed: return QColor(0xe2, 0x6a, 0x62);
    }
    return Qt::white;
}

QString MasteryView::stateName(Mastery state)
{
    switch (state) {
    case Mastery::NotAsked: return QStringLiteral("还没练过");
    case Mastery::Quick: return QStringLiteral("又对又快");
    case Mastery::Slow: return QStringLiteral("对了但慢");
    case Mastery::Missed: return QStringLiteral("最近错过");
    }
    return {};
}

QString MasteryView::describe(const FactRecord &r)
{
    QString name = history::factText(r.fact);
    // Staircase facts with two different factors also name their swap, since both share the cell.
    if (r.fact.kind == 3 && r.fact.operands.size() == 2 && r.fact.operands[0] != r.fact.operands[1])
        name += QStringLiteral("（也算 %1）").arg(history::factText(Fact{3, {r.fact.operands[1], r.fact.operands[0]}}));
    if (r.state == Mastery::NotAsked)
        return name + QStringLiteral("：还没练过。");
    QStringList parts;
    parts << QStringLiteral("答了 %1 次，对 %2 次，错 %3 次").arg(r.asked).arg(r.right).arg(r.missed);
    parts << QStringLiteral("最后一次在 %1").arg(r.lastAsked.toString(QStringLiteral("yyyy-MM-dd")));
    if (r.recentSeconds)
        parts << QStringLiteral("最近答对用时约 %1 秒").arg(*r.recentSeconds, 0, 'f', 1);
    QStringList recent;
    for (history::Outcome o : r.recent)
        recent << outcomeWord(o);
    parts << QStringLiteral("最近几次：%1").arg(recent.join(QStringLiteral("、")));
    return QStringLiteral("%1（%2）：%3。").arg(name, stateName(r.state), parts.join(QStringLiteral("；")));
}

const FactRecord *MasteryView::recordAt(const QPoint &pos) const
{
    // The first match wins. The three charts lie in separate horizontal bands of the widget, so a
    // point falls in at most one chart.
    for (const auto *list : {&grid_.staircase, &grid_.addition, &grid_.subtraction})
        for (const FactRecord &r : *list)
            if (cellRect(r.fact).contains(pos))
                return &r;
    return nullptr;
}

void MasteryView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // Units panels are tested first. A click there selects a units key and emits nothing.
    if (const engine::FactView *v = unitsAt(pos)) {
        selected_.reset();
        selectedUnits_ = v->key;
        recordText_ = unitsText(*v) + reviewText(*v);
        update();
        return;
    }
    const FactRecord *r = recordAt(pos);
    // A click outside every cell keeps the current selection and text.
    if (!r)
        return;
    selected_ = r->fact;
    selectedUnits_.reset();
    recordText_ = describe(*r);
    if (const engine::FactView *v = viewOf(r->fact))
        recordText_ += reviewText(*v);
    update();
    emit factClicked(*r);
}

void MasteryView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = palette().color(QPalette::Text);
    // Titles a little larger; cell and axis labels at three quarters of the widget font.
    const QFont title = scaled(font(), 1.05);
    const QFont small = scaled(font(), 0.75);

    p.setPen(ink);
    p.setFont(title);
    p.drawText(QRect(kStairLeft, kMargin, 9 * (kStairW + kStairGap), kTitleH - 6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("乘法口诀"));
    p.drawText(QRect(kAddLeft - kAxis, kMargin, kGridSide + kAxis, kTitleH - 6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("20以内加法（行 + 列）"));
    p.drawText(QRect(kSubLeft - kAxis, kMargin, kGridSide + kAxis, kTitleH - 6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("20以内减法（行 − 列）"));

    const auto fill = [&](const FactRecord &r) {
        const QRect c = cellRect(r.fact);
        p.fillRect(c, colour(r.state));
        return c;
    };
    p.setFont(small);
    for (const FactRecord &r : grid_.staircase) {
        const QRect c = fill(r);
        p.setPen(QColor(0x22, 0x22, 0x22));
        // Spaces are dropped so the label fits the 40 px stair cell.
        p.drawText(c, Qt::AlignCenter, history::factText(r.fact).remove(QLatin1Char(' ')));
    }
    for (const FactRecord &r : grid_.addition)
        fill(r);
    for (const FactRecord &r : grid_.subtraction)
        fill(r);
    // Due facts: a dot in the cell's corner, over its colour.
    for (const auto *list : {&grid_.staircase, &grid_.addition, &grid_.subtraction})
        for (const FactRecord &r : *list)
            if (isDue(r.fact))
                p.fillRect(dotRect(cellRect(r.fact)), dueColour());

    const QList<UnitsPanel> panels = unitsPanels();
    for (int i = 0; i < panels.size(); ++i) {
        const int left = kMargin + kAxis + i * kUnitsW;
        const int top = kLegendTop + kUnitsTitleH + kAxis / 2;
        const bool sums = panels[i].group == engine::FactGroup::Sums;
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRect(left - kAxis, kLegendTop, kUnitsW, kUnitsTitleH - 4), Qt::AlignLeft | Qt::AlignVCenter,
                   !sums                ? QStringLiteral("两位数乘法的个位")
                   : panels[i].carries ? QStringLiteral("个位（进位或退位）")
                                       : QStringLiteral("个位（不进位不退位）"));
        p.setFont(small);
        for (int v = 0; v <= 9; ++v) {
            p.drawText(QRect(left + v * kUnitsStep, top - kAxis / 2 - 1, kUnitsCell, kAxis / 2),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(v));
            p.drawText(QRect(left - kAxis, top + v * kUnitsStep, kAxis - 3, kUnitsCell),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
            // w starts at v, so only the upper triangle is laid out, matching unitsRect. Known
            // facts are painted over it afterwards.
            for (int w = v; w <= 9; ++w)
                p.fillRect(QRect(left + w * kUnitsStep, top + v * kUnitsStep, kUnitsCell, kUnitsCell),
                           colour(Mastery::NotAsked));
        }
    }
    for (const engine::FactView &v : std::as_const(units_)) {
        const QRect c = unitsRect(v.key);
        p.fillRect(c, colour(unitsState(v)));
        if (v.due)
            p.fillRect(dotRect(c), dueColour());
    }

    // The numbers along the grids, every fifth.
    p.setPen(ink);
    for (const int left : {kAddLeft, kSubLeft}) {
        // Every fifth value, 0, 5, 10, 15 and 20, along the top and down the side of each grid.
        for (int v = 0; v <= kWithin; v += 5) {
            p.drawText(QRect(left + v * kGridStep - 8, kGridTop - kAxis / 2 - 2, kGridCell + 16, kAxis / 2),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(v));
            p.drawText(QRect(left - kAxis, kGridTop + v * kGridStep - 4, kAxis - 3, kGridCell + 8),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
        }
    }

    // Drawn after everything else, so the frame sits on top of cells and dots.
    if (selected_ || selectedUnits_) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect((selected_ ? cellRect(*selected_) : unitsRect(*selectedUnits_)).adjusted(-1, -1, 1, 1));
    }

    // The legend.
    const int kLegendTop = legendTop(), kRecordTop = recordTop();
    int x = kMargin;
    p.setFont(font());
    for (Mastery m : {Mastery::NotAsked, Mastery::Quick, Mastery::Slow, Mastery::Missed}) {
        p.fillRect(QRect(x, kLegendTop + 4, 14, 14), colour(m));
        const QString name = stateName(m);
        const int w = p.fontMetrics().horizontalAdvance(name);
        p.setPen(ink);
        p.drawText(QRect(x + 20, kLegendTop, w + 4, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += 20 + w + 24;
    }
    // The due entry appears only once a schedule is known, since the due dots come only from it.
    if (!schedule_.isEmpty()) {
        const QString name = QStringLiteral("该复习了");
        const int w = p.fontMetrics().horizontalAdvance(name);
        p.fillRect(QRect(x, kLegendTop + 4, 14, 14), colour(Mastery::NotAsked));
        p.fillRect(dotRect(QRect(x, kLegendTop + 4, 14, 14)), dueColour());
        p.drawText(QRect(x + 20, kLegendTop, w + 4, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += 20 + w + 24;
    }
    // kQuickMs is shown in whole seconds.
    p.drawText(QRect(x, kLegendTop, kWidth - x - kMargin, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("（快：%1 秒以内）").arg(history::kQuickMs / 1000));

    // The reading message outranks any earlier record text and shows until setGrid clears the
    // flag.
    p.drawText(QRect(kMargin, kRecordTop, width() - 2 * kMargin, kRecordH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               reading_                ? QStringLiteral("正在读取答题记录……")
               : recordText_.isEmpty() ? QStringLiteral("点一下格子，看这道题的记录。")
                                       : recordText_);
}

QFuture<MasteryRead> readMastery(const QString &dataRoot, std::optional<int> child, const QDateTime &now)
{
    const QString path = history::historyPath(dataRoot);
    // With no history file, the result is ready at once and built from empty lists.
    if (!QFileInfo::exists(path))
        return QtFuture::makeReadyFuture(MasteryRead{history::makeMastery({}), fluencyFigures({}, child, now)});
    // Read only: the game's own store is the one that changes the file.
    return platform::runInBackground([path, child, now] {
        const auto entries = history::Store::readEntries(path);
        QList<history::Brief> answers;
        if (entries) {
            answers.reserve(entries->size());
            // When a child is given, only that child's answers feed the grid. fluencyFigures gets
            // every entry, with the child passed along. A failed read gives the same empty
            // figures.
            for (const history::Entry &e : *entries)
                if (!child || e.child == *child)
                    answers << history::briefOf(e);
        }
        return MasteryRead{history::makeMastery(answers),
                           fluencyFigures(entries ? entries.value : QList<history::Entry>{}, child, now)};
    });
}

MasteryView *openMasteryWindow(const QString &dataRoot, QWidget *parent, std::optional<int> child,
                               const QDateTime &now)
{
    // Starts from an empty grid so the window can show at once. Because view is the continuation's
    // context, the result is delivered on view's thread and dropped if view is destroyed first.
    auto *view = new MasteryView(history::makeMastery({}), parent);
    view->setObjectName(QStringLiteral("masteryWindow"));
    makeWindow(view, QStringLiteral("掌握情况"));
    view->setReading(true);
    readMastery(dataRoot, child, now).then(view, [view](const MasteryRead &r) {
        // Schedule before grid: setGrid's refresh of a selected record looks up its review text in
        // the schedule.
        view->setSchedule(r.fluency.facts);
        view->setGrid(r.grid);
        // Grows only, to fit any units panels the schedule added.
        view->resize(view->sizeHint().expandedTo(view->size()));
    });
    return showOwned(view);
}

} // namespace sumwick::parents
