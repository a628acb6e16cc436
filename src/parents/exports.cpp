// The corner's exports: the history as a CSV table and the report as a PDF, each read,
// made and stored on a worker.

#include "sumwick/parents/corner.h"

#include "sumwick/parents/dayschart.h"
#include "sumwick/parents/look.h"
#include "sumwick/parents/masteryview.h"
#include "sumwick/parents/missedfactsswitch.h"
#include "sumwick/parents/report.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/platform/background.h"

#include <QLabel>

namespace sumwick::parents {

namespace {

QString fileDate(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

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
    start();
    status_->setText(QStringLiteral("正在导出…"));
    platform::runInBackground(this, [db, path, names, child] {
        Written w;
        const auto exported = history::exportCsv(db, names.value_or(QMap<int, QString>()),
                                                 names ? std::optional(child) : std::nullopt);
        w.state = exported.state;
        if (!exported)
            return w; // a cut table would pass for the whole history
        w.rows = exported->rows;
        w.stored = storage::replaceFile(path, exported->bytes);
        return w;
    }, [this](const Written &w) {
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
    read(readReportAhead(env_, figuresChild()), [this, path](const ReportRead &r) {
        showRead(r);
        if (!r.ok()) {
            // Zeros on paper would read as a child who never practised.
            env_.message(this, cornerTitle, QStringLiteral("答题记录暂时无法读取，没有导出。"));
            status_->setText(QStringLiteral("答题记录暂时无法读取，没有导出。"));
            return;
        }
        // The mastery page is read on a worker too, then drawn as the corner draws it.
        start();
        readMastery(env_.dataRoot, figuresChild(), QDateTime(today_, env_.now().time()))
            .then(this, [this, path](const MasteryRead &read) {
                MasteryView view(read.grid);
                view.setSchedule(read.fluency.facts);
                view.setFont(font());
                view.resize(view.sizeHint());
                writePdf(path, view.grab().toImage(), read.fluency);
                done();
            });
    });
}

void Corner::writePdf(const QString &path, const QImage &mastery, const FluencyFigures &fluency) {
    // The chart at the size the page shows it, sharp on paper.
    const QImage chart = daysChartImage(report_.days, QSizeF(640, 280));
    // The page is laid out, made and stored on a worker: only the chart, a scene of
    // widgets' kin, is drawn here.
    const QString chartName = QStringLiteral("sumwick-days.png");
    const QString html = reportHtml(report_, today_, missedFacts_->isOn(), chartName,
                                    isFamily() ? shownName() : QString(), &fluency);
    const QFont font = readingFont();
    start();
    platform::runInBackground(this, [path, html, chartName, font, chart, mastery] {
        // Made in memory, then stored in one step like every other file the program writes.
        const QByteArray pdf = reportPdf(html, chartName, chart, mastery, font);
        return !pdf.isEmpty() && storage::replaceFile(path, pdf);
    }, [this](bool ok) {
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

} // namespace sumwick::parents
