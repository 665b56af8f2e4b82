/*
 * Tests how skin objects loaded from XML draw themselves. Each test loads a skin body into a
 * RecordingBench and paints single objects onto a canvas filled with a dark ground colour, then
 * checks chosen pixels within a colour tolerance. initTestCase writes the strip, keyed and plain
 * images once. Every later load rewrites the skin text in the same folder, so all tests share
 * those images. Captions are checked through their measured rectangles and by counting light
 * pixels. Shared decorations are checked with a paint device that counts only text draws.
 */
#include "skinTestSupport.h"

#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

#include <cstdlib>
#include <memory>

// What labels, frames and images draw, how captions are measured and drawn, focus marks, and the
// copy of appearance.
class tst_SkinPainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void framesDrawTheirDecorations();
    void framePiecesMatchTheWhole_data();
    void framePiecesMatchTheWhole();
    void labels();
    void imageStrips_data();
    void imageStrips();
    void transparentColour();
    void missingImageMark();
    void captionMeasure_data();
    void captionMeasure();
    void turnedCaptions_data();
    void turnedCaptions();
    void captionDrawing();
    void focusMark();
    void debugCaptionOutline();
    void cloneCopiesTheAppearance();
    void sharedDecorationsAreBounded_data();
    void sharedDecorationsAreBounded();

private:
    // Loads the skin body and returns null when loading fails, so each test checks the bench
    // first. All objects are shown before returning.
    std::unique_ptr<RecordingBench> load(const QByteArray &body);
    // The object paints in its own skin coordinates, so probes use absolute positions. A frame at
    // (10, 10) covers pixel (10, 10) of the canvas.
    QImage paint(tcGuiObject *object, QSize size = QSize(120, 80));
    // One folder for the whole test case. The images from initTestCase stay in it while each load
    // replaces the skin text.
    QTemporaryDir m_dir;
};

// Opaque dark grey that differs from every colour the tests probe for, so an untouched pixel can
// be recognised.
static constexpr QRgb Ground = 0xFF101010;

// Compares red, green and blue only, ignoring alpha. Each channel may differ by up to the
// tolerance, so 0xFF0E0E0E is near Ground at 10.
static bool near(QRgb actual, QRgb expected, int tolerance = 10)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Looks an object up by its full name. A decoration's name carries its owner's prefix, as in
// "anonymous_1::INNER".
static tcGuiObject *find(const tcBench &bench, const char *name)
{
    return bench.findObject(tcString(name));
}

// Formats a colour for failure messages.
static QString hex(QRgb colour)
{
    return QString::number(colour, 16);
}

void tst_SkinPainting::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Writes an empty skin first, which lays out the skin folder the images below are saved into.
    writeSkin(m_dir, "");
    const QString folder = m_dir.filePath("gp_skins/test/");
    // Three frames side by side (red, green, blue) and two stacked (yellow, cyan).
    QImage horizontal(30, 8, QImage::Format_RGB32);
    QImage vertical(6, 20, QImage::Format_RGB32);
    const QRgb side[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
        // Each temporary painter is destroyed at the end of its statement, so all painting is
        // finished before the images are saved.
        QPainter(&horizontal).fillRect(i * 10, 0, 10, 8, QColor::fromRgba(side[i]));
    }
    QPainter(&vertical).fillRect(0, 0, 6, 10, Qt::yellow);
    QPainter(&vertical).fillRect(0, 10, 6, 10, Qt::cyan);
    QVERIFY(horizontal.save(folder + "h.png"));
    QVERIFY(vertical.save(folder + "v.png"));
    // Magenta is the transparent colour of "keyed.png".
    QImage keyed(8, 8, QImage::Format_RGB32);
    keyed.fill(QColor(255, 0, 255));
    QPainter(&keyed).fillRect(2, 2, 4, 4, Qt::white);
    QVERIFY(keyed.save(folder + "keyed.png"));
    QImage plain(4, 4, QImage::Format_RGB32);
    plain.fill(QColor(0x20, 0x80, 0xC0));
    QVERIFY(plain.save(folder + "plain.png"));
}

std::unique_ptr<RecordingBench> tst_SkinPainting::load(const QByteArray &body)
{
    auto bench = std::make_unique<RecordingBench>(writeSkin(m_dir, body));
    if (bench->load() != 0) {
        return nullptr;
    }
    bench->showAllObjects();
    return bench;
}

