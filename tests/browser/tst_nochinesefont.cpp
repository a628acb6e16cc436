// Chinese text on a machine with no Chinese font: fontconfig here sees DejaVu only (see
// CMakeLists.txt). The window, the message box, Qt's own menus and dialogs and the reward
// page must still draw real glyphs from the carried face, never the missing-glyph box.

#include "formfixture.h"
#include "pagescript.h"

#include "sumwick/form/browserengine.h"
#include "sumwick/platform/qttranslation.h"
#include "sumwick/parents/corner.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QAbstractButton>
#include <QTest>

using sumwick::form::MainForm;

namespace {

// Two Chinese characters that no font here has: both are drawn as the missing-glyph box.
const QChar kMissing = QChar(0x9F98);      // 龘
const QChar kAlsoMissing = QChar(0x9F49);  // 齉

QImage glyph(const QFont &font, QChar c)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QString(c));
    return image;
}

// The characters of text that the font draws as boxes or as the same picture as another.
QString boxesIn(const QFont &font, const QString &text)
{
    const QImage box = glyph(font, kMissing);
    QString bad;
    QHash<QChar, QImage> seen;
    for (const QChar c : text) {
        if (c.unicode() < 0x3000 || seen.contains(c))
            continue;
        const QImage g = glyph(font, c);
        bool same = g == box;
        for (auto it = seen.cbegin(); it != seen.cend() && !same; ++it)
            same = it.value() == g;
        if (same)
            bad += c;
        seen.insert(c, g);
    }
    return bad;
}

// In the engine: the zero message as shown, and which of its characters the page's font
// draws as the box (or as the same picture as another character).
const char *const kCheckPage = R"JS(
(function () {
    var p = document.querySelector('#main p');
    if (!p || document.fonts.status !== 'loaded')
        return '';
    var font = getComputedStyle(p).font;
    function draw(ch) {
        var c = document.createElement('canvas');
        c.width = c.height = 40;
        var g = c.getContext('2d');
        g.font = font;
        g.fillStyle = '#000';
        g.textBaseline = 'top';
        g.fillText(ch, 4, 4);
        return Array.prototype.join.call(g.getImageData(0, 0, 40, 40).data, ',');
    }
    var box = draw('\u9f98'), seen = {}, bad = '';
    var text = p.textContent;
    for (var i = 0; i < text.length; i++) {
        var ch = text.charAt(i);
        if (seen[ch] !== undefined)
            continue;
        var img = draw(ch);
        var same = img === box;
        for (var k in seen)
            same = same || seen[k] === img;
        if (same)
            bad += ch;
        seen[ch] = img;
    }
    return JSON.stringify({text: text, bad: bad, boxesAlike: box === draw('\u9f49')});
})()
)JS";

} // namespace

class TestNoChineseFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The premise: nothing installed draws Chinese, so the check below can see a box.
        const QFont plain;
        QCOMPARE(glyph(plain, kMissing), glyph(plain, kAlsoMissing));
        QVERIFY(glyph(plain, kMissing) != glyph(plain, QLatin1Char('A')));
    }

    void windowAndMessageBox()
    {
        FormFixture fx;
        MainForm &f = fx.create();
        click(f.JS1);
        QCOMPARE(boxesIn(f.Tip.widget()->font(), f.Tip.Caption()), QString());

        // The box the program shows for an empty answer.
        auto box = sumwick::form::createMessageBox(&f, QStringLiteral("Sumwick"),
                                                   QStringLiteral("错误提示：请输入答案"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("错误提示：请输入答案"));
        QCOMPARE(boxesIn(label->font(), label->text()), QString());
        const QAbstractButton *ok = box->button(QMessageBox::Ok);
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QCOMPARE(boxesIn(ok->font(), ok->text()), QString());
    }

    // Qt's own texts, in Chinese from Qt's translation: a number box's edit menu and the
    // parents' save dialog with its column heads.
    void qtOwnTexts()
    {
        QVERIFY2(!sumwick::platform::installQtTranslation().isEmpty(),
                 "qtbase_zh_CN.qm is missing (qt6-translations-l10n)");
        FormFixture fx;
        MainForm &f = fx.create();
        QWidget *edit = f.JSFW.edit();
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        QStringList texts;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0);
        menu->close();
        QCOMPARE(texts.size(), 7);
        for (const QString &t : texts) {
            QVERIFY2(t.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                     qPrintable(t));
            QCOMPARE(boxesIn(menu->font(), t), QString());
        }

        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("folder")));
        QFile csv(root.filePath(QStringLiteral("a.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.close();
        QStringList heads, types;
        QFont listFont;
        QString headBoxes = QStringLiteral("<no dialog>");
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
                return;
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setDirectory(root.path());
            if (auto *view = dialog->findChild<QTreeView *>()) {
                headBoxes.clear();
                for (int c = 0; c < view->model()->columnCount(view->rootIndex()); ++c) {
                    heads << view->model()->headerData(c, Qt::Horizontal).toString();
                    headBoxes += boxesIn(view->header()->font(), heads.last());
                }
                // The type column of a folder and a CSV file.
                listFont = view->font();
                if (QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }))
                    for (int r = 0; r < 2; ++r)
                        types << view->model()->index(r, 2, view->rootIndex()).data().toString();
            }
            dialog->reject();
        });
        const QString chosen = sumwick::parents::CornerEnv::system(root.path())
                                   .saveFileName(&f, QStringLiteral("导出答题记录"),
                                                 QStringLiteral("答题记录.csv"),
                                                 QStringLiteral("CSV 文件 (*.csv)"));
        QCOMPARE(chosen, QString());
        QCOMPARE(heads, (QStringList{"名称", "体积", "类型", "修改日期"}));
        QCOMPARE(headBoxes, QString());
        types.sort();
        QCOMPARE(types, (QStringList{"CSV 文件", "文件夹"}));
        QCOMPARE(boxesIn(listFont, types.join(QString())), QString());
    }

    void rewardPageForZero()
    {
        FormFixture fx;
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("inc/data"))));
        fx.write(QStringLiteral("inc/data/mylevel.ini"), QByteArray("0\r\n"));
        auto env = fx.env();
        env.browserModule = QStringLiteral(SUMWICK_BROWSER_MODULE);
        fx.form = std::make_unique<MainForm>(env);
        MainForm &f = *fx.form;
        f.Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(f.WebFrame.engine() != nullptr, 20000);
        click(f.LevelBtn);
        QJsonObject seen;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(seen = QJsonDocument::fromJson(
                         runScript(f, QLatin1String(kCheckPage)).toString().toUtf8())
                         .object())
                 .isEmpty(),
            20000);
        QCOMPARE(seen.value(QLatin1String("text")).toString(),
                 QStringLiteral("您还没有获得星星哦，加油！！！"));
        // The engine's missing-glyph pictures are alike, so a box would be found.
        QVERIFY(seen.value(QLatin1String("boxesAlike")).toBool());
        QCOMPARE(seen.value(QLatin1String("bad")).toString(), QString());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestNoChineseFont t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_nochinesefont.moc"
