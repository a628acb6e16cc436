// Widgets are laid over fields that the backgrounds paint, so these tests pin
// the pictures' sizes, the painted fields and the painted button copies to the
// pixel, at both the normal and the high-DPI scale.
#include "sumwick/form/pictures.h"

#include <QtGui>
#include <QtTest>

namespace {

struct Sample {
    QString file;
    int scale;
};

QString scaledPath(const QString &file, int scale)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString base = file.left(dot);
    const QString ext = file.mid(dot);
    return QStringLiteral(":/pictures/") + base + (scale == 2 ? QStringLiteral("@2x") : QString()) + ext;
}

// Converting to RGB32 gives every picture, PNG or JPEG, the same opaque 0xffRRGGBB pixels, so the
// channel checks read them alike. A file that fails to load stays a null image, which the callers
// check.
QImage loadPicture(const QString &file, int scale)
{
    QImage img(scaledPath(file, scale));
    return img.convertToFormat(QImage::Format_RGB32);
}

// Multiplies both the origin and the size by s, so a rectangle given in 1x coordinates covers the
// same area of a 2x picture. For example, rangeField (x 109..189, y 83..109) becomes x 218..379, y
// 166..219 at scale 2, taking in both pixels of the last 1x column.
QRect scaled(const QRect &r, int s)
{
    return QRect(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// JPEG compression shifts colours, so JPEG files get looser limits in the tests. Of the
// backgrounds, only start.jpg matches.
bool isJpeg(const QString &file)
{
    return file.endsWith(QLatin1String(".jpg"));
}

// First pixel in `area` whose darkest channel is below `minChannel`, or an empty string.
QString firstNotWhite(const QImage &img, const QRect &area, int minChannel)
{
    // QRect's right and bottom edges are inclusive, hence the <= bounds. The scan runs row by row,
    // so the reported pixel is the topmost one, then the leftmost in that row.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // A tint or a grey fails the test, not only a dark pixel. With minChannel 250, #fafaf0
            // fails on its blue of 240 and is reported as "(x,y) is #fafaf0", with the low 24 bits
            // padded to six hex digits.
            if (qMin(qRed(p), qMin(qGreen(p), qBlue(p))) < minChannel)
                return QStringLiteral("(%1,%2) is #%3").arg(x).arg(y).arg(p & 0xffffff, 6, 16, QChar(u'0'));
        }
    }
    // An empty result means that every pixel passed; an empty area also passes.
    return {};
}

