/*
 * Runs the family page, a window that lists each child with the last seven days' answers, share
 * right and stars, plus buttons to add, rename, re-picture or remove a child. familyRows joins the
 * children read from the data folder with per-child weekly totals from a history store the page
 * keeps open. The name and picture prompts come through FamilyEnv, whose system() fills them with
 * Qt dialogs. Each successful change writes through storage, then calls refresh() to rebuild the
 * table, emits changed() and reports in the status line. A failure only sets the status text.
 */
#include "sumwick/parents/family.h"

#include "sumwick/platform/fonts.h"

#include "sumwick/storage/datafiles.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sumwick::parents {

namespace {

const QString pageTitle = QStringLiteral("孩子们");

// The desktop's face first; the carried names face for what it lacks, so the children's
// names show on a machine without a Chinese font.
QFont pageFont() {
    return platform::desktopFont(platform::Carried::Names);
}

// Picture numbers are padded to two digits: 3 gives child03.png among the children's pictures.
QIcon pictureIcon(int picture) {
    const QString name = QStringLiteral(":/pictures/children/child%1.png")
                             .arg(picture, 2, 10, QLatin1Char('0'));
    return QIcon(name);
}

} // namespace

// Rows follow the order readChildren gives. A child with no answers this week gets
// default-constructed totals from QMap::value.
QList<ChildRow> familyRows(const QString &dataRoot, const history::Store &store,
                           const QDate &today) {
    const QMap<int, history::Totals> week = store.weekByChild(today);
    QList<ChildRow> rows;
    for (const storage::Child &c : storage::readChildren(dataRoot)) {
        ChildRow r;
        r.child = c;
        r.week = week.value(c.number);
        r.stars = storage::readCounter(storage::DataPaths{dataRoot, c.number}.mylevel());
        rows << r;
    }
    return rows;
}

// playing is the number of the child now practising, which removeChild refuses to delete.
FamilyEnv FamilyEnv::system(CornerEnv corner, int playing) {
    FamilyEnv env;
    env.corner = std::move(corner);
    env.playing = playing;
    env.askName = [](QWidget *parent, const QString &title,
                     const QString &current) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setFont(pageFont());
        dialog.setWindowTitle(title);
        dialog.setLabelText(QStringLiteral("名字（最多 %1 个字）：").arg(storage::maxNameLength));
        dialog.setTextValue(current);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        // Cancel gives nullopt. An accepted empty name comes back as text, and addChild checks for
        // that itself.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    env.askPicture = [](QWidget *parent, int current) -> std::optional<int> {
        QDialog dialog(parent);
        dialog.setFont(pageFont());
        dialog.setWindowTitle(QStringLiteral("选一张图片"));
        auto *grid = new QGridLayout(&dialog);
        // The button handlers write into chosen by reference while exec() runs. The dialog, and
        // its connections with it, go away when this function returns.
        std::optional<int> chosen;
        for (int p = 1; p <= storage::pictureCount; ++p) {
            auto *b = new QToolButton(&dialog);
            b->setIcon(pictureIcon(p));
            b->setIconSize(QSize(80, 80));
            b->setCheckable(true);
            b->setChecked(p == current);
            QObject::connect(b, &QToolButton::clicked, &dialog, [&dialog, &chosen, p] {
                chosen = p;
                dialog.accept();
            });
            // Four pictures to a row: picture 5 goes to row 1, column 0.
            grid->addWidget(b, (p - 1) / 4, (p - 1) % 4);
        }
        auto *buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        grid->addWidget(buttons, 3, 0, 1, 4);
        // The dialog is accepted only by a picture click, so chosen is set whenever this check
        // passes.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return chosen;
    };
    return env;
}

