#include "sumwick/storage/practicesetfile.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace sumwick;
using engine::BlankPlace;
using engine::Carry;
using engine::Chain;
using engine::PracticeSet;

Q_DECLARE_METATYPE(PracticeSet)

namespace {

// What a call prints on stderr, read through a temporary file put in its place.
template <typename F>
QByteArray stderrOf(F &&call)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "no capture file";
    std::fflush(stderr);
    const int saved = dup(fileno(stderr));
    dup2(capture.handle(), fileno(stderr));
    call();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    return testsupport::readFile(capture.fileName());
}

} // namespace

class TestPracticeSetFile : public QObject {
    Q_OBJECT

private slots:
    // Hand-written files: what a parent types is what the set holds; whatever does not read
    // falls back to its default and is named.
    void handWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PracticeSet>("expected");
        QTest::addColumn<QStringList>("invalid");

        PracticeSet carry;
        carry.name = QStringLiteral("20以内进位加法");
        carry.kinds = {true, false, false, false};
        carry.operandMin = 1;
        carry.operandMax = 9;
        carry.carry = Carry::With;
        QTest::newRow("typical, LF, comments, unknown key")
            << QByteArray("# my set\nname = 20以内进位加法\nkinds=+\noperands= 1 - 9 \ncolour=blue\n"
                          "carry=With\n; note\nnot a line\n")
            << carry << QStringList{};
        QTest::newRow("byte-order mark, CR LF")
            << QByteArray("\xEF\xBB\xBFname=20以内进位加法\r\nkinds=+\r\noperands=1~9\r\ncarry=with\r\n")
            << carry << QStringList{};

        PracticeSet tables;
        tables.kinds = {false, false, true, true};
        tables.tables = {false, false, true, true, true, true, false, true, false, false};
        tables.blank = BlankPlace::Mixed;
        tables.roundLength = 20;
        QTest::newRow("tables, Chinese comma, × ÷")
            << QByteArray("kinds=×，÷\ntables=2-5，7\nblank=mixed\nround=20\n") << tables << QStringList{};

        PracticeSet range = tables;
        range.kinds = {false, false, true, false};
        range.byRange = true;
        range.factorMin = 0;
        range.factorMax = 12;
        QTest::newRow("factors replace tables")
            << QByteArray("kinds=x\ntables=2-5,7\nfactors=0-12\nblank=mixed\nround=20\n") << range << QStringList{};

        PracticeSet chain;
        chain.terms = 3;
        chain.chain = Chain::Mixed;
        chain.wholeTens = true;
        chain.operandMax = 100;
        chain.resultMin = 10;
        chain.resultMax = 100;
        chain.carry = Carry::Without;
        QTest::newRow("chain, last value wins")
            << QByteArray("terms=2\nterms=3\nchain=mixed\nwhole_tens=1\noperands=0-100\nresults=10-100\ncarry=without\n")
            << chain << QStringList{};

        QTest::newRow("every value invalid")
            << QByteArray("kinds=+?\noperands=9-3\nresults=-1-5\ncarry=maybe\nwhole_tens=yes\nterms=4\n"
                          "chain=both\ntables=0-9\nfactors=5-100\nblank=top\nround=-3\n")
            << PracticeSet{}
            << QStringList{"kinds=+?", "operands=9-3", "results=-1-5", "carry=maybe", "whole_tens=yes",
                           "terms=4", "chain=both", "tables=0-9", "factors=5-100", "blank=top", "round=-3"};
        QTest::newRow("empty values") << QByteArray("kinds=\noperands=\nround=\n") << PracticeSet{}
                                      << QStringList{"kinds=", "operands=", "round="};
        QTest::newRow("operands beyond 999") << QByteArray("operands=0-1000\nround=501\n") << PracticeSet{}
                                             << QStringList{"operands=0-1000", "round=501"};

        PracticeSet forms;
        forms.kinds = {true, true, true, true};
        forms.steps = 2;
        forms.brackets = engine::BracketRule::Either;
        forms.others = {true, true, false, false};
        forms.compare = engine::CompareRule::Sum;
        forms.remainder = true;
        forms.byMultiplicand = true;
        forms.multiplicandMin = 10;
        forms.multiplicandMax = 900;
        forms.byDividend = true;
        forms.dividendMin = 12;
        forms.dividendMax = 96;
        forms.wholeBig = true;
        forms.digitwise = true;
        forms.bySecond = true;
        forms.secondMin = 1;
        forms.secondMax = 9;
        forms.secondTens = true;
        forms.wholeHundreds = true;
        QTest::newRow("newer keys")
            << QByteArray("steps=2\nbrackets=ANY\nothers=+ −\ncompare=2\nremainder=1\nmultiplicands=10-900\n"
                          "dividends=12~96\nwhole_big=1\ndigitwise=1\nsecond=1-9\nsecond_tens=1\nwhole_hundreds=1\n")
            << forms << QStringList{};
        QTest::newRow("newer keys, every value invalid")
            << QByteArray("steps=3\nbrackets=2\nothers=%\ncompare=yes\nremainder=2\nmultiplicands=5-1000\n"
                          "dividends=9-3\nwhole_big=y\ndigitwise=\nsecond=a\nsecond_tens=-1\nwhole_hundreds=on\n")
            << PracticeSet{}
            << QStringList{"steps=3", "brackets=2", "others=%", "compare=yes", "remainder=2", "multiplicands=5-1000",
                           "dividends=9-3", "whole_big=y", "digitwise=", "second=a", "second_tens=-1", "whole_hundreds=on"};

