/*
 * Checks the parents' practice-set editor and the two dialogs built around it, driving widgets by
 * object name the way a parent would. Each test loads a set or changes fields, then compares
 * editor.set() and editor.problem() with the engine's own lists and reasons (readyMadeSets,
 * gradeSets, whyRefused). Where a dialog saves, it checks what storage reads back from a temporary
 * data folder. The Fixture's CornerEnv swaps the file prompt and the message box for lambdas. A
 * test therefore picks the save path by setting savePath before clicking "save", and afterwards
 * finds every message the dialog showed in messages.
 */
#include "sumwick/engine/clock.h"
#include "sumwick/parents/practicesetdialog.h"
#include "sumwick/parents/practiceseteditor.h"
#include "sumwick/parents/worksheetdialog.h"
#include "sumwick/storage/practicesetfile.h"
#include "files.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace sumwick;
using engine::PracticeSet;
using parents::PracticeSetDialog;
using parents::PracticeSetEditor;
using parents::WorksheetDialog;

namespace {

// The corner's day, at noon.
const sumwick::engine::ManualClock kClock{QDateTime(QDate(2026, 12, 13), QTime(12, 0))};

// Finds a descendant widget by object name (findChild searches recursively by default) and returns
// null when none matches; every caller here dereferences the result at once.
template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// A data folder and a corner environment whose save dialog answers with savePath and whose
// messages are kept.
struct Fixture {
    // Serves as the corner's data root and is deleted with the Fixture, so each test starts from
    // an empty folder.
    QTemporaryDir dir;
    // What the replaced save prompt returns; dialogSavesSheets clears it to act out a parent
    // cancelling the prompt.
    QString savePath;
    // Every text passed to env.message, in the order shown, so a test can check both the reasons
    // and how many there were.
    QStringList messages;
    parents::CornerEnv env;

    Fixture()
    {
        // The default child's files live in inc/data, and that folder must exist before a dialog
        // saves there; a second child's folder is made by its own test.
        QDir().mkpath(dir.filePath(QStringLiteral("inc/data")));
        env.dataRoot = dir.path();
        env.clock = &kClock;
        // The lambdas capture this, so a Fixture must stay where it was built; a copy's env would
        // still write into the original's savePath and messages.
        env.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return savePath; };
        // Every confirmation answers no.
        env.confirm = [](QWidget *, const QString &, const QString &, const QString &) { return false; };
        env.message = [this](QWidget *, const QString &, const QString &text) { messages << text; };
    }
};

} // namespace

class TestPracticeSetEditor : public QObject {
    Q_OBJECT

private slots:
    // The combo has one leading entry more than there are sets, so set i sits at index i + 1;
    // setCurrentIndex does not emit activated, so the test emits it itself to act out a parent's
    // pick.
    void readyMadeSetsLoad()
    {
        PracticeSetEditor editor;
        auto *combo = child<QComboBox>(&editor, "readyMade");
        const QList<PracticeSet> sets = engine::readyMadeSets();
        QCOMPARE(combo->count(), sets.size() + 1);
        for (int i = 0; i < sets.size(); ++i) {
            combo->setCurrentIndex(i + 1);
            emit combo->activated(i + 1);
            QCOMPARE(combo->currentText(), sets[i].name);
            // The set's name is the failure text, so a mismatch names the set that failed to load
            // whole.
            QVERIFY2(editor.set() == sets[i], qPrintable(sets[i].name));
            QVERIFY(editor.problem().isEmpty());
            QVERIFY(child<QLabel>(&editor, "problem")->isHidden());
        }
    }


