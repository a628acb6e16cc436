#include "sumwick/parents/corner.h"
#include "sumwick/parents/family.h"
#include "sumwick/parents/filetypes.h"
#include "sumwick/parents/soundswitches.h"

#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/practicesetdialog.h"
#include "sumwick/parents/worksheetdialog.h"

#include "sumwick/storage/datafiles.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QBuffer>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>

namespace sumwick::parents {

namespace {

const QString cornerTitle = QStringLiteral("家长园地");
const QString none = QStringLiteral("—");

const QColor rightColour(0x3B, 0xA5, 0x5C);
const QColor wrongColour(0xE0, 0x50, 0x3A);
const QColor timeoutColour(0xF0, 0xA0, 0x20);

// Whole percent, but never 100% while one answer was missed, nor 0% with one right.
QString share(int right, int answered) {
    if (answered <= 0)
        return none;
    int p = qRound(100.0 * right / answered);
    if (p == 100 && right < answered)
        p = 99;
    if (p == 0 && right > 0)
        p = 1;
    return QString::number(p) + QLatin1Char('%');
}

QString seconds(const std::optional<double> &s) {
    return s ? QString::number(*s, 'f', 1) + QStringLiteral(" 秒") : none;
}

QString dayText(const QDate &d, const QDate &today) {
    if (!d.isValid())
        return none;
    const QString md = QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
    return d.year() == today.year() ? md : QStringLiteral("%1年").arg(d.year()) + md;
}

QString fullDayText(const QDate &d) {
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

const QString kindNames[4] = {QStringLiteral("加法 ＋"), QStringLiteral("减法 －"),
                              QStringLiteral("乘法 ×"), QStringLiteral("除法 ÷")};

struct Row {
    QString name;
    QStringList cells;
};

QList<Row> periodRows(const history::Report &r) {
    const auto row = [](const QString &name, const history::Totals &t) {
        return Row{name,
                   {QString::number(t.answered), share(t.right, t.answered),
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
            {QString::number(f.answered), share(f.right, f.answered), seconds(f.medianSeconds)}};
    }
    return rows;
}
const QStringList kindHeader{QStringLiteral("答题数"), QStringLiteral("答对比例"), timeHeader};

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

const QString cannotRead = QStringLiteral("答题记录暂时无法读取。");

// Figures that stand for nothing read: a dash in every cell, never a zero.
QList<Row> dashRows(const QStringList &names, int cells) {
    QList<Row> rows;
    for (const QString &n : names)
        rows << Row{n, QStringList(cells, none)};
    return rows;
}

QString starsText(const QString &dataRoot, int child) {
    const QString counter = storage::readCounter(storage::DataPaths{dataRoot, child}.mylevel());
    return QStringLiteral("孩子现有星星：%1 颗（奖励页上的数字，清除答题记录不会减少）").arg(counter);
}

QString practiceText(const history::Report &r, bool on) {
    return on ? QStringLiteral("正在练习的错题：%1 道　本周学会：%2 道")
                    .arg(r.practising)
                    .arg(r.learntThisWeek)
              : QStringLiteral("待练习的错题：%1 道　本周学会：%2 道（错题重练未开启）")
                    .arg(r.practising)
                    .arg(r.learntThisWeek);
}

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
    t->clearSpans();
    t->setRowCount(std::max(1, static_cast<int>(rows.size())));
    t->clearContents();
    const auto put = [t](int row, int col, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        t->setItem(row, col, item);
    };
    if (rows.isEmpty()) {
        put(0, 0, empty);
        t->setSpan(0, 0, 1, t->columnCount());
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        put(i, 0, rows[i].name);
        for (int c = 0; c < rows[i].cells.size(); ++c)
            put(i, c + 1, rows[i].cells[c]);
    }
}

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

QString fileDate(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The program's font falls back on the carried Chinese face, which is bold. Tables and
// reports read better in a regular Chinese face, where the desktop has one; the carried
// face stays the last resort.
QFont readingFont(qreal scale = 1.0) {
    QFont f = QApplication::font();
    const QString carried = QStringLiteral("Sumwick CJK");
    QStringList families = f.families();
    if (families.isEmpty())
        families << f.family();
    families.removeAll(carried);
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC")
             << QStringLiteral("Microsoft YaHei") << QStringLiteral("PingFang SC") << carried;
    f.setFamilies(families);
    if (scale != 1.0 && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------- env

CornerEnv CornerEnv::system(const QString &dataRoot) {
    CornerEnv env;
    env.dataRoot = dataRoot;
    env.today = [] { return QDate::currentDate(); };
    env.saveFileName = [](QWidget *parent, const QString &title, const QString &suggested,
                          const QString &filter) {
        QFileDialog dialog(parent, title,
                           QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(suggested),
                           filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setIconProvider(chineseFileTypes());
        dialog.setFont(readingFont());
        dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
        // Qt's own dialog speaks English without a translation installed; the platform's
        // dialogs, where there are any, speak the desktop's language anyway.
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存位置："));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    env.confirm = [](QWidget *parent, const QString &title, const QString &text,
                     const QString &yes) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        box.setFont(readingFont());
        QPushButton *ok = box.addButton(yes, QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == ok;
    };
    env.message = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box.setFont(readingFont());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    };
    return env;
}

// ---------------------------------------------------------------------------- gate

Gate::Gate(QWidget *parent)
    : Gate(QRandomGenerator::global()->bounded(6, 10), QRandomGenerator::global()->bounded(6, 10),
           parent) {}

Gate::Gate(int a, int b, QWidget *parent) : QDialog(parent), a_(a), b_(b) {
    setFont(readingFont());
    setWindowTitle(cornerTitle);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("家长园地请家长来打开。请回答下面的问题："), this));
    question_ = new QLabel(question(), this);
    QFont big = question_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    question_->setFont(big);
    question_->setAlignment(Qt::AlignCenter);
    layout->addWidget(question_);
    answer_ = new QLineEdit(this);
    answer_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,2}")), this));
    answer_->setAlignment(Qt::AlignCenter);
    answer_->setFont(big);
    layout->addWidget(answer_);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &Gate::check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    answer_->setFocus();
}

QString Gate::question() const {
    return QStringLiteral("%1 × %2 = ?").arg(a_).arg(b_);
}

void Gate::check() {
    bool ok = false;
    const int typed = answer_->text().toInt(&ok);
    if (ok && typed == a_ * b_)
        accept();
    else
        reject();
}

// ---------------------------------------------------------------------------- chart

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

// ---------------------------------------------------------------------------- report page

QString reportHtml(const history::Report &r, const QDate &today, bool practiceOn,
                   const QString &chartImage, const QString &childName) {
    // One A4 page whatever the history holds: the two small tables side by side.
    QString h = QStringLiteral("<html><body>");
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
    h += QStringLiteral("<h2>错题重练</h2><p>") + practiceText(r, practiceOn).toHtmlEscaped() +
         QStringLiteral("</p>");
    return h + QStringLiteral("</body></html>");
}

// ---------------------------------------------------------------------------- corner

QFuture<ReportRead> readReportAhead(const CornerEnv &env, std::optional<int> child) {
    const QString path = history::historyPath(env.dataRoot);
    const QDate today = env.today ? env.today() : QDate::currentDate();
    // With a family, the figures are one child's: the one chosen, or the one at the game.
    if (!child && storage::readChildren(env.dataRoot).size() >= 2)
        child = env.child;
    return QtConcurrent::run(
        [path, today, child] { return history::Store::readReport(path, today, child); });
}

Corner::Corner(CornerEnv env, QWidget *parent, QFuture<ReportRead> ahead)
    : QWidget(parent), env_(std::move(env)) {
    if (!env_.today)
        env_.today = [] { return QDate::currentDate(); };
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Sumwick 家长园地"));
    setFont(readingFont());
    family_ = storage::readChildren(env_.dataRoot);
    shown_ = isFamily() ? env_.child : 1;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);

    // The page's rows, top to bottom.
    int row = 0;
    title_ = new QLabel(page);
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title_->setFont(big);
    grid->addWidget(title_, row, 0, 1, 2);
    grid_ = grid;
    fillChildBox();
    ++row;
    notice_ = new QLabel(page);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->setStyleSheet(QStringLiteral("color: #B03020; font-weight: bold;"));
    notice_->hide();
    grid->addWidget(notice_, row++, 0, 1, 2);

    const auto box = [page](const QString &title, QWidget *content) {
        auto *g = new QGroupBox(title, page);
        auto *l = new QVBoxLayout(g);
        l->setContentsMargins(8, 6, 8, 8);
        l->addWidget(content);
        return g;
    };
    periods_ = makeTable(QStringLiteral("时间"), periodHeader, 3, page);
    periods_->setObjectName(QStringLiteral("periods"));
    stars_ = new QLabel(page);
    stars_->setObjectName(QStringLiteral("stars"));
    stars_->setWordWrap(true);
    {
        auto *summary = new QWidget(page);
        auto *sl = new QVBoxLayout(summary);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->addWidget(periods_);
        sl->addWidget(stars_);
        grid->addWidget(box(QStringLiteral("答题记录概况"), summary), row, 0);
    }
    kinds_ = makeTable(QStringLiteral("题型"), kindHeader, 4, page);
    kinds_->setObjectName(QStringLiteral("kinds"));
    grid->addWidget(box(QStringLiteral("各类题目"), kinds_), row++, 1);

    chartView_ = new QChartView(page);
    chartView_->setObjectName(QStringLiteral("days"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumSize(520, 300);
    grid->addWidget(chartView_, row, 0);
    grid->setRowStretch(row, 1);

    missed_ = makeTable(QStringLiteral("题目"), missedHeader, 10, page);
    missed_->setObjectName(QStringLiteral("missed"));
    grid->addWidget(box(QStringLiteral("最常答错的题目"), missed_), row++, 1);

    // The parents' switches, one group box each, stacked in the left column; further
    // switches go into this column as boxes of their own.
    auto *switches = new QVBoxLayout;
    switches->setSpacing(10);
    grid->addLayout(switches, row, 0);

    auto *practiceBox = new QGroupBox(QStringLiteral("错题重练"), page);
    auto *pl = new QVBoxLayout(practiceBox);
    practice_ = new QCheckBox(QStringLiteral("开启错题重练"), practiceBox);
    practice_->setObjectName(QStringLiteral("practice"));
    pl->addWidget(practice_);
    auto *explain = new QLabel(QStringLiteral("开启后，答错或超时的题目会在同类题目中再出现："
                                              "先隔两道题，答对后隔五道题，连续答对两次就算学会。"),
                               practiceBox);
    explain->setWordWrap(true);
    pl->addWidget(explain);
    practising_ = new QLabel(practiceBox);
    practising_->setObjectName(QStringLiteral("practising"));
    practising_->setWordWrap(true);
    pl->addWidget(practising_);
    pl->addStretch(1);
    switches->addWidget(practiceBox);

    auto *actions = new QGroupBox(QStringLiteral("答题记录"), page);
    auto *al = new QGridLayout(actions);
    const auto button = [this, actions, al](const QString &text, const QString &name, int at) {
        auto *b = new QPushButton(text, actions);
        b->setObjectName(name);
        al->addWidget(b, at / 2, at % 2);
        actions_ << b;
        return b;
    };
    connect(button(QStringLiteral("导出 CSV 表格…"), QStringLiteral("exportCsv"), 0),
            &QPushButton::clicked, this, &Corner::exportCsv);
    connect(button(QStringLiteral("导出 PDF 报告…"), QStringLiteral("exportPdf"), 1),
            &QPushButton::clicked, this, &Corner::exportPdf);
    connect(button(QStringLiteral("清除答题记录…"), QStringLiteral("clear"), 2),
            &QPushButton::clicked, this, &Corner::clearHistory);
    connect(button(QStringLiteral("刷新"), QStringLiteral("refresh"), 3), &QPushButton::clicked,
            this, &Corner::refresh);
    connect(button(QStringLiteral("掌握情况…"), QStringLiteral("mastery"), 4), &QPushButton::clicked, this,
            [this] {
                openMasteryWindow(env_.dataRoot, this,
                                  isFamily() ? std::optional(shown_) : std::nullopt);
            });
    connect(button(QStringLiteral("口算题卡…"), QStringLiteral("worksheets"), 5), &QPushButton::clicked, this,
            [this] {
                CornerEnv env = env_;
                env.child = shown_;
                openWorksheetDialog(env, this);
            });
    connect(button(QStringLiteral("练习单…"), QStringLiteral("practiceSet"), 7), &QPushButton::clicked, this,
            [this] {
                // The set of the child whose figures are shown.
                CornerEnv env = env_;
                env.child = shown_;
                openPracticeSetDialog(env, this);
            });
    connect(button(QStringLiteral("孩子们…"), QStringLiteral("family"), 6), &QPushButton::clicked,
            this, [this] {
                auto *page = new FamilyPage(FamilyEnv::system(env_, env_.child), this);
                // A child added, renamed or removed there shows in the choice and figures here.
                connect(page, &FamilyPage::changed, this, &Corner::familyChanged);
                page->setAttribute(Qt::WA_DeleteOnClose);
                page->show();
            });
    status_ = new QLabel(actions);
    status_->setWordWrap(true);
    al->addWidget(status_, 4, 0, 1, 2);
    al->setRowStretch(5, 1);
    grid->addWidget(actions, row++, 1);
    sound_ = new SoundSwitches(history::parentsPath(env_.dataRoot, shown_),
                               [this](const QString &t) { env_.message(this, cornerTitle, t); },
                               page);
    grid->addWidget(sound_, row++, 0);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    practice_->setChecked(
        history::readPracticeSwitch(history::parentsPath(env_.dataRoot, shown_)));
    connect(practice_, &QCheckBox::toggled, this, &Corner::setPractice);

    // All of it without scrolling where the screen is large enough.
    const QSize want = page->sizeHint().expandedTo(page->minimumSizeHint());
    QSize size(std::max(1000, want.width()), want.height() + 16);
    if (const QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() * 0.95);
    resize(size);
    today_ = env_.today();
    showReport(history::Report{}); // the empty page until the figures are in
    figuresShown_ = false;
    status_->setText(QStringLiteral("正在读取答题记录…"));
    read(ahead.isValid() ? ahead : readReportAhead(env_, isFamily() ? std::optional(shown_) : std::nullopt), [this](const ReportRead &r) {
        showRead(r);
        if (r.ok())
            status_->clear();
    });
}

Corner::~Corner() = default;

QString Corner::status() const {
    return status_->text();
}

QString Corner::notice() const {
    return notice_->isHidden() ? QString() : notice_->text();
}

history::Store *Corner::store() {
    if (env_.store)
        return env_.store();
    if (!ownStore_)
        ownStore_ = std::make_unique<history::Store>(history::historyPath(env_.dataRoot));
    return ownStore_.get();
}

void Corner::read(QFuture<ReportRead> future, std::function<void(const ReportRead &)> then) {
    ++busy_;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(false);
    // Runs on this window's thread once the worker is done, never after the corner closed.
    future.then(this, [this, then = std::move(then)](const ReportRead &r) {
        then(r);
        done();
    });
}

void Corner::done() {
    if (--busy_ > 0)
        return;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(true);
    emit settled();
}

void Corner::fillChildBox() {
    if (!isFamily()) {
        if (childBox_)
            childBox_->hide();
        return;
    }
    if (!childBox_) {
        childBox_ = new QComboBox(title_->parentWidget());
        childBox_->setObjectName(QStringLiteral("child"));
        connect(childBox_, &QComboBox::activated, this,
                [this](int index) { showChild(childBox_->itemData(index).toInt()); });
        // The title keeps the first row's left part; the choice stands at its right.
        grid_->removeWidget(title_);
        grid_->addWidget(title_, 0, 0);
        grid_->addWidget(childBox_, 0, 1, Qt::AlignRight);
    }
    childBox_->clear();
    for (const storage::Child &c : family_)
        childBox_->addItem(c.name, c.number);
    childBox_->setCurrentIndex(std::max(0, childBox_->findData(shown_)));
    childBox_->show();
}

void Corner::familyChanged() {
    family_ = storage::readChildren(env_.dataRoot);
    bool kept = false;
    for (const storage::Child &c : family_)
        kept = kept || c.number == shown_;
    fillChildBox();
    if (kept) {
        refresh();
    } else {
        // The child shown has left the family: the first child's figures take its place.
        shown_ = -1;
        showChild(1);
    }
}

QString Corner::shownName() const {
    for (const storage::Child &c : family_)
        if (c.number == shown_)
            return c.name;
    return storage::defaultChildName(shown_);
}

void Corner::showChild(int number) {
    if (number == shown_ || (!isFamily() && number != 1))
        return;
    shown_ = number;
    if (childBox_)
        childBox_->setCurrentIndex(std::max(0, childBox_->findData(number)));
    {
        const QSignalBlocker block(practice_);
        practice_->setChecked(
            history::readPracticeSwitch(history::parentsPath(env_.dataRoot, shown_)));
    }
    sound_->setParentsFile(history::parentsPath(env_.dataRoot, shown_));
    status_->clear();
    refresh();
}

void Corner::refresh() {
    today_ = env_.today();
    status_->setText(QStringLiteral("正在读取答题记录…"));
    read(readReportAhead(env_, isFamily() ? std::optional(shown_) : std::nullopt), [this](const ReportRead &r) {
        showRead(r);
        if (r.ok())
            status_->clear();
    });
}

void Corner::showRead(const ReportRead &r) {
    if (r.ok()) {
        // Where a damaged file went stays said while the corner is open: the figures now
        // are those of the new file.
        notice_->setText(moved_);
        notice_->setHidden(moved_.isEmpty());
        showReport(r.value);
        return;
    }
    showUnreadable(r);
}

void Corner::showUnreadable(const ReportRead &r) {
    report_ = {};
    figuresShown_ = false;
    stars_->setText(starsText(env_.dataRoot, shown_));
    fill(periods_, dashRows({QStringLiteral("今天"), QStringLiteral("最近 7 天"),
                             QStringLiteral("全部记录")},
                            int(periodHeader.size())));
    fill(kinds_, dashRows({kindNames[0], kindNames[1], kindNames[2], kindNames[3]},
                          int(kindHeader.size())));
    fill(missed_, {}, cannotRead);
    QChart *old = chartView_->chart();
    chartView_->setChart(makeDaysChart({}));
    delete old;
    practising_->setText(QStringLiteral("正在练习的错题：— 道"));
    QString text = cannotRead;
    if (r.state == history::ReadState::Damaged) {
        // The window's store keeps the damaged file under a new name and starts a new one;
        // the parent learns where it went.
        history::Store *s = store();
        const QString aside = s ? s->moveAsideDamaged() : QString();
        if (!aside.isEmpty())
            text = moved_ = QStringLiteral("答题记录文件已损坏，无法读取。损坏的文件已保存为 %1，"
                                           "之后的答题会记在新的文件里。")
                                .arg(QDir::toNativeSeparators(aside));
        else
            text = QStringLiteral("答题记录文件已损坏，无法读取。");
    }
    notice_->setText(text);
    if (notice_->isHidden()) {
        notice_->show();
        // The line is added above the figures: the window grows by it where the screen
        // has room, rather than pushing the buttons out of sight.
        const int more = notice_->heightForWidth(notice_->width()) + 10;
        const QScreen *s = screen();
        const int most = s ? int(s->availableGeometry().height() * 0.95) : height() + more;
        resize(width(), std::min(most, height() + std::max(more, 0)));
    }
    status_->setText(cannotRead);
}

void Corner::showReport(const history::Report &r) {
    report_ = r;
    figuresShown_ = true;
    title_->setText(QStringLiteral("家长园地　") + fullDayText(today_) +
                    (isFamily() ? QStringLiteral("　") + shownName() : QString()));
    stars_->setText(starsText(env_.dataRoot, shown_));
    fill(periods_, periodRows(r));
    fill(kinds_, kindRows(r));
    fill(missed_, missedRows(r, today_), noMisses);

    QChart *old = chartView_->chart();
    chartView_->setChart(makeDaysChart(r.days));
    delete old;
    practising_->setText(practiceText(r, practice_->isChecked()));
}

void Corner::exportCsv() {
    const QString path = env_.saveFileName(this, QStringLiteral("导出答题记录"),
                                           QStringLiteral("答题记录-%1.csv").arg(fileDate(today_)),
                                           QStringLiteral("CSV 表格 (*.csv)"));
    if (path.isEmpty())
        return;
    struct Written {
        history::ReadState state = history::ReadState::Failed;
        qsizetype rows = 0;
        bool stored = false;
    };
    // Read, made and stored on a worker: a long history never holds the window.
    const QString db = history::historyPath(env_.dataRoot);
    // A family's CSV is the chosen child's rows, each named.
    std::optional<QMap<int, QString>> names;
    if (isFamily()) {
        names.emplace();
        for (const storage::Child &c : family_)
            names->insert(c.number, c.name);
    }
    const int child = shown_;
    ++busy_;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(false);
    status_->setText(QStringLiteral("正在导出…"));
    QtConcurrent::run([db, path, names, child] {
        Written w;
        const auto entries = history::Store::readEntries(db);
        w.state = entries.state;
        if (!entries)
            return w; // a cut table would pass for the whole history
        const QList<history::Entry> rows =
            names ? history::entriesOfChild(*entries, child) : *entries;
        w.rows = rows.size();
        w.stored = storage::replaceFile(path, names ? history::csv(rows, *names)
                                                    : history::csv(rows));
        return w;
    }).then(this, [this](const Written &w) {
        if (w.state != history::ReadState::Read && w.state != history::ReadState::NoFile) {
            showUnreadable(ReportRead{w.state, {}, {}});
            env_.message(this, cornerTitle, QStringLiteral("答题记录暂时无法读取，没有导出。"));
            status_->setText(QStringLiteral("答题记录暂时无法读取，没有导出。"));
        } else if (!w.stored) {
            env_.message(this, cornerTitle,
                         QStringLiteral("无法写入这个文件，请换一个位置再试。"));
            status_->setText(QStringLiteral("导出没有成功。"));
        } else {
            status_->setText(QStringLiteral("已导出 %1 条记录。").arg(w.rows));
        }
        done();
    });
}

void Corner::exportPdf() {
    const QString path = env_.saveFileName(this, QStringLiteral("导出学习报告"),
                                           QStringLiteral("学习报告-%1.pdf").arg(fileDate(today_)),
                                           QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // The figures as they are now, read like the CSV's rows; the page shows them too.
    today_ = env_.today();
    status_->setText(QStringLiteral("正在导出…"));
    read(readReportAhead(env_, isFamily() ? std::optional(shown_) : std::nullopt), [this, path](const ReportRead &r) {
        showRead(r);
        if (!r.ok()) {
            // Zeros on paper would read as a child who never practised.
            env_.message(this, cornerTitle, QStringLiteral("答题记录暂时无法读取，没有导出。"));
            status_->setText(QStringLiteral("答题记录暂时无法读取，没有导出。"));
            return;
        }
        // The mastery page is read on a worker too, then drawn as the corner draws it.
        ++busy_;
        readMastery(env_.dataRoot, isFamily() ? std::optional(shown_) : std::nullopt)
            .then(this, [this, path](const history::MasteryGrid &grid) {
                MasteryView view(grid);
                view.setFont(font());
                view.resize(view.sizeHint());
                writePdf(path, view.grab().toImage());
                done();
            });
    });
}

void Corner::writePdf(const QString &path, const QImage &mastery) {
    // The chart at the size the page shows it, drawn at three times the pixels so it stays
    // sharp on paper.
    const QSizeF chartSize(640, 280);
    QImage chartImage((chartSize * 3).toSize(), QImage::Format_RGB32);
    chartImage.fill(Qt::white);
    {
        QGraphicsScene scene;
        QChart *chart = makeDaysChart(report_.days);
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), chartSize));
        QPainter p(&chartImage);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(chartImage.rect()), QRectF(QPointF(0, 0), chartSize));
    }
    // The page is laid out, made and stored on a worker: only the chart, a scene of
    // widgets' kin, is drawn here.
    const QString html = reportHtml(report_, today_, practice_->isChecked(),
                                    QStringLiteral("sumwick-days.png"),
                                    isFamily() ? shownName() : QString());
    const QFont font = readingFont();
    ++busy_;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(false);
    QtConcurrent::run([path, html, font, chartImage, mastery] {
        // Made in memory, then stored in one step like every other file the program writes.
        QByteArray bytes;
        QBuffer f(&bytes);
        bool ok = f.open(QIODevice::WriteOnly);
        if (ok) {
            QPdfWriter pdf(&f);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            pdf.setTitle(QStringLiteral("Sumwick 学习报告"));
            pdf.setCreator(QStringLiteral("Sumwick"));
            // Laid out on the page itself at screen-like pixels, so the page looks the same
            // whatever the dpi of the screen the report was made on.
            pdf.setResolution(96);
            QTextDocument doc;
            doc.setDefaultFont(font);
            doc.documentLayout()->setPaintDevice(&pdf);
            const QSizeF page(pdf.width(), pdf.height());
            doc.setPageSize(page);
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("sumwick-days.png")),
                            chartImage);
            doc.setHtml(html);
            QPainter p(&pdf);
            for (int i = 0; i < doc.pageCount(); ++i) {
                if (i > 0)
                    pdf.newPage();
                p.save();
                p.translate(0, -i * page.height());
                doc.drawContents(&p, QRectF(QPointF(0, i * page.height()), page));
                p.restore();
            }
            if (!mastery.isNull()) {
                // 掌握情况 on a page of its own, as wide as the page allows.
                pdf.newPage();
                QFont heading = font;
                heading.setPixelSize(22);
                heading.setBold(true);
                p.setFont(heading);
                p.drawText(QRectF(0, 0, page.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("掌握情况"));
                const QSizeF room(page.width(), page.height() - 50);
                const QSizeF size = QSizeF(mastery.size()).scaled(room, Qt::KeepAspectRatio);
                p.drawImage(QRectF(QPointF(0, 50), size), mastery);
            }
            ok = p.end();
        }
        return ok && storage::replaceFile(path, bytes);
    }).then(this, [this](bool ok) {
        if (!ok) {
            env_.message(this, cornerTitle,
                         QStringLiteral("无法写入这个文件，请换一个位置再试。"));
            status_->setText(QStringLiteral("导出没有成功。"));
        } else {
            status_->setText(QStringLiteral("学习报告已导出。"));
        }
        done();
    });
}