QImage tst_SkinPainting::paint(tcGuiObject *object, QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Ground);
    QPainter painter(&canvas);
    object->paint(painter);
    painter.end();
    return canvas;
}

// The frame spans x 10..49 and y 10..209. Gradient positions count from the top: y = 30 is (30 -
// 10) / 200 = 0.1, y = 110 is 0.5, y = 160 is 0.75. The horizontal gradient runs the other way,
// with 0.0 at the right edge.
void tst_SkinPainting::frames_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<uint>("expected");

    // The frame stands at (10, 10) and is 40 x 200.
    QTest::newRow("filled") << QByteArray("color=\"FF0000\" fill=\"1\"") << QPoint(30, 20)
                            << 0xFFFF0000u;
    QTest::newRow("outline only: inside untouched")
        << QByteArray("color=\"00FF00\" border=\"2\"") << QPoint(30, 20) << uint(Ground);
    QTest::newRow("outline only: the border")
        << QByteArray("color=\"00FF00\" border=\"2\"") << QPoint(10, 20) << 0xFF00FF00u;
    QTest::newRow("outline stays inside the frame")
        << QByteArray("color=\"00FF00\" border=\"2\"") << QPoint(9, 20) << uint(Ground);
    QTest::newRow("not filled, no border: nothing")
        << QByteArray("color=\"00FF00\"") << QPoint(30, 20) << uint(Ground);
    QTest::newRow("default stops: top")
        << QByteArray("vgrad=\";\"") << QPoint(30, 10) << 0xFF000040u;
    QTest::newRow("default stops: at 0.1")
        << QByteArray("vgrad=\";\"") << QPoint(30, 30) << 0xFF0000FFu;
    QTest::newRow("default stops: middle")
        << QByteArray("vgrad=\";\"") << QPoint(30, 110) << 0xFF00FF00u;
    QTest::newRow("default stops: at 0.75")
        << QByteArray("vgrad=\";\"") << QPoint(30, 160) << 0xFFFFFF00u;
    QTest::newRow("default stops: bottom")
        << QByteArray("vgrad=\";\"") << QPoint(30, 209) << 0xFFFF0000u;
    QTest::newRow("horizontal: 0.0 at the right edge")
        << QByteArray("hgrad=\"0.0,FF0000;1.0,0000FF\"") << QPoint(49, 20) << 0xFFFF0000u;
    QTest::newRow("horizontal: 1.0 at the left edge")
        << QByteArray("hgrad=\"0.0,FF0000;1.0,0000FF\"") << QPoint(10, 20) << 0xFF0000FFu;
    // Half-opaque F0 over the 10 ground gives about 0xF0 * 0.5 + 0x10 * 0.5 = 0x80 per channel.
    QTest::newRow("gradient alpha blends")
        << QByteArray("vgrad=\"0.0,F0F0F080;1.0,F0F0F080\"") << QPoint(30, 20) << 0xFF808080u;
    QTest::newRow("image scaled to the frame")
        << QByteArray("image=\"PLAIN\"") << QPoint(48, 28) << 0xFF2080C0u;
    QTest::newRow("rounded corner left out")
        << QByteArray("color=\"FF0000\" fill=\"1\" radius=\"8\"") << QPoint(10, 10) << uint(Ground);
}

void tst_SkinPainting::frames()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QPoint, probe);
    QFETCH(uint, expected);
    auto bench = load("<image id=\"PLAIN\" file=\"plain.png\"/>"
                      "<frame id=\"F\" " +
                      attributes + "><position x=\"10\" y=\"10\" w=\"40\" h=\"200\"/></frame>");
    QVERIFY(bench);
    // 240 pixels high, so the 200-high frame starting at y = 10 fits.
    const QImage canvas = paint(find(*bench, "F"), QSize(120, 240));
    const QRgb actual = canvas.pixel(probe);
    QVERIFY2(near(actual, expected, 14), qPrintable(hex(actual)));
}

