#pragma once

// The parents' corner: a window of its own over the game window, behind a small gate. It
// shows the figures of the answer history (periods, the last 30 days as a chart, kinds, the
// most-missed facts), the practice switch, and exports the history as CSV and the report as
// PDF. Everything it reads and clears goes through the history library; the reward counter
// is never touched.

#include "sumwick/history/history.h"
#include "sumwick/storage/children.h"

#include <QDate>
#include <QDialog>
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QImage;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace sumwick::parents {

class SoundSwitches;

struct CornerEnv {
    // The folder that holds the data tree "inc".
    QString dataRoot;
    // The child at the game window the corner was opened over.
    int child = 1;
    std::function<QDate()> today;
    // Where to save a file; empty when the parent cancels.
    std::function<QString(QWidget *parent, const QString &title, const QString &suggested,
                          const QString &filter)>
        saveFileName;
    // A question with a yes button named `yes` and a cancel button; true for yes.
    std::function<bool(QWidget *parent, const QString &title, const QString &text,
                       const QString &yes)>
        confirm;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> message;
    // The game window's own history store, the one that writes, clears and moves a damaged
    // file aside. Unset: the corner opens one of its own when it must change the file.
    std::function<history::Store *()> store;

    // The system date, the platform's file dialog and message boxes.
    static CornerEnv system(const QString &dataRoot);
};

// A multiplication of two numbers from 6 to 9, typed as a number. Any wrong answer closes
// it; it accepts only the right one.
class Gate : public QDialog {
    Q_OBJECT
public:
    Gate(int a, int b, QWidget *parent = nullptr);
    // Two fresh numbers.
    explicit Gate(QWidget *parent = nullptr);

    QString question() const;
    QLineEdit *answerBox() const { return answer_; }

private:
    void check();

    int a_, b_;
    QLabel *question_ = nullptr;
    QLineEdit *answer_ = nullptr;
};

// The report of the history, read on a worker thread with a read-only connection of its
// own (it never changes the file), so that the corner need not wait for it once the gate
// is answered. A fresh install reads as NoFile, not as a failure.
using ReportRead = history::ReadResult<history::Report>;
// With two or more children, the figures are those of `child` (by default the child at the game).
QFuture<ReportRead> readReportAhead(const CornerEnv &env, std::optional<int> child = {});

// Every read of the history runs on a worker, so no action waits for a long history: the
// figures, the buttons and the status line change when the read is in (busy() until then).
// A read that fails shows the cannot-read message and no figures; a damaged file is moved
// aside by the window's store and named.
class Corner : public QWidget {
    Q_OBJECT
public:
    // With `ahead`, the first figures are those it reads; otherwise the corner reads them.
    explicit Corner(CornerEnv env, QWidget *parent = nullptr, QFuture<ReportRead> ahead = {});
    ~Corner() override;

    // Reads the history again and shows its figures.
    void refresh();
    const history::Report &report() const { return report_; }
    // False while the figures shown are not the history's (it could not be read).
    bool figuresShown() const { return figuresShown_; }
    QDate today() const { return today_; }
    // A read or an export is running.
    bool busy() const { return busy_ > 0; }

    void exportCsv();
    void exportPdf();
    void clearHistory();
    void setPractice(bool on);

    // The line under the buttons: what the last action did.
    QString status() const;
    // The line under the title: a history that cannot be read, a damaged file moved aside.
    QString notice() const;

    // With two or more children every figure, export, clearing and the practice switch are
    // those of the child chosen at the top (at first the child at the game).
    void showChild(int number);
    int shownChild() const { return shown_; }
    QComboBox *childBox() const { return childBox_; }

signals:
    // busy() has turned false.
    void settled();

private:
    void read(QFuture<ReportRead> future, std::function<void(const ReportRead &)> then);
    void showRead(const ReportRead &r);
    void showReport(const history::Report &r);
    void showUnreadable(const ReportRead &r);
    // The report page, then the mastery grid as drawn on a page of its own.
    void writePdf(const QString &path, const QImage &mastery);
    void done();
    history::Store *store();

    bool isFamily() const { return family_.size() >= 2; }
    QString shownName() const;
    // The choice of child at the top, made when the family has two or more children.
    void fillChildBox();
    // Reads the family again after the family page changed it.
    void familyChanged();

    CornerEnv env_;
    std::unique_ptr<history::Store> ownStore_;
    QList<storage::Child> family_;
    int shown_ = 1;
    QComboBox *childBox_ = nullptr;
    SoundSwitches *sound_ = nullptr;
    QGridLayout *grid_ = nullptr;
    history::Report report_;
    bool figuresShown_ = false;
    QString moved_; // the notice naming a damaged file moved aside
    QDate today_;
    int busy_ = 0;

    QLabel *title_ = nullptr;
    QLabel *notice_ = nullptr;
    QTableWidget *periods_ = nullptr;
    QLabel *stars_ = nullptr;
    QTableWidget *kinds_ = nullptr;
    QTableWidget *missed_ = nullptr;
    QChartView *chartView_ = nullptr;
    QCheckBox *practice_ = nullptr;
    QLabel *practising_ = nullptr;
    QLabel *status_ = nullptr;
    QList<QWidget *> actions_;
};

// The report as an HTML page, the body of the PDF: the chart stands in as the image
// resource named by chartImage. With a family, the page names the child it is about.
QString reportHtml(const history::Report &r, const QDate &today, bool practiceOn,
                   const QString &chartImage, const QString &childName = {});

// The chart of the last 30 days: one stacked bar per day, right, wrong and time-out.
QChart *makeDaysChart(const QList<history::DayBar> &days);

// The gate over the game window; the corner after a right answer. One corner at a time:
// a second opening brings the open one to the front. While the gate or the corner is open
// the game window's question clock stands (its slots holdQuestionClock() and
// releaseQuestionClock(), where it has them).
void openThroughGate(QWidget *gameWindow, CornerEnv env);

} // namespace sumwick::parents
