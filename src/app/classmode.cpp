/*
 * Ties a class PC's game to the school's server: the classroom supplies the roster and
 * assignments, the sender uploads answers, and the family picker shows the roster as tiles. Roster
 * changes rebuild a locked id set, which the sender's resolver reads on the sender's thread, and
 * refresh the picker's tiles. Choosing a child sets playing_, applies that child's assignment, and
 * asks the classroom for the child's rows. Pulled rows are merged into the history on a worker,
 * retried later and later while the file refuses them. start() must come after construction and
 * before any answers are recorded.
 */
#include "classmode.h"

#include "family.h"
#include "sumwick/platform/background.h"
#include "sumwick/storage/practicesetfile.h"

#include <QMutex>
#include <QSet>
#include <QTimer>

namespace sumwick::app {

// The mutex is needed because the roster lambda writes the set on the window's thread while the
// resolver reads it on the sender's thread.
struct ClassMode::Ids {
    QMutex lock;
    QSet<int> ids;
};

// Local numbers at or below the base belong to family children, so they have no server id; local
// base+7 gives 7, and the base itself gives none.
std::optional<int> serverChildOf(int localChild)
{
    if (localChild <= storage::classChildBase)
        return std::nullopt;
    return localChild - storage::classChildBase;
}

// Each tile keeps the roster's order and carries the local number, so a pick comes back as
// base+id.
QList<storage::Child> pickerChildren(const QList<school::RosterChild> &roster)
{
    QList<storage::Child> children;
    for (const school::RosterChild &c : roster)
        children << storage::Child{localChildOf(c.id), c.givenName, c.picture};
    return children;
}

// Parts are joined with single spaces, for example Away with 4 waiting and 2 set aside gives two
// sentences; Off with nothing else to add gives an empty line.
QString statusLine(const school::SenderStatus &s)
{
    QStringList parts;
    switch (s.state) {
    case school::SenderState::Off:
        break;
    case school::SenderState::Connecting:
        parts << QStringLiteral("班级模式：正在连接学校的服务器。");
        break;
    case school::SenderState::Online:
        parts << (s.waiting > 0
                      ? QStringLiteral("班级模式：已连接学校的服务器，还有 %1 条答题正在上传。")
                            .arg(s.waiting)
                      : QStringLiteral("班级模式：已连接学校的服务器，答题都已上传。"));
        break;
    case school::SenderState::Away:
        parts << QStringLiteral("班级模式：学校的服务器暂时连不上，答题先保存在这台电脑上"
                                "（%1 条等待上传），连上后自动补传。")
                     .arg(s.waiting);
        break;
    case school::SenderState::WrongSchema:
    case school::SenderState::NotAllowed:
        break; // the sender's own line says what is wrong
    }
    // Online already says everything is fine or counts the uploads, so the sender's line is added
    // only for the other states, which is how WrongSchema and NotAllowed get any text at all.
    if (!s.line.isEmpty() && s.state != school::SenderState::Online)
        parts << s.line;
    if (s.setAside > 0)
        parts << QStringLiteral("有 %1 条答题被服务器拒收，已保存在这台电脑上。").arg(s.setAside);
    if (!s.clockLine.isEmpty())
        parts << s.clockLine;
    return parts.join(QLatin1Char(' '));
}

// ids_ is made here, not in start(), so a rosterChanged that arrives early still has a set to
// fill.
ClassMode::ClassMode(school::Config config, QString dataRoot, Session &session)
    : config_(std::move(config)), root_(std::move(dataRoot)), session_(session),
      ids_(std::make_shared<Ids>())
{
    connect(&classroom_, &school::Classroom::rosterChanged, this,
            [this](const QList<school::RosterChild> &roster) {
                {
                    // Clearing before refilling means a child dropped from the roster stops
                    // resolving, and their answers get no server id.
                    QMutexLocker hold(&ids_->lock);
                    ids_->ids.clear();
                    for (const school::RosterChild &c : roster)
                        ids_->ids.insert(c.id);
                }
                // start_ stays null until start(), so roster changes before then only update the
                // ids.
                if (start_)
                    start_->setChildren(pickerChildren(roster));
            });
    connect(&classroom_, &school::Classroom::assignmentsChanged, this,
            [this] { applyAssignment(); });
    connect(&classroom_, &school::Classroom::childRowsPulled, this, &ClassMode::rowsPulled);
}

// merging_ is awaited so no worker still holds the history file. recorded captures this, so it is
// cleared before the sender stops, and no later answer wakes it.
ClassMode::~ClassMode()
{
    merging_.waitForFinished();
    session_.recorded = nullptr;
    sender_.stop();
    classroom_.stop();
}

void ClassMode::start(FamilyStart &start)
{
    start_ = &start;
    // The cache path lets a roster from an earlier run show while the server is away.
    classroom_.start(config_, school::cachePath(root_));
    {
        QMutexLocker hold(&ids_->lock);
        // This adds to, and does not clear, whatever an early rosterChanged has already put in the
        // set.
        for (const school::RosterChild &c : classroom_.roster())
            ids_->ids.insert(c.id);
    }
    start.picker().setEmptyLine(QStringLiteral(
        "还没有班级名单。请稍等一会儿；如果一直这样，请老师检查这台电脑和学校服务器的连接。"));
    start.setChildren(children());
    connect(&start, &FamilyStart::chosen, this, &ClassMode::childChosen);

    school::SenderOptions options;
    options.config = config_;
    // This is the same history file that merge() writes the pulled rows into.
    options.historyPath = storage::DataPaths{root_, 1}.history();
    // The resolver holds its own copy of the shared pointer, so the set lives as long as the
    // sender keeps the resolver. It answers only for children on the current roster.
    options.resolver = [ids = ids_](int localChild) -> std::optional<int> {
        const auto id = serverChildOf(localChild);
        if (!id)
            return std::nullopt;
        QMutexLocker hold(&ids->lock);
        return ids->ids.contains(*id) ? id : std::nullopt;
    };
    sender_.start(options);
    // Each answer the session records wakes the sender, so it uploads without waiting.
    session_.recorded = [this] { sender_.wake(); };
}

QString ClassMode::statusLine() const
{
    return app::statusLine(sender_.status());
}

std::optional<school::RosterChild> ClassMode::rosterChild(int localChild) const
{
    const auto id = serverChildOf(localChild);
    if (!id)
        return std::nullopt;
    for (const school::RosterChild &c : classroom_.roster())
        if (c.id == *id)
            return c;
    return std::nullopt;
}

void ClassMode::childChosen(int localChild)
{
    // playing_ is set first because applyAssignment reads it. A family child clears any assigned
    // set and pulls nothing.
    playing_ = localChild;
    applyAssignment();
    if (const auto id = serverChildOf(localChild)) {
        classroom_.refresh();
        classroom_.pullChild(*id);
    }
}

void ClassMode::rowsPulled(int serverId, const QList<history::Entry> &rows)
{
    const int local = localChildOf(serverId);
    // Rows that arrive after another child has been chosen are dropped, as are empty pulls.
    if (local != playing_ || rows.isEmpty())
        return;
    QList<history::Entry> mine = rows;
    // The server's rows carry the server id; the game reads them by the local number.
    for (history::Entry &e : mine)
        e.child = local;
    // A fresh pull starts the back-off over, and the new generation stops any retry still pending
    // for older rows.
    mergeRetryMs_ = 0;
    ++mergeGeneration_;
    merge(local, mine, false);
}

void ClassMode::merge(int local, const QList<history::Entry> &rows, bool retried)
{
    const QString path = storage::DataPaths{root_, 1}.history();
    // Only one worker writes at a time. This blocks the window's thread until an earlier merge
    // ends.
    merging_.waitForFinished();
    const int generation = mergeGeneration_;
    // A connection of its own on a worker: a child's record from a whole term is thousands
    // of rows, too many to add on the window's thread.
    merging_ = platform::runInBackground([this, path, rows, local, retried, generation] {
        int added = 0;
        {
            history::Store store(path);
            // -1 when the store cannot be opened or cannot take the rows now; otherwise the count
            // of new rows.
            added = store.isOpen() ? store.merge(rows) : -1;
        }
        QMetaObject::invokeMethod(
            this,
            [this, added, local, rows, retried, generation] {
                // A merge stopped part-way may have kept some rows: the game reads them too.
                const bool changed = added > 0 || (retried && added == 0);
                // The game reloads only if the merged child is still the one playing, both here
                // and in the session.
                if (changed && local == playing_ && session_.child() == local)
                    session_.historyChanged();
                // rowsMerged is emitted for every attempt, failures (-1) included.
                emit rowsMerged(added);
                if (added >= 0 || local != playing_ || generation != mergeGeneration_)
                    return;
                // The file was busy or could not be opened: the rows are tried again, later
                // each time, while the child plays here.
                mergeRetryMs_ = mergeRetryMs_ == 0 ? 1000 : qMin(mergeRetryMs_ * 2, 30000);
                QTimer::singleShot(mergeRetryMs_, this, [this, local, rows, generation] {
                    // Checked again when the timer fires, since another child may have been chosen
                    // or a newer pull may have arrived meanwhile.
                    if (local == playing_ && generation == mergeGeneration_)
                        merge(local, rows, true);
                });
            },
            Qt::QueuedConnection);
    });
}

void ClassMode::applyAssignment()
{
    // No assignment applies for a family child, a child no longer on the roster, or a child with
    // nothing assigned.
    const auto child = rosterChild(playing_);
    if (!child) {
        session_.setAssignedSet(std::nullopt);
        return;
    }
    const auto assignment = school::assignmentFor(classroom_.assignments(), *child);
    if (!assignment) {
        session_.setAssignedSet(std::nullopt);
        return;
    }
    session_.setAssignedSet(
        Session::AssignedSet{assignment->id, storage::parsePracticeSet(assignment->setText.toUtf8()).set});
}

} // namespace sumwick::app