void tst_SkinPainting::framePiecesMatchTheWhole_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<bool>("smooth");

    QTest::newRow("solid") << QByteArray("color=\"FF0000\" fill=\"1\" radius=\"6\"") << false;
    QTest::newRow("vertical gradient")
        << QByteArray("vgrad=\"0.0,203040;0.5,A0B0C0;1.0,102030\" radius=\"6\" border=\"1\"")
        << false;
    QTest::newRow("horizontal gradient")
        << QByteArray("hgrad=\"0.0,FF0000;1.0,0000FF\" radius=\"4\"") << false;
    QTest::newRow("gradient, painter smoothing")
        << QByteArray("vgrad=\"0.0,203040;1.0,C0D0E0\" radius=\"6\"") << true;
}

// Each area gets a fresh painter with its own antialiasing setting. The frame's paint must leave
// that setting as it found it.
void tst_SkinPainting::framePiecesMatchTheWhole()
{
    // A repaint of a small area inside a frame (a meter's bar, a column of a history) fills it
    // without the outline: the pixels must be those of the frame painted whole.
    QFETCH(QByteArray, attributes);
    QFETCH(bool, smooth);
    auto bench = load("<frame id=\"F\" " + attributes +
                      "><position x=\"13\" y=\"17\" w=\"61\" h=\"187\"/></frame>");
    QVERIFY(bench);
    tcGuiObject *frame = find(*bench, "F");
    const QImage whole = paint(frame, QSize(100, 220));
    QImage pieces(whole.size(), QImage::Format_ARGB32_Premultiplied);
    pieces.fill(Ground);
    // The areas lie inside the frame (x 13..73, y 17..203). They range from one pixel wide to most
    // of the frame, and the last overlaps the first.
    const QRect areas[] = {{25, 30, 7, 40}, {40, 100, 20, 3}, {30, 150, 1, 30}, {22, 26, 43, 160}};
    for (const QRect &area : areas) {
        QPainter painter(&pieces);
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        painter.setClipRect(area);
        frame->paint(painter);
        QCOMPARE(painter.testRenderHint(QPainter::Antialiasing), smooth);
        painter.end();
        // QImage comparison is exact, so every pixel of a clipped repaint must equal the whole
        // paint.
        QCOMPARE(pieces.copy(area), whole.copy(area));
    }
}

// A frame nested in another becomes its owner's decoration, gets a prefixed name and is placed
// relative to the owner.
void tst_SkinPainting::framesDrawTheirDecorations()
{
    auto bench = load("<frame id=\"OUTER\" color=\"0000FF\" fill=\"1\">"
                      "<position x=\"10\" y=\"10\" w=\"60\" h=\"40\"/>"
                      "<frame id=\"INNER\" color=\"FFFF00\" fill=\"1\">"
                      "<position x=\"5\" y=\"5\" w=\"10\" h=\"10\"/></frame></frame>");
    QVERIFY(bench);
    auto *inner = find(*bench, "anonymous_1::INNER");
    QVERIFY(inner->isDecoration());
    QVERIFY(!inner->isVisible()); // decorations are drawn by their owner only
    const QImage canvas = paint(find(*bench, "OUTER"));
    QVERIFY(near(canvas.pixel(17, 17), 0xFFFFFF00)); // 10 + 5 .. 10 + 15
    QVERIFY(near(canvas.pixel(30, 30), 0xFF0000FF));
    QVERIFY(near(canvas.pixel(8, 8), Ground));
}

