#include "sumwick/storage/practicesetfile.h"

#include "sumwick/storage/datafiles.h"
#include "sumwick/engine/answer.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace sumwick::storage {

using engine::BlankPlace;
using engine::BracketRule;
using engine::Carry;
using engine::CompareRule;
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
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QChar(0xFF0C) ||
            c == QChar(0x3001))
            continue;
        const auto kind = engine::kindOfSign(c);
        if (!kind)
            return std::nullopt;
        kinds[std::size_t(*kind) - 1] = true;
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

// A value's word, held in place (no pointers), so the tables are read-only constants.
template <typename E>
struct Word {
    char text[8];
    E value;
};

template <typename E, std::size_t N>
std::optional<E> word(const QString &text, const Word<E> (&words)[N])
{
    const QString t = text.trimmed().toLower();
    for (const Word<E> &w : words)
        if (t == QLatin1String(w.text))
            return w.value;
    return std::nullopt;
}

constexpr Word<Carry> kCarryWords[] = {{"any", Carry::Any}, {"without", Carry::Without}, {"with", Carry::With}};
constexpr Word<Chain> kChainWords[] = {{"same", Chain::Same}, {"mixed", Chain::Mixed}, {"any", Chain::Any}};
constexpr Word<BlankPlace> kBlankWords[] = {
    {"result", BlankPlace::Result}, {"operand", BlankPlace::Operand}, {"mixed", BlankPlace::Mixed}};
constexpr Word<BracketRule> kBracketWords[] = {
    {"0", BracketRule::Never}, {"1", BracketRule::Always}, {"any", BracketRule::Either}};
constexpr Word<CompareRule> kCompareWords[] = {
    {"0", CompareRule::Off}, {"1", CompareRule::Number}, {"2", CompareRule::Sum}, {"any", CompareRule::Either}};

QString kindsText(const std::array<bool, 4> &kinds)
{
    QStringList out;
    const char *signs[4] = {"+", "-", "x", "/"};
    for (int k = 0; k < 4; ++k)
        if (kinds[std::size_t(k)])
            out << QLatin1String(signs[k]);
    return out.join(QLatin1Char(' '));
}

template <typename E, std::size_t N>
QString wordOf(E e, const Word<E> (&words)[N])
{
    for (const Word<E> &w : words)
        if (w.value == e)
            return QLatin1String(w.text);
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
    // A range key that reads turns its rule on; one that does not leaves it off.
    const auto rangeKey = [&](const QString &value, int lo, int hi, bool &on, int &min, int &max, int dmin,
                              int dmax) {
        const auto v = span(value, lo, hi);
        on = v.has_value();
        min = v ? v->first : dmin;
        max = v ? v->second : dmax;
        return v.has_value();
    };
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
        } else if (key == QLatin1String("second")) {
            ok = rangeKey(value, 0, engine::kMaxOperand, s.bySecond, s.secondMin, s.secondMax, defaults.secondMin,
                          defaults.secondMax);
        } else if (key == QLatin1String("second_tens")) {
            const auto v = flag(value);
            s.secondTens = v.value_or(defaults.secondTens);
            ok = v.has_value();
        } else if (key == QLatin1String("whole_hundreds")) {
            const auto v = flag(value);
            s.wholeHundreds = v.value_or(defaults.wholeHundreds);
            ok = v.has_value();
        } else if (key == QLatin1String("compare")) {
            const auto v = word(value, kCompareWords);
            s.compare = v.value_or(defaults.compare);
            ok = v.has_value();
        } else if (key == QLatin1String("remainder")) {
            const auto v = flag(value);
            s.remainder = v.value_or(defaults.remainder);
            ok = v.has_value();
        } else if (key == QLatin1String("steps")) {
            const auto v = number(value, 1, 2);
            s.steps = v.value_or(defaults.steps);
            ok = v.has_value();
        } else if (key == QLatin1String("brackets")) {
            const auto v = word(value, kBracketWords);
            s.brackets = v.value_or(defaults.brackets);
            ok = v.has_value();
        } else if (key == QLatin1String("others")) {
            const auto v = kindList(value);
            s.others = v.value_or(defaults.others);
            ok = v.has_value();
        } else if (key == QLatin1String("multiplicands")) {
            ok = rangeKey(value, 0, engine::kMaxNew, s.byMultiplicand, s.multiplicandMin, s.multiplicandMax,
                          defaults.multiplicandMin, defaults.multiplicandMax);
        } else if (key == QLatin1String("dividends")) {
            ok = rangeKey(value, 0, engine::kMaxNew, s.byDividend, s.dividendMin, s.dividendMax,
                          defaults.dividendMin, defaults.dividendMax);
        } else if (key == QLatin1String("whole_big")) {
            const auto v = flag(value);
            s.wholeBig = v.value_or(defaults.wholeBig);
            ok = v.has_value();
        } else if (key == QLatin1String("digitwise")) {
            const auto v = flag(value);
            s.digitwise = v.value_or(defaults.digitwise);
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
    QStringList lines{
        QStringLiteral("# 练习单：见 README 的说明"),
        QStringLiteral("name=") + cleanName(s.name),
        QStringLiteral("kinds=") + kindsText(s.kinds),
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
    // The newer keys only where they differ from their defaults, so a set without them keeps
    // its bytes.
    const PracticeSet d;
    const auto flagLine = [&](const char *key, bool v, bool dv) {
        if (v != dv)
            lines << QLatin1String(key) + QLatin1Char('=') + QLatin1Char(v ? '1' : '0');
    };
    const auto rangeLine = [&](const char *key, bool on, int lo, int hi) {
        if (on)
            lines << QStringLiteral("%1=%2-%3").arg(QLatin1String(key)).arg(lo).arg(hi);
    };
    rangeLine("second", s.bySecond, s.secondMin, s.secondMax);
    flagLine("second_tens", s.secondTens, d.secondTens);
    flagLine("whole_hundreds", s.wholeHundreds, d.wholeHundreds);
    if (s.compare != d.compare)
        lines << QStringLiteral("compare=") + wordOf(s.compare, kCompareWords);
    flagLine("remainder", s.remainder, d.remainder);
    if (s.steps != d.steps)
        lines << QStringLiteral("steps=%1").arg(s.steps);
    if (s.brackets != d.brackets)
        lines << QStringLiteral("brackets=") + wordOf(s.brackets, kBracketWords);
    if (s.others != d.others)
        lines << QStringLiteral("others=") + kindsText(s.others);
    rangeLine("multiplicands", s.byMultiplicand, s.multiplicandMin, s.multiplicandMax);
    rangeLine("dividends", s.byDividend, s.dividendMin, s.dividendMax);
    flagLine("whole_big", s.wholeBig, d.wholeBig);
    flagLine("digitwise", s.digitwise, d.digitwise);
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
