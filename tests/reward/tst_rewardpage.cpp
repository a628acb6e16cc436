// The reward page in the real browser engine. The page and its icons are written into a
// temporary inc/temp + inc/img tree the way the program writes them, loaded with the
// counter in the query, and the box is read back as the child sees it.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

const QString kCup = QStringLiteral("金杯");
const QString kMedal = QStringLiteral("奖牌");
const QString kSun = QStringLiteral("太阳");
const QString kStar = QStringLiteral("星星");
const QString kZeroMessage = QStringLiteral("您还没有获得星星哦，加油！！！");

// Everything the box shows, with each cell's place and its picture's real size.
const char *const kReadBox = R"JS(
(function () {
    var box = document.getElementById('main');
    var cells = [];
    for (var i = 0; i < box.children.length; i++) {
        var el = box.children[i];
        var img = el.querySelector('img');
        var cell = el.getBoundingClientRect();
        var pic = img ? img.getBoundingClientRect() : cell;
        cells.push({
            tag: el.tagName, cls: el.className,
            alt: img ? img.alt : '', title: img ? img.title : '',
            file: img ? img.src.split('/').slice(-2).join('/') : '',
            natural: img ? img.naturalWidth : 0,
            left: el.offsetLeft, top: el.offsetTop,
            picLeft: pic.left - cell.left, picTop: pic.top - cell.top
        });
    }
    return JSON.stringify({
        html: box.innerHTML, text: box.innerText, cells: cells,
        scrolls: box.scrollHeight > box.clientHeight
    });
})()
)JS";

} // namespace

class TstRewardPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void counter_data();
    void counter();
    void pageAppearance();
    void contextMenuSuppressed();
    void utf8CopyMatchesPage();

private:
    bool load(const QString &query);
    QVariant eval(const QString &script);

    QTemporaryDir m_dir;
    QString m_page;
    std::unique_ptr<QWebEngineView> m_view;
};

void TstRewardPage::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("inc/temp")));
    QVERIFY(root.mkpath(QStringLiteral("inc/img")));
    const QList<QPair<QString, QString>> files = {
        {QStringLiteral("level.html"), QStringLiteral("inc/temp/level.html")},
        {QStringLiteral("level1.jpg"), QStringLiteral("inc/img/level1.jpg")},
        {QStringLiteral("level2.jpg"), QStringLiteral("inc/img/level2.jpg")},
        {QStringLiteral("level3.jpg"), QStringLiteral("inc/img/level3.jpg")},
        {QStringLiteral("level4.jpg"), QStringLiteral("inc/img/level4.jpg")},
    };
    for (const auto &[item, target] : files) {
        QFile in(QStringLiteral(":/reward/") + item);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
        QFile out(root.filePath(target));
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(out.write(bytes), bytes.size());
    }
    m_page = root.filePath(QStringLiteral("inc/temp/level.html"));

    // The browser area of the reward view: 7655 x 4695 twips.
    m_view = std::make_unique<QWebEngineView>();
    m_view->resize(510, 313);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// query: what follows "?" in the address; a null string loads the page with no query.
bool TstRewardPage::load(const QString &query) {
    QUrl url = QUrl::fromLocalFile(m_page);
    if (!query.isNull())
        url.setQuery(query);
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    m_view->load(url);
    if (!finished.wait(30000))
        return false;
    return finished.first().first().toBool();
}