// Returns the largest absolute difference over the red, green and blue channels, ignoring alpha.
// For example, #102030 against #15202a gives max(5, 0, 6) = 6.
int channelDistance(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// These are the 800 x 464 backgrounds that share the range and time fields and the buttons at the
// left. Several of the _data functions loop over this list.
const QStringList backgrounds800 = {QStringLiteral("start.jpg"), QStringLiteral("102.png"),
                                    QStringLiteral("103.png"), QStringLiteral("104.png")};

// Interiors of the painted fields, a few pixels in from their rounded corners.
const QRect rangeField(QPoint(109, 83), QPoint(189, 109));
// The time field has the same horizontal span as the range field and lies 43 pixels lower.
const QRect timeField(QPoint(109, 126), QPoint(189, 152));
// Only 102.png and 103.png are tested for this field.
const QRect answerField(QPoint(411, 333), QPoint(599, 394));

// The cards share their top and bottom edges and differ only in their left edge. The interior runs
// from left+4 to left+125 inclusive, which is 122 pixels wide. For example, left 337 gives x
// 341..462.
QRect cardInterior(int left)
{
    return QRect(QPoint(left + 4, 114), QPoint(left + 125, 255));
}

// Every Chinese character the program can show: the texts of the sources and of the reward
// page (its UTF-8 copy, which the page test keeps equal to the GB2312 page). The same ranges
// and files as assets/art/subset-fonts.sh, so a new text cannot slip past the subset.
// onlyFile: the one file to read instead.
QString chineseInSources(const QString &onlyFile = {})
{
    // The regex is static, so it is built only once. Its ranges are the CJK symbols and
    // punctuation block, CJK Extension A together with the unified ideographs, and the halfwidth
    // and fullwidth forms.
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    // A set, so that a character used in many files is collected only once.
    QSet<QChar> found;
    // SUMWICK_SOURCE_DIR is a compile-time path, so the scan reads the source tree on disk and not
    // the resources.
    QDirIterator it(QStringLiteral(SUMWICK_SOURCE_DIR "/src"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only .cpp, .h and .utf8.html files are read. A plain .html file, such as a GB2312 page,
        // does not match, so it is never decoded as UTF-8.
        if (!path.endsWith(QLatin1String(".cpp")) && !path.endsWith(QLatin1String(".h")) &&
            !path.endsWith(QLatin1String(".utf8.html")))
            continue;
        // onlyFile is matched as a path suffix, so "/reward/level.utf8.html" selects that file
        // anywhere under src.
        if (!onlyFile.isEmpty() && !path.endsWith(onlyFile))
            continue;
        QFile f(path);
        // A file that cannot be opened is skipped without failing the test.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // Every range lies in the Basic Multilingual Plane, so each match is a single UTF-16 unit
        // and at(0) is the whole character.
        for (auto m = chinese.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured().at(0));
    }
    // Sorting makes the returned string the same on every run, whatever order the set and the
    // directory walk produce. The result holds each distinct character once and is empty if
    // nothing matched.
    QList<QChar> sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end());
    return QString(sorted.constData(), sorted.size());
}

} // namespace

// For each test, QtTest calls its _data slot to fill a table and then runs the test slot once per
// row, with QFETCH reading that row's columns.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void whiteFields_data();
    void whiteFields();
    void fieldFrames_data();
    void fieldFrames();
    void paintedButtons_data();
    void paintedButtons();
    void outcomeBand_data();
    void outcomeBand();
    void windowIcon();
    void rewardIcons_data();
    void rewardIcons();
    void fonts_data();
    void fonts();
    void childPictures_data();
    void childPictures();
    void childNames();
    void childPicturesDiffer();
    void startDecodedAsQtDoes_data();
    void startDecodedAsQtDoes();
    void badJpeg_data();
    void badJpeg();
};

// Each row holds the 1x size; sizes() requires the @2x file to be exactly twice that size.
void TestPictures::sizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");

    for (const QString &bg : backgrounds800)
        QTest::newRow(qPrintable(bg)) << bg << QSize(800, 464);
    for (const char *n : {"105.png", "106.png", "107.png"})
        QTest::newRow(n) << QString::fromLatin1(n) << QSize(543, 421);
    for (const char *n : {"js1.png", "js2.png", "js3.png", "js4.png"})
        QTest::newRow(n) << QString::fromLatin1(n) << QSize(123, 36);
    QTest::newRow("levelbtn") << QStringLiteral("levelbtn.png") << QSize(171, 49);
    QTest::newRow("jsbtn") << QStringLiteral("jsbtn.png") << QSize(133, 70);
    QTest::newRow("nextbtn") << QStringLiteral("nextbtn.png") << QSize(188, 45);
    QTest::newRow("viewbtn") << QStringLiteral("viewbtn.png") << QSize(188, 45);
    QTest::newRow("weblink") << QStringLiteral("weblink.png") << QSize(163, 56);
    QTest::newRow("icon") << QStringLiteral("icon.png") << QSize(32, 32);
}

void TestPictures::sizes()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    // Both the 1x and the @2x file must exist. A missing one fails the test rather than being
    // skipped.
    for (int s : {1, 2}) {
        const QImage img(scaledPath(file, s));
        QVERIFY2(!img.isNull(), qPrintable(scaledPath(file, s) + QStringLiteral(" does not load")));
        QCOMPARE(img.size(), size * s);
    }
}