    // The sets of every school term, by term then topic: each loads whole, what the fields do
    // not show included, and survives the dialog's save to the file.
    void gradeSetsByTermAndTopic()
    {
        Fixture f;
        // The editor is reached through the dialog so that the save button at the end writes to
        // the fixture's folder.
        PracticeSetDialog dialog(f.env);
        PracticeSetEditor &editor = *dialog.editor();
        auto *term = child<QComboBox>(&editor, "term");
        auto *topic = child<QComboBox>(&editor, "topic");
        QStringList terms;
        // Starts at 1 to skip the leading entry that is not a term.
        for (int i = 1; i < term->count(); ++i)
            terms << term->itemText(i);
        QCOMPARE(terms, (QStringList{QStringLiteral("一年级上"), QStringLiteral("一年级下"), QStringLiteral("二年级上"),
                                     QStringLiteral("二年级下"), QStringLiteral("三年级上"), QStringLiteral("三年级下")}));
        const QList<PracticeSet> sets = engine::gradeSets();
        int loaded = 0;
        // Picking a term fills the topic combo, and loaded counts across all terms, so the k-th
        // topic overall must be gradeSets()[k]; if the first term had 3 topics, the second term's
        // first topic would have to match sets[3].
        for (int t = 1; t < term->count(); ++t) {
            term->setCurrentIndex(t);
            emit term->activated(t);
            QVERIFY(topic->isEnabled());
            for (int i = 1; i < topic->count(); ++i) {
                topic->setCurrentIndex(i);
                emit topic->activated(i);
                const PracticeSet &expected = sets[loaded++];
                // A grade set's name is the term text, an ideographic space (U+3000), then the
                // topic text.
                QCOMPARE(term->itemText(t) + QChar(0x3000) + topic->itemText(i), expected.name);
                QVERIFY2(editor.set() == expected, qPrintable(expected.name));
                QVERIFY2(editor.problem().isEmpty(), qPrintable(editor.problem()));
                // The label must show exactly when the set uses something the fields do not show;
                // isVisibleTo is used because the dialog is never shown.
                QCOMPARE(child<QLabel>(&editor, "moreForms")->isVisibleTo(&editor), engine::hasNewForms(expected) ||
                         expected.bySecond || expected.wholeHundreds || expected.byMultiplicand || expected.byDividend);
            }
        }
        // Checks that every grade set was reached and none is left unvisited.
        QCOMPARE(loaded, sets.size());

        // A remainder set, stored by the dialog and read back, is still a remainder set.
        const auto remainder = std::find_if(sets.begin(), sets.end(), [](const PracticeSet &s) { return s.remainder; });
        QVERIFY(remainder != sets.end());
        editor.setSet(*remainder);
        QVERIFY(child<QLabel>(&editor, "moreForms")->text().contains(QStringLiteral("有余数的除法")));
        // The practice-set dialog saves into the data folder without using savePath, and a good
        // set leaves no message.
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(storage::readPracticeSet(f.dir.filePath(QStringLiteral("inc/data"))), std::optional<PracticeSet>(*remainder));

        // Narrowed until it allows nothing, it is refused with the set's own reason.
        child<QCheckBox>(&editor, "kindDiv")->setChecked(false);
        for (const char *k : {"kindAdd", "kindSub", "kindMul"})
            child<QCheckBox>(&editor, k)->setChecked(false);
        QVERIFY(!editor.problem().isEmpty());
        // The editor's warning is exactly the engine's own reason for refusing the set.
        QCOMPARE(editor.problem(), engine::whyRefused(editor.set()).value_or(QString()));
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        // The refused save shows that same reason once and nothing else.
        QCOMPARE(f.messages, QStringList{editor.problem()});
        // The file still holds the remainder set written by the earlier save.
        QCOMPARE(storage::readPracticeSet(f.dir.filePath(QStringLiteral("inc/data"))), std::optional<PracticeSet>(*remainder));
    }

    // Every field changed here must survive setSet followed by set(), so each of them has a widget
    // that keeps its value.
    void fieldsHoldTheSet()
    {
        PracticeSet s;
        s.name = QStringLiteral("周末练习");
        s.kinds = {false, true, true, false};
        s.operandMin = 10;
        s.operandMax = 90;
        s.resultMin = 5;
        s.resultMax = 99;
        s.carry = engine::Carry::Without;
        s.wholeTens = true;
        s.terms = 3;
        s.chain = engine::Chain::Mixed;
        s.byRange = true;
        s.factorMin = 2;
        s.factorMax = 12;
        s.blank = engine::BlankPlace::Mixed;
        s.roundLength = 20;
        PracticeSetEditor editor;
        editor.setSet(s);
        QVERIFY(editor.set() == s);
        // With byRange on, the times-table boxes are disabled.
        QVERIFY(!child<QCheckBox>(&editor, "table3")->isEnabled()); // the range stands in for the tables
        QVERIFY(child<QComboBox>(&editor, "chain")->isEnabled());
        // The round spin box shows its value with a suffix, so text() differs from the bare
        // number.
        QCOMPARE(child<QSpinBox>(&editor, "round")->text(), QStringLiteral("20 道"));
    }

