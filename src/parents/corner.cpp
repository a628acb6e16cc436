/*
 * The parents' corner window: a scrolling page with a title and child choice, notice, school and
 * homework lines, report tables, a daily chart, switches and page buttons. Figures are read off
 * the window's thread by readReportAhead; read counts such reads in busy_ so the buttons stay
 * disabled until the last one lands, then emits settled. shown_ is the child whose figures,
 * switches and homework are shown; showChild and familyChanged move it and call refresh, which
 * rereads everything. A damaged history file is moved aside through the store, and where it went
 * stays in moved_ for the rest of the session.
 */
#include "sumwick/parents/corner.h"

#include "sumwick/parents/adaptiveswitch.h"
#include "sumwick/parents/dayschart.h"
#include "sumwick/parents/look.h"
#include "sumwick/parents/pages.h"
#include "sumwick/parents/missedfactsswitch.h"
#include "sumwick/parents/report.h"
#include "sumwick/parents/soundswitches.h"
#include "sumwick/platform/background.h"
#include "sumwick/platform/fonts.h"
#include "sumwick/storage/homeworkfile.h"
#include "sumwick/school/roster.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sumwick::parents {

namespace {

// A child of the class roster, named as the PC's copy of the roster names them.
storage::Child classChild(const QString &dataRoot, int number) {
    // The default child (number, default name, picture 1) stands unless the cached roster opens,
    // parses and holds an entry whose id plus classChildBase equals number.
    storage::Child child{number, storage::defaultChildName(number), 1};
    QFile file(school::cachePath(dataRoot));
    QList<school::RosterChild> roster;
    QList<school::Assignment> assignments;
    if (file.open(QIODevice::ReadOnly) && school::readCache(file.readAll(), &roster, &assignments))
        for (const school::RosterChild &c : roster)
            if (storage::classChildBase + c.id == number)
                child = {number, c.givenName, c.picture};
    return child;
}

} // namespace

// Only copies of the path, date and child go to the worker, so the background read never touches
// env.
QFuture<ReportRead> readReportAhead(const CornerEnv &env, std::optional<int> child) {
    const QString path = history::historyPath(env.dataRoot);
    const QDate today = env.today();
    // With a family, the figures are one child's: the one chosen, or the one at the game.
    if (!child && storage::readChildren(env.dataRoot).size() >= 2)
        child = env.child;
    return platform::runInBackground([path, today, child] { return history::Store::readReport(path, today, child); });
}

