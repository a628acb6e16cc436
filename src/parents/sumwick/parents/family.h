#pragma once

// The parents' page of the family: a table that compares the children this week
// (answered, share right, stars on their reward counter) and the changes a parent makes:
// add a child, rename, change the picture, remove after a confirmation that names what
// goes. The figures come from history and storage; this page only shows and asks.

#include "sumwick/parents/env.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/children.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTableWidget;

namespace sumwick::parents {

struct FamilyEnv {
    CornerEnv corner; // data root, date, confirmation and message
    // The child at the game now: never removed from under it.
    int playing = 1;
    // A name typed by the parent (current filled in); none when cancelled.
    std::function<std::optional<QString>(QWidget *parent, const QString &title,
                                         const QString &current)>
        askName;
    // One of the pictures 1..12 (current preselected); none when cancelled.
    std::function<std::optional<int>(QWidget *parent, int current)> askPicture;

    // The platform's input dialog and a dialog of the twelve pictures.
    static FamilyEnv system(CornerEnv corner, int playing);
};

// One row of the comparison table.
struct ChildRow {
    storage::Child child;
    history::Totals week;
    QString stars; // the reward counter as the game shows it
};
QList<ChildRow> familyRows(const QString &dataRoot, const history::Store &store,
                           const QDate &today);

class FamilyPage : public QWidget {
    Q_OBJECT
public:
    explicit FamilyPage(FamilyEnv env, QWidget *parent = nullptr);
    ~FamilyPage() override;

    void refresh();
    void addChild();
    void renameChild(int number);
    void changePicture(int number);
    void removeChild(int number);

    QTableWidget *table() const { return table_; }
    const QList<ChildRow> &rows() const { return rows_; }
    QString status() const;

signals:
    void changed(); // the family or its rows changed on disk

private:
    int selectedNumber() const;

    FamilyEnv env_;
    std::unique_ptr<history::Store> store_;
    QList<ChildRow> rows_;
    QTableWidget *table_ = nullptr;
    QLabel *status_ = nullptr;
};

// The page as a window of its own over `parent`, gone when closed.
FamilyPage *openFamilyPage(FamilyEnv env, QWidget *parent);

} // namespace sumwick::parents
