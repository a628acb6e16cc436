#include "sumwick/engine/chooser.h"
#include "sumwick/engine/operands.h"
#include "sumwick/history/history.h"
#include "files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <memory>

using namespace sumwick::history;

Q_DECLARE_METATYPE(sumwick::history::Fact)
Q_DECLARE_METATYPE(sumwick::engine::Question)
Q_DECLARE_METATYPE(sumwick::engine::PracticeSet)

namespace {

const QDate today(2026, 12, 13);

Entry entry(int kind, QList<int> ops, std::optional<QString> answer, Outcome o, qint64 ms,
            QDateTime time = QDateTime(today, QTime(9, 30, 5))) {
    Entry e;
    e.time = time;
    e.kind = kind;
    e.operands = ops;
    e.answer = answer;
    e.outcome = o;
    e.ms = ms;
    return e;
}

using testsupport::readFile;

using sumwick::engine::Brackets;
using sumwick::engine::Form;
using sumwick::engine::Kind;
using sumwick::engine::Question;

const QChar kTimes(0x00D7);
const QChar kDivide(0x00F7);

Question questionOf(Kind kind, QList<int> ops, QList<QChar> signs, Form form = Form::Plain,
                    Brackets brackets = Brackets::None, QList<int> right = {},
                    QList<QChar> rightSigns = {}) {
    return sumwick::engine::makeQuestion(kind, ops, signs, 0, form, brackets, right, rightSigns)
        .value_or(Question{});
}

// A v3 file as the program of that time left it: one plain row, no later columns.
bool writeV3File(const QString &path) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3file"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open() &&
             q.exec(QStringLiteral(
                 "CREATE TABLE answers (id INTEGER PRIMARY KEY, time TEXT NOT NULL, kind INTEGER "
                 "NOT NULL, operand1 INTEGER NOT NULL, operand2 INTEGER NOT NULL, operand3 INTEGER, "
                 "answer TEXT, outcome TEXT NOT NULL, ms INTEGER NOT NULL, number_range INTEGER NOT "
                 "NULL, time_limit INTEGER NOT NULL, practice INTEGER NOT NULL DEFAULT 0, child "
                 "INTEGER NOT NULL DEFAULT 1, blank INTEGER NOT NULL DEFAULT 0)")) &&
             q.exec(QStringLiteral("INSERT INTO answers (time, kind, operand1, operand2, operand3, "
                                   "answer, outcome, ms, number_range, time_limit) VALUES "
                                   "('2026-12-01 10:00:00', 2, 9, 4, NULL, '5', 'right', 900, 20, 20)")) &&
             q.exec(QStringLiteral("PRAGMA user_version=3"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v3file"));
    return ok;
}

bool put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A second connection to the file, as another program would hold it.
struct Other {
    QString name;
    explicit Other(const QString &path, const QString &n = QStringLiteral("other")) : name(n) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.open();
    }
    ~Other() {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QVariant value(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(name));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    bool exec(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(name));
        return q.exec(sql);
    }
};

// Rows described as "3:7,8:w" (kind, operands, r/w/t), all of today.
QList<Brief> rows(const QStringList &described) {
    QList<Brief> out;
    for (const QString &s : described) {
        const QStringList p = s.split(QLatin1Char(':'));
        Brief a;
        a.date = today;
        a.fact.kind = p[0].toInt();
        for (const QString &v : p[1].split(QLatin1Char(',')))
            a.fact.operands << v.toInt();
        a.outcome = p[2] == QLatin1String("r")   ? Outcome::Right
                    : p[2] == QLatin1String("w") ? Outcome::Wrong
                                                 : Outcome::Timeout;
        out << a;
    }
    return out;
}

// A history of many rows whose middle page was then overwritten, as a failing disk or a
// cut copy leaves it (dd conv=notrunc): opening it reads fine, a scan stops part-way.
void writeDamagedHistory(const QString &path, int rows = 20000) {
    {
        QList<Entry> all;
        for (int i = 0; i < rows; ++i)
            all << entry(1 + i % 4, {i % 10, 1 + i % 7}, QString::number(i),
                         i % 5 ? Outcome::Right : Outcome::Wrong, 1000);
        Store s(path);
        QVERIFY(s.recordAll(all));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    QVERIFY(f.size() > 100 * page);
    QVERIFY(f.seek(f.size() / page / 2 * page));
    // A few pages in a row: the table's own pages lie among its index's, wherever a row's
    // width puts them.
    QVERIFY(f.write(QByteArray(4 * page, '\xA5')) == 4 * page);
}

// The game's draws from a seeded generator.
class SeededRandom final : public sumwick::engine::RandomSource {
public:
    explicit SeededRandom(quint32 seed) : rng_(seed) {}
    void reseed() override {}
    float next() override { return float(rng_.bounded(1 << 24)) / float(1 << 24); }

private:
    QRandomGenerator rng_;
};

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void rowsOfEachOutcomeSurviveAReopen() {
        QTemporaryDir dir;
        const QString path = historyPath(dir.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QList<Entry> written = {
            entry(1, {3, 4}, QStringLiteral("7"), Outcome::Right, 2150),
            entry(2, {9, 3, 2}, QStringLiteral("05"), Outcome::Wrong, 4000),
            entry(4, {8, 2}, std::nullopt, Outcome::Timeout, 20003),
        };
        written[1].range = 10;
        written[1].limit = 30;
        written[2].missedFact = true;
        written[1].child = 2;
        written[2].blank = 1;
        written[0].typingMs = 0;
        written[1].typingMs = 1250;
        {
            Store s(path);
            QVERIFY(s.isOpen());
            for (const Entry &e : written)
                QVERIFY(s.record(e));
        }
        Store s(path);
        const QList<Entry> read = s.entries();
        QCOMPARE(read.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(read[i].time, written[i].time);
            QCOMPARE(read[i].kind, written[i].kind);
            QCOMPARE(read[i].operands, written[i].operands);
            QCOMPARE(read[i].answer, written[i].answer);
            QCOMPARE(read[i].outcome, written[i].outcome);
            QCOMPARE(read[i].ms, written[i].ms);
            QCOMPARE(read[i].range, written[i].range);
            QCOMPARE(read[i].limit, written[i].limit);
            QCOMPARE(read[i].missedFact, written[i].missedFact);
            QCOMPARE(read[i].child, written[i].child);
            QCOMPARE(read[i].blank, written[i].blank);
            QCOMPARE(read[i].typingMs, written[i].typingMs);
        }
        Other o(path);
        // None measured is no value, not a zero.
        QVERIFY(o.value(QStringLiteral("SELECT typing FROM answers WHERE id = 3")).isNull());
        QCOMPARE(o.value(QStringLiteral("SELECT typing FROM answers WHERE id = 1")).toInt(), 0);
        QCOMPARE(o.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(o.value(QStringLiteral("PRAGMA user_version")).toInt(), Store::schemaVersion);
    }

    void rowIsReadableByAnotherProgramAsSoonAsRecorded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store s(path);
        QVERIFY(s.record(entry(3, {7, 8}, QStringLiteral("56"), Outcome::Right, 900)));
        const auto seen = Store::readEntries(path);
        QVERIFY(seen);
        QCOMPARE(seen->size(), 1);
        QCOMPARE(seen->first().operands, (QList<int>{7, 8}));
        // Reading a missing file makes none.
        const QString missing = dir.filePath(QStringLiteral("none.db"));
        const auto none = Store::readEntries(missing);
        QVERIFY(none && none->isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
    }

    // 7 + 5 − 3 answered 15 is kept as it was shown, not read back as 7 + 5 + 3 (which is
    // 15): the store, the corner's most-missed list and the practice repeat all keep the signs.
    void mixedSignsStayAsShown() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store s(path);
        Entry mixed = entry(1, {7, 5, 3}, QStringLiteral("15"), Outcome::Wrong, 4000);
        mixed.signs = QStringLiteral("+-");
        Entry plain = entry(1, {7, 5, 3}, QStringLiteral("15"), Outcome::Right, 3000);
        QVERIFY(s.record(mixed));
        QVERIFY(s.record(plain));
        QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 1000)));

