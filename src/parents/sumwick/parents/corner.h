#pragma once

// The parents' corner: a window of its own over the game window, behind a small gate. It
// shows the figures of the answer history (periods, the last 30 days as a chart, kinds, the
// most-missed facts), the practice and sound switches, and a button for each of its screens
// (pages.h). Everything it reads and clears goes through the history library; the reward
// counter is never touched.
//
// Its parts each have a file: env (what it is given), gate (the question before it opens),
// report and dayschart (the figures as tables, chart and PDF), exports (CSV and PDF),
// practiceswitch, adaptiveswitch and soundswitches (the child's switches), fluency (熟练程度),
// pages (the list of its buttons) and the screens they open.

#include "sumwick/parents/env.h"
#include "sumwick/storage/children.h"

#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QChartView;
class QComboBox;
class QGridLayout;
class QImage;
class QLabel;

namespace sumwick::parents {

class AdaptiveSwitch;
class MissedFactsSwitch;
class SoundSwitches;
struct CornerPage;
struct FluencyFigures;
struct ReportTables;

// The report of the history, read on a worker thread with a read-only connection of its
// own (it never changes the file), so that the corner need not wait for it once the gate
// is answered. A fresh install reads as NoFile, not as a failure.
using ReportRead = history::ReadResult<history::Report>;
// With two or more children, the figures are those of `child` (by default the child at the game).
QFuture<ReportRead> readReportAhead(const CornerEnv &env, std::optional<int> child = {});

// The line of a child's homework for the corner: its name and days done; empty without one.
QString homeworkSummary(const QString &folder, const QDate &today);

// Every read of the history runs on a worker, so no action waits for a long history: the
// figures, the buttons and the status line change when the read is in (busy() until then).
// A read that fails shows the cannot-read message and no figures; a damaged file is moved
// aside by the window's store and named.
class Corner : public QWidget {
    Q_OBJECT
public:
    // With `ahead`, the first figures are those it reads; otherwise the corner reads them.
    // Its save dialogs remember their folder while it is open (rememberSaveFolder).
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
    void setMissedFacts(bool on);

    // The line under the buttons: what the last action did.
    QString status() const;
    // The line under the title: a history that cannot be read, a damaged file moved aside.
    QString notice() const;
    // The class mode line; empty without class mode.
    QString schoolLine() const;
    // The shown child's homework and its days done; empty without homework.
    QString homeworkLine() const;

    // With two or more children every figure, export, clearing and the practice switch are
    // those of the child chosen at the top (at first the child at the game).
    void showChild(int number);
    int shownChild() const { return shown_; }
    QComboBox *childBox() const { return childBox_; }

    // What the corner was given: its child is the one at the game.
    const CornerEnv &env() const { return env_; }
    // The same for the child whose figures are shown, as the screens it opens take it.
    CornerEnv shownEnv() const;
    // The child whose figures are shown where there is a family; none for a single child,
    // whose figures are the whole history's.
    std::optional<int> figuresChild() const;
    // Reads the family again after the family page changed it.
    void familyChanged();

signals:
    // busy() has turned false.
    void settled();

private:
    // One more button, in the next cell of the buttons' box.
    void addPage(const CornerPage &page);
    void read(QFuture<ReportRead> future, std::function<void(const ReportRead &)> then);
    // Turns the buttons off for a read or an export; done() turns them on after the last.
    void start();
    void done();
    void showRead(const ReportRead &r);
    void showReport(const history::Report &r);
    void showUnreadable(const ReportRead &r);
    void showHomework();
    // The report page with the fluency figures, then the mastery grid as drawn on a page of
    // its own.
    void writePdf(const QString &path, const QImage &mastery, const FluencyFigures &fluency);
    history::Store *store();

    // A family of two or more, or a child of a class: the figures are one child's.
    bool isFamily() const { return family_.size() >= 2 || classChild_; }
    QString shownName() const;
    // The choice of child at the top, made when the family has two or more children.
    void fillChildBox();

    CornerEnv env_;
    std::unique_ptr<history::Store> ownStore_;
    QList<storage::Child> family_;
    int shown_ = 1;
    bool classChild_ = false;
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
    QLabel *school_ = nullptr;
    QLabel *homework_ = nullptr;
    std::unique_ptr<ReportTables> tables_;
    QLabel *stars_ = nullptr;
    QChartView *chartView_ = nullptr;
    MissedFactsSwitch *missedFacts_ = nullptr;
    AdaptiveSwitch *adaptive_ = nullptr;
    QGridLayout *buttons_ = nullptr;
    QLabel *status_ = nullptr;
    QList<QWidget *> actions_;
};

} // namespace sumwick::parents