        PracticeSet named;
        named.name = QStringLiteral("小明的练习");
        QTest::newRow("control characters leave the name")
            << QByteArray("name=\x01小明\t的练习\x7f\n") << named << QStringList{};
        QTest::newRow("empty file") << QByteArray() << PracticeSet{} << QStringList{};
    }
    void handWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PracticeSet, expected);
        QFETCH(QStringList, invalid);
        const storage::PracticeSetParse parsed = storage::parsePracticeSet(bytes);
        QCOMPARE(parsed.invalid, invalid);
        QVERIFY(parsed.set == expected);
        QVERIFY(engine::isWellFormed(parsed.set));
    }

    // What the corner writes reads back as the same set, for every ready-made one and a few
    // of its own.
    void writtenReadsBack()
    {
        QTemporaryDir dir;
        QList<PracticeSet> sets = engine::readyMadeSets() + engine::gradeSets();
        PracticeSet range = engine::readyMadeSets().last();
        range.byRange = true;
        range.factorMin = 0;
        range.factorMax = 12;
        range.blank = BlankPlace::Operand;
        range.roundLength = 50;
        sets << range;
        PracticeSet odd;
        odd.tables = {false, true, false, true, false, false, false, true, true, true};
        odd.chain = Chain::Any;
        odd.terms = 3;
        sets << odd;
        PracticeSet mixed;
        mixed.steps = 2;
        mixed.brackets = engine::BracketRule::Always;
        mixed.others = {false, false, true, true};
        mixed.compare = engine::CompareRule::Number;
        sets << mixed;
        for (const PracticeSet &s : sets) {
            QVERIFY(storage::writePracticeSet(dir.path(), s));
            const QByteArray bytes = testsupport::readFile(storage::practiceSetPath(dir.path()));
            QVERIFY(bytes.endsWith("\r\n"));
            QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
            const QByteArray printed = stderrOf([&] {
                const auto back = storage::readPracticeSet(dir.path());
                QVERIFY(back);
                QVERIFY2(*back == s, bytes.constData());
            });
            QCOMPARE(printed, QByteArray());
        }
    }

    // The documented layout, to the byte.
    void writtenBytes()
    {
        PracticeSet s = engine::readyMadeSets().at(2);
        QCOMPARE(QString::fromUtf8(storage::practiceSetBytes(s)),
                 QStringLiteral("# 练习单：见 README 的说明\r\nname=20以内进位加法\r\nkinds=+\r\noperands=1-9\r\n"
                                "results=0-20\r\ncarry=with\r\nwhole_tens=0\r\nterms=2\r\nchain=same\r\n"
                                "tables=1-9\r\nblank=result\r\nround=0\r\n"));
        // A set of the newer forms adds its keys after these, and only those that are not
        // their defaults.
        s = engine::gradeSets().at(17); // 有余数的除法
        QCOMPARE(QString::fromUtf8(storage::practiceSetBytes(s)),
                 QStringLiteral("# 练习单：见 README 的说明\r\nname=二年级下　有余数的除法\r\nkinds=/\r\noperands=0-20\r\n"
                                "results=0-20\r\ncarry=any\r\nwhole_tens=0\r\nterms=2\r\nchain=same\r\n"
                                "tables=2-9\r\nblank=result\r\nround=0\r\nremainder=1\r\n"));
    }

    void invalidValuesNamedInOneLine()
    {
        QTemporaryDir dir;
        QVERIFY(testsupport::putFile(storage::practiceSetPath(dir.path()), "carry=maybe\nround=-3\nterms=3\n"));
        std::optional<PracticeSet> read;
        const QByteArray printed = stderrOf([&] { read = storage::readPracticeSet(dir.path()); });
        QCOMPARE(printed, QByteArray("sumwick: practiceset.ini: invalid values replaced by their defaults: "
                                     "carry=maybe, round=-3\n"));
        QVERIFY(read);
        QCOMPARE(read->terms, 3);
        QCOMPARE(read->carry, Carry::Any);
    }

    void noFileNoSet()
    {
        QTemporaryDir dir;
        QVERIFY(!storage::readPracticeSet(dir.path()));
        QVERIFY(!storage::readPracticeSet(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(storage::removePracticeSet(dir.path()));
        QVERIFY(storage::writePracticeSet(dir.path(), PracticeSet{}));
        QVERIFY(storage::readPracticeSet(dir.path()));
        QVERIFY(storage::removePracticeSet(dir.path()));
        QVERIFY(!QFile::exists(storage::practiceSetPath(dir.path())));
        // A folder that cannot hold the file says so.
        QVERIFY(!storage::writePracticeSet(dir.filePath(QStringLiteral("missing/deeper")), PracticeSet{}));
    }
};

QTEST_GUILESS_MAIN(TestPracticeSetFile)
#include "tst_practicesetfile.moc"