// Rows pair a picture with a 1x rectangle that must be painted white.
void TestPictures::whiteFields_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("area");

    for (const QString &bg : backgrounds800) {
        QTest::addRow("%s range field", qPrintable(bg)) << bg << rangeField;
        QTest::addRow("%s time field", qPrintable(bg)) << bg << timeField;
    }
    for (const char *bg : {"102.png", "103.png"})
        QTest::addRow("%s answer field", bg) << QString::fromLatin1(bg) << answerField;
    QTest::newRow("102 card A") << QStringLiteral("102.png") << cardInterior(337);
    QTest::newRow("102 card B") << QStringLiteral("102.png") << cardInterior(538);
    QTest::newRow("103 card A") << QStringLiteral("103.png") << cardInterior(240);
    QTest::newRow("103 card B") << QStringLiteral("103.png") << cardInterior(441);
    QTest::newRow("103 card C") << QStringLiteral("103.png") << cardInterior(642);
    // Below the heading, where the page and its frame bars go.
    QTest::newRow("104 panel") << QStringLiteral("104.png") << QRect(QPoint(241, 80), QPoint(767, 412));
    // The four white frame bars of the reward view must vanish into the panel.
    QTest::newRow("104 top bar") << QStringLiteral("104.png") << QRect(QPoint(240, 80), QPoint(752, 93));
    QTest::newRow("104 bottom bar") << QStringLiteral("104.png") << QRect(QPoint(240, 390), QPoint(752, 406));
    QTest::newRow("104 left bar") << QStringLiteral("104.png") << QRect(QPoint(240, 80), QPoint(256, 400));
    QTest::newRow("104 right bar") << QStringLiteral("104.png") << QRect(QPoint(746, 80), QPoint(762, 416));
}

void TestPictures::whiteFields()
{
    QFETCH(QString, file);
    QFETCH(QRect, area);
    // JPEG noise is allowed down to 232 in the darkest channel; PNG pixels must reach 250.
    const int minChannel = isJpeg(file) ? 232 : 250;
    for (int s : {1, 2}) {
        const QImage img = loadPicture(file, s);
        QVERIFY(!img.isNull());
        const QString bad = firstNotWhite(img, scaled(area, s), minChannel);
        QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("scale %1: %2").arg(s).arg(bad)));
    }
}

// Each point lies just outside a white interior, on its frame. For the range field (interior x
// 109..189, y 83..109), x 104 and x 194 are 5 pixels left and right of it, and y 78 and y 114 lie
// above and below it.
void TestPictures::fieldFrames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QColor>("colour");

    const QList<QPoint> range = {{104, 96}, {194, 96}, {150, 78}, {150, 114}};
    const QList<QPoint> time = {{104, 139}, {194, 139}, {150, 121}, {150, 157}};
    for (const QString &bg : backgrounds800) {
        QTest::addRow("%s range frame", qPrintable(bg)) << bg << range << QColor(0x3A86E8);
        QTest::addRow("%s time frame", qPrintable(bg)) << bg << time << QColor(0x2FAE4C);
    }
    const QList<QPoint> answer = {{405, 363}, {605, 363}, {505, 327}, {505, 400}};
    QTest::newRow("102 answer frame") << QStringLiteral("102.png") << answer << QColor(0x3DB043);
    QTest::newRow("103 answer frame") << QStringLiteral("103.png") << answer << QColor(0x3DB043);
    QTest::newRow("102 card borders")
        << QStringLiteral("102.png")
        << QList<QPoint>{{336, 185}, {467, 185}, {400, 109}, {537, 185}, {668, 185}, {600, 260}} << QColor(0xC3CDD6);
    QTest::newRow("103 card borders")
        << QStringLiteral("103.png")
        << QList<QPoint>{{239, 185}, {370, 185}, {440, 185}, {571, 185}, {641, 185}, {772, 185}, {700, 109}}
        << QColor(0xC3CDD6);
    QTest::newRow("104 panel frame") << QStringLiteral("104.png")
                                     << QList<QPoint>{{234, 200}, {774, 200}, {500, 24}, {500, 420}}
                                     << QColor(0xFFC95E);
}

