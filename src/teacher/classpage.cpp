#include "sumwick/teacher/classpage.h"

#include "sumwick/platform/fonts.h"
#include "sumwick/parents/look.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/practiceseteditor.h"
#include "sumwick/platform/background.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/homeworkfile.h"
#include "sumwick/storage/practicesetfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace sumwick::teacher {

using parents::MasteryView;
using parents::PracticeSetEditor;
using parents::readingFont;

using school::ClassMap;
using school::MapFact;

QList<ClassChild> printChildren(const school::ClassView &view, const QString &className) {
    QList<ClassChild> out;
    for (const school::RosterLine &l : view.roster)
        out << ClassChild{l.child.id, l.child.name, className, l.child.picture,
                          school::entriesOf(view.rows.value(l.child.id))};
    return out;
}

namespace {

const QString pageTitle = QStringLiteral("班级");

QString picturePath(int picture) {
    return QStringLiteral(":/pictures/children/child%1.png").arg(picture, 2, 10, QLatin1Char('0'));
}

// The roster's 40 pictures at the table's size, decoded off the window's thread while the
// teacher logs in: decoded at the first paint they held the window up for tens of ms.
QList<QImage> decodePictures(int size) {
    QList<QImage> out;
    for (int p = 1; p <= 40; ++p)
        out << QImage(picturePath(p)).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return out;
}

QString factsText(const QList<MapFact> &facts) {
    QStringList out;
    for (const MapFact &f : facts)
        out << history::factText(f.fact);
    return out.join(QStringLiteral("、"));
}

} // namespace

// The class 口诀 map: a row per child, a column per fact in the class's order, each cell in
// the mastery grid's colours. A click names the child's record of that fact.
class ClassMapView : public QWidget {
public:
    explicit ClassMapView(QWidget *parent) : QWidget(parent) {
        setMouseTracking(false);
        setFont(platform::desktopFont(platform::Carried::Names));
    }

    void show(const school::ClassView &view, bool sums) {
        // The roster and the map only: the rows stay with the desk.
        view_.roster = view.roster;
        view_.map = view.map;
        sums_ = sums;
        updateGeometry();
        adjustSize();
        update();
    }
    const QList<MapFact> &facts() const { return sums_ ? view_.map.sums : view_.map.rhymes; }
    QSize sizeHint() const override {
        return QSize(kNames + int(facts().size()) * kCell + 8, kHead + int(view_.roster.size()) * kCell + 4);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRect cellRect(int row, int column) const {
        return QRect(kNames + column * kCell, kHead + row * kCell, kCell - 1, kCell - 1);
    }
    std::function<void(const school::ClassMember &, const history::FactRecord &)> clicked;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QList<MapFact> &fs = facts();
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        p.setFont(small);
        p.setPen(palette().windowText().color());
        for (int c = 0; c < fs.size(); ++c) {
            p.save();
            p.translate(kNames + c * kCell + kCell - 4, kHead - 4);
            p.rotate(-90);
            p.drawText(QPoint(0, 0), history::factText(fs.at(c).fact).remove(QLatin1Char(' ')));
            p.restore();
        }
        for (int r = 0; r < view_.roster.size(); ++r) {
            const school::RosterLine &line = view_.roster.at(r);
            p.setPen(palette().windowText().color());
            p.drawText(QRect(2, kHead + r * kCell, kNames - 6, kCell), Qt::AlignVCenter | Qt::AlignRight,
                       line.child.name);
            for (int c = 0; c < fs.size(); ++c) {
                const history::FactRecord *rec = view_.map.cell(line.child.id, fs.at(c));
                p.fillRect(cellRect(r, c), MasteryView::colour(rec ? rec->state : history::Mastery::NotAsked));
            }
        }
        if (selected_) {
            p.setPen(QPen(Qt::black, 2));
            p.drawRect(cellRect(selected_->first, selected_->second).adjusted(0, 0, 0, 0));
        }
    }
    void mousePressEvent(QMouseEvent *e) override {
        const QPoint at = e->position().toPoint();
        const int c = (at.x() - kNames) / kCell, r = (at.y() - kHead) / kCell;
        if (at.x() < kNames || at.y() < kHead || r >= view_.roster.size() || c >= facts().size())
            return;
        selected_ = std::pair{r, c};
        update();
        const school::RosterLine &line = view_.roster.at(r);
        if (const history::FactRecord *rec = view_.map.cell(line.child.id, facts().at(c)); rec && clicked)
            clicked(line.child, *rec);
    }

private:
    static constexpr int kNames = 64, kHead = 44, kCell = 17;
    school::ClassView view_;
    bool sums_ = false;
    std::optional<std::pair<int, int>> selected_;
};