void Corner::clearHistory() {
    const QString question =
        isFamily() ? QStringLiteral("确定要清除 %1 的全部答题记录吗？清除后不能恢复。\n"
                                    "%1 已经得到的星星不会改变。")
                         .arg(shownName())
                   : QStringLiteral("确定要清除全部答题记录吗？清除后不能恢复。\n"
                                    "孩子已经得到的星星不会改变。");
    if (!env_.confirm(this, QStringLiteral("清除答题记录"), question, QStringLiteral("清除")))
        return;
    history::Store *s = store();
    const bool ok =
        s && s->isOpen() && (isFamily() ? s->removeChild(shown_) : s->clear());
    if (!ok) {
        env_.message(this, cornerTitle, QStringLiteral("答题记录没能清除。"));
        refresh();
        status_->setText(QStringLiteral("答题记录没能清除。"));
        return;
    }
    // Said once the page shows the empty history.
    connect(
        this, &Corner::settled, this,
        [this] {
            if (figuresShown_)
                status_->setText(QStringLiteral("答题记录已清除。"));
        },
        Qt::SingleShotConnection);
    refresh();
}

void Corner::setPractice(bool on) {
    if (!history::writePracticeSwitch(history::parentsPath(env_.dataRoot, shown_), on)) {
        const QSignalBlocker block(practice_);
        practice_->setChecked(!on);
        env_.message(this, cornerTitle, QStringLiteral("设置没能保存，请稍后再试。"));
        status_->setText(QStringLiteral("设置没能保存。"));
        return;
    }
    practising_->setText(practiceText(report_, on));
    status_->setText(on ? QStringLiteral("错题重练已开启。") : QStringLiteral("错题重练已关闭。"));
}