QVariant TstRewardPage::eval(const QString &script) {
    auto result = std::make_shared<std::optional<QVariant>>();
    m_view->page()->runJavaScript(script, [result](const QVariant &v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
        return QVariant();
    return **result;
}

void TstRewardPage::counter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("zeroMessage");
    QTest::addColumn<int>("cups");
    QTest::addColumn<int>("medals");
    QTest::addColumn<int>("suns");
    QTest::addColumn<int>("stars");

    const auto zero = [](const char *name, const QString &query) {
        QTest::newRow(name) << query << true << 0 << 0 << 0 << 0;
    };
    const auto icons = [](const char *value, int cups, int medals, int suns, int stars) {
        QTest::newRow(value) << QStringLiteral("mylevel=") + QLatin1String(value) << false << cups
                             << medals << suns << stars;
    };

    zero("no query", QString());
    zero("empty value", QStringLiteral("mylevel="));
    zero("other parameter only", QStringLiteral("x=5"));
    zero("0", QStringLiteral("mylevel=0"));
    zero("00", QStringLiteral("mylevel=00"));

    icons("0010", 0, 0, 1, 0);
    icons("7", 0, 0, 0, 7);
    icons("10", 0, 0, 1, 0);
    icons("99", 0, 0, 9, 9); // 18 icons: three full rows, no scrolling yet
    icons("123", 0, 1, 2, 3);
    icons("199", 0, 1, 9, 9); // the nineteenth icon starts a fourth row
    icons("999", 0, 9, 9, 9);
    icons("1000", 1, 0, 0, 0);
    icons("1010", 1, 0, 1, 0);
    icons("1234", 1, 2, 3, 4);
    icons("3000", 3, 0, 0, 0);
    icons("12345", 12, 3, 4, 5);
    icons("32767", 32, 7, 6, 7);
    icons("31999", 31, 9, 9, 9); // the most icons a counter can give
    // Only the last three digits of a negative counter show; the sign eats the cups.
    icons("-5", 0, 0, 0, 5);
    icons("-15", 0, 0, 1, 5);
    icons("-32768", 0, 7, 6, 8);
    // Text that is no number: not the zero message, and no icon either.
    icons("abc", 0, 0, 0, 0);

    QTest::newRow("name in capitals") << QStringLiteral("MYLEVEL=3") << false << 0 << 0 << 0 << 3;
    QTest::newRow("value ends at &")
        << QStringLiteral("mylevel=12&x=1") << false << 0 << 0 << 1 << 2;
    QTest::newRow("after another parameter")
        << QStringLiteral("x=1&mylevel=12") << false << 0 << 0 << 1 << 2;
}

void TstRewardPage::counter() {
    QFETCH(QString, query);
    QFETCH(bool, zeroMessage);
    QFETCH(int, cups);
    QFETCH(int, medals);
    QFETCH(int, suns);
    QFETCH(int, stars);

    QVERIFY(load(query));
    const QJsonObject box = QJsonDocument::fromJson(eval(kReadBox).toString().toUtf8()).object();
    QVERIFY(!box.isEmpty());
    const QJsonArray cells = box.value(QStringLiteral("cells")).toArray();

    if (zeroMessage) {
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.at(0).toObject().value(QStringLiteral("tag")).toString(),
                 QStringLiteral("P"));
        QCOMPARE(box.value(QStringLiteral("text")).toString().trimmed(), kZeroMessage);
        return;
    }

    QStringList expected;
    for (const auto &[name, n] :
         {std::pair{kCup, cups}, {kMedal, medals}, {kSun, suns}, {kStar, stars}})
        for (int i = 0; i < n; ++i)
            expected << name;
    if (expected.isEmpty()) {
        QCOMPARE(box.value(QStringLiteral("html")).toString(), QString());
        return;
    }

    QStringList shown;
    for (const auto &cell : cells)
        shown << cell.toObject().value(QStringLiteral("alt")).toString();
    QCOMPARE(shown, expected);

    const QHash<QString, QString> fileOf = {{kCup, QStringLiteral("img/level1.jpg")},
                                            {kMedal, QStringLiteral("img/level2.jpg")},
                                            {kSun, QStringLiteral("img/level3.jpg")},
                                            {kStar, QStringLiteral("img/level4.jpg")}};
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QJsonObject cell = cells.at(k).toObject();
        const QString alt = cell.value(QStringLiteral("alt")).toString();
        const QByteArray where = QByteArray("cell ") + QByteArray::number(k);
        QVERIFY2(cell.value(QStringLiteral("cls")).toString() == QStringLiteral("ml"), where);
        QVERIFY2(cell.value(QStringLiteral("title")).toString() == alt, where);
        QVERIFY2(cell.value(QStringLiteral("file")).toString() == fileOf.value(alt), where);
        QVERIFY2(cell.value(QStringLiteral("natural")).toInt() == 70, where);
        // Six 78-pixel cells to a row, left to right, then downwards.
        QVERIFY2(cell.value(QStringLiteral("left")).toInt() == int(k % 6) * 78, where);
        QVERIFY2(cell.value(QStringLiteral("top")).toInt() == int(k / 6) * 78, where);
        // The icon stands at the top of its cell, centred across it.
        QVERIFY2(cell.value(QStringLiteral("picLeft")).toDouble() == 4.0, where);
        QVERIFY2(cell.value(QStringLiteral("picTop")).toDouble() == 0.0, where);
    }
    QCOMPARE(box.value(QStringLiteral("scrolls")).toBool(), expected.size() > 18);
}

