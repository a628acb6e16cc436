/*
 * Keeps the list of children sharing one data root in children.ini, plus one folder per child.
 * parseChildren reads the file leniently and always gives child 1, filling in missing names and
 * pictures; addChild, renameChild, setChildPicture and removeChild each read the whole list,
 * change it and write it all back through replaceFile. Child 1 uses inc/data and every other child
 * inc/children/N, and children.ini itself sits in child 1's folder.
 */
#include "sumwick/storage/children.h"

#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>
#include <algorithm>

namespace sumwick::storage {

namespace {

// readChildren reads at most 1 MiB; anything beyond is never parsed.
constexpr qint64 maxFileBytes = 1 << 20;

// A whole number lo..hi written with ASCII digits only (no sign, no blanks inside).
std::optional<int> wholeNumber(QByteArrayView text, int lo, int hi) {
    // At most six digits keeps v at 999,999 or less, well inside int; "042" gives 42, while "+5"
    // or "4 2" give nullopt.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    // Stateless, and any invalid byte gives nullopt, which later makes the name fall back to the
    // default.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

struct Section {
    std::optional<QString> name; // set by the first name= line, even when unusable
    bool nameSeen = false;
    bool pictureSeen = false;
    // 0 means no usable picture, so the default one is used.
    int picture = 0;
};

} // namespace

QString childFolder(const QString &dataRoot, int child) {
    // Numbers of 1 or less all map to inc/data.
    if (child <= 1)
        return dataRoot + QStringLiteral("/inc/data");
    return dataRoot + QStringLiteral("/inc/children/") + QString::number(child);
}

QString childrenPath(const QString &dataRoot) {
    return dataRoot + QStringLiteral("/inc/data/children.ini");
}

QString defaultChildName(int number) {
    return QStringLiteral("孩子") + QString::number(number);
}

int defaultPicture(int number) {
    // Numbers run through the pictures in turn and then start over: 1 gets picture 1, and
    // pictureCount + 1 gets 1 again; 0 or less is treated as 1.
    return (qMax(1, number) - 1) % pictureCount + 1;
}

// Drops control and format characters and U+FFFD, trims, cuts to maxNameLength code points, and
// trims again so a cut cannot leave a trailing blank.
QString normalizedName(const QString &name) {
    QString kept;
    for (const char32_t c : name.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format ||
            c == 0xFFFD)
            continue;
        kept += QString::fromUcs4(&c, 1);
    }
    const QList<uint> points = kept.trimmed().toUcs4();
    const auto count = std::min<qsizetype>(points.size(), maxNameLength);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count)
        .trimmed();
}

QList<Child> parseChildren(const QByteArray &bytes) {
    QMap<int, Section> sections;
    Section *current = nullptr; // null outside a usable section
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // Trimming also removes the CR of a CRLF line end.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any header, even a malformed one, ends the current section; a number already seen
            // opens no section, so only the first section of a number counts.
            current = nullptr;
            if (!line.endsWith(']'))
                continue;
            const auto number = wholeNumber(line.sliced(1, line.size() - 2).trimmed(), 1,
                                            maxChildNumber);
            if (number && !sections.contains(*number))
                current = &sections[*number];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue;
        const QByteArrayView key = line.first(eq).trimmed();
        const QByteArrayView value = line.sliced(eq + 1).trimmed();
        // Only the first name= and first picture= of a section count; a first name that is not
        // valid UTF-8 still counts as seen.
        if (key == "name" && !current->nameSeen) {
            current->nameSeen = true;
            current->name = strictUtf8(value);
        } else if (key == "picture" && !current->pictureSeen) {
            current->pictureSeen = true;
            current->picture = wholeNumber(value, 1, pictureCount).value_or(0);
        }
    }

    QList<Child> children;
    // Child 1 is always present, defaulted when the file has no section for it, and counts toward
    // maxChildren.
    if (!sections.contains(1))
        children << Child{1, defaultChildName(1), defaultPicture(1)};
    // QMap keeps the sections ordered by number, so children beyond maxChildren are those with the
    // highest numbers.
    for (auto it = sections.cbegin(); it != sections.cend() && children.size() < maxChildren;
         ++it) {
        Child c;
        c.number = it.key();
        c.name = it->name ? normalizedName(*it->name) : QString();
        if (c.name.isEmpty())
            c.name = defaultChildName(c.number);
        c.picture = it->picture > 0 ? it->picture : defaultPicture(c.number);
        children << c;
    }
    return children;
}

