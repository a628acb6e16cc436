#include "sumwick/storage/parentsettings.h"

#include "sumwick/storage/datafiles.h"

#include <QFile>
#include <QList>
#include <optional>

namespace sumwick::storage {

namespace {

// A parents' file is a few short lines; anything longer is not one.
constexpr qint64 maxBytes = 64 * 1024;

QList<QByteArray> linesOf(const QByteArray &bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray keyOf(const QByteArray &line) {
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

std::optional<bool> flag(const QByteArray &value) {
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

} // namespace

const QList<ParentSwitch> &parentSwitches() {
    static const QList<ParentSwitch> rows{
        {"practice", &ParentSettings::missedFacts},
        {"sound", &ParentSettings::sound},
        {"voice", &ParentSettings::voice},
        {"voicespeed", nullptr, &ParentSettings::voiceSpeed, ParentSettings::voiceSpeedMin,
         ParentSettings::voiceSpeedMax},
        {"adaptive", &ParentSettings::adaptive},
        {"goalanswers", nullptr, &ParentSettings::goalAnswers, 0, ParentSettings::goalAnswersMax},
        {"newperday", nullptr, &ParentSettings::newPerDay, ParentSettings::newPerDayMin,
         ParentSettings::newPerDayMax},
    };
    return rows;
}

ParentSettings parseParentSettings(const QByteArray &bytes) {
    ParentSettings s;
    const ParentSettings defaults;
    for (const QByteArray &line : linesOf(bytes)) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        for (const ParentSwitch &row : parentSwitches()) {
            if (key != row.key)
                continue;
            if (row.flag) {
                s.*row.flag = flag(value).value_or(defaults.*row.flag);
            } else {
                bool ok = false;
                const int v = value.toInt(&ok);
                s.*row.number = ok ? qBound(row.min, v, row.max) : defaults.*row.number;
            }
        }
    }
    return s;
}

ParentSettings readParentSettings(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseParentSettings(f.read(maxBytes));
}

QByteArray withSetting(const QByteArray &bytes, const QByteArray &key, const QByteArray &value) {
    QByteArray out;
    bool placed = false;
    for (const QByteArray &line : linesOf(bytes)) {
        if (keyOf(line) == key) {
            if (placed)
                continue;
            placed = true;
            out += key + '=' + value + "\r\n";
            continue;
        }
        out += line + "\r\n";
    }
    if (!placed)
        out += key + '=' + value + "\r\n";
    return out;
}

bool writeParentSetting(const QString &path, const QByteArray &key, const QByteArray &value) {
    QByteArray old;
    {
        QFile f(path);
        if (f.exists()) {
            // An existing file that cannot be read is not overwritten: its other switches
            // would be lost.
            if (!f.open(QIODevice::ReadOnly))
                return false;
            old = f.read(maxBytes);
        }
    }
    return replaceFile(path, withSetting(old, key, value));
}

namespace {

const ParentSwitch *rowOf(bool ParentSettings::*flag, int ParentSettings::*number) {
    for (const ParentSwitch &row : parentSwitches())
        if ((flag && row.flag == flag) || (number && row.number == number))
            return &row;
    return nullptr;
}

} // namespace

bool writeParentSwitch(const QString &path, bool ParentSettings::*flag, bool on) {
    const ParentSwitch *row = rowOf(flag, nullptr);
    return row && writeParentSetting(path, row->key, on ? "1" : "0");
}

bool writeParentSwitch(const QString &path, int ParentSettings::*number, int value) {
    const ParentSwitch *row = rowOf(nullptr, number);
    return row && writeParentSetting(path, row->key,
                                     QByteArray::number(qBound(row->min, value, row->max)));
}

} // namespace sumwick::storage
