#pragma once

// The parents' switches of one child, in that child's parents.ini: one key=value a line
// (practice=, sound=, voice=, voicespeed=), CR LF or LF. Keys are case-sensitive, blanks
// around key and value are ignored, as are unknown keys and lines that are not key=value;
// a missing or unreadable key means its default. Writing one switch keeps every other line.

#include <QByteArray>
#include <QList>
#include <QString>

namespace sumwick::storage {

struct ParentSettings {
    bool missedFacts = false; // 错题重练 (the key "practice")
    bool sound = true;      // 声音: the effects
    bool voice = false;     // 朗读: questions and outcomes read aloud
    int voiceSpeed = 100;   // per cent of the normal pace, voiceSpeedMin..voiceSpeedMax
    bool adaptive = false;  // 智能练习: questions chosen from the child's own record
    int goalAnswers = 0;    // the day's goal with 智能练习: this many fluent answers; 0: 10 minutes
    int newPerDay = 4;      // 智能练习: facts the child does not know yet, brought in a day

    static constexpr int voiceSpeedMin = 50;
    static constexpr int voiceSpeedMax = 150;
    static constexpr int goalAnswersMax = 500;
    static constexpr int newPerDayMin = 1;
    static constexpr int newPerDayMax = 20;
};

// Every switch of parents.ini: its key and where it lives in ParentSettings (whose member
// initialisers are the defaults). A flag reads 1 or 0; a number is kept within min..max.
// A new switch is one row here, its field above and its widget in the corner.
struct ParentSwitch {
    const char *key;
    bool ParentSettings::*flag = nullptr;
    int ParentSettings::*number = nullptr;
    int min = 0;
    int max = 1;
};
const QList<ParentSwitch> &parentSwitches();

// The settings in a file's bytes; defaults for what is missing or malformed.
ParentSettings parseParentSettings(const QByteArray &bytes);

// The settings stored at path (a child's parents.ini); defaults when it is missing or
// unreadable.
ParentSettings readParentSettings(const QString &path);

// The bytes with key set to value: its line replaced where it is (the first one; later
// repeats go), appended otherwise; every other line kept. Lines end in CR LF.
QByteArray withSetting(const QByteArray &bytes, const QByteArray &key, const QByteArray &value);

// Sets one key in the file at path, keeping the others. false when it could not be written
// (the file keeps its old bytes).
bool writeParentSetting(const QString &path, const QByteArray &key, const QByteArray &value);
// The same for a switch named by its field.
bool writeParentSwitch(const QString &path, bool ParentSettings::*flag, bool on);
bool writeParentSwitch(const QString &path, int ParentSettings::*number, int value);

} // namespace sumwick::storage
