#include "sumwick/storage/practicesetfile.h"

#include "sumwick/storage/datafiles.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace sumwick::storage {

using engine::BlankPlace;
using engine::Carry;
using engine::Chain;
using engine::PracticeSet;

namespace {

constexpr int kMaxName = 40;
constexpr qint64 kMaxFileBytes = 64 * 1024; // a hand-written set is a few hundred bytes

std::optional<int> number(const QString &text, int lo, int hi)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// "3-17", "3~17" or one number "7" for 7-7; in order and within lo..hi.
std::optional<std::pair<int, int>> span(const QString &text, int lo, int hi)
{
    QString t = text;
    t.replace(QLatin1Char('~'), QLatin1Char('-'));
    const QStringList parts = t.split(QLatin1Char('-'));
    if (parts.size() > 2)
        return std::nullopt;
    const auto a = number(parts.first(), lo, hi);
    const auto b = parts.size() == 2 ? number(parts.last(), lo, hi) : a;
    if (!a || !b || *a > *b)
        return std::nullopt;
    return std::pair{*a, *b};
}

std::optional<bool> flag(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<std::array<bool, 4>> kindList(const QString &text)
{
    std::array<bool, 4> kinds{false, false, false, false};
    bool any = false;
    for (const QChar c : text) {
        int k = 0;
        switch (c.unicode()) {
        case '+': k = 1; break;
        case '-': case 0x2212: k = 2; break;
        case 'x': case 'X': case '*': case 0x00D7: k = 3; break;
        case '/': case 0x00F7: k = 4; break;
        case ' ': case ',': case 0xFF0C: case 0x3001: continue;
        default: return std::nullopt;
        }
        kinds[std::size_t(k - 1)] = true;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return kinds;
}

// "2-5", "2,3,7" or "7": the multiplication tables 1..9.
std::optional<std::array<bool, 10>> tableList(const QString &text)
{
    std::array<bool, 10> tables{};
    bool any = false;
    QString t = text;
    t.replace(QChar(0xFF0C), QLatin1Char(','));
    for (const QString &part : t.split(QLatin1Char(','))) {
        const auto s = span(part, 1, 9);
        if (!s)
            return std::nullopt;
        for (int v = s->first; v <= s->second; ++v)
            tables[std::size_t(v)] = true;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return tables;
}

QString tablesText(const std::array<bool, 10> &tables)
{
    // Runs of tables as "2-5", others one by one.
    QStringList parts;
    for (int t = 1; t <= 9; ++t) {
        if (!tables[std::size_t(t)])
            continue;
        int end = t;
        while (end < 9 && tables[std::size_t(end + 1)])
            ++end;
        parts << (end > t ? QStringLiteral("%1-%2").arg(t).arg(end) : QString::number(t));
        t = end;
    }
    return parts.join(QLatin1Char(','));
}

template <typename E>
std::optional<E> word(const QString &text, std::initializer_list<std::pair<const char *, E>> words)
{
    const QString t = text.trimmed().toLower();
    for (const auto &[w, e] : words)
        if (t == QLatin1String(w))
            return e;
    return std::nullopt;
}

const std::initializer_list<std::pair<const char *, Carry>> kCarryWords{
    {"any", Carry::Any}, {"without", Carry::Without}, {"with", Carry::With}};
const std::initializer_list<std::pair<const char *, Chain>> kChainWords{
    {"same", Chain::Same}, {"mixed", Chain::Mixed}, {"any", Chain::Any}};
const std::initializer_list<std::pair<const char *, BlankPlace>> kBlankWords{
    {"result", BlankPlace::Result}, {"operand", BlankPlace::Operand}, {"mixed", BlankPlace::Mixed}};

template <typename E>
QString wordOf(E e, std::initializer_list<std::pair<const char *, E>> words)
{
    for (const auto &[w, v] : words)
        if (v == e)
            return QLatin1String(w);
    return {};
}

// A name is one line of text a parent can read: no control characters, at most 40 long.
QString cleanName(const QString &text)
{
    QString name;
    for (const QChar c : text)
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control && !c.isSurrogate())
            name += c;
    return name.trimmed().left(kMaxName).trimmed();
}

} // namespace

QString DataPaths::practiceSet() const
{
    return practiceSetPath(folder());
}

QString practiceSetPath(const QString &folder)
{
    return folder + QStringLiteral("/practiceset.ini");
}

PracticeSetParse parsePracticeSet(const QByteArray &bytes)
{
    PracticeSetParse out;
    PracticeSet &s = out.set;
    const PracticeSet defaults;
    bool rangeSeen = false;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == QLatin1String("name")) {
            s.name = cleanName(value);
        } else if (key == QLatin1String("kinds")) {
            const auto v = kindList(value);
            s.kinds = v.value_or(defaults.kinds);
            ok = v.has_value();
        } else if (key == QLatin1String("operands")) {
            const auto v = span(value, 0, engine::kMaxOperand);
            s.operandMin = v ? v->first : defaults.operandMin;
            s.operandMax = v ? v->second : defaults.operandMax;
            ok = v.has_value();
        } else if (key == QLatin1String("results")) {
            const auto v = span(value, 0, engine::kMaxResult);
            s.resultMin = v ? v->first : defaults.resultMin;
            s.resultMax = v ? v->second : defaults.resultMax;
            ok = v.has_value();
        } else if (key == QLatin1String("carry")) {
            const auto v = word(value, kCarryWords);
            s.carry = v.value_or(defaults.carry);
            ok = v.has_value();
        } else if (key == QLatin1String("whole_tens")) {
            const auto v = flag(value);
            s.wholeTens = v.value_or(defaults.wholeTens);
            ok = v.has_value();
        } else if (key == QLatin1String("terms")) {
            const auto v = number(value, 2, 3);
            s.terms = v.value_or(defaults.terms);
            ok = v.has_value();
        } else if (key == QLatin1String("chain")) {
            const auto v = word(value, kChainWords);
            s.chain = v.value_or(defaults.chain);
            ok = v.has_value();
        } else if (key == QLatin1String("tables")) {
            const auto v = tableList(value);
            s.tables = v.value_or(defaults.tables);
            ok = v.has_value();
        } else if (key == QLatin1String("factors")) {
            const auto v = span(value, 0, engine::kMaxFactor);
            rangeSeen = v.has_value();
            s.factorMin = v ? v->first : defaults.factorMin;
            s.factorMax = v ? v->second : defaults.factorMax;
            ok = v.has_value();
        } else if (key == QLatin1String("blank")) {
            const auto v = word(value, kBlankWords);
            s.blank = v.value_or(defaults.blank);
            ok = v.has_value();
        } else if (key == QLatin1String("round")) {
            const auto v = number(value, 0, engine::kMaxRound);
            s.roundLength = v.value_or(defaults.roundLength);
            ok = v.has_value();
        }
        if (!ok)
            out.invalid << cleanName(key + QLatin1Char('=') + value);
    }
    s.byRange = rangeSeen;
    return out;
}