// PIC has no image until setImage, and then draws it scaled to its 30 x 20 box from (5, 5), whose
// last pixel is (34, 24). TEXT has a dark red frame decoration and a white caption.
void tst_SkinPainting::labels()
{
    auto bench = load("<image id=\"PLAIN\" file=\"plain.png\"/>"
                      "<label id=\"PIC\"><position x=\"5\" y=\"5\" w=\"30\" h=\"20\"/></label>"
                      "<label id=\"TEXT\"><position x=\"10\" y=\"30\" w=\"100\" h=\"30\"/>"
                      "<text value=\"MMMM\" color=\"FFFFFF\"/>"
                      "<frame id=\"BACK\" color=\"800000\" fill=\"1\">"
                      "<position x=\"0\" y=\"0\" w=\"100\" h=\"30\"/></frame></label>");
    QVERIFY(bench);
    auto *picture = static_cast<tcGuiLabel *>(find(*bench, "PIC"));
    picture->setImage(static_cast<tcGuiImage *>(find(*bench, "PLAIN")));
    QImage canvas = paint(picture);
    QVERIFY(near(canvas.pixel(34, 24), 0xFF2080C0)); // scaled to the label's 30 x 20
    QVERIFY(near(canvas.pixel(36, 26), Ground));

    tcGuiObject *text = find(*bench, "TEXT");
    canvas = paint(text);
    // The frame decoration lies under the caption, at the label's position.
    QVERIFY(near(canvas.pixel(105, 55), 0xFF800000));
    // The decoration's green channel is 0, so pixels with green above 0xC0 in the caption's
    // top-left area can only come from the white text.
    int light = 0;
    for (int y = 30; y < 50; ++y) {
        for (int x = 10; x < 60; ++x) {
            light += qGreen(canvas.pixel(x, y)) > 0xC0 ? 1 : 0;
        }
    }
    QVERIFY2(light > 20, qPrintable(QString::number(light)));
}

// Index 2 of the two-section strip and index -1 are out of range. The expected value 0xFFFFFFFF
// means the missing-image mark is drawn.
void tst_SkinPainting::imageStrips_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("expected");

    QTest::newRow("side by side, first") << QByteArray("H") << 0 << 0xFFFF0000u;
    QTest::newRow("side by side, middle") << QByteArray("H") << 1 << 0xFF00FF00u;
    QTest::newRow("side by side, last") << QByteArray("H") << 2 << 0xFF0000FFu;
    QTest::newRow("stacked, first") << QByteArray("V") << 0 << 0xFFFFFF00u;
    QTest::newRow("stacked, second") << QByteArray("V") << 1 << 0xFF00FFFFu;
    // Outside the strip: the missing-image mark, white inside.
    QTest::newRow("beyond the strip") << QByteArray("V") << 2 << 0xFFFFFFFFu;
    QTest::newRow("negative index") << QByteArray("H") << -1 << 0xFFFFFFFFu;
}

void tst_SkinPainting::imageStrips()
{
    QFETCH(QByteArray, image);
    QFETCH(int, index);
    QFETCH(uint, expected);
    auto bench = load("<image id=\"H\" file=\"h.png\" sections=\"3\"/>"
                      "<image id=\"V\" file=\"v.png\" sections=\"2\" direction=\"vert\"/>");
    QVERIFY(bench);
    auto *strip = static_cast<tcGuiImage *>(find(*bench, image.constData()));
    QCOMPARE(strip->frameWidth(), image == "H" ? 10 : 6);
    QCOMPARE(strip->frameHeight(), image == "H" ? 8 : 10);
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Ground);
    QPainter painter(&canvas);
    // Draws the section at its natural size at (20, 20), and scaled into 18 x 18 at the top left.
    // Pixel (22, 24) probes the first, (3, 9) the second.
    strip->drawFrame(painter, index, 20, 20);
    strip->drawFrameScaled(painter, index, QRect(0, 0, 18, 18));
    painter.end();
    if (expected == 0xFFFFFFFFu) {
        QVERIFY(near(canvas.pixel(20, 24), 0xFFE00000, 30)); // the mark's border
    } else {
        QVERIFY2(near(canvas.pixel(22, 24), expected), qPrintable(hex(canvas.pixel(22, 24))));
    }
    QVERIFY2(near(canvas.pixel(3, 9), expected), qPrintable(hex(canvas.pixel(3, 9))));
    // Nothing beyond one frame is drawn at the natural size.
    QVERIFY(near(canvas.pixel(20 + strip->frameWidth() + 1, 22), Ground));
}

// trans makes magenta pixels fully transparent in the loaded picture, and the same file without it
// stays opaque. K stands at (4, 4), so canvas (4, 4) shows the ground through the magenta corner
// and (7, 7) shows picture pixel (3, 3), which is white.
void tst_SkinPainting::transparentColour()
{
    auto bench = load("<image id=\"K\" file=\"keyed.png\" trans=\"FF00FF\">"
                      "<position x=\"4\" y=\"4\"/></image>"
                      "<image id=\"OPAQUE\" file=\"keyed.png\"/>");
    QVERIFY(bench);
    auto *keyed = static_cast<tcGuiImage *>(find(*bench, "K"));
    QCOMPARE(qAlpha(keyed->picture().pixel(0, 0)), 0);
    QCOMPARE(keyed->picture().pixel(3, 3), 0xFFFFFFFFu);
    QCOMPARE(qAlpha(static_cast<tcGuiImage *>(find(*bench, "OPAQUE"))->picture().pixel(0, 0)), 255);
    const QImage canvas = paint(keyed, QSize(16, 16));
    QVERIFY(near(canvas.pixel(4, 4), Ground));
    QVERIFY(near(canvas.pixel(7, 7), 0xFFFFFFFF));
}

