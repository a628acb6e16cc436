#pragma once

// 班级: the teacher's page, opened from the parents' corner in class mode. After the teacher's
// login it shows one of their classes live: the roster (who sits where, how today goes, who is stuck
// now), the class's 口诀 map with the three facts to teach today, the assignments and how far
// each child is with them, what the PCs could not deliver, and the class's printing, export
// and roster. Everything that talks to the server runs on the TeacherDesk's worker.

#include "sumwick/parents/env.h"
#include "sumwick/teacher/classprint.h"
#include "sumwick/school/config.h"
#include "sumwick/school/teacherdesk.h"
#include "sumwick/school/teacherqueries.h"
#include "sumwick/storage/homeworkfile.h"

#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace sumwick::teacher {

using parents::CornerEnv;

class ClassMapView;

// The map's key: a swatch of each colour with its name. Every swatch has a dark edge, so the
// pale 还没练过 shows on the window's own grey.
class ClassMapKey : public QWidget {
public:
    explicit ClassMapKey(QWidget *parent);
    QRect swatchRect(history::Mastery state) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QColor edgeColour() { return QColor(0x70, 0x70, 0x70); }

protected:
    void paintEvent(QPaintEvent *) override;
};

// The class's children as the printing and export take them, in the roster's order, each with
// their own rows only.
QList<ClassChild> printChildren(const school::ClassView &view, const QString &className);

class ClassPage : public QWidget {
    Q_OBJECT
public:
    // `school` is school.ini's server; the teacher's login replaces the PC's.
    ClassPage(CornerEnv env, school::Config school, QWidget *parent = nullptr);
    ~ClassPage() override;

    school::TeacherDesk &desk() { return *desk_; }
    // The login box's parts, for the tests.
    QLineEdit *loginEdit() const { return login_; }
    QLineEdit *passwordEdit() const { return password_; }
    QCheckBox *useFileBox() const { return useFile_; }
    void logIn();
    QString status() const;
    QTableWidget *rosterTable() const { return roster_; }
    ClassMapView *mapView() const { return map_; }
    ClassMapKey *mapKey() const { return key_; }
    QString teachLine() const;
    QString deliveryLine() const;
    QString recordText() const;

    // The actions, each through the corner's dialogs.
    void assignSet();
    void printSheets();
    void printReport();
    void exportCsv();
    void addChild();
    void renameChild();
    void moveChild();
    void removeChild();
    // The pictures no child of the open class has, in order: what 添加孩子… offers.
    QList<int> freePictures() const;

private:
    void loggedIn(const QList<school::TeacherClass> &classes);
    void showView(const school::ClassView &view);
    void setStatus(const QString &text);
    QString className() const;
    std::optional<int> chosenChild() const;
    // The chosen child, or nothing after saying that one must be chosen.
    std::optional<int> childToChange();
    QList<int> checkedChildren() const;
    QIcon pictureIcon(int picture);
    // 存为作业文件: the set as homework for families, saved where the teacher picks.
    void saveHomework(storage::Homework hw);
    void savePdf(const QString &title, const QString &suggested,
                 std::function<QByteArray(QList<ClassChild>)> make);

    CornerEnv env_;
    school::Config school_;
    school::TeacherDesk *desk_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QLineEdit *login_ = nullptr;
    QLineEdit *password_ = nullptr;
    QCheckBox *useFile_ = nullptr;
    QPushButton *loginButton_ = nullptr;
    QLabel *loginLine_ = nullptr;
    QComboBox *classBox_ = nullptr;
    QComboBox *mapKind_ = nullptr;
    QLabel *teach_ = nullptr;
    QLabel *delivery_ = nullptr;
    QLabel *record_ = nullptr;
    QLabel *progress_ = nullptr;
    QLabel *status_ = nullptr;
    QTableWidget *roster_ = nullptr;
    ClassMapView *map_ = nullptr;
    ClassMapKey *key_ = nullptr;
    int removing_ = 0;
    QFuture<QList<QImage>> pictures_;
    QHash<int, QIcon> icons_;
};

// The page in a window of its own over `parent`.
ClassPage *openClassPage(const CornerEnv &env, const school::Config &school, QWidget *parent);

} // namespace sumwick::teacher