FamilyPage::FamilyPage(FamilyEnv env, QWidget *parent)
    : QWidget(parent, Qt::Window), env_(std::move(env)),
      store_(std::make_unique<history::Store>(history::historyPath(env_.corner.dataRoot))) {
    setWindowTitle(pageTitle);
    setFont(pageFont());
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("最近 7 天"), this);
    layout->addWidget(heading);
    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("孩子"), QStringLiteral("答题"),
                                       QStringLiteral("答对"), QStringLiteral("小星星")});
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setIconSize(QSize(32, 32));
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    auto *buttons = new QGridLayout;
    const auto button = [this, buttons](const QString &text, const QString &name, int at) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Button index to grid cell: 0 and 1 fill row 0, 2 and 3 fill row 1.
        buttons->addWidget(b, at / 2, at % 2);
        return b;
    };
    connect(button(QStringLiteral("添加孩子…"), QStringLiteral("add"), 0), &QPushButton::clicked,
            this, &FamilyPage::addChild);
    connect(button(QStringLiteral("改名字…"), QStringLiteral("rename"), 1), &QPushButton::clicked,
            this, [this] { renameChild(selectedNumber()); });
    connect(button(QStringLiteral("换图片…"), QStringLiteral("picture"), 2),
            &QPushButton::clicked, this, [this] { changePicture(selectedNumber()); });
    connect(button(QStringLiteral("删除孩子…"), QStringLiteral("remove"), 3),
            &QPushButton::clicked, this, [this] { removeChild(selectedNumber()); });
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    resize(460, 420);
    refresh();
}

FamilyPage::~FamilyPage() = default;

QString FamilyPage::status() const {
    return status_->text();
}

int FamilyPage::selectedNumber() const {
    const int row = table_->currentRow();
    // currentRow is -1 with no selection, which gives 0.
    return row >= 0 && row < rows_.size() ? rows_.at(row).child.number : 0;
}

void FamilyPage::refresh() {
    // The selection is kept by child number, since rows shift when a child is added or removed. A
    // removed child leaves nothing selected.
    const int keep = selectedNumber();
    rows_ = familyRows(env_.corner.dataRoot, *store_, env_.corner.today());
    table_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const ChildRow &r = rows_.at(i);
        auto *name = new QTableWidgetItem(pictureIcon(r.child.picture), r.child.name);
        table_->setItem(i, 0, name);
        // Columns 1 to 3 hold the answers, right as a share of answers, and the stars text, all
        // right-aligned.
        const QStringList cells{QString::number(r.week.answered), history::percentText(r.week.right, r.week.answered), r.stars};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(i, c + 1, item);
        }
        if (r.child.number == keep)
            table_->selectRow(i);
    }
    table_->resizeRowsToContents();
}

void FamilyPage::addChild() {
    // The limit is checked before any dialog opens.
    if (rows_.size() >= storage::maxChildren) {
        status_->setText(QStringLiteral("最多可以有 %1 个孩子。").arg(storage::maxChildren));
        return;
    }
    const auto name = env_.askName(this, QStringLiteral("添加孩子"), QString());
    if (!name)
        return;
    if (storage::normalizedName(*name).isEmpty()) {
        status_->setText(QStringLiteral("名字不能是空的，没有添加。"));
        return;
    }
    // A picture no one has yet, as a start; the parent can change it.
    int picture = 1;
    // Picks the lowest picture no row uses, stopping at the last picture even if it is taken: with
    // pictures 1 and 2 in use this gives 3.
    while (picture < storage::pictureCount &&
           std::any_of(rows_.cbegin(), rows_.cend(),
                       [&](const ChildRow &r) { return r.child.picture == picture; }))
        ++picture;
    const auto chosen = env_.askPicture(this, picture);
    if (!chosen)
        return;
    const auto added = storage::addChild(env_.corner.dataRoot, *name, *chosen);
    if (!added) {
        status_->setText(QStringLiteral("没有添加成功，请检查数据文件夹能否写入。"));
        return;
    }
    refresh();
    emit changed();
    // The status shows added->name, the name storage kept, rather than the typed text.
    status_->setText(QStringLiteral("已添加 %1。下次打开程序时先选择孩子。").arg(added->name));
}