// ---------------------------------------------------------------------------- doors

void openThroughGate(QWidget *gameWindow, CornerEnv env) {
    static QPointer<Corner> open;
    // Before the data folder is known there is no history to show.
    if (env.dataRoot.isEmpty())
        return;
    if (open) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *gate = new Gate(gameWindow);
    gate->setAttribute(Qt::WA_DeleteOnClose);
    // The child's question waits while a grown-up is on top of it.
    const QPointer<QWidget> game(gameWindow);
    const auto hold = [game](const char *slot) {
        // Only a game window that has the clock (a closing one is a plain widget by now).
        if (game && game->metaObject()->indexOfSlot(
                        QMetaObject::normalizedSignature(slot) + "()") >= 0)
            QMetaObject::invokeMethod(game, slot);
    };
    hold("holdQuestionClock");
    // The figures are read while the parent answers.
    QFuture<ReportRead> ahead = readReportAhead(env);
    QObject::connect(gate, &QDialog::finished, gate,
                     [gameWindow, env = std::move(env), ahead, hold](int result) {
                         if (result != QDialog::Accepted) {
                             hold("releaseQuestionClock");
                             return;
                         }
                         auto *corner = new Corner(env, gameWindow, ahead);
                         corner->setAttribute(Qt::WA_DeleteOnClose);
                         // Closing the game ends the program, corner and all.
                         corner->setAttribute(Qt::WA_QuitOnClose, false);
                         QObject::connect(corner, &QObject::destroyed, gameWindow,
                                          [hold] { hold("releaseQuestionClock"); });
                         open = corner;
                         corner->show();
                         corner->raise();
                         corner->activateWindow();
                     });
    gate->open();
}

} // namespace sumwick::parents
