// libFuzzer targets for the text and file readers, one per FUZZ_TARGET value:
//   1 toInteger, 2 firstLine, 3 readCounter, 4 readReportDue, 5 readSettings,
//   6 practiceset.ini, 7 parseChildren (children.ini),
//   8 the parents' switches (parseParentSettings and withSetting).
// Whatever the bytes, nothing crashes and every read ends in a control text the window
// can show: plain number text that survives the Integer conversion unchanged. A practice
// set read from any bytes is well formed, writes back to itself, and its questions, or
// the reason it has none, are found without end.

#include "sumwick/engine/integer.h"
#include "sumwick/engine/practiceset.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/parentsettings.h"
#include "sumwick/storage/practicesetfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace sumwick;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isControlText(const QString &text)
{
    const auto v = engine::toInteger(text);
    return v && engine::numberText(*v) == text;
}

[[maybe_unused]] QString scratchFile()
{
    // Memory-backed when the system has it: a disk-backed temp folder slows the run tenfold.
    static const QString path =
        QDir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                 : QDir::tempPath())
            .filePath(QStringLiteral("sumwick-fuzz-%1.ini").arg(getpid()));
    static const bool removedAtExit = [] {
        return std::atexit([] { QFile::remove(path); }) == 0;
    }();
    (void)removedAtExit;
    return path;
}

[[maybe_unused]] void put(const QByteArray &bytes)
{
    QFile f(scratchFile());
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file");
    check(f.write(bytes) == bytes.size(), "scratch file write");
}

// The input's first line with a line end and other bytes after it: what follows the first
// line must never change a read.
[[maybe_unused]] QByteArray withTail(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    return (cr < 0 ? bytes : bytes.left(cr)) + QByteArrayLiteral("\r\n9,9\r\nabc");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
#if FUZZ_TARGET == 1
    for (const QString &text : {QString::fromLatin1(bytes), QString::fromUtf8(bytes)}) {
        const auto v = engine::toInteger(text);
        if (!v)
            continue;
        check(isControlText(engine::numberText(*v)), "number text of an Integer");
        const auto d = engine::toDouble(text);
        check(d && engine::roundHalfEven(*d) == *v, "Integer is the rounded Double");
    }
    check(engine::toInteger(bytes) == engine::toInteger(QString::fromLatin1(bytes)),
          "bytes and text convert alike");
#elif FUZZ_TARGET == 2
    const auto line = storage::firstLine(bytes);
    check(line.has_value() == !bytes.isEmpty(), "only empty data has no line");
    if (line) {
        check(!line->contains('\r'), "a line holds no CR");
        check(bytes.startsWith(*line), "the line starts the data");
        check(line->size() == bytes.size() || bytes.at(line->size()) == '\r', "the line ends at CR");
    }
#elif FUZZ_TARGET == 6
    const storage::PracticeSetParse parsed = storage::parsePracticeSet(bytes);
    const engine::PracticeSet &set = parsed.set;
    check(engine::isWellFormed(set), "a read set is well formed");
    const storage::PracticeSetParse again = storage::parsePracticeSet(storage::practiceSetBytes(set));
    check(again.invalid.isEmpty() && again.set == set, "a written set reads back to itself");
    if (parsed.invalid.isEmpty()) {
        // The file reader sees what the memory reader sees (only quiet inputs: the noisy ones
        // print a line each).
        static const QString folder = [] {
            const QString f = QFileInfo(scratchFile()).absolutePath() +
                              QStringLiteral("/sumwick-fuzz-set-%1").arg(getpid());
            QDir().mkpath(f);
            std::atexit([] { QDir(QFileInfo(scratchFile()).absolutePath() +
                                  QStringLiteral("/sumwick-fuzz-set-%1").arg(getpid())).removeRecursively(); });
            return f;
        }();
        QFile f(storage::practiceSetPath(folder));
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "set file write");
        f.close();
        check(storage::readPracticeSet(folder) == std::optional(set), "file and memory give the same set");
    }
    for (int k = 1; k <= 4; ++k) {
        const auto kind = static_cast<engine::Kind>(k);
        const bool none = engine::whyNoQuestion(set, kind).has_value();
        engine::SeededRandom rng(static_cast<unsigned>(size));
        const auto q = engine::drawQuestion(set, kind, rng);
        check(none == !q.has_value(), "a question exactly when the set allows one");
        check(!q || engine::obeys(*q, set), "a drawn question obeys the set");
    }
#elif FUZZ_TARGET == 7
    // Whatever the file, a family the picker can show: child 1 first, numbers rising and
    // unique, every name and picture usable, and what is written back reads the same.
    const QList<storage::Child> family = storage::parseChildren(bytes);
    check(!family.isEmpty() && family.size() <= storage::maxChildren, "1..12 children");
    check(family.first().number == 1, "child 1 comes first");
    for (qsizetype i = 0; i < family.size(); ++i) {
        const storage::Child &c = family.at(i);
        check(i == 0 || c.number > family.at(i - 1).number, "numbers rise");
        check(c.number <= storage::maxChildNumber, "number in range");
        check(c.picture >= 1 && c.picture <= storage::pictureCount, "known picture");
        check(!c.name.isEmpty() && c.name.toUcs4().size() <= storage::maxNameLength,
              "name of 1..8 characters");
        check(storage::normalizedName(c.name) == c.name, "name kept as written");
    }
    check(storage::parseChildren(storage::childrenBytes(family)) == family,
          "written family reads back");
#elif FUZZ_TARGET == 8
    // Setting one switch changes that switch alone, and setting it again changes nothing.
    const storage::ParentSettings s = storage::parseParentSettings(bytes);
    check(s.voiceSpeed >= storage::ParentSettings::voiceSpeedMin &&
              s.voiceSpeed <= storage::ParentSettings::voiceSpeedMax,
          "the pace stays in its range");
    const QByteArray set = storage::withSetting(bytes, "sound", s.sound ? "0" : "1");
    const storage::ParentSettings t = storage::parseParentSettings(set);
    check(t.sound != s.sound, "the switch changed");
    check(t.missedFacts == s.missedFacts && t.voice == s.voice && t.voiceSpeed == s.voiceSpeed,
          "the other switches kept");
    check(storage::withSetting(set, "sound", t.sound ? "1" : "0") == set, "setting is stable");
#else
    put(bytes);
    // The file reader works in chunks; it must see what the in-memory rule sees.
    check(storage::readFirstLine(scratchFile()) == storage::firstLine(bytes),
          "file and memory give the same first line");
#if FUZZ_TARGET == 3
    const QString counter = storage::readCounter(scratchFile());
    check(isControlText(counter), "MyLevel holds number text");
    put(withTail(bytes));
    check(storage::readCounter(scratchFile()) == counter, "only the first line counts");
#elif FUZZ_TARGET == 4
    const bool due = storage::readReportDue(scratchFile());
    put(withTail(bytes));
    check(storage::readReportDue(scratchFile()) == due, "only the first line counts");
#elif FUZZ_TARGET == 5
    const storage::Settings design{QStringLiteral("20"), QStringLiteral("20")};
    const storage::Settings s = storage::readSettings(scratchFile(), design);
    check(isControlText(s.range) && isControlText(s.limit), "JSFW and JSSJ hold number text");
    put(withTail(bytes));
    const storage::Settings again = storage::readSettings(scratchFile(), design);
    check(again.range == s.range && again.limit == s.limit, "only the first line counts");
#endif
#endif
    return 0;
}
