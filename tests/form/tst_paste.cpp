// Paste into the three number boxes, in every way it arrives on X11: the edit menu, Ctrl+V,
// Shift+Insert and the middle button's paste of the selection. What lands obeys the key rule
// and the box's length, as typing and an input method's text do; the menu speaks Chinese.

#include "formfixture.h"

#include "sumwick/platform/qttranslation.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

using sumwick::form::MainForm;
using sumwick::form::TextBox;

namespace {

// The four routes a paste can take on X11; each row of paste_data picks one, and paste() switches
// on it.
enum class Way { Menu, CtrlV, ShiftInsert, MiddleButton };

QMenu *openMenu(QWidget *edit)
{
    // The event is aimed at the box's centre, and the same point is mapped to screen coordinates
    // for the global position.
    const QPoint at = edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
    QMenu *menu = nullptr;
    // The lambda stores the popup as it polls, so on success the pointer already holds the menu;
    // after 5000 ms without a QMenu popup the helper returns null and the caller's QVERIFY fails.
    const bool shown = QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000);
    return shown ? menu : nullptr;
}

} // namespace

// Lets QTest::addColumn<Way> and QFETCH carry the enum through the data table.
Q_DECLARE_METATYPE(Way)

class TestPaste : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Paste from the selection exists only on the xcb platform, so every test stops here under
        // any other platform.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "the middle button's paste needs X11: run under xvfb-run");
        // The menu texts compared later come from this translation, so an empty result ends the
        // run before any comparison.
        QVERIFY2(!sumwick::platform::installQtTranslation().isEmpty(),
                 "qtbase_zh_CN.qm is missing (qt6-translations-l10n)");
    }

    void editMenuSpeaksChinese()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        QMenu *menu = openMenu(f.JSFW.edit());
        QVERIFY(menu);
        QStringList texts;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0);
        // Closed before the comparison, because a failing QCOMPARE returns at once and would leave
        // the popup open.
        menu->close();
        QCOMPARE(texts, (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)",
                                     "删除", "全选"}));
    }

    void paste_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits"); // what lands after "1", before the box's limit
        const QList<QPair<const char *, Way>> ways = {{"menu", Way::Menu},
                                                      {"Ctrl+V", Way::CtrlV},
                                                      {"Shift+Insert", Way::ShiftInsert},
                                                      {"middle button", Way::MiddleButton}};
        for (const auto &[name, way] : ways) {
            // Ctrl+V is a typed control character (22) that the key rule drops: nothing lands.
            const auto lands = [way = way](const char *d) {
                return way == Way::CtrlV ? QString() : QString::fromUtf8(d);
            };
            QTest::addRow("%s: digits", name) << way << "23" << lands("23");
            QTest::addRow("%s: letters", name) << way << "abc" << lands("");
            QTest::addRow("%s: full-width digits", name) << way << "２３" << lands("");
            // Only the ASCII digits survive: "2" and "4" land, while the letter, the full-width
            // "３", the Chinese character, the space and the newline are dropped.
            QTest::addRow("%s: a mix", name) << way << "2a３数 4\n" << lands("24");
            // "1" plus these eight digits makes nine characters; paste() cuts the expected text to
            // the box's length.
            QTest::addRow("%s: too long", name) << way << "98765432" << lands("98765432");
            QTest::addRow("%s: empty", name) << way << "" << lands("");
        }
    }
    void paste()
    {
        QFETCH(Way, way);
        QFETCH(QString, text);
        QFETCH(QString, digits);
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1); // the answer box shows while a question waits
        // Each of the three boxes is checked in turn inside one form, starting from the text "1".
        for (TextBox *box : {&f.JSFW, &f.JSSJ, &f.JSResult}) {
            box->setText(QStringLiteral("1"));
            QLineEdit *edit = box->edit();
            edit->setFocus();
            // Puts the cursor after the "1", so pasted digits are expected to follow it.
            edit->end(false);
            QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
            // Filling the clipboard with "5" means that a paste which wrongly reads the clipboard
            // shows up as an extra 5.
            if (way == Way::MiddleButton) {
                QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
                // The selection, not the clipboard, is what the middle button pastes.
                QGuiApplication::clipboard()->setText(QStringLiteral("5"), QClipboard::Clipboard);
            }
            switch (way) {
            case Way::Menu: {
                QMenu *menu = openMenu(edit);
                QVERIFY(menu);
                QAction *pasteAction = sumwick::form::KeyFilterEdit::pasteAction(menu);
                QVERIFY(pasteAction);
                // With an empty clipboard the paste item is disabled; the else branch checks that
                // only the empty row reaches it.
                if (pasteAction->isEnabled())
                    pasteAction->trigger();
                else
                    QVERIFY(text.isEmpty());
                menu->close();
                break;
            }
            case Way::CtrlV:
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                break;
            case Way::ShiftInsert:
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            case Way::MiddleButton:
                QTest::mouseClick(edit, Qt::MiddleButton, {}, edit->rect().center());
                break;
            }
            // A length of at least 2 keeps the leading "1" in the expected text, so the comparison
            // still checks what landed.
            QVERIFY(box->MaxLength() > 1);
            // With a length of 6, for example, the too-long row expects "198765".
            QCOMPARE(box->Text(), (QStringLiteral("1") + digits).left(box->MaxLength()));
            // The clipboard keeps what was copied.
            if (way != Way::MiddleButton)
                QCOMPARE(QGuiApplication::clipboard()->text(), text);
        }
    }
};

// Creates the QApplication and runs each private slot in turn.
QTEST_MAIN(TestPaste)
#include "tst_paste.moc"
