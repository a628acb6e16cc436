#include "sumwick/storage/homeworkfile.h"

#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/practicesetfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace sumwick::storage {

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024; // a homework is a few hundred bytes
constexpr int kMaxName = 40;
constexpr QLatin1String kMarker("sumwick-homework");

QString cleanLine(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control && !c.isSurrogate())
            out += c;
    return out.trimmed().left(kMaxName).trimmed();
}

std::optional<QDate> dateOf(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// key=value lines, keys lower case, the first of a key kept.
QMap<QString, QString> keysOf(const QString &text)
{
    QMap<QString, QString> keys;
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &raw : t.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

HomeworkRead refused(const QString &why)
{
    return HomeworkRead{std::nullopt, why};
}

} // namespace

QString Homework::title() const
{
    return set.name.isEmpty() ? QStringLiteral("口算作业") : set.name;
}

double homeworkShare(const Homework &hw, const HomeworkDay &day)
{
    if (hw.amount <= 0)
        return 1.0;
    const double done = hw.measure == Homework::Measure::Questions
                            ? double(day.answers) / hw.amount
                            : double(day.ms) / (double(hw.amount) * 60'000.0);
    return std::clamp(done, 0.0, 1.0);
}

bool homeworkDayDone(const Homework &hw, const HomeworkDay &day)
{
    return hw.measure == Homework::Measure::Questions ? day.answers >= hw.amount
                                                      : day.ms >= qint64(hw.amount) * 60'000;
}

int homeworkDaysDone(const Homework &hw, const HomeworkDays &days)
{
    int done = 0;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        if (hw.inForce(it.key()) && homeworkDayDone(hw, it.value()))
            ++done;
    return done;
}

int homeworkDayCount(const Homework &hw)
{
    return int(hw.from.daysTo(hw.to)) + 1;
}

HomeworkRead parseHomework(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return refused(QStringLiteral("作业文件不是 UTF-8 文字，读不出来"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QMap<QString, QString> keys = keysOf(text);
    if (keys.value(kMarker) != QLatin1String("1"))
        return refused(QStringLiteral("这不是作业文件（少了 sumwick-homework=1 这一行）"));

    Homework hw;
    const auto from = dateOf(keys.value(QStringLiteral("from")));
    if (!from)
        return refused(QStringLiteral("作业的开始日期 from 读不出来（应写成 2026-09-01）"));
    const auto to = dateOf(keys.value(QStringLiteral("to")));
    if (!to)
        return refused(QStringLiteral("作业的结束日期 to 读不出来（应写成 2026-09-07）"));
    if (*to < *from)
        return refused(QStringLiteral("作业的结束日期早于开始日期"));
    if (from->daysTo(*to) >= kMaxHomeworkDays)
        return refused(QStringLiteral("作业的日期超过一年"));
    hw.from = *from;
    hw.to = *to;

    const bool byQuestions = keys.contains(QStringLiteral("questions"));
    const bool byMinutes = keys.contains(QStringLiteral("minutes"));
    if (byQuestions == byMinutes)
        return refused(QStringLiteral("作业要写每天做多少：questions=题数 或 minutes=分钟，只写一个"));
    bool ok = false;
    const int amount =
        keys.value(byQuestions ? QStringLiteral("questions") : QStringLiteral("minutes")).toInt(&ok);
    if (byQuestions && (!ok || amount < 1 || amount > kMaxHomeworkQuestions))
        return refused(QStringLiteral("每天的题数 questions 应在 1 到 %1 之间").arg(kMaxHomeworkQuestions));
    if (byMinutes && (!ok || amount < 1 || amount > kMaxHomeworkMinutes))
        return refused(QStringLiteral("每天的分钟数 minutes 应在 1 到 %1 之间").arg(kMaxHomeworkMinutes));
    hw.measure = byQuestions ? Homework::Measure::Questions : Homework::Measure::Minutes;
    hw.amount = amount;
    hw.className = cleanLine(keys.value(QStringLiteral("class")));
    hw.teacher = cleanLine(keys.value(QStringLiteral("teacher")));

    // The set's keys read as practiceset.ini reads them; the homework's own are unknown there.
    // A teacher's value that does not read is refused rather than guessed.
    const PracticeSetParse parsed = parsePracticeSet(text.toUtf8());
    if (!parsed.invalid.isEmpty())
        return refused(QStringLiteral("作业里的练习单有读不懂的值：%1").arg(parsed.invalid.first()));
    if (const auto why = engine::whyRefused(parsed.set))
        return refused(QStringLiteral("这份作业出不了题：%1").arg(*why));
    hw.set = parsed.set;
    return HomeworkRead{hw, {}};
}

HomeworkRead readHomeworkFile(const QString &path)
{
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("作业文件打不开：%1").arg(name));
    if (f.size() > kMaxFileBytes)
        return refused(QStringLiteral("作业文件太大，不像是作业：%1").arg(name));
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return refused(QStringLiteral("作业文件打不开：%1").arg(name));
    return parseHomework(bytes);
}

QByteArray homeworkBytes(const Homework &hw)
{
    QStringList lines{
        QStringLiteral("# 口算作业：见 README 的说明"),
        kMarker + QStringLiteral("=1"),
        QStringLiteral("class=") + cleanLine(hw.className),
        QStringLiteral("teacher=") + cleanLine(hw.teacher),
        QStringLiteral("from=") + hw.from.toString(Qt::ISODate),
        QStringLiteral("to=") + hw.to.toString(Qt::ISODate),
        (hw.measure == Homework::Measure::Questions ? QStringLiteral("questions=%1")
                                                    : QStringLiteral("minutes=%1"))
            .arg(hw.amount),
    };
    // The set's lines after its own comment line.
    const QStringList setLines =
        QString::fromUtf8(practiceSetBytes(hw.set)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : setLines)
        if (!line.startsWith(QLatin1Char('#')))
            lines << line;
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QString homeworkPath(const QString &folder)
{
    return folder + QStringLiteral("/homework.ini");
}

QString homeworkDaysPath(const QString &folder)
{
    return folder + QStringLiteral("/homework-days.ini");
}

std::optional<Homework> readHomework(const QString &folder)
{
    if (!QFileInfo::exists(homeworkPath(folder)))
        return std::nullopt;
    return readHomeworkFile(homeworkPath(folder)).homework;
}

bool keepHomework(const QString &folder, const Homework &hw)
{
    if (!QDir().mkpath(folder) || !replaceFile(homeworkPath(folder), homeworkBytes(hw)))
        return false;
    const QString days = homeworkDaysPath(folder);
    QFile::remove(days);
    return true;
}

QString openHomework(const QString &path, const QString &folder)
{
    const HomeworkRead read = readHomeworkFile(path);
    if (!read.homework)
        return read.why;
    if (!keepHomework(folder, *read.homework))
        return QStringLiteral("作业没能存下（文件夹写不进去）");
    return {};
}

bool removeHomework(const QString &folder)
{
    QFile::remove(homeworkDaysPath(folder));
    QFile::remove(homeworkPath(folder));
    return !QFileInfo::exists(homeworkPath(folder)) && !QFileInfo::exists(homeworkDaysPath(folder));
}

HomeworkDays readHomeworkDays(const QString &folder)
{
    HomeworkDays days;
    QFile f(homeworkDaysPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return days;
    const QMap<QString, QString> keys = keysOf(QString::fromUtf8(f.read(kMaxFileBytes)));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const auto day = dateOf(it.key());
        const QStringList parts = it.value().split(QLatin1Char(','));
        if (!day || parts.size() != 3)
            continue;
        bool a = false, r = false, m = false;
        const HomeworkDay d{parts[0].toInt(&a), parts[1].toInt(&r), parts[2].toLongLong(&m)};
        if (a && r && m && d.answers >= 0 && d.right >= 0 && d.ms >= 0)
            days.insert(*day, d);
    }
    return days;
}

bool writeHomeworkDays(const QString &folder, const HomeworkDays &days)
{
    QByteArray bytes;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        bytes += QStringLiteral("%1=%2,%3,%4\r\n")
                     .arg(it.key().toString(Qt::ISODate))
                     .arg(it.value().answers)
                     .arg(it.value().right)
                     .arg(it.value().ms)
                     .toUtf8();
    return replaceFile(homeworkDaysPath(folder), bytes);
}

} // namespace sumwick::storage
