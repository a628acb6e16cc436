/*
 * Turns history entries into CSV bytes, and converts a question's form, brackets and compare right
 * side to and from the text stored with it. csvRow builds each row in two parts: the first runs up
 * to the typing column, and the newer part holds answer2, form, brackets and right side. csvOf
 * puts a UTF-8 byte order mark and a header before the rows and joins each row's parts with a
 * comma. exportCsv reads a history file through Store::readEntries and can keep just one child's
 * entries. Every FromName function reads unknown text as Plain or None.
 */
#include "sumwick/history/history.h"

#include "sumwick/storage/datafiles.h"

#include <algorithm>

namespace sumwick::history {

namespace {

// A CSV field, quoted where it holds a separator, a quote or a line break. Text that a
// spreadsheet would run as a formula is kept as text.
QByteArray field(const QString &text) {
    QString t = text;
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // A leading apostrophe makes the text start with something other than a formula sign, so "-3"
    // becomes "'-3".
    if (!t.isEmpty() && formulaStart.contains(t.front()))
        t.prepend(QLatin1Char('\''));
    static const QString special = QStringLiteral(",\"\r\n");
    // Quoting comes after the apostrophe, so "=a,b" ends up as "'=a,b" inside quotes, and an inner
    // quote is doubled, as in a""b.
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return special.contains(c); }))
        t = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
            QLatin1Char('"');
    return t.toUtf8();
}

const QByteArray kFirstHeader("time,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice");
const QByteArray kNewerHeader("answer2,form,brackets,right");

QByteArray csvOf(const QList<Entry> &entries, const QMap<int, QString> *childNames) {
    QByteArray out = "\xEF\xBB\xBF" + kFirstHeader;
    // The child column sits between practice and blank only when names are given. Each variant
    // ends in a comma, so kNewerHeader follows directly.
    out += childNames ? ",child,blank,signs,typing," : ",blank,signs,typing,";
    out += kNewerHeader + "\r\n";
    for (const Entry &e : entries) {
        // A child missing from the map gets storage::defaultChildName.
        const CsvRow row = csvRow(e, childNames ? std::optional(childNames->value(e.child, storage::defaultChildName(e.child)))
                                                : std::nullopt);
        out += row.first + ',' + row.newer + "\r\n";
    }
    return out;
}

} // namespace

CsvRow csvRow(const Entry &e, const std::optional<QString> &childName) {
    CsvRow row;
    QByteArray &out = row.first;
    const QByteArray outcome = engine::outcomeName(e.outcome).toLatin1();
    // operands.value gives 0 past the end of the list. operand3 is left empty for two operands, as
    // is the answer when none was given; practice is 1 for a missed-fact question.
    out = e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + ',' +
          QByteArray::number(e.kind) + ',' + QByteArray::number(e.operands.value(0)) + ',' +
          QByteArray::number(e.operands.value(1)) + ',' +
          (e.operands.size() > 2 ? QByteArray::number(e.operands.at(2)) : QByteArray()) + ',' +
          (e.answer ? field(*e.answer) : QByteArray()) + ',' + outcome + ',' +
          QByteArray::number(e.ms) + ',' + QByteArray::number(e.range) + ',' +
          QByteArray::number(e.limit) + ',' + (e.missedFact ? '1' : '0');
    if (childName)
        out += ',' + field(*childName);
    // typing is empty when typingMs is negative, meaning none was measured.
    out += ',' + QByteArray::number(e.blank) + ',' + engine::asciiSigns(e.printedSigns()).toLatin1() +
           ',' + (e.typingMs >= 0 ? QByteArray::number(e.typingMs) : QByteArray());
    // Four empty newer fields for today's plain questions, the most common case.
    if (!e.answer2 && e.form == engine::Form::Plain && e.brackets == engine::Brackets::None) {
        row.newer = QByteArrayLiteral(",,,");
        return row;
    }
    // The right side is written only for a compare, in the form rightSideText gives, e.g. "9+3".
    row.newer = (e.answer2 ? field(*e.answer2) : QByteArray()) + ',' + formName(e.form).toLatin1() + ',' +
                bracketsName(e.brackets).toLatin1() + ',' +
                (e.form == engine::Form::Compare ? rightSideText(e.right, e.rightSigns).toLatin1() : QByteArray());
    return row;
}