        const auto rows = Store::readEntries(path);
        QVERIFY(rows);
        QCOMPARE(rows->at(0).signs, QStringLiteral("+-"));
        QCOMPARE(rows->at(1).signs, QStringLiteral("++"));
        QVERIFY(!rows->at(0).uuid.isEmpty());
        QVERIFY(rows->at(0).uuid != rows->at(1).uuid);

        const Report r = s.report(today);
        QCOMPARE(r.mostMissed.size(), 1);
        QCOMPARE(factText(r.mostMissed[0].fact), QStringLiteral("7 + 5 \u2212 3"));
        // The right answer to 7 + 5 + 3 is another fact: the mixed one is still due.
        const auto due = Store(path).missedFact(1, 20);
        QVERIFY(due);
        QCOMPARE(*due, (Fact{1, {7, 5, 3}, QStringLiteral("+-")}));
        QCOMPARE(sumwick::engine::factQuestion(*due)->result, 9);
    }

    // A file of the layout before signs were kept: its rows read with the kind's sign, and it
    // is brought to the new layout with an id for every row.
    // Every form is read back as it was asked and answered, in a new file and in one brought
    // up from an older layout, and the CSV ends with the columns that rebuild it.
    void eachFormRoundTrips_data() {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("second"); // the second box; a null string for none
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<QByteArray>("csvTail");
        const Question remainder = questionOf(Kind::Division, {17, 5}, {kDivide}, Form::Remainder);
        const Question bracketsFirst =
            questionOf(Kind::Subtraction, {15, 6, 3}, {QLatin1Char('-'), kTimes}, Form::Plain, Brackets::First);
        const Question bracketsLast = questionOf(Kind::Multiplication, {4, 9, 2}, {kTimes, QLatin1Char('-')},
                                                 Form::Plain, Brackets::Last);
        const Question twoStep = questionOf(Kind::Multiplication, {3, 4, 5}, {kTimes, QLatin1Char('+')});
        const Question compareNumber =
            questionOf(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare, Brackets::None, {12});
        const Question compareSum = questionOf(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare,
                                               Brackets::None, {9, 3}, {QLatin1Char('+')});
        const Question plain = questionOf(Kind::Addition, {7, 5}, {QLatin1Char('+')});
        QTest::newRow("remainder") << remainder << "3" << "2" << false
                                   << QByteArray(",0,0,/,,2,remainder,,\r");
        QTest::newRow("remainder, second box empty") << remainder << "3" << "" << false
                                                     << QByteArray(",0,0,/,,,remainder,,\r");
        QTest::newRow("remainder, upgraded file") << remainder << "3" << "2" << true
                                                  << QByteArray(",0,0,/,,2,remainder,,\r");
        QTest::newRow("(15 - 6) x 3") << bracketsFirst << "27" << QString() << false
                                      << QByteArray(",0,0,-x,,,,first,\r");
        QTest::newRow("4 x (9 - 2)") << bracketsLast << "28" << QString() << true
                                     << QByteArray(",0,0,x-,,,,last,\r");
        QTest::newRow("3 x 4 + 5") << twoStep << "17" << QString() << false
                                   << QByteArray(",0,0,x+,,,,,\r");
        QTest::newRow("8 + 5 o 12") << compareNumber << ">" << QString() << false
                                    << QByteArray(",0,0,+,,,compare,,12\r");
        QTest::newRow("8 + 5 o 9 + 3, upgraded") << compareSum << "=" << QString() << true
                                                 << QByteArray(",0,0,+,,,compare,,9+3\r");
        QTest::newRow("plain") << plain << "12" << QString() << true << QByteArray(",0,0,+,,,,,\r");
    }
    void eachFormRoundTrips() {
        QFETCH(Question, question);
        QFETCH(QString, typed);
        QFETCH(QString, second);
        QFETCH(bool, upgraded);
        QFETCH(QByteArray, csvTail);
        QVERIFY(!question.operands.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        if (upgraded)
            QVERIFY(writeV3File(path));
        Entry e;
        static_cast<sumwick::engine::Answer &>(e) = sumwick::engine::answerOf(question);
        e.time = QDateTime(today, QTime(9, 30, 5));
        e.answer = typed;
        if (!second.isNull())
            e.answer2 = second;
        e.outcome = sumwick::engine::judgeAnswer(question, typed, e.answer2) ? Outcome::Right : Outcome::Wrong;
        e.ms = 4000;
        {
            Store s(path);
            QVERIFY(s.record(e));
        }
        const auto rows = Store::readEntries(path);
        QVERIFY(rows);
        QCOMPARE(rows->size(), upgraded ? 2 : 1);
        const Entry &r = rows->last();
        QCOMPARE(r.question(), std::optional<Question>(question));
        QCOMPARE(r.answer, e.answer);
        QCOMPARE(r.answer2, e.answer2);
        QCOMPARE(r.outcome, e.outcome);
        QCOMPARE(r.form, e.form);
        QCOMPARE(r.brackets, e.brackets);
        QCOMPARE(r.right, e.right);
        QCOMPARE(r.rightSigns, e.rightSigns);
        const QList<QByteArray> lines = csv(*rows).split('\n');
        QVERIFY2(lines.value(lines.size() - 2).endsWith(csvTail), lines.value(lines.size() - 2).constData());
        if (upgraded) // the older row: its bytes as before, with the four new columns empty
            QCOMPARE(lines.value(1), QByteArray("2026-12-01 10:00:00,2,9,4,,5,right,900,20,20,0,0,-,,,,,\r"));
        // A miss of it is the same fact again, question and all.
        QCOMPARE(sumwick::engine::factOf(r), sumwick::engine::factOf(e));
        QCOMPARE(sumwick::engine::factQuestion(sumwick::engine::factOf(r)).has_value(), true);
    }

    // 错题重练 brings a missed question of a newer form back as it was asked, whole, inside
    // the set that drew it.
    void missedNewFormComesBackAsAsked_data() {
        using sumwick::engine::PracticeSet;
        QTest::addColumn<PracticeSet>("set");
        QTest::addColumn<int>("kind");
        PracticeSet remainder;
        remainder.kinds = {false, false, false, true};
        remainder.remainder = true;
        PracticeSet compare;
        compare.kinds = {true, false, false, false};
        compare.compare = sumwick::engine::CompareRule::Either;
        PracticeSet brackets;
        brackets.kinds = {false, true, false, false};
        brackets.steps = 2;
        brackets.brackets = sumwick::engine::BracketRule::Always;
        QTest::newRow("remainder") << remainder << 4;
        QTest::newRow("compare") << compare << 1;
        QTest::newRow("brackets") << brackets << 2;
    }
    void missedNewFormComesBackAsAsked() {
        using sumwick::engine::PracticeSet;
        QFETCH(PracticeSet, set);
        QFETCH(int, kind);
        QCOMPARE(sumwick::engine::whyRefused(set), std::nullopt);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        sumwick::engine::SeededRandom rng(7);
        const auto drawn = sumwick::engine::drawQuestion(set, Kind(kind), rng);
        QVERIFY(drawn);
        // A compare set draws compares only.
        QCOMPARE(set.compare != sumwick::engine::CompareRule::Off, drawn->form == Form::Compare);
        {
            Store s(path);
            Entry missed;
            static_cast<sumwick::engine::Answer &>(missed) = sumwick::engine::answerOf(*drawn);
            missed.time = QDateTime(today, QTime(9, 0));
            missed.answer = QStringLiteral("1");
            missed.answer2 = drawn->form == Form::Remainder ? std::optional<QString>(QStringLiteral("0"))
                                                            : std::nullopt;
            missed.outcome = Outcome::Wrong;
            QVERIFY(s.record(missed));
            for (int i = 0; i < 2; ++i) {
                const auto other = sumwick::engine::drawQuestion(set, Kind(kind), rng);
                QVERIFY(other);
                Entry e;
                static_cast<sumwick::engine::Answer &>(e) = sumwick::engine::answerOf(*other);
                e.time = QDateTime(today, QTime(9, 1 + i));
                e.answer = sumwick::engine::answerText(*other);
                e.outcome = Outcome::Right;
                QVERIFY(s.record(e));
            }
        }
        // A new session reads the rule's state from the file.
        Store s(path);
        sumwick::engine::ChoiceSources sources;
        sources.set = set;
        sources.missedFact = [&](int k, int range) { return s.missedFact(k, range); };
        const auto c = sumwick::engine::choose(Kind(kind), 20, 0, rng, sources);
        QCOMPARE(c.source, sumwick::engine::Choice::Missed);
        QCOMPARE(c.question, *drawn);
        QCOMPARE(sumwick::engine::questionText(c.question), sumwick::engine::questionText(*drawn));
        // The read-only read the window starts with on a worker agrees.
        const auto read = Store::readMissedFacts(path);
        QVERIFY(read);
        QCOMPARE(read->missedFacts.due(kind, 20).value(0), sumwick::engine::factOf(sumwick::engine::answerOf(*drawn)));
    }

    // The parents' report counts a question of a newer form as its own fact and writes it whole:
    // a right 8 + 5 does not learn a missed 8 + 5 ○ 12, nor (15 − 6) × 3 count as 15 − 6 × 3.
    void reportKeepsFormsApart() {
        const auto brief = [](const std::optional<Question> &q, Outcome o) {
            return Brief{today, sumwick::engine::factOf(sumwick::engine::answerOf(*q)), o, 3000};
        };
        const Question compare = questionOf(Kind::Addition, {8, 5}, {QLatin1Char('+')}, Form::Compare, Brackets::None, {12});
        const QList<Brief> rows = {
            brief(compare, Outcome::Wrong),
            brief(questionOf(Kind::Addition, {8, 5}, {QLatin1Char('+')}), Outcome::Right),
            brief(questionOf(Kind::Addition, {8, 5}, {QLatin1Char('+')}), Outcome::Right),
            brief(questionOf(Kind::Subtraction, {15, 6, 3}, {QLatin1Char('-'), kTimes}, Form::Plain, Brackets::First),
                  Outcome::Timeout),
            brief(questionOf(Kind::Division, {17, 5}, {kDivide}, Form::Remainder), Outcome::Wrong),
        };
        const Report r = makeReport(rows, today);
        QStringList missed;
        for (const MissedFact &m : r.mostMissed)
            missed << QStringLiteral("%1 %2/%3").arg(factText(m.fact)).arg(m.missed).arg(m.asked);
        missed.sort();
        QCOMPARE(missed, (QStringList{QStringLiteral("(15 \u2212 6) \u00D7 3 1/1"), QStringLiteral("17 \u00F7 5 1/1"),
                                      QStringLiteral("8 + 5 \u25CB 12 1/1")}));
        QCOMPARE(r.practising, 3);
    }

    void olderRowsReadWithTheirKindsSign() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE answers (id INTEGER PRIMARY KEY, time TEXT NOT NULL, kind INTEGER "
                "NOT NULL, operand1 INTEGER NOT NULL, operand2 INTEGER NOT NULL, operand3 INTEGER, "
                "answer TEXT, outcome TEXT NOT NULL, ms INTEGER NOT NULL, number_range INTEGER NOT "
                "NULL, time_limit INTEGER NOT NULL, practice INTEGER NOT NULL DEFAULT 0, child "
                "INTEGER NOT NULL DEFAULT 1, blank INTEGER NOT NULL DEFAULT 0)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO answers (time, kind, operand1, operand2, "
                                          "operand3, answer, outcome, ms, number_range, time_limit) "
                                          "VALUES ('2026-12-01 10:00:00', 2, 9, 4, 1, '4', 'right', "
                                          "900, 20, 20)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=3")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v3"));
        Store s(path);
        QVERIFY(s.isOpen());
        const QList<Entry> rows = s.entries();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].signs, QStringLiteral("--"));
        QCOMPARE(rows[0].uuid.size(), 36);
        QVERIFY(csv(rows).endsWith(",0,--,,,,,\r\n"));
        // Rows from before typing times were kept have none; a new row keeps its own.
        QCOMPARE(rows[0].typingMs, -1);
        Entry typed = entry(3, {6, 7}, QStringLiteral("42"), Outcome::Right, 3400);
        typed.typingMs = 450;
        QVERIFY(s.record(typed));
        const auto again = Store::readEntries(path);
        QVERIFY(again);
        QCOMPARE(again->size(), 2);
        QCOMPARE(again->at(0).typingMs, -1);
        QCOMPARE(again->at(1).typingMs, 450);
    }

    void csvBytes() {
        QList<Entry> e = {
            entry(1, {3, 4}, QStringLiteral("007"), Outcome::Right, 2150,
                  QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
            entry(3, {2, 3, 4}, std::nullopt, Outcome::Timeout, 20000),
            // Pasted text: a separator is quoted, a formula is kept as text.
            entry(2, {5, 1}, QStringLiteral("1,\"2"), Outcome::Wrong, 7),
            entry(2, {5, 1}, QStringLiteral("=1+3"), Outcome::Wrong, 8),
            // 7 + 5 − 3 as the child saw it.
            entry(1, {7, 5, 3}, QStringLiteral("15"), Outcome::Wrong, 9),
        };
        e[4].signs = QStringLiteral("+-");
        e[1].missedFact = true;
        e[1].range = 5;
        e[1].limit = 0;
        e[2].blank = 2; // 5 - □ = 4
        e[0].typingMs = 640;
        e[1].typingMs = 0;
        QCOMPARE(csv(e),
                 QByteArray("\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,ms,"
                            "range,limit,practice,blank,signs,typing,answer2,form,brackets,right\r\n"
                            "2026-01-02 03:04:05,1,3,4,,007,right,2150,20,20,0,0,+,640,,,,\r\n"
                            "2026-12-13 09:30:05,3,2,3,4,,timeout,20000,5,0,1,0,xx,0,,,,\r\n"
                            "2026-12-13 09:30:05,2,5,1,,\"1,\"\"2\",wrong,7,20,20,0,2,-,,,,,\r\n"
                            "2026-12-13 09:30:05,2,5,1,,'=1+3,wrong,8,20,20,0,0,-,,,,,\r\n"
                            "2026-12-13 09:30:05,1,7,5,3,15,wrong,9,20,20,0,0,+-,,,,,\r\n"));
        QCOMPARE(csv({}), QByteArray("\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,"
                                     "outcome,ms,range,limit,practice,blank,signs,typing,answer2,form,brackets,right\r\n"));
    }

    void reportFigures() {
        QList<Brief> a;
        const auto add = [&](int daysAgo, int kind, QList<int> ops, Outcome o, qint64 ms) {
            a << Brief{today.addDays(-daysAgo), Fact{kind, ops}, o, ms};
        };
        add(40, 3, {7, 8}, Outcome::Wrong, 9000); // before the chart
        add(10, 3, {7, 8}, Outcome::Timeout, 20000);
        add(6, 1, {2, 2}, Outcome::Right, 1000);
        add(6, 3, {7, 8}, Outcome::Right, 3000);
        add(2, 3, {6, 9}, Outcome::Wrong, 5000);
        add(0, 1, {1, 2, 3}, Outcome::Right, 2000);
        add(0, 3, {7, 8}, Outcome::Wrong, 4000);
        const Report r = makeReport(a, today);

        QCOMPARE(r.today.answered, 2);
        QCOMPARE(r.today.right, 1);
        QCOMPARE(r.today.medianSeconds, std::optional<double>(3.0)); // (2 + 4) / 2
        QCOMPARE(r.week.answered, 5);
        QCOMPARE(r.week.medianSeconds, std::optional<double>(3.0));
        QCOMPARE(r.all.answered, 7);
        QCOMPARE(r.all.right, 3);
        QCOMPARE(r.all.medianSeconds, std::optional<double>(4.0));

        QCOMPARE(r.days.size(), 30);
        QCOMPARE(r.days.first().date, today.addDays(-29));
        QCOMPARE(r.days.last().date, today);
        const DayBar &tenAgo = r.days[19];
        QCOMPARE(tenAgo.date, today.addDays(-10));
        QCOMPARE(tenAgo.timeout, 1);
        const DayBar &empty = r.days[25]; // 4 days ago: no practice, still a day
        QCOMPARE(empty.right + empty.wrong + empty.timeout, 0);
        QCOMPARE(r.days[29].right, 1);
        QCOMPARE(r.days[29].wrong, 1);

        QCOMPARE(r.kinds[0].answered, 2);
        QCOMPARE(r.kinds[0].right, 2);
        QCOMPARE(r.kinds[0].medianSeconds, std::optional<double>(1.5));
        QCOMPARE(r.kinds[1].answered, 0);
        QVERIFY(!r.kinds[1].medianSeconds);
        QCOMPARE(r.kinds[2].answered, 5);
        QCOMPARE(r.kinds[2].right, 1);

        QCOMPARE(r.mostMissed.size(), 2);
        QCOMPARE(r.mostMissed[0].fact, (Fact{3, {7, 8}}));
        QCOMPARE(r.mostMissed[0].missed, 3);
        QCOMPARE(r.mostMissed[0].asked, 4);
        QCOMPARE(r.mostMissed[0].lastMissed, today);
        QCOMPARE(factText(r.mostMissed[0].fact), QStringLiteral("7 × 8"));
        QCOMPARE(r.mostMissed[1].fact, (Fact{3, {6, 9}}));
        QCOMPARE(r.practising, 2);
        QCOMPARE(r.learntThisWeek, 0);

        const Report none = makeReport({}, today);
        QCOMPARE(none.all.answered, 0);
        QVERIFY(!none.all.medianSeconds);
        QCOMPARE(none.days.size(), 30);
    }

    void mostMissedKeepsTheTenMissedMost() {
        QList<Brief> a;
        for (int f = 1; f <= 12; ++f)
            for (int miss = 0; miss < f; ++miss)
                a << Brief{today, Fact{1, {f, 0}}, Outcome::Wrong, 1000};
        const Report r = makeReport(a, today);
        QCOMPARE(r.mostMissed.size(), 10);
        QCOMPARE(r.mostMissed.first().fact, (Fact{1, {12, 0}}));
        QCOMPARE(r.mostMissed.last().fact, (Fact{1, {3, 0}}));
    }

    void learntThisWeek() {
        QList<Brief> a;
        const auto add = [&](int daysAgo, QList<int> ops, Outcome o) {
            a << Brief{today.addDays(-daysAgo), Fact{2, ops}, o, 1000};
        };
        add(20, {9, 1}, Outcome::Wrong); // learnt long ago
        add(19, {9, 1}, Outcome::Right);
        add(18, {9, 1}, Outcome::Right);
        add(9, {8, 3}, Outcome::Wrong); // learnt this week
        add(5, {8, 3}, Outcome::Right);
        add(1, {8, 3}, Outcome::Right);
        add(3, {7, 2}, Outcome::Wrong); // learnt, then missed again
        add(2, {7, 2}, Outcome::Right);
        add(2, {7, 2}, Outcome::Right);
        add(0, {7, 2}, Outcome::Timeout);
        const Report r = makeReport(a, today);
        QCOMPARE(r.learntThisWeek, 1);
        QCOMPARE(r.practising, 1);
    }

    void practiceRule_data() {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("range");
        QTest::addColumn<QList<Fact>>("due");
        const Fact f78{3, {7, 8}};
        const QList<Fact> none;

        QTest::newRow("no rows") << QStringList() << 3 << 20 << none;
        QTest::newRow("a miss, one other: not yet")
            << QStringList{"3:7,8:w", "3:2,2:r"} << 3 << 20 << none;
        QTest::newRow("a miss, two others: due")
            << QStringList{"3:7,8:w", "3:2,2:r", "3:3,3:w"} << 3 << 20 << QList<Fact>{f78};
        QTest::newRow("a time-out is a miss")
            << QStringList{"3:7,8:t", "3:2,2:r", "3:3,3:r"} << 3 << 20 << QList<Fact>{f78};
        QTest::newRow("other kinds do not count")
            << QStringList{"3:7,8:w", "1:2,2:r", "2:3,3:r", "4:8,2:r", "3:1,1:r"} << 3 << 20
            << none;
        QTest::newRow("due only for its own kind")
            << QStringList{"3:7,8:w", "3:2,2:r", "3:3,3:r"} << 1 << 20 << none;
        QTest::newRow("one right: not after four others")
            << QStringList{"3:7,8:w", "3:7,8:r", "3:1,1:r", "3:1,2:r", "3:1,3:r", "3:1,4:r"} << 3
            << 20 << none;
        QTest::newRow("one right: due after five others")
            << QStringList{"3:7,8:w", "3:7,8:r", "3:1,1:r", "3:1,2:r",
                           "3:1,3:r", "3:1,4:r", "3:1,5:r"}
            << 3 << 20 << QList<Fact>{f78};
        QTest::newRow("two rights: learnt")
            << QStringList{"3:7,8:w", "3:7,8:r", "3:7,8:r", "3:1,1:r", "3:1,2:r",
                           "3:1,3:r", "3:1,4:r", "3:1,5:r", "3:1,6:r"}
            << 3 << 20 << none;
        QTest::newRow("a new miss starts over")
            << QStringList{"3:7,8:w", "3:7,8:r", "3:7,8:r", "3:7,8:w", "3:1,1:r", "3:1,2:r"} << 3
            << 20 << QList<Fact>{f78};
        QTest::newRow("a miss after one right counts two again")
            << QStringList{"3:7,8:w", "3:7,8:r", "3:7,8:w", "3:1,1:r", "3:1,2:r"} << 3 << 20
            << QList<Fact>{f78};
        QTest::newRow("never missed: never due")
            << QStringList{"3:7,8:r", "3:1,1:r", "3:1,2:r"} << 3 << 20 << none;
        QTest::newRow("longest waiting first")
            << QStringList{"1:4,5:w", "1:1,2,3:w", "1:4,5:r", "1:0,0:r", "1:0,1:r", "1:0,2:r",
                           "1:0,3:r", "1:0,4:r",   "1:6,6:w", "1:0,5:r", "1:0,6:r"}
            << 1 << 20 << QList<Fact>{Fact{1, {1, 2, 3}}, Fact{1, {4, 5}}, Fact{1, {6, 6}}};
        QTest::newRow("outside the range skipped")
            << QStringList{"1:4,9:w", "1:1,2,3:w", "1:0,0:r", "1:0,1:r"} << 1 << 5
            << QList<Fact>{Fact{1, {1, 2, 3}}};
        QTest::newRow("the range's own end fits") << QStringList{"1:5,5,0:w", "1:0,0:r", "1:0,1:r"}
                                                  << 1 << 5 << QList<Fact>{Fact{1, {5, 5, 0}}};
        // What can come back follows the game's own draws at that range.
        QTest::newRow("a dividend of range + 1 comes back")
            << QStringList{"4:6,3:w", "4:2,1:r", "4:4,2:r"} << 4 << 5
            << QList<Fact>{Fact{4, {6, 3}}};
        QTest::newRow("a dividend beyond range + 1 does not")
            << QStringList{"4:8,2:w", "4:2,1:r", "4:4,2:r"} << 4 << 5 << none;
        QTest::newRow("three-operand division, each divisor dividing")
            << QStringList{"4:6,3,2:w", "4:6,3,3:w", "4:2,1:r", "4:4,2:r"} << 4 << 5
            << QList<Fact>{Fact{4, {6, 3, 2}}};
        QTest::newRow("subtraction never below zero")
            << QStringList{"2:5,3,2:w", "2:5,3,3:w", "2:2,1:r", "2:4,2:r"} << 2 << 5
            << QList<Fact>{Fact{2, {5, 3, 2}}};
        QTest::newRow("factors are never 0; at range 0 they are 1")
            << QStringList{"3:0,4:w", "3:1,1,1:w", "3:1,1:r", "3:1,1:r"} << 3 << 0
            << QList<Fact>{Fact{3, {1, 1, 1}}};
        QTest::newRow("three operands are another fact than two")
            << QStringList{"1:4,5,0:w", "1:4,5:r", "1:4,5:r", "1:0,1:r"} << 1 << 20
            << QList<Fact>{Fact{1, {4, 5, 0}}};
    }
    void practiceRule() {
        QFETCH(QStringList, history);
        QFETCH(int, kind);
        QFETCH(int, range);
        QFETCH(QList<Fact>, due);
        QCOMPARE(dueFacts(rows(history), kind, range), due);
    }

    // The report counts as still missed exactly the facts the game still brings back, and as
    // learnt this week those the rule let go: one rule, read twice.
    void reportAndGameAgreeOnWhatIsStillMissed() {
        QRandomGenerator rng(7);
        for (int run = 0; run < 50; ++run) {
            QList<Brief> a;
            sumwick::engine::MissedFacts game;
            QSet<QString> learnt;
            for (int i = 0; i < 200; ++i) {
                const Fact f{1 + int(rng.bounded(4)), {1 + int(rng.bounded(3)), 1}};
                const int roll = int(rng.bounded(10));
                const Outcome o = roll < 6 ? Outcome::Right : roll < 8 ? Outcome::Wrong : Outcome::Timeout;
                const int before = game.practising();
                a << Brief{today, f, o, 1000};
                game.add(f, o);
                if (game.practising() < before)
                    learnt << factText(f);
                else if (o != Outcome::Right)
                    learnt.remove(factText(f));
            }
            const Report r = makeReport(a, today);
            QCOMPARE(r.practising, game.practising());
            QCOMPARE(r.learntThisWeek, int(learnt.size()));
        }
    }

    // The share right reads the same on every page: never all or nothing unless it is so.
    void percentText_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("answered");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << QStringLiteral("—");
        QTest::newRow("all") << 5 << 5 << QStringLiteral("100%");
        QTest::newRow("nothing") << 0 << 5 << QStringLiteral("0%");
        QTest::newRow("one miss in 200") << 199 << 200 << QStringLiteral("99%");
        QTest::newRow("one right in 300") << 1 << 300 << QStringLiteral("1%");
        QTest::newRow("a half rounds up") << 1 << 8 << QStringLiteral("13%");
        QTest::newRow("a third") << 1 << 3 << QStringLiteral("33%");
    }
    void percentText() {
        QFETCH(int, right);
        QFETCH(int, answered);
        QFETCH(QString, text);
        QCOMPARE(sumwick::history::percentText(right, answered), text);
    }

    // Whatever the game can draw can come back: the rule's bounds are the draw's own.
    void everyDrawnQuestionCanComeBack() {
        SeededRandom rng(20261213);
        for (int range : {0, 1, 2, 3, 5, 10, 20, 99}) {
            for (int kind = 1; kind <= 4; ++kind) {
                for (int i = 0; i < 3000; ++i) {
                    const auto o = sumwick::engine::drawOperands(sumwick::engine::Kind(kind),
                                                                 range, rng);
                    const Fact two{kind, {int(o.a), int(o.b)}};
                    const Fact three{kind, {int(o.a), int(o.b), int(o.c)}};
                    QVERIFY2(canAsk(two, range) && canAsk(three, range),
                             qPrintable(QStringLiteral("range %1: %2")
                                            .arg(range)
                                            .arg(factText(three))));
                }
            }
        }
    }

    void practiceIsKeptPerChild() {
        MissedFacts p;
        p.add(Fact{1, {2, 3}}, Outcome::Wrong, 2);
        for (int i = 0; i < 3; ++i)
            p.add(Fact{1, {1, i}}, Outcome::Right, 1);
        QVERIFY(p.due(1, 5, 1).isEmpty());
        QCOMPARE(p.practising(1), 0);
        QCOMPARE(p.practising(2), 1);
        QVERIFY(p.due(1, 5, 2).isEmpty()); // no other question of child 2 yet
        p.add(Fact{1, {1, 1}}, Outcome::Right, 2);
        p.add(Fact{1, {1, 2}}, Outcome::Right, 2);
        QCOMPARE(p.due(1, 5, 2), QList<Fact>{(Fact{1, {2, 3}})});
    }

    // The state read on a worker, then the rows the window wrote meanwhile: the same due
    // facts as a store that read everything itself.
    void adoptedPracticeCatchesUpWithRowsWrittenSince() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store game(path);
        QVERIFY(game.record(entry(1, {2, 3}, QStringLiteral("4"), Outcome::Wrong, 1)));
        const auto read = Store::readMissedFacts(path);
        QCOMPARE(read.state, ReadState::Read);
        QVERIFY(game.record(entry(1, {0, 3}, QStringLiteral("3"), Outcome::Right, 1)));
        QVERIFY(game.record(entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 1)));
        QVERIFY(!game.missedFactsLoaded());
        game.adoptMissedFacts(read.value);
        QVERIFY(game.missedFactsLoaded());
        QCOMPARE(game.missedFact(1, 5), std::optional<Fact>(Fact{1, {2, 3}}));
        QCOMPARE(Store(path).missedFact(1, 5), std::optional<Fact>(Fact{1, {2, 3}}));
        QCOMPARE(Store::readMissedFacts(dir.filePath(QStringLiteral("none.db"))).state,
                 ReadState::NoFile);
    }

    void storeBringsBackTheDueFact() {
        QTemporaryDir dir;
        Store s(dir.filePath(QStringLiteral("h.db")));
        QVERIFY(!s.missedFact(1, 5));
        QVERIFY(s.record(entry(1, {2, 3}, QStringLiteral("4"), Outcome::Wrong, 1)));
        QVERIFY(s.record(entry(3, {1, 1}, QStringLiteral("1"), Outcome::Right, 1)));
        QVERIFY(s.record(entry(1, {0, 3}, QStringLiteral("3"), Outcome::Right, 1)));
        QVERIFY(!s.missedFact(1, 5));
        QVERIFY(s.record(entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 1)));
        QCOMPARE(s.missedFact(1, 5), std::optional<Fact>(Fact{1, {2, 3}}));
        QVERIFY(!s.missedFact(1, 2));
        QVERIFY(!s.missedFact(3, 5));
    }

    void changesByAnotherStoreAreSeen() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store game(path);
        Store corner(path);
        QVERIFY(game.record(entry(1, {2, 3}, QStringLiteral("4"), Outcome::Wrong, 1)));
        QVERIFY(game.record(entry(1, {0, 3}, QStringLiteral("3"), Outcome::Right, 1)));
        QVERIFY(game.record(entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 1)));
        QCOMPARE(game.missedFact(1, 5), std::optional<Fact>(Fact{1, {2, 3}}));
        QCOMPARE(corner.report(today).all.answered, 3);
        // The fact answered right elsewhere: no longer due here.
        QVERIFY(corner.record(entry(1, {2, 3}, QStringLiteral("5"), Outcome::Right, 1)));
        QVERIFY(!game.missedFact(1, 5));
        QCOMPARE(game.report(today).all.answered, 4);
        QVERIFY(game.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 1)));
        QCOMPARE(corner.report(today).all.answered, 5);
        QVERIFY(corner.clear());
        QCOMPARE(game.report(today).all.answered, 0);
        QVERIFY(!game.missedFact(1, 5));
    }

    void migratesAVersionOneFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        {
            Other o(path);
            QVERIFY(o.exec(QStringLiteral(
                "CREATE TABLE answers (id INTEGER PRIMARY KEY, time TEXT NOT NULL, kind "
                "INTEGER NOT NULL, operand1 INTEGER NOT NULL, operand2 INTEGER NOT NULL, "
                "operand3 INTEGER, answer TEXT, outcome TEXT NOT NULL, ms INTEGER NOT NULL, "
                "number_range INTEGER NOT NULL, time_limit INTEGER NOT NULL)")));
            QVERIFY(o.exec(QStringLiteral(
                "INSERT INTO answers VALUES (7, '2026-11-30 18:00:01', 2, 9, 4, NULL, '5', "
                "'right', 3100, 10, 15)")));
            QVERIFY(o.exec(QStringLiteral("PRAGMA user_version=1")));
        }
        // An older file is read as it is, without being changed, by every read that only
        // reads (the export, the corner's read ahead, the practice state's).
        const QByteArray v1 = readFile(path);
        const auto before = Store::readEntries(path);
        QVERIFY(before);
        QCOMPARE(before->size(), 1);
        QCOMPARE(before->first().missedFact, false);
        QCOMPARE(before->first().typingMs, -1);
        QCOMPARE(Store::readReport(path, today)->all.answered, 1);
        QCOMPARE(Store::readMissedFacts(path).state, ReadState::Read);
        QCOMPARE(readFile(path), v1);

        Store s(path);
        QVERIFY(s.isOpen());
        QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
        const QList<Entry> e = s.entries();
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].time, QDateTime(QDate(2026, 11, 30), QTime(18, 0, 1)));
        QCOMPARE(e[0].operands, (QList<int>{9, 4}));
        QCOMPARE(e[0].answer, std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(e[0].range, 10);
        QCOMPARE(e[0].limit, 15);
        QCOMPARE(e[0].missedFact, false);
        // Rows from before children and blanks were the first child's, asking for the result.
        QCOMPARE(e[0].child, 1);
        QCOMPARE(e[0].blank, 0);
        Other o(path);
        QCOMPARE(o.value(QStringLiteral("PRAGMA user_version")).toInt(), Store::schemaVersion);
    }

    void fileOfALaterVersionIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        {
            Other o(path);
            QVERIFY(o.exec(QStringLiteral("CREATE TABLE future (x)")));
            QVERIFY(o.exec(QStringLiteral("PRAGMA user_version=9")));
        }
        const QByteArray bytes = readFile(path);
        Store s(path);
        QVERIFY(!s.isOpen());
        QVERIFY(!s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("h.db")});
    }

    void corruptFileIsMovedAsideAndANewOneStarted() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.db"));
        const QByteArray junk =
            QByteArray("this is no database, just what a broken disk left").repeated(200);
        QVERIFY(put(path, junk));
        {
            Store s(path);
            QVERIFY(s.isOpen());
            QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
            QCOMPARE(s.entries().size(), 1);
        }
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("history.db.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(dir.filePath(aside.first())), junk);
        // The export never moves or changes it.
        QVERIFY(put(path, junk));
        QVERIFY(!Store::readEntries(path));
        QCOMPARE(readFile(path), junk);
    }

    // A scan that stops on an error is a failure, never a shorter history; the reads that
    // only read leave the file where it is, the window's store moves it aside.
    void readThatFailsPartWayIsAFailure() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.db"));
        writeDamagedHistory(path);
        const QByteArray damaged = readFile(path);
        const auto rows = Store::readEntries(path);
        QCOMPARE(rows.state, ReadState::Damaged);
        QVERIFY(rows.value.isEmpty());
        QVERIFY(!rows.error.isEmpty());
        QCOMPARE(Store::readReport(path, today).state, ReadState::Damaged);
        QCOMPARE(Store::readMissedFacts(path).state, ReadState::Damaged);
        QCOMPARE(readFile(path), damaged);
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*corrupt*")}).isEmpty());

        Store game(path);
        QVERIFY(game.isOpen()); // its opening reads only the first pages
        QVERIFY(game.entries().isEmpty());
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("history.db.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(game.movedAside(), dir.filePath(aside.first()));
        QCOMPARE(readFile(dir.filePath(aside.first())), damaged);
        // The game plays on in a new file; a healthy file is never moved.
        QVERIFY(game.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
        QVERIFY(game.moveAsideDamaged().isEmpty());
        QCOMPARE(Store::readEntries(path)->size(), 1);
    }

    void readsTellNoFileFromAFailedRead() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.db"));
        const auto fresh = Store::readReport(missing, today);
        QCOMPARE(fresh.state, ReadState::NoFile);
        QVERIFY(fresh.ok());
        QCOMPARE(fresh->days.size(), 30);
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(put(dir.filePath(QStringLiteral("junk.db")), QByteArray(8192, 'x')));
        const auto junk = Store::readReport(dir.filePath(QStringLiteral("junk.db")), today);
        QVERIFY(!junk.ok());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.db"))));
        QCOMPARE(Store::readReport(dir.filePath(QStringLiteral("folder.db")), today).state,
                 ReadState::Failed);
    }

    void lockedFileNeitherHoldsNorStopsTheCaller() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        {
            Store s(path);
            QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
        }
        Store s(path);
        QVERIFY(s.isOpen());
        {
            Other o(path);
            QVERIFY(o.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QElapsedTimer t;
            t.start();
            QVERIFY(!s.record(entry(1, {2, 2}, QStringLiteral("4"), Outcome::Right, 10)));
            Store late(path); // opened while the lock is held
            QVERIFY(!late.record(entry(1, {3, 3}, QStringLiteral("6"), Outcome::Right, 10)));
            QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()));
            QVERIFY(o.exec(QStringLiteral("ROLLBACK")));
        }
        // Once the lock is gone, rows are added again and nothing was damaged.
        QVERIFY(s.record(entry(1, {4, 4}, QStringLiteral("8"), Outcome::Right, 10)));
        QCOMPARE(s.entries().size(), 2);
        QCOMPARE(s.entries().last().operands, (QList<int>{4, 4}));
    }

    void unusablePathLeavesAStoreThatDoesNothing() {
        QTemporaryDir dir;
        // A folder where the file belongs, and a file where its folder belongs.
        const QString folder = dir.filePath(QStringLiteral("h.db"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(put(dir.filePath(QStringLiteral("file")), "x"));
        for (const QString &path : {folder, dir.filePath(QStringLiteral("file/h.db"))}) {
            Store s(path);
            QVERIFY(!s.isOpen());
            QVERIFY(!s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
            QVERIFY(s.entries().isEmpty());
            QCOMPARE(s.report(today).all.answered, 0);
            QVERIFY(!s.missedFact(1, 20));
            QVERIFY(!s.clear());
        }
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!Store::readEntries(folder));
    }

    // A shared PC: what was cleared is not left in free pages or the journal.
    void clearedAnswersAreGoneFromTheFileBytes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store s(path);
        QList<Entry> rows;
        for (int i = 0; i < 3000; ++i)
            rows << entry(1, {i % 10, 3}, QStringLiteral("98765"), Outcome::Wrong, 10);
        QVERIFY(s.recordAll(rows));
        QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("98765"), Outcome::Wrong, 10)));
        QVERIFY(readFile(path).contains("98765") || readFile(path + "-wal").contains("98765"));
        QVERIFY(s.clear());
        for (const QString &file : {path, path + QStringLiteral("-wal")}) {
            const QByteArray bytes = QFileInfo::exists(file) ? readFile(file) : QByteArray();
            QVERIFY2(!bytes.contains("98765"), qPrintable(file));
        }
        QVERIFY(s.record(entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 10)));
        QCOMPARE(s.entries().size(), 1);
    }

    void clearRemovesEveryRow() {
        QTemporaryDir dir;
        Store s(dir.filePath(QStringLiteral("h.db")));
        QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10)));
        QVERIFY(s.record(entry(1, {1, 2}, QStringLiteral("2"), Outcome::Wrong, 10)));
        QVERIFY(s.clear());
        QVERIFY(s.entries().isEmpty());
        QCOMPARE(s.report(today).all.answered, 0);
        QVERIFY(s.record(entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 10)));
        QCOMPARE(s.entries().size(), 1);
    }

    void eachChildHasItsOwnRows() {
        QTemporaryDir dir;
        Store s(dir.filePath(QStringLiteral("h.db")));
        const auto by = [](int child, Entry e) {
            e.child = child;
            return e;
        };
        // Child 2 misses 2 + 3; child 1's answers of the kind must not bring it back.
        QVERIFY(s.record(by(1, entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 10))));
        QVERIFY(s.record(by(2, entry(1, {2, 3}, QStringLiteral("4"), Outcome::Wrong, 10))));
        QVERIFY(s.record(by(1, entry(1, {1, 2}, QStringLiteral("3"), Outcome::Right, 10))));
        QVERIFY(s.record(by(1, entry(1, {1, 3}, QStringLiteral("4"), Outcome::Right, 10))));
        QVERIFY(!s.missedFact(1, 5, 2));
        QVERIFY(!s.missedFact(1, 5, 1));
        QVERIFY(s.record(by(2, entry(1, {0, 1}, QStringLiteral("1"), Outcome::Right, 10))));
        QVERIFY(s.record(by(2, entry(1, {0, 2}, QStringLiteral("2"), Outcome::Right, 10))));
        QCOMPARE(s.missedFact(1, 5, 2), std::optional<Fact>(Fact{1, {2, 3}}));
        QVERIFY(!s.missedFact(1, 5, 1));

        QCOMPARE(s.report(today, 1).all.answered, 3);
        QCOMPARE(s.report(today, 1).all.right, 3);
        QCOMPARE(s.report(today, 2).all.answered, 3);
        QCOMPARE(s.report(today, 2).all.right, 2);
        QCOMPARE(s.report(today, 3).all.answered, 0);
        QCOMPARE(s.report(today).all.answered, 6);

        const QMap<int, Totals> week = s.weekByChild(today);
        QCOMPARE(week.keys(), (QList<int>{1, 2}));
        QCOMPARE(week[2].answered, 3);
        QCOMPARE(week[2].right, 2);
        QCOMPARE(week[1].right, 3);
        QCOMPARE(s.weekByChild(today.addDays(7)).size(), 0);
        QCOMPARE(s.weekByChild(today.addDays(6))[2].answered, 3);

        // Another program reading the file sees the same split; a child who leaves takes
        // only their own rows.
        QVERIFY(s.removeChild(2));
        QCOMPARE(s.report(today, 2).all.answered, 0);
        QCOMPARE(s.report(today, 1).all.answered, 3);
        const auto left = Store::readEntries(dir.filePath(QStringLiteral("h.db")));
        QVERIFY(left);
        QCOMPARE(left->size(), 3);
        QCOMPARE(entriesOfChild(*left, 1).size(), 3);
        QVERIFY(entriesOfChild(*left, 2).isEmpty());
    }

    // A row pulled back from the school's server is the same answer as the row with its
    // uuid here, whatever this file's mark says: never a second row, and the mark follows
    // the server.
    void pulledRowIsStoredOnce_data() {
        QTest::addColumn<int>("localSent"); // -1: not here
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("sentAfter");
        QTest::newRow("not here") << -1 << 1 << 1;
        QTest::newRow("here, sent") << 1 << 0 << 1;
        QTest::newRow("here, the mark lost") << 0 << 0 << 1;
        QTest::newRow("here, set aside") << 2 << 0 << 1;
        QTest::newRow("here, set aside and reported") << 3 << 0 << 1;
    }
    void pulledRowIsStoredOnce() {
        QFETCH(int, localSent);
        QFETCH(int, added);
        QFETCH(int, sentAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store s(path);
        Entry mine = entry(3, {7, 8}, QStringLiteral("54"), Outcome::Wrong, 4000);
        mine.uuid = QStringLiteral("6f1c2a3e-0b7d-4c55-9a31-2f0e8d7c6b5a");
        Entry other = entry(3, {2, 3}, QStringLiteral("6"), Outcome::Right, 2000);
        other.uuid = QStringLiteral("11111111-2222-4333-8444-555555555555");
        QVERIFY(s.record(other));
        if (localSent >= 0) {
            QVERIFY(s.record(mine));
            Other o(path);
            QVERIFY(o.exec(QStringLiteral("UPDATE answers SET sent = %1 WHERE uuid = '%2'")
                               .arg(localSent)
                               .arg(mine.uuid)));
        }
        // The other row is this PC's, waiting: the pull must not touch it.
        QCOMPARE(s.merge({mine}), added);
        QCOMPARE(s.merge({mine}), 0);
        Other o(path);
        QCOMPARE(o.value(QStringLiteral("SELECT count(*) FROM answers WHERE uuid = '%1'").arg(mine.uuid)).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("SELECT sent FROM answers WHERE uuid = '%1'").arg(mine.uuid)).toInt(), sentAfter);
        QCOMPARE(o.value(QStringLiteral("SELECT sent FROM answers WHERE uuid = '%1'").arg(other.uuid)).toInt(), 0);
        QCOMPARE(s.report(today).all.answered, 2);
    }

    // A term of another PC's rows arriving while the child plays on: every answer is written
    // at once, and every pulled row arrives; each exactly once.
    void answersLandWhileATermIsMerged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.db"));
        Store s(path);
        QVERIFY(s.record(entry(1, {1, 1}, QStringLiteral("2"), Outcome::Right, 900)));
        QList<Entry> term;
        for (int i = 0; i < 20000; ++i) {
            Entry e = entry(1 + i % 4, {1 + i % 9, 1 + i % 7}, QString::number(i),
                            i % 6 ? Outcome::Right : Outcome::Wrong, 1500,
                            QDateTime(today.addDays(-120 + i / 200), QTime(10, 0)));
            e.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            term << e;
        }
        std::atomic<int> merged{-2};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            Store other(path);
            merged = other.merge(term);
        }));
        worker->start();
        QStringList answered, lost;
        int whileMerging = 0;
        while (merged.load() == -2) {
            Entry a = entry(3, {2 + int(answered.size() % 8), 7}, QStringLiteral("14"), Outcome::Right, 2000);
            a.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            (s.record(a) ? answered : lost) << a.uuid;
            whileMerging += merged.load() == -2;
            QThread::msleep(3);
        }
        worker->wait();
        QVERIFY2(lost.isEmpty(), qPrintable(QString::number(lost.size())));
        QVERIFY2(whileMerging >= 3, qPrintable(QString::number(whileMerging)));
        QCOMPARE(merged.load(), int(term.size()));
        // Merged again (a pull repeated), nothing is added.
        QCOMPARE(s.merge(term), 0);

        Other o(path);
        QCOMPARE(o.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(),
                 1 + answered.size() + term.size());
        QCOMPARE(o.value(QStringLiteral("SELECT count(DISTINCT uuid) FROM answers")).toInt(),
                 1 + answered.size() + term.size());
        QCOMPARE(o.value(QStringLiteral("SELECT count(*) FROM answers WHERE sent = 1")).toInt(),
                 term.size());
        QCOMPARE(o.value(QStringLiteral("SELECT count(*) FROM answers WHERE uuid IN ('%1')")
                             .arg(answered.join(QStringLiteral("','"))))
                     .toInt(),
                 answered.size());
        QCOMPARE(s.report(today).all.answered, 1 + answered.size() + term.size());
    }

    void csvOfAFamily() {
        QList<Entry> e = {entry(1, {3, 4}, QStringLiteral("7"), Outcome::Right, 5),
                          entry(2, {5, 1}, QStringLiteral("4"), Outcome::Right, 6),
                          entry(2, {5, 2}, QStringLiteral("3"), Outcome::Right, 7),
                          entry(2, {5, 3}, QStringLiteral("2"), Outcome::Right, 8)};
        e[1].child = 2;
        e[2].child = 3;
        e[3].child = 9; // not in the list any more
        const QMap<int, QString> names{{1, QStringLiteral("小明")},
                                       {2, QStringLiteral("Mia")},
                                       {3, QStringLiteral("=A,B")}};
        QCOMPARE(csv(e, names),
                 QByteArray("\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,ms,"
                            "range,limit,practice,child,blank,signs,typing,answer2,form,brackets,right\r\n"
                            "2026-12-13 09:30:05,1,3,4,,7,right,5,20,20,0,小明,0,+,,,,,\r\n"
                            "2026-12-13 09:30:05,2,5,1,,4,right,6,20,20,0,Mia,0,-,,,,,\r\n"
                            "2026-12-13 09:30:05,2,5,2,,3,right,7,20,20,0,\"'=A,B\",0,-,,,,,\r\n"
                            "2026-12-13 09:30:05,2,5,3,,2,right,8,20,20,0,孩子9,0,-,,,,,\r\n"));
        // One child: the CSV as it always was.
        QVERIFY(!csv(e).contains("child"));
    }

    void practiceSwitch_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << QByteArray("practice=1\r\n") << true;
        QTest::newRow("on, no line end") << QByteArray("practice=1") << true;
        QTest::newRow("on, LF") << QByteArray("practice=1\n") << true;
        QTest::newRow("off") << QByteArray("practice=0\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank around") << QByteArray(" practice = 1 \r\n") << true;
        QTest::newRow("other value") << QByteArray("practice=2\r\n") << false;
        QTest::newRow("among other switches")
            << QByteArray("sound=0\r\nx=1\r\npractice=1\r\nvoice=1\r\n") << true;
        QTest::newRow("upper case") << QByteArray("PRACTICE=1\r\n") << false;
    }
    void practiceSwitch() {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        QTemporaryDir dir;
        const QString path = parentsPath(dir.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(put(path, content));
        QCOMPARE(readMissedFactsSwitch(path), on);
    }

    void practiceSwitchWrittenAndMissing() {
        QTemporaryDir dir;
        const QString path = parentsPath(dir.path());
        QCOMPARE(path, dir.path() + QStringLiteral("/inc/data/parents.ini"));
        QCOMPARE(parentsPath(dir.path(), 3), dir.path() + QStringLiteral("/inc/children/3/parents.ini"));
        QVERIFY(!readMissedFactsSwitch(path));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeMissedFactsSwitch(path, true));
        QCOMPARE(readFile(path), QByteArray("practice=1\r\n"));
        QVERIFY(readMissedFactsSwitch(path));
        QVERIFY(writeMissedFactsSwitch(path, false));
        QCOMPARE(readFile(path), QByteArray("practice=0\r\n"));
        QVERIFY(!readMissedFactsSwitch(path));
        // A folder in its place: unreadable, so off.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!readMissedFactsSwitch(path));
        QVERIFY(!writeMissedFactsSwitch(path, true));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