namespace {

constexpr history::Mastery kKeyOrder[] = {history::Mastery::Quick, history::Mastery::Slow, history::Mastery::Missed,
                                          history::Mastery::NotAsked};
constexpr int kSwatch = 14, kKeyGap = 6, kKeySpace = 18;

} // namespace

ClassMapKey::ClassMapKey(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

QRect ClassMapKey::swatchRect(history::Mastery state) const {
    const QFontMetrics fm(font());
    int x = 2;
    const int top = (height() - kSwatch) / 2;
    for (const history::Mastery m : kKeyOrder) {
        if (m == state)
            return QRect(x, top, kSwatch, kSwatch);
        x += kSwatch + kKeyGap + fm.horizontalAdvance(MasteryView::stateName(m)) + kKeySpace;
    }
    return {};
}

QSize ClassMapKey::sizeHint() const {
    const QFontMetrics fm(font());
    int w = 2;
    for (const history::Mastery m : kKeyOrder)
        w += kSwatch + kKeyGap + fm.horizontalAdvance(MasteryView::stateName(m)) + kKeySpace;
    return QSize(w, std::max(fm.height(), kSwatch) + 6);
}

void ClassMapKey::paintEvent(QPaintEvent *) {
    QPainter p(this);
    for (const history::Mastery m : kKeyOrder) {
        const QRect r = swatchRect(m);
        p.fillRect(r, MasteryView::colour(m));
        p.setPen(edgeColour());
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().windowText().color());
        p.drawText(QRect(r.right() + 1 + kKeyGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   MasteryView::stateName(m));
    }
}

ClassPage::ClassPage(CornerEnv env, school::Config school, QWidget *parent)
    : QWidget(parent), env_(std::move(env)), school_(std::move(school)) {
    parents::makeWindow(this, QStringLiteral("Sumwick 家长园地 · 班级"));
    setFont(readingFont());
    desk_ = new school::TeacherDesk(*env_.clock, this);
    pictures_ = platform::runInBackground([size = int(22 * devicePixelRatioF())] { return decodePictures(size); });
    auto *outer = new QVBoxLayout(this);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    // The login box.
    {
        auto *box = new QWidget(stack_);
        auto *v = new QVBoxLayout(box);
        v->addStretch(1);
        auto *group = new QGroupBox(QStringLiteral("老师登录"), box);
        group->setMaximumWidth(520);
        auto *form = new QFormLayout(group);
        form->addRow(QStringLiteral("学校服务器："), new QLabel(school_.host, group));
        login_ = new QLineEdit(group);
        login_->setObjectName(QStringLiteral("login"));
        form->addRow(QStringLiteral("登录名："), login_);
        password_ = new QLineEdit(group);
        password_->setObjectName(QStringLiteral("password"));
        password_->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("密码："), password_);
        useFile_ = new QCheckBox(QStringLiteral("用我的密码文件（%1）").arg(school::teacherPasswordFile()), group);
        form->addRow(QString(), useFile_);
        connect(useFile_, &QCheckBox::toggled, password_, [this](bool on) {
            password_->setEnabled(!on);
            password_->clear();
        });
        loginButton_ = new QPushButton(QStringLiteral("登录"), group);
        loginButton_->setDefault(true);
        form->addRow(QString(), loginButton_);
        loginLine_ = new QLabel(group);
        loginLine_->setWordWrap(true);
        loginLine_->setStyleSheet(QStringLiteral("color: #B03020;"));
        form->addRow(loginLine_);
        v->addWidget(group, 0, Qt::AlignHCenter);
        v->addStretch(2);
        stack_->addWidget(box);
        connect(loginButton_, &QPushButton::clicked, this, &ClassPage::logIn);
        connect(password_, &QLineEdit::returnPressed, this, &ClassPage::logIn);
    }

    // The class.
    auto *page = new QWidget(stack_);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    {
        auto *top = new QHBoxLayout;
        auto *title = new QLabel(pageTitle, page);
        QFont big = title->font();
        big.setPointSizeF(big.pointSizeF() * 1.5);
        big.setBold(true);
        title->setFont(big);
        top->addWidget(title);
        classBox_ = new QComboBox(page);
        classBox_->setObjectName(QStringLiteral("classes"));
        top->addWidget(classBox_);
        status_ = new QLabel(page);
        status_->setWordWrap(true);
        top->addWidget(status_, 1);
        grid->addLayout(top, 0, 0, 1, 2);
        connect(classBox_, &QComboBox::activated, this, [this](int i) {
            roster_->setRowCount(0);
            desk_->openClass(classBox_->itemData(i).toInt());
            setStatus(QStringLiteral("正在读取…"));
        });
    }
    delivery_ = new QLabel(page);
    delivery_->setObjectName(QStringLiteral("delivery"));
    delivery_->setWordWrap(true);
    grid->addWidget(delivery_, 1, 0, 1, 2);

    roster_ = new QTableWidget(0, 5, page);
    roster_->setObjectName(QStringLiteral("roster"));
    roster_->setHorizontalHeaderLabels({QStringLiteral("孩子"), QStringLiteral("在哪台电脑"), QStringLiteral("今天答题"),
                                        QStringLiteral("正确率"), QStringLiteral("现在")});
    roster_->verticalHeader()->hide();
    roster_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    roster_->setSelectionBehavior(QAbstractItemView::SelectRows);
    roster_->setSelectionMode(QAbstractItemView::SingleSelection);
    roster_->setIconSize(QSize(22, 22));
    roster_->verticalHeader()->setDefaultSectionSize(24);
    roster_->horizontalHeader()->setStretchLastSection(true);
    roster_->setFont(platform::desktopFont(platform::Carried::Names));
    roster_->setMinimumWidth(470);
    grid->addWidget(roster_, 2, 0, 2, 1);

    auto *side = new QVBoxLayout;
    {
        const auto button = [this](QGridLayout *g, const QString &text, const QString &name, int r, int c,
                                   void (ClassPage::*slot)()) {
            auto *b = new QPushButton(text, g->parentWidget());
            b->setObjectName(name);
            g->addWidget(b, r, c);
            connect(b, &QPushButton::clicked, this, slot);
        };
        auto *actions = new QGroupBox(QStringLiteral("练习与打印"), page);
        auto *g = new QGridLayout(actions);
        button(g, QStringLiteral("布置练习…"), QStringLiteral("assign"), 0, 0, &ClassPage::assignSet);
        button(g, QStringLiteral("打印题卡…"), QStringLiteral("sheets"), 0, 1, &ClassPage::printSheets);
        button(g, QStringLiteral("周报…"), QStringLiteral("report"), 1, 0, &ClassPage::printReport);
        button(g, QStringLiteral("导出CSV…"), QStringLiteral("csv"), 1, 1, &ClassPage::exportCsv);
        progress_ = new QLabel(actions);
        progress_->setObjectName(QStringLiteral("progress"));
        progress_->setWordWrap(true);
        g->addWidget(progress_, 2, 0, 1, 2);
        side->addWidget(actions);

        auto *names = new QGroupBox(QStringLiteral("名单"), page);
        auto *n = new QGridLayout(names);
        button(n, QStringLiteral("添加孩子…"), QStringLiteral("addChild"), 0, 0, &ClassPage::addChild);
        button(n, QStringLiteral("改名…"), QStringLiteral("rename"), 0, 1, &ClassPage::renameChild);
        button(n, QStringLiteral("转班…"), QStringLiteral("move"), 1, 0, &ClassPage::moveChild);
        button(n, QStringLiteral("删除…"), QStringLiteral("remove"), 1, 1, &ClassPage::removeChild);
        auto *hint = new QLabel(QStringLiteral("改名、转班、删除：先在左边选中一个孩子。布置给部分孩子：勾选他们的名字。"),
                                names);
        hint->setWordWrap(true);
        n->addWidget(hint, 2, 0, 1, 2);
        side->addWidget(names);
    }
    side->addStretch(1);
    grid->addLayout(side, 2, 1);

    {
        auto *mapBox = new QGroupBox(QStringLiteral("全班口诀图"), page);
        auto *v = new QVBoxLayout(mapBox);
        auto *row = new QHBoxLayout;
        teach_ = new QLabel(mapBox);
        teach_->setObjectName(QStringLiteral("teach"));
        teach_->setWordWrap(true);
        QFont bold = teach_->font();
        bold.setBold(true);
        teach_->setFont(bold);
        row->addWidget(teach_, 1);
        mapKind_ = new QComboBox(mapBox);
        mapKind_->addItem(QStringLiteral("乘法口诀"));
        mapKind_->addItem(QStringLiteral("20以内加减"));
        row->addWidget(mapKind_);
        v->addLayout(row);
        auto *scroll = new QScrollArea(mapBox);
        map_ = new ClassMapView(scroll);
        map_->setObjectName(QStringLiteral("classMap"));
        scroll->setWidget(map_);
        scroll->setWidgetResizable(false);
        v->addWidget(scroll, 1);
        // The grid's colours, named as on the home corner's grid and in the weekly report.
        key_ = new ClassMapKey(mapBox);
        key_->setObjectName(QStringLiteral("mapKey"));
        v->addWidget(key_);
        record_ = new QLabel(QStringLiteral("点一个格子，看这个孩子这道题的记录。"), mapBox);
        record_->setObjectName(QStringLiteral("record"));
        record_->setWordWrap(true);
        v->addWidget(record_);
        grid->addWidget(mapBox, 3, 1);
        grid->setRowStretch(3, 1);
        connect(mapKind_, &QComboBox::activated, this, [this] { map_->show(desk_->view(), mapKind_->currentIndex() == 1); });
        map_->clicked = [this](const school::ClassMember &child, const history::FactRecord &record) {
            record_->setText(child.name + QStringLiteral("：") + MasteryView::describe(record));
        };
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    stack_->addWidget(page);

    connect(desk_, &school::TeacherDesk::loggedIn, this, &ClassPage::loggedIn);
    connect(desk_, &school::TeacherDesk::loginFailed, this, [this](const QString &line) {
        loginButton_->setEnabled(true);
        loginLine_->setText(line);
    });
    connect(desk_, &school::TeacherDesk::viewChanged, this, &ClassPage::showView);
    connect(desk_, &school::TeacherDesk::readFailed, this,
            [this](const QString &line) { setStatus(line + QStringLiteral("（显示的是上次读到的）")); });
    connect(desk_, &school::TeacherDesk::done, this, [this](bool ok, const QString &line) {
        setStatus(line);
        if (!ok)
            env_.message(this, pageTitle, line);
    });
    connect(desk_, &school::TeacherDesk::counted, this, [this](int childId, qint64 answers) {
        if (childId != removing_)
            return;
        removing_ = 0;
        QString name;
        for (const school::ClassMember &m : desk_->view().members)
            if (m.id == childId)
                name = m.name;
        if (!env_.confirm(this, QStringLiteral("删除孩子"),
                          QStringLiteral("确定要把 %1 从名单上删除吗？%1 的 %2 条答题记录也会从学校服务器上删除，不能恢复。")
                              .arg(name)
                              .arg(answers),
                          QStringLiteral("删除")))
            return;
        desk_->removeChild(childId, answers);
        setStatus(QStringLiteral("正在删除…"));
    });
    resize(1260, 900);
}

ClassPage::~ClassPage() {
    pictures_.waitForFinished();
}

QIcon ClassPage::pictureIcon(int picture) {
    if (const auto it = icons_.constFind(picture); it != icons_.cend())
        return *it;
    // Not waited for: a picture not decoded yet is read here, as any icon.
    const QList<QImage> decoded =
        pictures_.isValid() && pictures_.isFinished() ? pictures_.result() : QList<QImage>{};
    QIcon icon = picture >= 1 && picture <= decoded.size()
                     ? QIcon(QPixmap::fromImage(decoded.at(picture - 1)))
                     : QIcon(picturePath(picture));
    icons_.insert(picture, icon);
    return icon;
}

void ClassPage::logIn() {
    const QString login = login_->text().trimmed();
    if (login.isEmpty()) {
        loginLine_->setText(QStringLiteral("请填写登录名"));
        return;
    }
    const bool file = useFile_->isChecked();
    if (!file && password_->text().isEmpty()) {
        loginLine_->setText(QStringLiteral("请填写密码，或勾选用密码文件"));
        return;
    }
    loginLine_->setText(QStringLiteral("正在登录…"));
    loginButton_->setEnabled(false);
    desk_->logIn(school::teacherConfig(school_, login, file ? school::teacherPasswordFile() : QString()),
                 file ? QString() : password_->text());
    // The password goes with the connection and stays nowhere here.
    password_->clear();
}

void ClassPage::loggedIn(const QList<school::TeacherClass> &classes) {
    loginButton_->setEnabled(true);
    loginLine_->clear();
    classBox_->clear();
    for (const school::TeacherClass &c : classes)
        classBox_->addItem(c.name, c.id);
    stack_->setCurrentIndex(1);
    if (classes.isEmpty()) {
        setStatus(QStringLiteral("学校还没有给这个登录名分配班级。"));
        return;
    }
    setStatus(QStringLiteral("正在读取…"));
    desk_->openClass(classes.first().id);
}

QString ClassPage::status() const {
    return stack_->currentIndex() == 0 ? loginLine_->text() : status_->text();
}

QString ClassPage::teachLine() const {
    return teach_->text();
}

QString ClassPage::deliveryLine() const {
    return delivery_->text();
}

QString ClassPage::recordText() const {
    return record_->text();
}

void ClassPage::setStatus(const QString &text) {
    status_->setText(text);
}

QString ClassPage::className() const {
    return classBox_->currentText();
}

void ClassPage::showView(const school::ClassView &view) {
    // The checks and the selection stay across a refresh.
    const QList<int> checked = checkedChildren();
    const std::optional<int> chosen = chosenChild();
    roster_->setUpdatesEnabled(false);
    roster_->setRowCount(int(view.roster.size()));
    const QDate today = view.now.date();
    for (int r = 0; r < view.roster.size(); ++r) {
        const school::RosterLine &l = view.roster.at(r);
        auto *name = new QTableWidgetItem(pictureIcon(l.child.picture), l.child.name);
        name->setData(Qt::UserRole, l.child.id);
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(checked.contains(l.child.id) ? Qt::Checked : Qt::Unchecked);
        roster_->setItem(r, 0, name);
        QString where;
        if (!l.pcNow.isEmpty())
            where = QStringLiteral("在 %1").arg(l.pcNow);
        else if (l.lastAnswer.isValid())
            where = l.lastAnswer.date() == today
                        ? QStringLiteral("今天 %1 在 %2").arg(l.lastAnswer.toString(QStringLiteral("HH:mm")), l.lastPc)
                        : QStringLiteral("上次 %1").arg(l.lastAnswer.toString(QStringLiteral("M月d日 HH:mm")));
        else
            where = QStringLiteral("还没答过题");
        roster_->setItem(r, 1, new QTableWidgetItem(where));
        auto *count = new QTableWidgetItem(QString::number(l.todayAnswered));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        roster_->setItem(r, 2, count);
        auto *share = new QTableWidgetItem(history::percentText(l.todayRight, l.todayAnswered));
        share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        roster_->setItem(r, 3, share);
        auto *now = new QTableWidgetItem(l.stuck ? QStringLiteral("卡住了：") + l.stuckWhy : QString());
        if (l.stuck) {
            now->setBackground(QColor(0xf8, 0xd0, 0xcc));
            now->setForeground(QColor(0x90, 0x20, 0x18));
        }
        roster_->setItem(r, 4, now);
        if (chosen && *chosen == l.child.id)
            roster_->selectRow(r);
    }
    roster_->resizeColumnsToContents();
    // "现在" takes what is left: the reason a child is stuck is the longest text.
    roster_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    roster_->setUpdatesEnabled(true);

    if (!view.complete) {
        teach_->setText(QStringLiteral("正在读取全班的答题记录…"));
        progress_->setText(QString());
    } else {
        teach_->setText(view.map.teachToday.isEmpty()
                        ? QStringLiteral("今天要教的三道题：还没有全班都会错的题")
                        : QStringLiteral("今天要教的三道题：") + factsText(view.map.teachToday));
    }
    map_->show(view, mapKind_->currentIndex() == 1);

    QStringList progress;
    const int shown = std::min<int>(3, int(view.assignments.size()));
    for (int i = 0; i < shown; ++i) {
        const school::AssignmentProgress &p = view.assignments.at(i);
        const QString name = p.assignment.setName.isEmpty() ? QStringLiteral("练习单") : p.assignment.setName;
        const QString who = p.assignment.childId ? QStringLiteral("%1 个孩子").arg(p.children.size())
                                                 : QStringLiteral("全班");
        progress << (p.assignment.roundLength > 0
                         ? QStringLiteral("「%1」给%2：%3 人开始了，%4 人做完了一轮（%5 题）")
                               .arg(name, who)
                               .arg(p.started.size())
                               .arg(p.finished.size())
                               .arg(p.assignment.roundLength)
                         : QStringLiteral("「%1」给%2：%3 人开始了").arg(name, who).arg(p.started.size()));
    }
    if (view.complete)
        progress_->setText(progress.isEmpty() ? QStringLiteral("还没有布置过练习。")
                                              : progress.join(QLatin1Char('\n')));

    QStringList lines;
    if (!view.setAside.isEmpty()) {
        QStringList reasons;
        for (const school::SetAsideRow &s : view.setAside)
            if (!reasons.contains(s.sqlState))
                reasons << s.sqlState;
        lines << QStringLiteral("有 %1 条答题没能送到服务器（在电脑上留着，原因代码 %2）")
                     .arg(view.setAside.size())
                     .arg(reasons.join(QStringLiteral("、")));
    }
    if (!view.clocksOff.isEmpty()) {
        QStringList pcs;
        for (const school::ClockOff &c : view.clocksOff)
            pcs << QStringLiteral("%1（%2 %3 分钟）")
                       .arg(c.pc, c.offsetMs > 0 ? QStringLiteral("慢") : QStringLiteral("快"))
                       .arg((std::llabs(c.offsetMs) + 30000) / 60000);
        lines << QStringLiteral("时钟不准的电脑：") + pcs.join(QStringLiteral("、"));
    }
    delivery_->setText(lines.isEmpty() ? QStringLiteral("各台电脑的答题都已送到，时钟都准。")
                                       : lines.join(QStringLiteral("；")) + QStringLiteral("。"));
    delivery_->setStyleSheet(lines.isEmpty() ? QString() : QStringLiteral("color: #B03020;"));
    if (!view.complete)
        return;
    setStatus(QStringLiteral("%1 个孩子，%2 条答题，%3 更新")
                  .arg(view.roster.size())
                  .arg(view.rowCount)
                  .arg(env_.now().toString(QStringLiteral("HH:mm:ss"))));
}

std::optional<int> ClassPage::chosenChild() const {
    const QList<QTableWidgetItem *> items = roster_->selectedItems();
    for (QTableWidgetItem *i : items)
        if (QTableWidgetItem *name = roster_->item(i->row(), 0))
            return name->data(Qt::UserRole).toInt();
    return std::nullopt;
}

std::optional<int> ClassPage::childToChange() {
    const std::optional<int> child = chosenChild();
    if (!child)
        env_.message(this, pageTitle, QStringLiteral("请先在名单里选中一个孩子。"));
    return child;
}

QList<int> ClassPage::checkedChildren() const {
    QList<int> out;
    for (int r = 0; r < roster_->rowCount(); ++r)
        if (QTableWidgetItem *i = roster_->item(r, 0); i && i->checkState() == Qt::Checked)
            out << i->data(Qt::UserRole).toInt();
    return out;
}

namespace {

// The set editor in a dialog with the corner's ready-made sets; `who` adds the choice of the
// whole class or the children ticked.
struct SetChoice {
    engine::PracticeSet set;
    bool ticked = false;
    int questions = 50;
    // 存为作业文件: the homework for families at home instead of assigning it here.
    std::optional<storage::Homework> homework;
};
std::optional<SetChoice> askSet(QWidget *parent, const QString &title, const QString &ok, int ticked,
                                bool forPrint) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setFont(readingFont());
    auto *v = new QVBoxLayout(&dialog);
    auto *editor = new PracticeSetEditor(&dialog);
    editor->showRoundLength(!forPrint);
    v->addWidget(editor);
    QRadioButton *all = nullptr, *some = nullptr;
    QComboBox *count = nullptr;
    if (!forPrint) {
        all = new QRadioButton(QStringLiteral("布置给全班"), &dialog);
        some = new QRadioButton(QStringLiteral("只布置给勾选的 %1 个孩子").arg(ticked), &dialog);
        all->setChecked(true);
        some->setEnabled(ticked > 0);
        v->addWidget(all);
        v->addWidget(some);
    }
    // The same set as a homework file for families at home, with or without a school PC.
    QDateEdit *from = nullptr, *to = nullptr;
    QSpinBox *amount = nullptr;
    QComboBox *measure = nullptr;
    QLineEdit *teacher = nullptr;
    if (!forPrint) {
        auto *box = new QGroupBox(QStringLiteral("作业文件（发给家长）"), &dialog);
        auto *form = new QFormLayout(box);
        const QDate today = QDate::currentDate();
        from = new QDateEdit(today, box);
        from->setObjectName(QStringLiteral("homeworkFrom"));
        to = new QDateEdit(today.addDays(4), box);
        to->setObjectName(QStringLiteral("homeworkTo"));
        for (QDateEdit *d : {from, to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        auto *perDay = new QHBoxLayout;
        amount = new QSpinBox(box);
        amount->setObjectName(QStringLiteral("homeworkAmount"));
        amount->setRange(1, storage::kMaxHomeworkQuestions);
        amount->setValue(20);
        measure = new QComboBox(box);
        measure->setObjectName(QStringLiteral("homeworkMeasure"));
        measure->addItem(QStringLiteral("道题"));
        measure->addItem(QStringLiteral("分钟"));
        QObject::connect(measure, &QComboBox::currentIndexChanged, amount, [amount](int i) {
            amount->setMaximum(i == 0 ? storage::kMaxHomeworkQuestions : storage::kMaxHomeworkMinutes);
        });
        perDay->addWidget(amount);
        perDay->addWidget(measure);
        perDay->addStretch(1);
        teacher = new QLineEdit(box);
        teacher->setObjectName(QStringLiteral("homeworkTeacher"));
        teacher->setMaxLength(40);
        teacher->setPlaceholderText(QStringLiteral("例如：王老师"));
        form->addRow(QStringLiteral("从"), from);
        form->addRow(QStringLiteral("到"), to);
        form->addRow(QStringLiteral("每天"), perDay);
        form->addRow(QStringLiteral("老师"), teacher);
        v->addWidget(box);
    } else {
        count = new QComboBox(&dialog);
        count->addItem(QStringLiteral("每张 50 题"), 50);
        count->addItem(QStringLiteral("每张 100 题"), 100);
        v->addWidget(count);
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *go = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    QPushButton *asFile = nullptr;
    if (!forPrint) {
        asFile = buttons->addButton(QStringLiteral("存为作业文件…"), QDialogButtonBox::ActionRole);
        asFile->setObjectName(QStringLiteral("saveHomework"));
    }
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    v->addWidget(buttons);
    bool homework = false;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (asFile)
        QObject::connect(asFile, &QPushButton::clicked, &dialog, [&] {
            homework = true;
            dialog.accept();
        });
    const auto check = [=] {
        const bool sound = editor->problem().isEmpty();
        go->setEnabled(sound);
        if (asFile)
            asFile->setEnabled(sound && from->date() <= to->date() &&
                               from->date().daysTo(to->date()) < storage::kMaxHomeworkDays);
    };
    QObject::connect(editor, &PracticeSetEditor::changed, &dialog, check);
    if (from) {
        QObject::connect(from, &QDateEdit::dateChanged, &dialog, check);
        QObject::connect(to, &QDateEdit::dateChanged, &dialog, check);
    }
    check();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    SetChoice choice{editor->set(), some && some->isChecked(), count ? count->currentData().toInt() : 50, {}};
    if (homework) {
        storage::Homework hw;
        hw.set = choice.set;
        hw.from = from->date();
        hw.to = to->date();
        hw.measure = measure->currentIndex() == 0 ? storage::Homework::Measure::Questions
                                                  : storage::Homework::Measure::Minutes;
        hw.amount = amount->value();
        hw.teacher = teacher->text();
        choice.homework = hw;
    }
    return choice;
}

} // namespace

void ClassPage::assignSet() {
    const QList<int> ticked = checkedChildren();
    const auto choice = askSet(this, QStringLiteral("布置练习"), QStringLiteral("布置"), int(ticked.size()), false);
    if (!choice)
        return;
    if (choice->homework) {
        saveHomework(*choice->homework);
        return;
    }
    desk_->assign(choice->ticked ? ticked : QList<int>{}, QString::fromUtf8(storage::practiceSetBytes(choice->set)));
    setStatus(QStringLiteral("正在布置…"));
}

void ClassPage::saveHomework(storage::Homework hw) {
    // The class's name and the teacher's; never a child's.
    hw.className = className();
    QString name = hw.set.name.isEmpty() ? QStringLiteral("口算作业") : hw.set.name;
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    const QString path = env_.saveFileName(this, QStringLiteral("存为作业文件"),
                                           QStringLiteral("%1-%2.sumwick-homework")
                                               .arg(name, hw.from.toString(QStringLiteral("MMdd"))),
                                           QStringLiteral("作业文件 (*.sumwick-homework)"));
    if (path.isEmpty())
        return;
    if (!storage::replaceFile(path, storage::homeworkBytes(hw))) {
        env_.message(this, pageTitle, QStringLiteral("无法写入这个文件，请换一个位置再试。"));
        return;
    }
    setStatus(QStringLiteral("作业文件已保存，可以发给家长。"));
}

void ClassPage::savePdf(const QString &title, const QString &suggested,
                        std::function<QByteArray(QList<ClassChild>)> make) {
    if (!desk_->view().complete || desk_->view().classId == 0) {
        env_.message(this, pageTitle, QStringLiteral("还在读取全班的答题记录，请稍等。"));
        return;
    }
    if (desk_->view().roster.isEmpty()) {
        env_.message(this, pageTitle, QStringLiteral("这个班还没有孩子。"));
        return;
    }
    const QString path = env_.saveFileName(this, title, suggested,
                                           suggested.endsWith(QLatin1String(".csv"))
                                               ? QStringLiteral("CSV 表格 (*.csv)")
                                               : QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    setStatus(QStringLiteral("正在生成…"));
    // A class's PDF takes a moment: the children's rows gathered, made and written on a worker.
    platform::runInBackground(this, [view = desk_->view(), name = className(), make, path] {
        const QByteArray bytes = make(printChildren(view, name));
        return !bytes.isEmpty() && storage::replaceFile(path, bytes);
    }, [this, path](bool ok) {
        if (!ok) {
            env_.message(this, pageTitle, QStringLiteral("无法写入这个文件，请换一个位置再试。"));
            setStatus(QStringLiteral("没有保存。"));
            return;
        }
        setStatus(QStringLiteral("已保存：%1").arg(path));
    });
}

void ClassPage::printSheets() {
    const auto choice = askSet(this, QStringLiteral("打印题卡"), QStringLiteral("生成 PDF"), 0, true);
    if (!choice)
        return;
    ClassSheetsRequest request;
    request.set = choice->set;
    request.questions = choice->questions;
    request.now = env_.now();
    savePdf(QStringLiteral("保存全班的口算题卡"), QStringLiteral("口算题卡-%1.pdf").arg(className()),
            [request](QList<ClassChild> children) { return classWorksheetPdf(children, request); });
}

void ClassPage::printReport() {
    const QString name = className();
    const QDate today = env_.today();
    savePdf(QStringLiteral("保存班级周报"), QStringLiteral("班级周报-%1.pdf").arg(name),
            [name, today](QList<ClassChild> children) { return classReportPdf(children, name, today); });
}

void ClassPage::exportCsv() {
    savePdf(QStringLiteral("导出全班答题记录"), QStringLiteral("答题记录-%1.csv").arg(className()),
            [](QList<ClassChild> children) { return classCsv(children); });
}

namespace {

// The new child's name and picture: the class's free pictures to choose from, the first free
// one chosen.
std::optional<std::pair<QString, int>> askNewChild(QWidget *parent, const QList<int> &free) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("添加孩子"));
    dialog.setFont(readingFont());
    auto *v = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("childName"));
    form->addRow(QStringLiteral("名字（最多 8 个字）："), name);
    v->addLayout(form);
    v->addWidget(new QLabel(QStringLiteral("图片（这个班还没有用的）："), &dialog));
    auto *pictures = new QListWidget(&dialog);
    pictures->setObjectName(QStringLiteral("pictures"));
    pictures->setViewMode(QListView::IconMode);
    pictures->setIconSize(QSize(56, 56));
    pictures->setGridSize(QSize(76, 86));
    pictures->setResizeMode(QListView::Adjust);
    pictures->setMovement(QListView::Static);
    pictures->setSelectionMode(QAbstractItemView::SingleSelection);
    pictures->setMinimumSize(8 * 76 + 24, 3 * 86 + 8);
    for (int p : free) {
        auto *item = new QListWidgetItem(QIcon(picturePath(p)), QStringLiteral("%1 号").arg(p), pictures);
        item->setData(Qt::UserRole, p);
    }
    pictures->setCurrentRow(0);
    v->addWidget(pictures, 1);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *add = buttons->addButton(QStringLiteral("添加"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("add"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    v->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(pictures, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    const auto check = [pictures, add] { add->setEnabled(pictures->currentItem() != nullptr); };
    QObject::connect(pictures, &QListWidget::currentItemChanged, &dialog, check);
    check();
    name->setFocus();
    if (dialog.exec() != QDialog::Accepted || !pictures->currentItem())
        return std::nullopt;
    return std::pair{name->text(), pictures->currentItem()->data(Qt::UserRole).toInt()};
}

} // namespace

QList<int> ClassPage::freePictures() const {
    QList<int> out;
    for (int p = 1; p <= 40; ++p)
        if (std::none_of(desk_->view().members.cbegin(), desk_->view().members.cend(),
                         [p](const school::ClassMember &m) { return m.picture == p; }))
            out << p;
    return out;
}

void ClassPage::addChild() {
    const QList<int> free = freePictures();
    if (free.isEmpty()) {
        env_.message(this, pageTitle, QStringLiteral("这个班的 40 张图片都用完了。"));
        return;
    }
    const auto chosen = askNewChild(this, free);
    if (!chosen)
        return;
    if (const QString why = school::nameProblem(chosen->first); !why.isEmpty()) {
        env_.message(this, pageTitle, why);
        return;
    }
    desk_->addChild(chosen->first, chosen->second);
}

void ClassPage::renameChild() {
    const auto child = childToChange();
    if (!child)
        return;
    QString current;
    for (const school::ClassMember &m : desk_->view().members)
        if (m.id == *child)
            current = m.name;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("改名"), QStringLiteral("新名字（最多 8 个字）："),
                                               QLineEdit::Normal, current, &ok);
    if (!ok)
        return;
    if (const QString why = school::nameProblem(name); !why.isEmpty()) {
        env_.message(this, pageTitle, why);
        return;
    }
    desk_->renameChild(*child, name);
}

void ClassPage::moveChild() {
    const auto child = childToChange();
    if (!child)
        return;
    QStringList names;
    QList<int> ids;
    for (const school::TeacherClass &c : desk_->classes())
        if (c.id != desk_->openClassId()) {
            names << c.name;
            ids << c.id;
        }
    if (names.isEmpty()) {
        env_.message(this, pageTitle, QStringLiteral("您只有这一个班，没有可以转去的班。"));
        return;
    }
    bool ok = false;
    const QString to = QInputDialog::getItem(this, QStringLiteral("转班"), QStringLiteral("转到哪个班："), names, 0,
                                             false, &ok);
    if (!ok)
        return;
    desk_->moveChild(*child, ids.at(names.indexOf(to)));
}

void ClassPage::removeChild() {
    const auto child = childToChange();
    if (!child)
        return;
    // The count comes from the server first; the confirmation names it.
    removing_ = *child;
    desk_->countAnswers(*child);
}

ClassPage *openClassPage(const CornerEnv &env, const school::Config &school, QWidget *parent) {
    return parents::showOwned(new ClassPage(env, school, parent));
}

} // namespace sumwick::teacher