QList<Child> readChildren(const QString &dataRoot) {
    QFile f(childrenPath(dataRoot));
    if (!f.open(QIODevice::ReadOnly))
        return parseChildren({});
    return parseChildren(f.read(maxFileBytes));
}

// Sections are sorted by number, separated by a blank line and written with CRLF, the same form
// parseChildren reads back.
QByteArray childrenBytes(const QList<Child> &children) {
    QList<Child> sorted = children;
    std::sort(sorted.begin(), sorted.end(),
              [](const Child &a, const Child &b) { return a.number < b.number; });
    QByteArray out;
    for (const Child &c : sorted) {
        if (!out.isEmpty())
            out += "\r\n";
        out += '[' + QByteArray::number(c.number) + "]\r\nname=" + c.name.toUtf8() +
               "\r\npicture=" + QByteArray::number(c.picture) + "\r\n";
    }
    return out;
}

bool writeChildren(const QString &dataRoot, const QList<Child> &children) {
    // children.ini lives in child 1's folder, which may not exist yet.
    QDir().mkpath(childFolder(dataRoot, 1));
    return replaceFile(childrenPath(dataRoot), childrenBytes(children));
}

std::optional<Child> addChild(const QString &dataRoot, const QString &name, int picture) {
    // The new child gets the lowest free number from 2 on whose folder does not exist; a full
    // list, a name empty after normalizing or no free number gives nullopt.
    QList<Child> children = readChildren(dataRoot);
    const QString kept = normalizedName(name);
    if (kept.isEmpty() || children.size() >= maxChildren)
        return std::nullopt;
    Child c;
    c.name = kept;
    for (c.number = 2; c.number <= maxChildNumber; ++c.number) {
        const bool taken = std::any_of(children.cbegin(), children.cend(),
                                       [&](const Child &o) { return o.number == c.number; });
        // A folder left by hand is never taken over: its counter belongs to someone else.
        if (!taken && !QFileInfo::exists(childFolder(dataRoot, c.number)))
            break;
    }
    if (c.number > maxChildNumber)
        return std::nullopt;
    // An out-of-range picture falls back to the default for the new number.
    c.picture = picture >= 1 && picture <= pictureCount ? picture : defaultPicture(c.number);

    const QString folder = childFolder(dataRoot, c.number);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // The same first files a new program folder gets: mylevel.ini and config.ini.
    for (int item : {206, 208}) {
        const QString file =
            folder + QLatin1Char('/') + QFileInfo(defaultItemPath(item)).fileName();
        // A failed write removes the new folder again, so no half-made child is left.
        if (!replaceFile(file, defaultItem(item, {}))) {
            QDir(folder).removeRecursively();
            return std::nullopt;
        }
    }
    children << c;
    // The list is written last; if that fails the folder goes too, so the number stays free.
    if (!writeChildren(dataRoot, children)) {
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    return c;
}

namespace {

template <typename Change>
bool changeChild(const QString &dataRoot, int number, Change change) {
    // A number not in the list gives false and writes nothing.
    QList<Child> children = readChildren(dataRoot);
    for (Child &c : children) {
        if (c.number == number) {
            change(c);
            return writeChildren(dataRoot, children);
        }
    }
    return false;
}

} // namespace

bool renameChild(const QString &dataRoot, int number, const QString &name) {
    const QString kept = normalizedName(name);
    if (kept.isEmpty())
        return false;
    return changeChild(dataRoot, number, [&](Child &c) { c.name = kept; });
}

bool setChildPicture(const QString &dataRoot, int number, int picture) {
    if (picture < 1 || picture > pictureCount)
        return false;
    return changeChild(dataRoot, number, [&](Child &c) { c.picture = picture; });
}

bool removeChild(const QString &dataRoot, int number) {
    // Child 1 can never be removed.
    if (number < 2)
        return false;
    QList<Child> children = readChildren(dataRoot);
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const Child &c) { return c.number == number; });
    if (it == children.end())
        return false;
    children.erase(it);
    // The section goes first: a folder left behind by a failed removal is never reused
    // (addChild skips existing folders), whereas a section without its folder would bring
    // the child back with a fresh counter.
    if (!writeChildren(dataRoot, children))
        return false;
    QDir(childFolder(dataRoot, number)).removeRecursively();
    return true;
}

} // namespace sumwick::storage