    // A set that allows nothing says why as soon as it is typed.
    void impossibleSetSaysWhy()
    {
        PracticeSetEditor editor;
        editor.setSet(engine::readyMadeSets().at(2)); // 20以内进位加法
        // After lowering both maxima, the warning appears as soon as the values change, without
        // any save.
        child<QSpinBox>(&editor, "operandMax")->setValue(4);
        child<QSpinBox>(&editor, "resultMax")->setValue(4);
        QCOMPARE(editor.problem(), QStringLiteral("没有这样的加法题：两个数都在 1 到 4 之间，得数在 0 到 4 之间，并且要进位。"));
        QVERIFY(!child<QLabel>(&editor, "problem")->isHidden());
        // Switching carry to its first entry makes the set possible again and clears the warning.
        child<QComboBox>(&editor, "carry")->setCurrentIndex(0);
        QVERIFY(editor.problem().isEmpty());

        // With every table unticked the table reason appears; ticking table 7 afterwards clears
        // it, so the reason that remains is the empty choice of kinds.
        for (int t = 1; t <= 9; ++t)
            child<QCheckBox>(&editor, qPrintable(QStringLiteral("table%1").arg(t)))->setChecked(false);
        QCOMPARE(editor.problem(), QStringLiteral("请至少选一句口诀（1 到 9），或者改用一个范围。"));
        child<QCheckBox>(&editor, "kindAdd")->setChecked(false);
        child<QCheckBox>(&editor, "table7")->setChecked(true);
        QCOMPARE(editor.problem(), QStringLiteral("练习单里至少要选一种算法（加、减、乘、除）。"));
    }