QByteArray practiceSetBytes(const PracticeSet &s)
{
    QStringList kinds;
    const char *signs[4] = {"+", "-", "x", "/"};
    for (int k = 0; k < 4; ++k)
        if (s.kinds[std::size_t(k)])
            kinds << QLatin1String(signs[k]);
    QStringList lines{
        QStringLiteral("# 练习单：见 README 的说明"),
        QStringLiteral("name=") + cleanName(s.name),
        QStringLiteral("kinds=") + kinds.join(QLatin1Char(' ')),
        QStringLiteral("operands=%1-%2").arg(s.operandMin).arg(s.operandMax),
        QStringLiteral("results=%1-%2").arg(s.resultMin).arg(s.resultMax),
        QStringLiteral("carry=") + wordOf(s.carry, kCarryWords),
        QStringLiteral("whole_tens=%1").arg(s.wholeTens ? 1 : 0),
        QStringLiteral("terms=%1").arg(s.terms),
        QStringLiteral("chain=") + wordOf(s.chain, kChainWords),
        QStringLiteral("tables=") + tablesText(s.tables),
    };
    if (s.byRange)
        lines << QStringLiteral("factors=%1-%2").arg(s.factorMin).arg(s.factorMax);
    lines << QStringLiteral("blank=") + wordOf(s.blank, kBlankWords)
          << QStringLiteral("round=%1").arg(s.roundLength);
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

std::optional<PracticeSet> readPracticeSet(const QString &folder)
{
    QFile f(practiceSetPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(kMaxFileBytes);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    PracticeSetParse parsed = parsePracticeSet(bytes);
    if (!parsed.invalid.isEmpty())
        std::fprintf(stderr, "sumwick: %s: invalid values replaced by their defaults: %s\n",
                     qUtf8Printable(QFileInfo(f).fileName()), qUtf8Printable(parsed.invalid.join(QStringLiteral(", "))));
    return parsed.set;
}

bool writePracticeSet(const QString &folder, const PracticeSet &set)
{
    return replaceFile(practiceSetPath(folder), practiceSetBytes(set));
}

bool removePracticeSet(const QString &folder)
{
    const QString path = practiceSetPath(folder);
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace sumwick::storage