CsvHeader csvHeader() {
    // The same split as CsvRow, without the child column, the byte order mark or a line end.
    return {kFirstHeader + ",blank,signs,typing", kNewerHeader};
}

QString formName(engine::Form form) {
    switch (form) {
    case engine::Form::Remainder:
        return QStringLiteral("remainder");
    case engine::Form::Compare:
        return QStringLiteral("compare");
    case engine::Form::Plain:
        break;
    }
    // Plain has an empty name, which formFromName reads back as Plain.
    return {};
}

engine::Form formFromName(QStringView name) {
    if (name == u"remainder")
        return engine::Form::Remainder;
    if (name == u"compare")
        return engine::Form::Compare;
    return engine::Form::Plain;
}

QString bracketsName(engine::Brackets brackets) {
    switch (brackets) {
    case engine::Brackets::First:
        return QStringLiteral("first");
    case engine::Brackets::Last:
        return QStringLiteral("last");
    case engine::Brackets::None:
        break;
    }
    return {};
}

engine::Brackets bracketsFromName(QStringView name) {
    if (name == u"first")
        return engine::Brackets::First;
    if (name == u"last")
        return engine::Brackets::Last;
    return engine::Brackets::None;
}

QString rightSideText(const QList<int> &right, const QString &rightSigns) {
    QString text;
    for (qsizetype i = 0; i < right.size(); ++i) {
        if (i > 0)
            text += rightSigns.size() >= i ? rightSigns.at(i - 1) : QLatin1Char('+');
        text += QString::number(right.at(i));
    }
    return text;
}

bool rightSideFromText(QStringView text, QList<int> *right, QString *rightSigns) {
    right->clear();
    rightSigns->clear();
    if (text.isEmpty())
        return true;
    const auto fail = [&] {
        right->clear();
        rightSigns->clear();
        return false;
    };
    qsizetype from = 0;
    // The loop goes one past the end so that the last number is closed there. Any non-digit ends a
    // number, so "-3", "9+" and "9++3" each give an empty slice and fail. A second sign also
    // fails, so "1+2+3" is refused and at most two numbers remain.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i].isDigit())
            continue;
        bool ok = false;
        const int n = text.sliced(from, i - from).toInt(&ok);
        // Numbers over four digits fail too. fail() clears both outputs so a partial parse is
        // never left behind.
        if (!ok || i - from > 4)
            return fail();
        *right << n;
        if (i < text.size()) {
            if (!QStringView(u"+-x/").contains(text[i]) || right->size() > 1)
                return fail();
            *rightSigns += text[i];
        }
        from = i + 1;
    }
    return true;
}

QByteArray csvField(const QString &text) {
    return field(text);
}

QByteArray csv(const QList<Entry> &entries) {
    return csvOf(entries, nullptr);
}

QByteArray csv(const QList<Entry> &entries, const QMap<int, QString> &childNames) {
    return csvOf(entries, &childNames);
}

ReadResult<CsvExport> exportCsv(const QString &historyFile, const QMap<int, QString> &childNames,
                                std::optional<int> child) {
    const auto entries = Store::readEntries(historyFile);
    ReadResult<CsvExport> out;
    out.state = entries.state;
    out.error = entries.error;
    // A failed read passes its state and error on, with no bytes.
    if (!entries)
        return out;
    const QList<Entry> rows = child ? entriesOfChild(*entries, *child) : *entries;
    out.value.rows = rows.size();
    // The child column appears only when two or more children have names.
    out.value.bytes = childNames.size() >= 2 ? csv(rows, childNames) : csv(rows);
    return out;
}

} // namespace sumwick::history