// A missing file keeps the position but sizes the object 20 x 20, ignoring w and h. The mark has a
// red border at x = 10, a white inside, diagonals crossing at the centre (20, 20), and nothing at
// x = 31.
void tst_SkinPainting::missingImageMark()
{
    auto bench = load("<image id=\"GONE\" file=\"gone.png\"><position x=\"10\" y=\"10\" w=\"50\" "
                      "h=\"50\"/></image>");
    QVERIFY(bench);
    tcGuiObject *gone = find(*bench, "GONE");
    QCOMPARE(gone->objectRect(), QRect(10, 10, 20, 20));
    const QImage canvas = paint(gone, QSize(40, 40));
    QVERIFY(near(canvas.pixel(11, 20), 0xFFFFFFFF));
    QVERIFY(near(canvas.pixel(10, 20), 0xFFE00000, 30)); // border
    QVERIFY(near(canvas.pixel(20, 20), 0xFFE00000, 30)); // the crossing of the diagonals
    QVERIFY(near(canvas.pixel(31, 20), Ground));
}

// A caption box is offset from the label: (20 + 5, 30 - 6) gives (25, 24). With only w given, the
// caption is measured instead, which the null expected rectangle selects.
void tst_SkinPainting::captionMeasure_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QRect>("expected");

    // The label stands at (20, 30), 100 x 40.
    QTest::newRow("no caption: the object") << QByteArray("") << QRect(20, 30, 100, 40);
    QTest::newRow("caption box") << QByteArray("value=\"x\" x=\"5\" y=\"-6\" w=\"50\" h=\"12\"")
                                 << QRect(25, 24, 50, 12);
    QTest::newRow("box needs both sizes") << QByteArray("value=\"x\" w=\"50\"") << QRect();
}

void tst_SkinPainting::captionMeasure()
{
    QFETCH(QByteArray, text);
    QFETCH(QRect, expected);
    // The font's space value of 20 sets the line spacing. "&#10;" is an XML newline, so TWO has
    // two lines.
    auto bench = load("<font id=\"F\" size=\"15\" space=\"20\"/>"
                      "<label id=\"L\"><position x=\"20\" y=\"30\" w=\"100\" h=\"40\"/>"
                      "<text " +
                      text +
                      " font=\"F\"/></label>"
                      "<label id=\"ONE\"><position x=\"20\" y=\"30\" w=\"100\" h=\"40\"/>"
                      "<text value=\"one\" font=\"F\"/></label>"
                      "<label id=\"TWO\"><position x=\"20\" y=\"30\" w=\"100\" h=\"40\"/>"
                      "<text value=\"one&#10;two\" font=\"F\"/></label>");
    QVERIFY(bench);
    const QRect caption = find(*bench, "L")->captionRect();
    if (expected.isNull()) {
        // Measured text: it starts at the object's top left and is one line high.
        QCOMPARE(caption.topLeft(), QPoint(20, 30));
        QCOMPARE(caption.height(), find(*bench, "ONE")->captionRect().height());
    } else {
        QCOMPARE(caption, expected);
    }
    // Two lines are measured one line spacing (20) apart.
    const QRect one = find(*bench, "ONE")->captionRect();
    const QRect two = find(*bench, "TWO")->captionRect();
    QCOMPARE(two.top(), one.top());
    QCOMPARE(two.height(), one.height() + 20);
}

// At ±90 degrees the caption's width and height swap, at 180 the rectangle equals the unturned
// one, and at 45 the bounding box grows.
void tst_SkinPainting::turnedCaptions_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("90 reads upwards") << 90 << true << false;
    QTest::newRow("-90 reads downwards") << -90 << true << false;
    QTest::newRow("180 keeps only its remainder") << 180 << false << true;
    QTest::newRow("45 covers the turned box") << 45 << false << false;
}

