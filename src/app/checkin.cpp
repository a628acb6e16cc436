/*
 * Makes the 打卡 card once the day's homework is done. offerCheckIn returns early unless there is
 * homework today and it is finished. It copies the history path, child number and practice set
 * into a background job, which reads and sorts the history and turns it into fluencyLine's text.
 * Back on the window's side, it builds the card with checkInCard, draws it, saves it with
 * saveCheckInCard, and hands image and path to showCard.
 */
#include "checkin.h"

#include "session.h"
#include "sumwick/history/mastery.h"
#include "sumwick/platform/background.h"
#include "sumwick/storage/children.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace sumwick::app {

QString fluencyLine(const engine::PracticeSet &set, const QList<history::Brief> &rows)
{
    // Multiplication or division picks the staircase grid; otherwise addition and subtraction are
    // pooled. With 12 quick addition and 8 quick subtraction facts, the count reads 20 over the
    // two grids' combined size.
    const history::MasteryGrid grid = history::makeMastery(rows);
    const auto quick = [](const QList<history::FactRecord> &facts) {
        return int(std::count_if(facts.begin(), facts.end(), [](const history::FactRecord &r) {
            return r.state == history::Mastery::Quick;
        }));
    };
    if (set.has(engine::Kind::Multiplication) || set.has(engine::Kind::Division))
        return QStringLiteral("口诀熟练 %1 / %2").arg(quick(grid.staircase)).arg(grid.staircase.size());
    return QStringLiteral("20以内加减熟练 %1 / %2")
        .arg(quick(grid.addition) + quick(grid.subtraction))
        .arg(grid.addition.size() + grid.subtraction.size());
}

form::CheckInCard checkInCard(const QString &child, const QDate &day, const storage::Homework &hw,
                              const storage::HomeworkDay &done, const QString &fluency)
{
    return form::CheckInCard{child, day, hw.title(), done.answers, done.right, done.ms, fluency};
}

QString saveCheckInCard(const QImage &card, const QString &folder, const form::CheckInCard &about)
{
    // Only letters and digits of the name reach the file's name.
    QString name;
    for (const QChar c : about.child)
        if (c.isLetterOrNumber())
            name += c;
    const QString path = QDir(folder).filePath(
        QStringLiteral("口算打卡-%1%2.png")
            .arg(about.date.toString(Qt::ISODate), name.isEmpty() ? QString() : QLatin1Char('-') + name));
    // A folder that cannot be made gives an empty path, which showCard reports as not saved.
    if (!QDir().mkpath(folder))
        return {};
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier card of
    // the same day as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !card.save(&f, "PNG") || !f.commit())
        return {};
    return path;
}

namespace {

QString childName(const QString &root, int child)
{
    // A child missing from the children file, or no file at all, gets the default name for that
    // number.
    for (const storage::Child &c : storage::readChildren(root))
        if (c.number == child)
            return c.name;
    return storage::defaultChildName(child);
}

void showCard(QWidget *window, const QImage &image, const QString &path)
{
    // The clipboard copy happens whether or not the file was saved; only the message text differs.
    QGuiApplication::clipboard()->setImage(image);
    QMessageBox box(window);
    box.setWindowTitle(QStringLiteral("打卡"));
    box.setIconPixmap(QPixmap::fromImage(image.scaledToWidth(270, Qt::SmoothTransformation)));
    box.setText(path.isEmpty()
                    ? QStringLiteral("打卡图片已复制，可以直接粘贴到班级群里。\n（图片没能存进图片文件夹。）")
                    : QStringLiteral("打卡图片已复制，可以直接粘贴到班级群里。\n也存在了：%1")
                          .arg(QDir::toNativeSeparators(path)));
    box.exec();
}

} // namespace

void offerCheckIn(Session &session, QWidget *window)
{
    const auto hw = session.homeworkToday();
    if (!hw)
        return;
    const storage::HomeworkDay done = session.homeworkDay();
    if (!storage::homeworkDayDone(*hw, done))
        return;
    const QString path = session.files().history();
    const int child = session.child();
    const QString name = childName(session.dataRoot(), child);
    const QDate today = session.date();
    // The window may close while the history is read; the result is then dropped at the check
    // below.
    QPointer<QWidget> over(window);
    platform::runInBackground(
        window,
        [path, child, set = hw->set] {
            QList<history::Brief> rows;
            // Unreadable history leaves rows empty, so the line still appears with zero quick
            // facts.
            if (const auto read = history::Store::readEntries(path); read.state == history::ReadState::Read) {
                QList<history::Entry> entries = read.value;
                // Sorting by time gives fluencyLine the rows oldest first; stable_sort keeps
                // entries with equal times in file order.
                std::stable_sort(entries.begin(), entries.end(),
                                 [](const history::Entry &a, const history::Entry &b) { return a.time < b.time; });
                for (const history::Entry &e : entries)
                    if (e.child == child)
                        rows << history::briefOf(e);
            }
            return fluencyLine(set, rows);
        },
        [over, name, today, hw = *hw, done](const QString &fluency) {
            if (!over)
                return;
            const form::CheckInCard card = checkInCard(name, today, hw, done, fluency);
            const QImage image = form::drawCheckInCard(card);
            const QString saved = saveCheckInCard(
                image, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), card);
            showCard(over, image, saved);
        });
}

} // namespace sumwick::app
