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
    if (!t.isEmpty() && formulaStart.contains(t.front()))
        t.prepend(QLatin1Char('\''));
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return special.contains(c); }))
        t = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
            QLatin1Char('"');
    return t.toUtf8();
}

QByteArray csvOf(const QList<Entry> &entries, const QMap<int, QString> *childNames) {
    QByteArray out(
        "\xEF\xBB\xBF"
        "time,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice");
    out += childNames ? ",child,blank,signs,typing\r\n" : ",blank,signs,typing\r\n";
    for (const Entry &e : entries) {
        const QByteArray outcome = engine::outcomeName(e.outcome).toLatin1();
        out += e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + ',' +
               QByteArray::number(e.kind) + ',' + QByteArray::number(e.operands.value(0)) + ',' +
               QByteArray::number(e.operands.value(1)) + ',' +
               (e.operands.size() > 2 ? QByteArray::number(e.operands.at(2)) : QByteArray()) + ',' +
               (e.answer ? field(*e.answer) : QByteArray()) + ',' + outcome + ',' +
               QByteArray::number(e.ms) + ',' + QByteArray::number(e.range) + ',' +
               QByteArray::number(e.limit) + ',' + (e.missedFact ? '1' : '0');
        if (childNames)
            out += ',' + field(childNames->value(e.child, storage::defaultChildName(e.child)));
        out += ',' + QByteArray::number(e.blank) + ',' +
               engine::asciiSigns(e.printedSigns()).toLatin1() + ',' +
               (e.typingMs >= 0 ? QByteArray::number(e.typingMs) : QByteArray()) + "\r\n";
    }
    return out;
}

} // namespace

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
    if (!entries)
        return out;
    const QList<Entry> rows = child ? entriesOfChild(*entries, *child) : *entries;
    out.value.rows = rows.size();
    out.value.bytes = childNames.size() >= 2 ? csv(rows, childNames) : csv(rows);
    return out;
}

} // namespace sumwick::history