// Each edit looks the child up by number in rows_, so a number not in rows_ ends at the
// choose-a-child message.
void FamilyPage::renameChild(int number) {
    const auto it = std::find_if(rows_.cbegin(), rows_.cend(),
                                 [&](const ChildRow &r) { return r.child.number == number; });
    if (it == rows_.cend()) {
        status_->setText(QStringLiteral("请先在表格里选一个孩子。"));
        return;
    }
    const auto name = env_.askName(this, QStringLiteral("改名字"), it->child.name);
    if (!name)
        return;
    if (!storage::renameChild(env_.corner.dataRoot, number, *name)) {
        status_->setText(QStringLiteral("名字没有改成功。"));
        return;
    }
    refresh();
    emit changed();
    status_->setText(QStringLiteral("名字已改好。"));
}

void FamilyPage::changePicture(int number) {
    const auto it = std::find_if(rows_.cbegin(), rows_.cend(),
                                 [&](const ChildRow &r) { return r.child.number == number; });
    if (it == rows_.cend()) {
        status_->setText(QStringLiteral("请先在表格里选一个孩子。"));
        return;
    }
    const auto picture = env_.askPicture(this, it->child.picture);
    if (!picture)
        return;
    if (!storage::setChildPicture(env_.corner.dataRoot, number, *picture)) {
        status_->setText(QStringLiteral("图片没有换成功。"));
        return;
    }
    refresh();
    emit changed();
    status_->setText(QStringLiteral("图片已换好。"));
}

void FamilyPage::removeChild(int number) {
    const auto it = std::find_if(rows_.cbegin(), rows_.cend(),
                                 [&](const ChildRow &r) { return r.child.number == number; });
    if (it == rows_.cend()) {
        status_->setText(QStringLiteral("请先在表格里选一个孩子。"));
        return;
    }
    // Child number 1 is refused before any prompt, and so is the child now practising.
    if (number == 1) {
        status_->setText(QStringLiteral("第一个孩子用的是程序自己的文件，不能删除，可以改名字。"));
        return;
    }
    if (number == env_.playing) {
        status_->setText(QStringLiteral("%1 正在练习，不能删除。请先回到选择画面换一个孩子。")
                             .arg(it->child.name));
        return;
    }
    // Copied before anything changes, since refresh() replaces rows_ and the name is still needed
    // for the status.
    const ChildRow row = *it;
    // The count in the warning covers all of the child's answers, not just this week's.
    const int answers = store_->report(env_.corner.today(), number).all.answered;
    if (!env_.corner.confirm(
            this, QStringLiteral("删除孩子"),
            QStringLiteral("确定要删除 %1 吗？\n%1 的 %2 颗小星星和 %3 条答题记录会一起删除，"
                           "不能恢复。")
                .arg(row.child.name, row.stars)
                .arg(answers),
            QStringLiteral("删除")))
        return;
    // The rows go first: a number whose rows stayed could be given to a new child.
    if (QFileInfo::exists(history::historyPath(env_.corner.dataRoot)) &&
        !store_->removeChild(number)) {
        // Reached only when a history file exists and the store could not drop the child's rows.
        // The child's files are then left as they were.
        status_->setText(QStringLiteral("答题记录暂时无法修改，没有删除。"));
        return;
    }
    if (!storage::removeChild(env_.corner.dataRoot, number)) {
        status_->setText(QStringLiteral("没有删除成功，请检查数据文件夹能否写入。"));
        // The history rows may already be gone here, so the table is rebuilt to match the files.
        refresh();
        return;
    }
    refresh();
    emit changed();
    status_->setText(QStringLiteral("已删除 %1。").arg(row.child.name));
}

FamilyPage *openFamilyPage(FamilyEnv env, QWidget *parent) {
    auto *page = new FamilyPage(std::move(env), parent);
    // The page deletes itself on close, so the returned pointer must not be kept past that.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
    return page;
}

} // namespace sumwick::parents