    void dialogSavesSheets()
    {
        Fixture f;
        // The set is written first so that the worksheet dialog opens on the child's stored set.
        PracticeSet s = engine::readyMadeSets().at(10); // 2-5的乘法口诀
        s.name = QStringLiteral("乘法口诀");
        QVERIFY(storage::writePracticeSet(f.dir.filePath(QStringLiteral("inc/data")), s));
        WorksheetDialog dialog(f.env);
        QVERIFY(dialog.editor()->set() == s); // starts from the child's practice set
        // The dialog must be shown for isVisible to mean anything.
        dialog.show();
        QVERIFY(!child<QSpinBox>(&dialog, "round")->isVisible()); // rounds do not print

        // Two sheets from 4321 are numbered 4321 and 4322; questions entry 1 gives sheets of 100,
        // as the page text below confirms.
        child<QSpinBox>(&dialog, "number")->setValue(4321);
        child<QSpinBox>(&dialog, "sheets")->setValue(2);
        child<QComboBox>(&dialog, "questions")->setCurrentIndex(1);
        f.savePath = f.dir.filePath(QStringLiteral("sheets.pdf"));
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QCOMPARE(dialog.status(), QStringLiteral("已保存 2 张题卡，编号 4321 到 4322。"));
        QFile pdf(f.savePath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes.
        QVERIFY(pdf.read(5) == "%PDF-");
        pdf.close();
        // Each sheet of 100 is a page of questions and a page of answers, from its own number.
        for (const auto &[page, text] : {std::pair{1, "题卡编号 4321"}, std::pair{3, "题卡编号 4322"},
                                         std::pair{4, "口算题卡答案"}}) {
            QProcess p;
            // With -f and -l equal, pdftotext extracts just that one page and writes it to stdout
            // ("-").
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), f.savePath, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(60000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(out.contains(QString::fromUtf8(text)), qPrintable(out.left(200)));
            if (page == 1)
                QVERIFY(out.contains(QStringLiteral("/ 100")) && out.contains(QStringLiteral("乘法口诀")));
        }
        QVERIFY(f.messages.isEmpty());

        // Cancelled: nothing written, nothing said.
        QFile::remove(f.savePath);
        // An empty answer from the prompt means cancelled: no file, and no message, since the
        // later check finds exactly one.
        f.savePath.clear();
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("sheets.pdf"))));

        // A folder that refuses the file is said.
        f.savePath = f.dir.filePath(QStringLiteral("missing/sheets.pdf"));
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QCOMPARE(f.messages, QStringList{QStringLiteral("无法写入这个文件，请换一个位置再试。")});
        QCOMPARE(dialog.status(), QStringLiteral("题卡没有保存。"));
    }

    void dialogRefusesImpossibleSet()
    {
        Fixture f;
        WorksheetDialog dialog(f.env);
        // With both maxima lowered to 9 the set is impossible, and its reason mentions borrowing;
        // no PDF may be written.
        PracticeSet s = engine::readyMadeSets().at(3); // 20以内退位减法
        s.operandMax = 9;
        s.resultMax = 9;
        dialog.editor()->setSet(s);
        f.savePath = f.dir.filePath(QStringLiteral("never.pdf"));
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages.first().contains(QStringLiteral("并且要退位")), qPrintable(f.messages.first()));
        QVERIFY(!QFile::exists(f.savePath));
    }

    // Saving writes practiceset.ini and so turns the set on; turning off removes it; a set
    // that allows nothing is refused with its reason and the file stays as it was.
    void setDialogSavesRefusesAndTurnsOff()
    {
        Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("inc/data"));
        // The path of practiceset.ini inside the child's folder.
        const QString file = storage::practiceSetPath(folder);
        {
            PracticeSetDialog dialog(f.env);
            // With no file yet, the state label says the set is not in use.
            QVERIFY(child<QLabel>(&dialog, "state")->text().contains(QStringLiteral("没有使用")));
            PracticeSet s = engine::readyMadeSets().at(2); // 20以内进位加法
            s.blank = engine::BlankPlace::Operand;
            // roundLength 10 is the value the second dialog must show after reading the file back.
            s.roundLength = 10;
            dialog.editor()->setSet(s);
            QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
            QVERIFY(f.messages.isEmpty());
            QCOMPARE(storage::readPracticeSet(folder), std::optional<PracticeSet>(s));
            QVERIFY(child<QLabel>(&dialog, "state")->text().contains(QStringLiteral("正在使用")));

            // The stored bytes, kept so the refused save below can be shown to leave the file
            // exactly as it was.
            const QByteArray stored = testsupport::readFile(file);
            child<QSpinBox>(dialog.editor(), "operandMax")->setValue(4);
            child<QSpinBox>(dialog.editor(), "resultMax")->setValue(4);
            QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
            QCOMPARE(f.messages.size(), 1);
            QVERIFY2(f.messages.first().contains(QStringLiteral("并且要进位")), qPrintable(f.messages.first()));
            QCOMPARE(dialog.status(), QStringLiteral("练习单没有保存。"));
            QCOMPARE(testsupport::readFile(file), stored);
        }
        // A new dialog starts from the stored set.
        PracticeSetDialog again(f.env);
        QCOMPARE(child<QSpinBox>(again.editor(), "round")->value(), 10);
        // Turning off deletes the file, and the state label goes back to not in use.
        QTest::mouseClick(child<QPushButton>(&again, "turnOff"), Qt::LeftButton);
        QVERIFY(!QFile::exists(file));
        QVERIFY(child<QLabel>(&again, "state")->text().contains(QStringLiteral("没有使用")));
    }

    // A second child's set is that child's own, in its folder.
    void setDialogOfASecondChild()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("inc/children/2"))));
        // Child 2's set belongs in inc/children/2, whose folder the test creates; the default
        // folder must stay empty.
        f.env.child = 2;
        PracticeSetDialog dialog(f.env);
        dialog.editor()->setSet(engine::readyMadeSets().at(2));
        QTest::mouseClick(child<QPushButton>(&dialog, "save"), Qt::LeftButton);
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("inc/children/2/practiceset.ini"))));
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("inc/data/practiceset.ini"))));
    }
};

// Creates the application that the widgets need and runs each private slot in order; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPracticeSetEditor)
#include "tst_practiceseteditor.moc"
