/*
 * Exports a history of four answered questions to a CSV through app::exportHistory and checks
 * which rows come out, first with no children.ini and then with a three-child family. initTestCase
 * records the rows once. oneChild must run before family, because family writes children.ini into
 * the same data root and never removes it. Each row's second operand equals the child who answered
 * it, so rowsOf can pair operand and child name as one string to compare.
 */
#include "commandline.h"
#include "sumwick/history/history.h"
#include "sumwick/storage/children.h"
#include "sumwick/storage/datafiles.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;

namespace {

using testsupport::readFile;

// The CSV's lines after the header, each cut to its first and last field.
QStringList rowsOf(const QByteArray &csv) {
    QStringList rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).trimmed().split(',');
        // Index 3 is operand2 and index 11 is child in the family header checked below; a line
        // with one field or none, such as the empty one after the last line break, is skipped.
        if (fields.size() > 1)
            rows << QString::fromUtf8(fields.at(3) + ':' + fields.value(11)); // operand2:child
    }
    return rows;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root() const { return dir_.path(); }
    QString out() const { return dir_.filePath(QStringLiteral("out.csv")); }

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(storage::childFolder(root(), 1)));
        history::Store s(history::historyPath(root()));
        // Operand 2 tells the rows apart: 1 by child 1, 2 by child 2, 3 by child 3.
        for (int child : {1, 2, 3, 2}) {
            history::Entry e;
            e.time = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
            e.operands = {1, child};
            e.answer = QString::number(1 + child);
            e.outcome = history::Outcome::Right;
            e.child = child;
            QVERIFY(s.record(e));
        }
    }

    // Without children.ini the export is the one-child CSV, every row in it.
    void oneChild() {
        QCOMPARE(app::exportHistory(out(), root(), std::nullopt), 0);
        const QByteArray csv = readFile(out());
        // No children.ini exists yet, so the file starts with a UTF-8 byte order mark and has no
        // child column.
        QVERIFY(csv.startsWith("\xEF\xBB\xBFtime,") && !csv.contains("child"));
        QCOMPARE(rowsOf(csv).size(), 4);
    }

    void family_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("rows");
        // A null QString stands for no filter; child 3 has no name in children.ini, and the
        // expected rows show it exported as 孩子 followed by its number.
        QTest::newRow("everyone") << QString() << 0
                                  << QStringList{"1:大宝", "2:Mia", "3:孩子3", "2:Mia"};
        QTest::newRow("by name") << QStringLiteral("Mia") << 0 << QStringList{"2:Mia", "2:Mia"};
        QTest::newRow("by name, blanks") << QStringLiteral(" 大宝 ") << 0 << QStringList{"1:大宝"};
        QTest::newRow("by number") << QStringLiteral("3") << 0 << QStringList{"3:孩子3"};
        // Exit code 2 is expected for a name or number outside the family, and family then checks
        // that no file was written.
        QTest::newRow("unknown") << QStringLiteral("Bob") << 2 << QStringList();
        QTest::newRow("number not in the family") << QStringLiteral("4") << 2 << QStringList();
    }
    void family() {
        QFETCH(QString, child);
        QFETCH(int, code);
        QFETCH(QStringList, rows);
        QVERIFY(storage::replaceFile(storage::childrenPath(root()),
                                     "[1]\nname=大宝\n[2]\nname=Mia\n[3]\n"));
        QFile::remove(out());
        QCOMPARE(app::exportHistory(out(), root(),
                                    child.isNull() ? std::nullopt : std::optional(child)),
                 code);
        if (code != 0) {
            QVERIFY(!QFile::exists(out()));
            return;
        }
        const QByteArray csv = readFile(out());
        QVERIFY(csv.startsWith("\xEF\xBB\xBFtime,kind,operand1,operand2,operand3,answer,outcome,"
                               "ms,range,limit,practice,child,blank,signs,typing,answer2,form,brackets,right\r\n"));
        QCOMPARE(rowsOf(csv), rows);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