void tst_SkinPainting::turnedCaptions()
{
    QFETCH(int, angle);
    QFETCH(bool, swapped);
    QFETCH(bool, unchanged);
    auto bench = load("<font id=\"T\" size=\"15\" angle=\"" + QByteArray::number(angle) +
                      "\"/><font id=\"U\" size=\"15\"/>"
                      "<label id=\"TURNED\"><position x=\"50\" y=\"60\" w=\"100\" h=\"20\"/>"
                      "<text value=\"turned\" font=\"T\"/></label>"
                      "<label id=\"FLAT\"><position x=\"50\" y=\"60\" w=\"100\" h=\"20\"/>"
                      "<text value=\"turned\" font=\"U\"/></label>");
    QVERIFY(bench);
    const QRect turned = find(*bench, "TURNED")->captionRect();
    const QRect flat = find(*bench, "FLAT")->captionRect();
    if (swapped) {
        // Allows one pixel of rounding between the turned and flat sizes.
        QVERIFY(qAbs(turned.width() - flat.height()) <= 1);
        QVERIFY(qAbs(turned.height() - flat.width()) <= 1);
        // Turned about the caption origin: 90 goes up from it, -90 down.
        QCOMPARE(angle > 0 ? turned.bottom() <= 61 : turned.top() >= 59, true);
    } else if (unchanged) {
        QCOMPARE(turned, flat);
    } else {
        // A box turned 45 degrees measures (w + h) * 0.707 on each side, which is more than h and
        // less than w + h.
        QVERIFY(turned.width() > flat.height() && turned.height() > flat.height());
        QVERIFY(turned.width() < flat.width() + flat.height());
    }
    // What is drawn lies inside the measured rectangle.
    QImage canvas(220, 220, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    find(*bench, "TURNED")->setCaptionColour(0xFFFFFFFF);
    find(*bench, "TURNED")->paint(painter);
    painter.end();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qGreen(canvas.pixel(x, y)) > 0x80) {
                (turned.adjusted(-2, -2, 2, 2).contains(x, y) ? inside : outside) += 1;
            }
        }
    }
    QVERIFY(inside > 10);
    QCOMPARE(outside, 0);
}

// Align "cr" with a full-width caption box puts all text in the right half. Pixels with green
// above 0x80 are counted per half.
void tst_SkinPainting::captionDrawing()
{
    auto bench = load("<label id=\"RIGHT\"><position x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>"
                      "<text value=\"WW\" color=\"FFFFFF\" align=\"cr\" w=\"100\" h=\"30\"/>"
                      "</label>");
    QVERIFY(bench);
    tcGuiObject *label = find(*bench, "RIGHT");
    const QImage canvas = paint(label, QSize(100, 30));
    int left = 0;
    int right = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (qGreen(canvas.pixel(x, y)) > 0x80) {
                (x < 50 ? left : right) += 1;
            }
        }
    }
    QCOMPARE(left, 0);
    QVERIFY(right > 10);

    // A pressed object moves its caption by its dip offset.
    QImage shifted(100, 30, QImage::Format_ARGB32_Premultiplied);
    shifted.fill(Ground);
    QPainter painter(&shifted);
    // A dip of 3 moves the caption 3 pixels right and down, so the shifted image from (3, 3)
    // equals the plain paint from (0, 0).
    label->drawCaption(painter, label->alignment(), 3, 0, 0);
    painter.end();
    QCOMPARE(shifted.copy(3, 3, 97, 27), canvas.copy(0, 0, 97, 27));
}