void TestPictures::fieldFrames()
{
    QFETCH(QString, file);
    QFETCH(QList<QPoint>, points);
    QFETCH(QColor, colour);
    // The largest allowed channel difference from the frame colour: 40 for JPEG, 16 for PNG.
    const int tolerance = isJpeg(file) ? 40 : 16;
    for (int s : {1, 2}) {
        const QImage img = loadPicture(file, s);
        for (const QPoint &p : points) {
            // Multiplying the point by s samples the top-left pixel of the 2x2 block that a 1x
            // pixel becomes.
            const QRgb got = img.pixel(p * s);
            QVERIFY2(channelDistance(got, colour.rgb()) <= tolerance,
                     qPrintable(QStringLiteral("scale %1 (%2,%3): #%4, want %5")
                                    .arg(s).arg(p.x()).arg(p.y())
                                    .arg(got & 0xffffff, 6, 16, QChar(u'0'))
                                    .arg(colour.name())));
        }
    }
}

// The js buttons stand 48 pixels apart: js1 at y 208, on down to js4 at y 352.
void TestPictures::paintedButtons_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPoint>("at");

    for (const char *bg : {"102.png", "103.png"})
        QTest::addRow("%s OK", bg) << QString::fromLatin1(bg) << QStringLiteral("jsbtn.png") << QPoint(619, 329);
    for (const QString &bg : backgrounds800) {
        QTest::addRow("%s my stars", qPrintable(bg)) << bg << QStringLiteral("levelbtn.png") << QPoint(25, 19);
        QTest::addRow("%s web link", qPrintable(bg)) << bg << QStringLiteral("weblink.png") << QPoint(25, 394);
        for (int i = 0; i < 4; ++i)
            QTest::addRow("%s js%d", qPrintable(bg), i + 1)
                << bg << QStringLiteral("js%1.png").arg(i + 1) << QPoint(48, 208 + 48 * i);
    }
}

// The button pictures are placed over their painted copies; any difference
// shows as a seam or a doubled edge on screen.
void TestPictures::paintedButtons()
{
    QFETCH(QString, background);
    QFETCH(QString, button);
    QFETCH(QPoint, at);
    for (int s : {1, 2}) {
        const QImage bg = loadPicture(background, s);
        const QImage btn = loadPicture(button, s);
        QVERIFY(!bg.isNull() && !btn.isNull());
        // The patch of background under the button has exactly the button's size, so the two
        // images are compared pixel for pixel.
        const QImage under = bg.copy(QRect(at * s, btn.size()));
        qint64 sum = 0;
        int worst = 0;
        for (int y = 0; y < btn.height(); ++y) {
            for (int x = 0; x < btn.width(); ++x) {
                const int d = channelDistance(under.pixel(x, y), btn.pixel(x, y));
                sum += d;
                worst = qMax(worst, d);
            }
        }
        // The mean distance per pixel over the whole button area.
        const double mean = double(sum) / (btn.width() * btn.height());
        // JPEG blur only has to keep the mean below 4, while a PNG copy must match exactly, with a
        // worst difference of 0.
        if (isJpeg(background)) {
            QVERIFY2(mean < 4.0, qPrintable(QStringLiteral("scale %1: mean difference %2").arg(s).arg(mean)));
        } else {
            QVERIFY2(worst == 0, qPrintable(QStringLiteral("scale %1: differs by up to %2").arg(s).arg(worst)));
        }
    }
}

void TestPictures::outcomeBand_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("105 right") << QStringLiteral("105.png");
    QTest::newRow("106 wrong") << QStringLiteral("106.png");
    QTest::newRow("107 time up") << QStringLiteral("107.png");
}