Corner::Corner(CornerEnv env, QWidget *parent, QFuture<ReportRead> ahead)
    : QWidget(parent), env_(rememberSaveFolder(std::move(env))) {
    makeWindow(this, QStringLiteral("Sumwick 家长园地"));
    setFont(readingFont());
    // Numbers above classChildBase are roster children: the family is that one child, and
    // classChild_ makes familyChanged ignore the family file.
    if (env_.child > storage::classChildBase) {
        family_ = {classChild(env_.dataRoot, env_.child)};
        classChild_ = true;
    } else {
        family_ = storage::readChildren(env_.dataRoot);
    }
    // In a family the corner opens on the child at the game; otherwise it always shows child 1.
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
    // grid_ must be set before fillChildBox, which moves the title within it when it adds the
    // child choice on row 0.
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
    school_ = new QLabel(page);
    school_->setObjectName(QStringLiteral("school"));
    school_->setWordWrap(true);
    school_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    school_->hide();
    grid->addWidget(school_, row++, 0, 1, 2);
    homework_ = new QLabel(page);
    homework_->setObjectName(QStringLiteral("homework"));
    homework_->setWordWrap(true);
    homework_->setFont(platform::desktopFont(platform::Carried::Names));
    homework_->hide();
    grid->addWidget(homework_, row++, 0, 1, 2);

    const auto box = [page](const QString &title, QWidget *content) {
        auto *g = new QGroupBox(title, page);
        auto *l = new QVBoxLayout(g);
        l->setContentsMargins(8, 6, 8, 8);
        l->addWidget(content);
        return g;
    };
    tables_ = std::make_unique<ReportTables>(page);
    stars_ = new QLabel(page);
    stars_->setObjectName(QStringLiteral("stars"));
    stars_->setWordWrap(true);
    {
        auto *summary = new QWidget(page);
        auto *sl = new QVBoxLayout(summary);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->addWidget(tables_->periods);
        sl->addWidget(stars_);
        grid->addWidget(box(QStringLiteral("答题记录概况"), summary), row, 0);
    }
    grid->addWidget(box(QStringLiteral("各类题目"), tables_->kinds), row++, 1);

    chartView_ = new QChartView(page);
    chartView_->setObjectName(QStringLiteral("days"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumSize(520, 300);
    grid->addWidget(chartView_, row, 0);
    grid->setRowStretch(row, 1);

    grid->addWidget(box(QStringLiteral("最常答错的题目"), tables_->missed), row++, 1);

    // The parents' switches, one group box each, stacked in the left column; further
    // switches go into this column as boxes of their own.
    auto *switches = new QVBoxLayout;
    switches->setSpacing(10);
    grid->addLayout(switches, row, 0);

    // All three switches start on shown_'s parents file; showChild points them at another child's
    // file.
    missedFacts_ = new MissedFactsSwitch(history::parentsPath(env_.dataRoot, shown_), page);
    switches->addWidget(missedFacts_);
    adaptive_ = new AdaptiveSwitch(history::parentsPath(env_.dataRoot, shown_),
                                   [this](const QString &t) {
                                       env_.message(this, cornerTitle, t);
                                       status_->setText(QStringLiteral("设置没能保存。"));
                                   },
                                   page);
    switches->addWidget(adaptive_);
    connect(adaptive_, &AdaptiveSwitch::stored, this, [this](bool on) {
        status_->setText(on ? QStringLiteral("智能练习已开启。") : QStringLiteral("智能练习已关闭。"));
    });

    auto *actions = new QGroupBox(QStringLiteral("答题记录"), page);
    buttons_ = new QGridLayout(actions);
    for (const CornerPage &p : cornerPages())
        addPage(p);
    // The teacher's page, where school.ini is there and sound.
    if (env_.schoolConfig && env_.openClassPage)
        if (const std::optional<school::Config> cfg = env_.schoolConfig())
            addPage({QStringLiteral("班级…"), QStringLiteral("classPage"),
                     [cfg](Corner &c) { c.env().openClassPage(c.env(), *cfg, &c); }});
    status_ = new QLabel(actions);
    status_->setWordWrap(true);
    // Buttons sit two to a row, so 5 buttons take rows 0..2: below = (5 + 1) / 2 = 3 puts the
    // status on row 3, and row 4 takes the spare height.
    const int below = (int(actions_.size()) + 1) / 2;
    buttons_->addWidget(status_, below, 0, 1, 2);
    buttons_->setRowStretch(below + 1, 1);
    grid->addWidget(actions, row++, 1);
    sound_ = new SoundSwitches(history::parentsPath(env_.dataRoot, shown_),
                               [this](const QString &t) { env_.message(this, cornerTitle, t); },
                               page);
    grid->addWidget(sound_, row++, 0);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    connect(missedFacts_, &MissedFactsSwitch::toggled, this, &Corner::setMissedFacts);

    // homeworkSummary inside showHomework reads today_, so it must be set first.
    today_ = env_.today();
    showHomework();
    // All of it without scrolling where the screen is large enough.
    const QSize want = page->sizeHint().expandedTo(page->minimumSizeHint());
    QSize size(std::max(1000, want.width()), want.height() + 16);
    if (const QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() * 0.95);
    resize(size);
    today_ = env_.today();
    // The empty report lays out the page; figuresShown_ is then set false because these are not
    // real figures, which keeps clearHistory's message from showing over them.
    showReport(history::Report{}); // the empty page until the figures are in
    figuresShown_ = false;
    status_->setText(QStringLiteral("正在读取答题记录…"));
    // A read started before the window was built is used when valid; otherwise the read starts
    // now.
    read(ahead.isValid() ? ahead : readReportAhead(env_, figuresChild()), [this](const ReportRead &r) {
        showRead(r);
        if (r.ok())
            status_->clear();
    });
}

Corner::~Corner() = default;

// Button number at goes to row at / 2, column at % 2: the third button, at = 2, lands at row 1,
// column 0. The open callback is copied into the click handler.
void Corner::addPage(const CornerPage &page) {
    auto *b = new QPushButton(page.button, buttons_->parentWidget());
    b->setObjectName(page.name);
    const auto at = int(actions_.size());
    buttons_->addWidget(b, at / 2, at % 2);
    actions_ << b;
    connect(b, &QPushButton::clicked, this, [this, open = page.open] { open(*this); });
}

// A copy of the environment with its child set to the one on show.
CornerEnv Corner::shownEnv() const {
    CornerEnv env = env_;
    env.child = shown_;
    return env;
}

std::optional<int> Corner::figuresChild() const {
    return isFamily() ? std::optional(shown_) : std::nullopt;
}

QString Corner::status() const {
    return status_->text();
}

QString Corner::schoolLine() const {
    return school_->isHidden() ? QString() : school_->text();
}

QString Corner::notice() const {
    return notice_->isHidden() ? QString() : notice_->text();
}

// The environment's store comes first; otherwise the corner opens its own on the history path once
// and keeps it for its lifetime.
history::Store *Corner::store() {
    if (env_.store)
        return env_.store();
    if (!ownStore_)
        ownStore_ = std::make_unique<history::Store>(history::historyPath(env_.dataRoot));
    return ownStore_.get();
}

// Every read adds to busy_ via start and takes one off in done after the callback, so overlapping
// reads keep the buttons disabled until the last finishes.
void Corner::read(QFuture<ReportRead> future, std::function<void(const ReportRead &)> then) {
    start();
    // Runs on this window's thread once the worker is done, never after the corner closed.
    future.then(this, [this, then = std::move(then)](const ReportRead &r) {
        then(r);
        done();
    });
}

void Corner::start() {
    ++busy_;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(false);
}

// With two reads open, the first done leaves busy_ at 1 and returns; only the second re-enables
// the buttons and emits settled.
void Corner::done() {
    if (--busy_ > 0)
        return;
    for (QWidget *w : std::as_const(actions_))
        w->setEnabled(true);
    emit settled();
}

// Outside a family the choice is hidden, not deleted. It is created once and refilled on each
// call; when shown_ is not in the list, findData gives -1 and the first entry is selected.
void Corner::fillChildBox() {
    if (!isFamily()) {
        if (childBox_)
            childBox_->hide();
        return;
    }
    if (!childBox_) {
        childBox_ = new QComboBox(title_->parentWidget());
        childBox_->setObjectName(QStringLiteral("child"));
        // activated fires only for the user's choice, so setting the index in code does not call
        // showChild again.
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

// Rereads the family; if the child shown is still in it, only the figures are refreshed.
void Corner::familyChanged() {
    if (classChild_)
        return; // the school's roster is the teacher's, not the family page's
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

// A child missing from family_ still gets a name: the default one for its number.
QString Corner::shownName() const {
    for (const storage::Child &c : family_)
        if (c.number == shown_)
            return c.name;
    return storage::defaultChildName(shown_);
}

// Choosing the child already shown does nothing, and outside a family only child 1 is accepted.
// The three switches move to the new child's parents file before the refresh.
void Corner::showChild(int number) {
    if (number == shown_ || (!isFamily() && number != 1))
        return;
    shown_ = number;
    if (childBox_)
        childBox_->setCurrentIndex(std::max(0, childBox_->findData(number)));
    missedFacts_->setParentsFile(history::parentsPath(env_.dataRoot, shown_));
    sound_->setParentsFile(history::parentsPath(env_.dataRoot, shown_));
    adaptive_->setParentsFile(history::parentsPath(env_.dataRoot, shown_));
    status_->clear();
    refresh();
}

// Empty when there is no homework, which hides the line. With 3 of 10 days done it reads
// "作业：title，已完成 3 / 10 天", plus the done-today ending only while the homework is in force and
// today's day is done, or the ended ending once today is past its end date.
QString homeworkSummary(const QString &folder, const QDate &today) {
    const auto hw = storage::readHomework(folder);
    if (!hw)
        return {};
    const storage::HomeworkDays days = storage::readHomeworkDays(folder);
    QString line = QStringLiteral("作业：%1，已完成 %2 / %3 天")
                       .arg(hw->title())
                       .arg(storage::homeworkDaysDone(*hw, days))
                       .arg(storage::homeworkDayCount(*hw));
    if (hw->inForce(today) && storage::homeworkDayDone(*hw, days.value(today)))
        line += QStringLiteral("，今天的作业完成啦");
    else if (today > hw->to)
        line += QStringLiteral("，作业已经结束");
    return line;
}

void Corner::showHomework() {
    const QString homework = homeworkSummary(storage::childFolder(env_.dataRoot, shown_), today_);
    homework_->setText(homework);
    homework_->setHidden(homework.isEmpty());
}

QString Corner::homeworkLine() const {
    return homework_->isHidden() ? QString() : homework_->text();
}

// Rereads the date, school line and homework, then the figures, as the constructor does; the
// reading message is cleared only when the read succeeds.
void Corner::refresh() {
    today_ = env_.today();
    const QString school = env_.schoolStatus ? env_.schoolStatus() : QString();
    school_->setText(school);
    school_->setHidden(school.isEmpty());
    showHomework();
    status_->setText(QStringLiteral("正在读取答题记录…"));
    read(readReportAhead(env_, figuresChild()), [this](const ReportRead &r) {
        showRead(r);
        if (r.ok())
            status_->clear();
    });
}

// A successful read still shows moved_, so the parent keeps seeing where a damaged file went.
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

// With no figures, report_ is emptied and figuresShown_ is false, so clearHistory's settled
// handler keeps the cannot-read status.
void Corner::showUnreadable(const ReportRead &r) {
    report_ = {};
    figuresShown_ = false;
    stars_->setText(starsText(env_.dataRoot, shown_));
    tables_->showUnreadable();
    QChart *old = chartView_->chart();
    // The chart view gives up the old chart without deleting it, hence the delete after setChart.
    chartView_->setChart(makeDaysChart({}));
    delete old;
    missedFacts_->showUnknown();
    QString text = cannotRead;
    // When the store can move the damaged file aside, the message naming the new file is kept in
    // moved_; with no store or no path returned, a plain damaged message is shown once.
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
    // The window grows only when the notice first appears: by its wrapped height plus 10, never
    // past 95% of the screen height, with a negative height counted as 0. Without a screen there
    // is no cap.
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

// The title names the child only in a family; figuresShown_ true lets clearHistory report success.
void Corner::showReport(const history::Report &r) {
    report_ = r;
    figuresShown_ = true;
    title_->setText(QStringLiteral("家长园地　") + fullDayText(today_) +
                    (isFamily() ? QStringLiteral("　") + shownName() : QString()));
    stars_->setText(starsText(env_.dataRoot, shown_));
    tables_->show(r, today_);

    QChart *old = chartView_->chart();
    chartView_->setChart(makeDaysChart(r.days));
    delete old;
    missedFacts_->showFigures(r);
}

// In a family only the shown child's rows are removed; otherwise the whole history is cleared.
// Either way the store must be open.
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

// On failure the parent gets a message box and the status line says the setting was not saved; on
// success the status names the new state.
void Corner::setMissedFacts(bool on) {
    if (!missedFacts_->store(on)) {
        env_.message(this, cornerTitle, QStringLiteral("设置没能保存，请稍后再试。"));
        status_->setText(QStringLiteral("设置没能保存。"));
        return;
    }
    status_->setText(on ? QStringLiteral("错题重练已开启。") : QStringLiteral("错题重练已关闭。"));
}

} // namespace sumwick::parents