void tst_SkinPainting::focusMark()
{
    // L's focus box is relative to the label, so it covers (8, 8) to (51, 31). Pixel (8, 20) lies
    // on its 2-pixel left line. PIC's focus image is the 4 x 4 plain image at (11, 11).
    auto bench = load("<label id=\"L\"><position x=\"10\" y=\"10\" w=\"40\" h=\"20\"/>"
                      "<focus x=\"-2\" y=\"-2\" w=\"44\" h=\"24\" color=\"00FF00\" linew=\"2\" "
                      "radius=\"0\"/></label>"
                      "<label id=\"PIC\"><position x=\"10\" y=\"10\" w=\"40\" h=\"20\"/>"
                      "<focus image=\"PLAIN\" x=\"1\" y=\"1\"/></label>"
                      "<image id=\"PLAIN\" file=\"plain.png\"/>");
    QVERIFY(bench);
    tcGuiObject *label = find(*bench, "L");
    QVERIFY(near(paint(label).pixel(8, 20), Ground)); // not marked: no mark
    label->setMarked(true);
    QVERIFY(label->isMarked());
    QVERIFY(near(paint(label).pixel(8, 20), 0xFF00FF00, 40));
    // The repaint rectangle must include the mark, which reaches outside the object.
    QVERIFY(label->repaintRect().contains(QRect(8, 8, 44, 24)));

    tcGuiObject *picture = find(*bench, "PIC");
    QCOMPARE(picture->focusMark().width, 4); // the focus image's size
    picture->setMarked(true);
    const QImage canvas = paint(picture);
    QVERIFY(near(canvas.pixel(12, 12), 0xFF2080C0));
    QVERIFY(near(canvas.pixel(16, 16), Ground));
}

// The caption box sits at the label's top left, 30 x 12, so its outline covers (10, 15) only when
// debug captions are on. The flag is global, so it is cleared right after painting, before the
// checks.
void tst_SkinPainting::debugCaptionOutline()
{
    auto bench = load("<label id=\"L\"><position x=\"10\" y=\"10\" w=\"40\" h=\"20\"/>"
                      "<text value=\"x\" w=\"30\" h=\"12\"/></label>");
    QVERIFY(bench);
    tcGuiObject *label = find(*bench, "L");
    QVERIFY(near(paint(label).pixel(10, 15), Ground));
    tcGuiObject::setDebugCaptions(true);
    const QImage canvas = paint(label);
    tcGuiObject::setDebugCaptions(false);
    QVERIFY(near(canvas.pixel(10, 15), 0xFF00FFFF));
}

// A clone copies appearance, position, size, image and labels but is not post-loaded, so its
// objectRect is empty and it is not visible. Align "bc" maps to bottom plus horizontal centre.
void tst_SkinPainting::cloneCopiesTheAppearance()
{
    auto bench = load("<frame id=\"F\" color=\"FF0000\" fill=\"1\" radius=\"4\" border=\"2\" "
                      "hgrad=\"0.0,000000\" image=\"PLAIN\"><position x=\"3\" y=\"4\" w=\"5\" "
                      "h=\"6\"/><label id=\"DECOR\"/></frame>"
                      "<image id=\"PLAIN\" file=\"plain.png\"/>"
                      "<knob id=\"K\" type=\"RING_Q\"><text value=\"gain\" align=\"bc\"/></knob>");
    QVERIFY(bench);
    auto *frame = static_cast<tcGuiFrame *>(find(*bench, "F"));
    std::unique_ptr<tcGuiObject> copy = frame->clone(bench.get());
    QVERIFY(copy);
    QCOMPARE(copy->kind(), tcGuiKind::Frame);
    QVERIFY(copy->name() == "F");
    auto *frameCopy = static_cast<tcGuiFrame *>(copy.get());
    QCOMPARE(frameCopy->colour1(), 0xFFFF0000u);
    QVERIFY(frameCopy->fill());
    QCOMPARE(frameCopy->radius(), 4);
    QCOMPARE(frameCopy->border(), 2);
    QVERIFY(frameCopy->horizontalStops() == "0.0,000000");
    QCOMPARE(frameCopy->image(), frame->image());
    QCOMPARE(frameCopy->objectRect(), QRect()); // not post-loaded
    QCOMPARE(frameCopy->x(), 3);
    QCOMPARE(frameCopy->height(), 6);
    QCOMPARE(frameCopy->labels(), frame->labels());
    QVERIFY(!frameCopy->isVisible());

    std::unique_ptr<tcGuiObject> knob = find(*bench, "K")->clone(bench.get());
    QCOMPARE(static_cast<tcGuiKnob *>(knob.get())->ringStyle(), int(tcGuiKnob::RingQ));
    QVERIFY(knob->caption() == "gain");
    QCOMPARE(knob->alignment(), int(AlignBottomFlag | AlignHCentreFlag));
    // Images have no clone.
    QVERIFY(!find(*bench, "PLAIN")->clone(bench.get()));
}