// The band runs from y 265 (530 at 2x) to the bottom edge across the full width, and every pixel
// in it must reach 250 in all channels.
void TestPictures::outcomeBand()
{
    QFETCH(QString, file);
    for (int s : {1, 2}) {
        const QImage img = loadPicture(file, s);
        QVERIFY(!img.isNull());
        // The two buttons stand on this band.
        const QString bad = firstNotWhite(img, QRect(0, 265 * s, img.width(), img.height() - 265 * s), 250);
        QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("scale %1: %2").arg(s).arg(bad)));
        // Sky above, and the yellow disc that holds the face.
        const QRgb sky = img.pixel(QPoint(271, 30) * s);
        // Blue must exceed red by more than 40 at the sampled point.
        QVERIFY2(qBlue(sky) > qRed(sky) + 40, "no sky at the top");
        const QRgb disc = img.pixel(QPoint(271, 126) * s);
        QVERIFY2(qRed(disc) > 230 && qGreen(disc) > 200 && qBlue(disc) < 200, "no yellow disc above the text");
    }
}

void TestPictures::windowIcon()
{
    for (int s : {1, 2}) {
        // ARGB32 keeps the icon's alpha channel, unlike loadPicture's RGB32.
        const QImage img = QImage(scaledPath(QStringLiteral("icon.png"), s)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!img.isNull());
        const QRgb border = img.pixel(QPoint(16, 1) * s);
        QVERIFY2(qRed(border) > 200 && qGreen(border) > 100 && qGreen(border) < 180 && qBlue(border) < 90,
                 "no orange border");
        int blue = 0, green = 0, red = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The else-if chain counts each pixel at most once, with blue tested first.
                if (qBlue(p) > 180 && qRed(p) < 80)
                    ++blue;
                else if (qGreen(p) > 120 && qRed(p) < 80 && qBlue(p) < 90)
                    ++green;
                else if (qRed(p) > 190 && qGreen(p) < 80 && qBlue(p) < 80)
                    ++red;
            }
        }
        // The 2x icon has four times as many pixels, so the minimum grows with s squared: 10 at
        // 1x, 40 at 2x.
        const int enough = 10 * s * s;
        QVERIFY2(blue >= enough && green >= enough && red >= enough,
                 qPrintable(QStringLiteral("digit pixels: blue %1 green %2 red %3").arg(blue).arg(green).arg(red)));
    }

    // The ICO header is two reserved zero bytes, type 1 for an icon, and a little-endian 16-bit
    // image count. After it come 16-byte directory entries whose first byte is the width, with 0
    // meaning 256.
    QFile ico(QStringLiteral(":/pictures/icon.ico"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    const QByteArray head = ico.readAll();
    QVERIFY(head.size() > 6);
    QCOMPARE(head.left(4), QByteArray("\0\0\1\0", 4));
    // For example, the bytes 03 00 give a count of 3.
    const int count = quint8(head[4]) | (quint8(head[5]) << 8);
    QSet<int> widths;
    // The loop stops at the stated count or at the end of the data, whichever comes first, so a
    // count larger than the file is never read past the end.
    for (int i = 0; i < count && 6 + 16 * i < head.size(); ++i) {
        const int w = quint8(head[6 + 16 * i]);
        widths.insert(w == 0 ? 256 : w);
    }
    for (int w : {16, 32, 48})
        QVERIFY2(widths.contains(w), qPrintable(QStringLiteral("icon.ico lacks %1 x %1").arg(w)));
}

// The badge flag says whether a grey number badge must appear at the bottom right; the star must
// have none.
void TestPictures::rewardIcons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("badge");
    QTest::newRow("cup") << QStringLiteral("level1.jpg") << true;
    QTest::newRow("medal") << QStringLiteral("level2.jpg") << true;
    QTest::newRow("sun") << QStringLiteral("level3.jpg") << true;
    QTest::newRow("star") << QStringLiteral("level4.jpg") << false;
}