void TstRewardPage::pageAppearance() {
    QVERIFY(load(QStringLiteral("mylevel=0")));
    QCOMPARE(m_view->title(), QStringLiteral("我的小星星"));
    QCOMPARE(eval(QStringLiteral("document.characterSet")).toString(), QStringLiteral("GBK"));
    // The doctype keeps the browser out of quirks mode, which would change the box model.
    QCOMPARE(eval(QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));

    const QJsonObject look = QJsonDocument::fromJson(eval(QStringLiteral(R"JS(
        (function () {
            var box = document.getElementById('main');
            var p = getComputedStyle(box.querySelector('p'));
            var r = box.getBoundingClientRect();
            return JSON.stringify({
                left: r.left, top: r.top, width: r.width, height: r.height,
                pageScrolls: document.documentElement.scrollWidth > innerWidth
                             || document.documentElement.scrollHeight > innerHeight,
                color: p.color, size: p.fontSize, weight: p.fontWeight,
                padding: p.paddingTop + ' ' + p.paddingLeft, align: p.textAlign
            });
        })())JS"))
                                                         .toString()
                                                         .toUtf8())
                                 .object();
    QCOMPARE(look.value(QStringLiteral("left")).toDouble(), 0.0);
    QCOMPARE(look.value(QStringLiteral("top")).toDouble(), 0.0);
    QCOMPARE(look.value(QStringLiteral("width")).toDouble(), 490.0);
    QCOMPARE(look.value(QStringLiteral("height")).toDouble(), 300.0);
    QCOMPARE(look.value(QStringLiteral("pageScrolls")).toBool(), false);
    QCOMPARE(look.value(QStringLiteral("color")).toString(), QStringLiteral("rgb(0, 153, 0)"));
    QCOMPARE(look.value(QStringLiteral("size")).toString(), QStringLiteral("14px"));
    QCOMPARE(look.value(QStringLiteral("weight")).toString(), QStringLiteral("700"));
    QCOMPARE(look.value(QStringLiteral("padding")).toString(), QStringLiteral("20px 20px"));
    QCOMPARE(look.value(QStringLiteral("align")).toString(), QStringLiteral("center"));
}

void TstRewardPage::contextMenuSuppressed() {
    QVERIFY(load(QStringLiteral("mylevel=1234")));

    // A real right click over an icon reaches the page but asks the view for no menu.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menu(m_view.get(), &QWidget::customContextMenuRequested);
    QWidget *input = m_view->focusProxy();
    QVERIFY(input);
    QVERIFY(eval(QStringLiteral("window.rightDowns = 0; document.addEventListener('mousedown',"
                                " function (e) { if (e.button == 2) rightDowns++; }); true"))
                .toBool());
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(40, 40));
    QTRY_COMPARE(eval(QStringLiteral("rightDowns")).toInt(), 1);
    menu.wait(1500); // the menu request trails the press
    QCOMPARE(menu.count(), 0);
    // Without the page's handler the same click does open one.
    QVERIFY(eval(QStringLiteral("document.oncontextmenu = null; true")).toBool());
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(40, 40));
    QTRY_COMPARE_WITH_TIMEOUT(menu.count(), 1, 10000);

    // The same through a scripted request, on a fresh page.
    QVERIFY(load(QStringLiteral("mylevel=1234")));
    const QString rightClick = QStringLiteral(R"JS(
        (function () {
            var e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true,
                                                   button: 2, clientX: 40, clientY: 40});
            var target = document.elementFromPoint(40, 40);
            var notCancelled = target.dispatchEvent(e);
            return target.tagName + ' ' + (notCancelled ? 'shown' : 'cancelled')
                   + ' ' + e.defaultPrevented;
        })())JS");
    // Over an icon, where a child is most likely to click.
    QCOMPARE(eval(rightClick).toString(), QStringLiteral("IMG cancelled true"));

    // The same request on a page without the handler is not cancelled, so the check above
    // sees the page's handler and not some default of the engine.
    QVERIFY(eval(QStringLiteral("document.oncontextmenu = null; true")).toBool());
    QCOMPARE(eval(rightClick).toString(), QStringLiteral("IMG shown false"));
}

void TstRewardPage::utf8CopyMatchesPage() {
    QFile page(QStringLiteral(":/reward/level.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    QFile copy(QStringLiteral(SUMWICK_REWARD_UTF8_PAGE));
    QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));

    QStringDecoder gbk("GB2312");
    QVERIFY2(gbk.isValid(), "no GB2312 decoder in this Qt build");
    const QString decoded = gbk.decode(bytes);
    QVERIFY(!gbk.hasError());
    QCOMPARE(decoded, QString::fromUtf8(copy.readAll()));

    // Every line ends in CR LF, the last one included.
    QVERIFY(bytes.endsWith("</html>\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
}

int main(int argc, char **argv) {
    // The web engine shares GL contexts with the widgets; this must precede QApplication.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstRewardPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rewardpage.moc"