namespace {

// A paint device that draws nothing and counts the texts it is asked to draw.
class TextCounter : public QPaintDevice
{
public:
    // The const getter returns the engine declared mutable, so it can count while painting.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    long long texts() const { return m_engine.texts; }

protected:
    // A 400 x 400, 96 dpi, 32-bit device at pixel ratio 1, matching the 400 x 400 area the bench
    // paints. Other metrics are 0.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio multiplied by devicePixelRatioFScale(). With a ratio of 1 that
            // is the scale itself.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Every drawing call is a no-op except drawTextItem, which counts. The tests expect one count
    // per single-letter caption.
    struct Engine : QPaintEngine
    {
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override { ++texts; }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return User; }
        long long texts = 0;
    };
    mutable Engine m_engine;
};

// Labels whose decorations are shared or chained through "inherit". In the doubling shape every
// level holds two labels that inherit the level below, so level n reaches 2^n captions; in the
// chain shape every level holds one, so the captions lie n decorations deep.
QByteArray decorationSkin(bool doubling, int levels)
{
    // With doubling and 2 levels: L0 holds one caption, L1 holds A and B inheriting L0 (2
    // captions), and L2 holds A and B inheriting L1 (4 captions). So level n reaches 2^n.
    QByteArray xml = "<label id=\"L0\"><text value=\"x\"/></label>\n";
    for (int k = 1; k <= levels; ++k) {
        const QByteArray below = "L" + QByteArray::number(k - 1);
        xml += "<label id=\"L" + QByteArray::number(k) + "\"><label id=\"A\" inherit=\"" + below +
               "\"/>";
        if (doubling) {
            xml += "<label id=\"B\" inherit=\"" + below + "\"/>";
        }
        xml += "</label>\n";
    }
    return xml;
}

} // namespace

void tst_SkinPainting::sharedDecorationsAreBounded_data()
{
    QTest::addColumn<bool>("doubling");
    QTest::addColumn<int>("levels");
    QTest::addColumn<long long>("fewest");
    QTest::addColumn<long long>("most");

    // Four doubling levels reach 2^4 = 16 captions, all drawn. Fourteen would reach 16384, which
    // the per-paint limit caps.
    QTest::newRow("shared, 4 levels: every caption") << true << 4 << 16LL << 16LL;
    QTest::newRow("shared, 14 levels: the paint's budget")
        << true << 14 << 1LL << (long long)tcDecorationPass::MaxPerPaint;
    QTest::newRow("shared, 40 levels: deeper than drawn")
        << true << 40 << 0LL << (long long)tcDecorationPass::MaxPerPaint;
    // A ten-level chain reaches one caption ten decorations deep.
    QTest::newRow("chain, 10 levels: drawn") << false << 10 << 1LL << 1LL;
    // The longest chain the object limit lets a skin make.
    QTest::newRow("chain, 49999 levels: deeper than drawn") << false << 49999 << 0LL << 0LL;
}

void tst_SkinPainting::sharedDecorationsAreBounded()
{
    QFETCH(bool, doubling);
    QFETCH(int, levels);
    QFETCH(long long, fewest);
    QFETCH(long long, most);

    auto bench = load(decorationSkin(doubling, levels));
    QVERIFY(bench);
    tcGuiObject *top = find(*bench, ("L" + QByteArray::number(levels)).constData());
    QVERIFY(top);
    TextCounter alone;
    {
        QPainter painter(&alone);
        top->paint(painter);
    }
    QVERIFY2(alone.texts() >= fewest && alone.texts() <= most,
             QByteArray::number(alone.texts()).constData());

    // A paint of the whole bench has one budget for every object it paints.
    bench->setPaintUngrouped(true);
    TextCounter whole;
    {
        QPainter painter(&whole);
        bench->paint(painter, QRect(0, 0, 400, 400));
    }
    QVERIFY2(whole.texts() >= alone.texts() && whole.texts() <= tcDecorationPass::MaxPerPaint + 1,
             QByteArray::number(whole.texts()).constData());
}

QTEST_MAIN(tst_SkinPainting)
#include "tst_skinPainting.moc"