void TestPictures::rewardIcons()
{
    QFETCH(QString, file);
    QFETCH(bool, badge);
    // These files are read from SUMWICK_REWARD_DIR on disk, not from the resources.
    QFile f(QStringLiteral(SUMWICK_REWARD_DIR "/") + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QByteArray data = f.readAll();

    // Walk the JPEG segments up to the first scan: the frame must be progressive (SOF2).
    QVERIFY(data.startsWith("\xFF\xD8"));
    int frameMarker = 0;
    // Each segment is FF, a marker byte, then a big-endian length that counts itself but not the
    // marker, so the next segment starts at i + 2 + length. For example, FF E0 00 10 at i = 2
    // moves i to 20. The i + 4 bound keeps the two length bytes inside the data.
    for (qsizetype i = 2; i + 4 <= data.size();) {
        QVERIFY2(quint8(data[i]) == 0xFF, "broken segment chain");
        const int marker = quint8(data[i + 1]);
        // After SOS comes entropy-coded data, not more segments, so the walk stops there.
        if (marker == 0xDA)
            break;
        // C0 to CF are frame markers except C4 (DHT), C8 (reserved JPG) and CC (DAC). The last
        // frame marker seen is kept.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            frameMarker = marker;
        i += 2 + ((quint8(data[i + 2]) << 8) | quint8(data[i + 3]));
    }
    QCOMPARE(frameMarker, 0xC2);

    // The image is decoded from the bytes already read, so the segment check and the pixel checks
    // cover the same data.
    const QImage img = QImage::fromData(data).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(70, 70));
    // Only three corners are checked; the bottom-right corner is where the badge sits.
    for (const QPoint &p : {QPoint(0, 0), QPoint(69, 0), QPoint(0, 69)})
        QVERIFY2(qMin(qRed(img.pixel(p)), qMin(qGreen(img.pixel(p)), qBlue(img.pixel(p)))) >= 245,
                 "background is not white");

    // The grey number badge sits at the bottom right.
    int grey = 0;
    // The region is x 30..69 and y 52..69, which is 40 x 18 = 720 pixels. A pixel counts as grey
    // when its channels lie within 35 of each other and its brightest channel is between 101 and
    // 199. For example, #8c8c96 has a spread of 10 and a top channel of 150, so it counts.
    for (int y = 52; y < 70; ++y) {
        for (int x = 30; x < 70; ++x) {
            const QRgb p = img.pixel(x, y);
            const int hi = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
            const int lo = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
            if (hi - lo < 35 && hi > 100 && hi < 200)
                ++grey;
        }
    }
    if (badge)
        QVERIFY2(grey > 60, qPrintable(QStringLiteral("only %1 badge pixels").arg(grey)));
    else
        QVERIFY2(grey < 10, qPrintable(QStringLiteral("%1 grey pixels where no badge belongs").arg(grey)));
}

// Each row pairs a font file and the family it must register with every character that font must
// cover.
void TestPictures::fonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");

    // This builds the 95 printable ASCII characters, 0x20 through 0x7e.
    QString ascii;
    for (char c = 0x20; c < 0x7f; ++c)
        ascii += QLatin1Char(c);
    const QString chinese = chineseInSources();
    // The scan itself must find the texts, or the row below would pass on nothing.
    for (const QChar c : QStringLiteral("数字相加减乘除错误提示：请输入答案确定您还没有获得星星哦，加油！金杯奖牌太阳"))
        QVERIFY2(chinese.contains(c), qPrintable(QStringLiteral("the scan missed %1").arg(c)));
    // The marks of printed questions: a blank, a compare's circle, a remainder's dots, the signs.
    const QString marks = QStringLiteral("□○…×÷−");
    QTest::newRow("cjk") << QStringLiteral(":/fonts/SumwickCJK-Bold.otf") << QStringLiteral("Sumwick CJK")
                         << chinese + ascii + marks;
    // The cards and the answer boxes: the numbers with their signs, brackets and marks.
    QTest::newRow("digits") << QStringLiteral(":/fonts/SumwickDigits-Bold.ttf") << QStringLiteral("Sumwick Digits")
                            << ascii + marks.mid(1);
    // Children's names: the characters of GB 2312, the first and the last among them.
    QTest::newRow("names") << QStringLiteral(":/fonts/SumwickNames-Bold.otf") << QStringLiteral("Sumwick Names")
                           << chinese + ascii + QStringLiteral("啊齄座亍小明乐豆宝婷浩轩梓涵");
    // The reward view's web font: every Chinese character of the reward page.
    const QString reward = chineseInSources(QStringLiteral("/reward/level.utf8.html"));
    // If the reward page were not found, reward would be empty and its row would pass on nothing,
    // so one character of it is required.
    QVERIFY2(reward.contains(QChar(u'星')), "the scan missed the reward page");
    QTest::newRow("reward") << QStringLiteral(":/fonts/SumwickReward-Bold.otf")
                            << QStringLiteral("Sumwick Reward") << reward;
}

// A character missing from a subset shows as a box on a machine without the full font.
void TestPictures::fonts()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFETCH(QString, text);

    // addApplicationFont returns -1 when the file cannot be loaded.
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY2(id >= 0, qPrintable(file));
    // The file must register exactly one family, with exactly this name.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});
    // QFontDatabase must report a bold style for the family.
    QVERIFY(QFontDatabase::bold(family, QStringLiteral("Bold")));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The pixel size of 24 does not affect which characters the font supports.
    const QRawFont raw(f.readAll(), 24);
    QVERIFY(raw.isValid());
    // Every character tested lies in the Basic Multilingual Plane, so checking one QChar at a time
    // covers whole characters.
    for (const QChar c : text)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("missing %1").arg(c)));
}

// The animal pictures children pick themselves by: enough for a school class of 40.
constexpr int childPictureCount = 40;

// Text mode turns CRLF into LF, and SkipEmptyParts drops blank lines, including the one after a
// final newline. A missing file gives an empty list, which then fails the count check.
static QStringList readChildNames()
{
    QFile f(QStringLiteral(SUMWICK_SOURCE_DIR "/assets/art/children/names.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestPictures::childPictures_data()
{
    QTest::addColumn<QString>("file");
    for (int i = 1; i <= childPictureCount; ++i) {
        // The file names are zero-padded to two digits, child01 through child40.
        const QString file = QStringLiteral("children/child%1.png").arg(i, 2, 10, QChar(u'0'));
        QTest::newRow(qPrintable(file)) << file;
    }
}

void TestPictures::childPictures()
{
    QFETCH(QString, file);
    for (int s : {1, 2}) {
        // ARGB32 keeps the alpha channel that the corner checks read.
        const QImage img = QImage(scaledPath(file, s)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!img.isNull(), qPrintable(scaledPath(file, s) + QStringLiteral(" does not load")));
        QCOMPARE(img.size(), QSize(160, 160) * s);
        // A round disc: the corners let the screen's background through, the middle is solid.
        const int last = 160 * s - 1;
        for (const QPoint &p : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(img.pixel(p)), 0);
        // The edge points lie 70 pixels from the centre at (80, 80), inside the disc. Like the
        // centre, they are multiplied by s.
        for (const QPoint &p : {QPoint(80, 80), QPoint(80, 10), QPoint(10, 80), QPoint(150, 80), QPoint(80, 150)})
            QCOMPARE(qAlpha(img.pixel(p * s)), 255);
    }
}

// One name per picture, in order, and every picture has its name.
void TestPictures::childNames()
{
    const QStringList names = readChildNames();
    QCOMPARE(names.size(), childPictureCount);
    // The set is the same size as the list only if no name repeats.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &n : names)
        QVERIFY2(n.trimmed() == n && !n.isEmpty(), qPrintable(n));
    // The directory must hold exactly one 1x and one @2x file per name, which is 80 files for 40
    // names.
    QCOMPARE(QDir(QStringLiteral(":/pictures/children")).entryList(QDir::Files).size(), 2 * names.size());
}

// A child must tell their own picture from every other at the picker's size, so no picture
// may be a copy or a recolour-free near copy of another: compared as 16 x 16 thumbnails.
void TestPictures::childPicturesDiffer()
{
    // All 40 pictures are shrunk to thumbnails, and every pair is compared, 780 pairs in all.
    QList<QImage> thumbs;
    for (int i = 1; i <= childPictureCount; ++i) {
        const QImage img(QStringLiteral(":/pictures/children/child%1.png").arg(i, 2, 10, QChar(u'0')));
        QVERIFY2(!img.isNull(), qPrintable(QString::number(i)));
        thumbs << img.convertToFormat(QImage::Format_ARGB32)
                      .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    for (int a = 0; a < thumbs.size(); ++a) {
        for (int b = a + 1; b < thumbs.size(); ++b) {
            qint64 sum = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    sum += channelDistance(thumbs[a].pixel(x, y), thumbs[b].pixel(x, y));
            // The sum is divided by the 256 thumbnail pixels. The result is the mean of each
            // pixel's largest channel difference, and it must exceed 20.
            const double mean = double(sum) / 256;
            QVERIFY2(mean > 20.0, qPrintable(QStringLiteral("child%1 and child%2 differ by only %3 on average")
                                                 .arg(a + 1).arg(b + 1).arg(mean)));
        }
    }
}

void TestPictures::startDecodedAsQtDoes_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("1x") << 1;
    QTest::newRow("2x") << 2;
}

// The start picture skips Qt's reader for speed; the window must not look any different.
void TestPictures::startDecodedAsQtDoes()
{
    QFETCH(int, scale);
    const QImage qt = loadPicture(QStringLiteral("start.jpg"), scale);
    QVERIFY(!qt.isNull());
    // Stored as it is, so the decoder reads the executable's own pages.
    QCOMPARE(QResource(scaledPath(QStringLiteral("start.jpg"), scale)).compressionAlgorithm(),
             QResource::NoCompression);
    // decodeJpeg, given the raw file bytes, must match Qt's decode. Qt sets a device pixel ratio
    // of 2 when it loads an @2x file, and QCOMPARE on images also compares that ratio, so Qt's
    // copy is reset to 1 to match the bare decode.
    QCOMPARE(sumwick::form::decodeJpeg([&] {
                 QFile f(scaledPath(QStringLiteral("start.jpg"), scale));
                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
             }()),
             [&] { QImage plain = qt; plain.setDevicePixelRatio(1.0); return plain; }());
    // decodePicture takes the name without an extension plus the scale. It must return RGB32
    // pixels equal to Qt's, with a device pixel ratio equal to the scale.
    const QImage ours = sumwick::form::decodePicture(QStringLiteral("start"), scale);
    QCOMPARE(ours.format(), QImage::Format_RGB32);
    QCOMPARE(ours.devicePixelRatio(), qreal(scale));
    QCOMPARE(ours.size(), qt.size());
    QVERIFY(ours == qt);
}

// Every row here is input that decodeJpeg must reject.
void TestPictures::badJpeg_data()
{
    QFile file(QStringLiteral(":/pictures/start.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("hello, this is text and no JPEG at all");
    // Forty bytes stop partway through the headers, before any image data.
    QTest::newRow("header cut") << jpeg.left(40);
    QByteArray wrongSize = jpeg;
    // SOF0's height and width set to 0: libjpeg refuses such a frame.
    const qsizetype sof = wrongSize.indexOf(QByteArray("\xFF\xC0", 2));
    // The SOI marker takes offset 0, so a frame marker that was found lies past it.
    QVERIFY(sof > 0);
    for (int i = 5; i < 9; ++i)
        wrongSize[sof + i] = 0;
    QTest::newRow("no size") << wrongSize;
}

void TestPictures::badJpeg()
{
    QFETCH(QByteArray, data);
    // Each bad input must give a null image instead of a partial one.
    QVERIFY(sumwick::form::decodeJpeg(data).isNull());
}

// QTEST_MAIN with QtGui included creates a QGuiApplication, which QFontDatabase and QRawFont need.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
