/*
 * Tests the skin meter: its level laws, boundaries, scale positions, size, frame choice when
 * drawing, overload lamps and the areas it asks to repaint. Each test writes a skin with one meter
 * "M" into a temporary folder, loads it through a CountingBench that records every invalidate
 * request, and then sets levels, peaks and overload flags through set_levels. render paints the
 * meter alone onto a canvas filled with Ground, and frameAt turns a probed pixel back into the
 * index of the bar-image frame it came from. initTestCase must run first, because it creates the
 * bar, lamp and background images that every skin refers to.
 */
#include "skinTestSupport.h"

#include "tcGuiImage.h"
#include "tcGuiMeter.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Colours of the six frames of the test bar images.
constexpr QRgb FrameColours[6] = {0xFF00FF00, 0xFF003000, 0xFFFFFF00, 0xFF303000,
                                  0xFFFF0000, 0xFF300000};
// Canvas fill colour. It differs from all six frame colours, so frameAt returns -1 for any pixel
// the meter left undrawn.
constexpr QRgb Ground = 0xFF101010;

// A bench that records its repaint requests.
class CountingBench : public RecordingBench
{
public:
    using RecordingBench::RecordingBench;
    // Each call appends its area without merging, so the tests can count requests and add up the
    // pixels they cover.
    void invalidate(const QRect &rect) override { requests.push_back(rect); }
    std::vector<QRect> requests;
};

// Six frames stacked: each frameWidth x frameHeight, in FrameColours.
QImage barStrip(int frameWidth, int frameHeight)
{
    // Each frame is one flat colour, so any single pixel shows which frame was drawn there. For
    // example, barStrip(8, 4) gives an 8x24 strip, and six sections of it are 8x4 lamps.
    QImage strip(frameWidth, frameHeight * 6, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int i = 0; i < 6; ++i) {
        painter.fillRect(0, i * frameHeight, frameWidth, frameHeight,
                         QColor::fromRgba(FrameColours[i]));
    }
    return strip;
}

// Returns the frame index of an exact frame colour. It returns -1 for anything else, such as
// Ground or scale text, so a QCOMPARE against a frame number fails on those pixels.
int frameAt(QRgb pixel)
{
    for (int i = 0; i < 6; ++i) {
        if (pixel == FrameColours[i]) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Meter laws and styles, bar and lamp drawing, the scale, and what a change of values repaints.
class tst_Meters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lawTablesFollowTheirFormulas_data();
    void lawTablesFollowTheirFormulas();
    void boundaries_data();
    void boundaries();
    void scaleOffsets_data();
    void scaleOffsets();
    void sizeFromBarsAndImages();
    void sixSectionWarnings();
    void painting_data();
    void painting();
    void overloadLamps_data();
    void overloadLamps();
    void scaleTexts_data();
    void scaleTexts();
    void unchangedLevelsRepaintNothing();
    void changeRepaintsOnlyWhatMoved_data();
    void changeRepaintsOnlyWhatMoved();
    void scaledBenchRepaintsTheWholeMeter();
    void hiddenMeterKeepsItsValues();
    void mergedRepaintDrawsTheWholeMeter();
    void cloneKeepsTheLook();

private:
    // Returns null when the skin fails to load, so each caller's QVERIFY(bench) stops the test.
    std::unique_ptr<CountingBench> load(const QByteArray &meter);
    // Paints only meter "M", with a clip that covers the whole canvas.
    QImage render(tcBench &bench, QSize size = QSize(320, 280));

    // Holds the skin folder and images for the whole run.
    QTemporaryDir m_dir;
    // Host widget for the meter. hiddenMeterKeepsItsValues shows that a meter without a host
    // ignores new values.
    QWidget m_host;
};

void tst_Meters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The channel limit is set before any skin is loaded. unchangedLevelsRepaintNothing uses all
    // six channels.
    tcGuiMeter::set_max_chans(6);
    // Runs before the images below are saved into the skin folder under the temporary directory.
    writeSkin(m_dir, "");
    const QString folder = m_dir.filePath("gp_skins/test/");
    // Vertical bar: 8x1200, so six sections of 8 wide by 200 long.
    QVERIFY(barStrip(8, 200).save(folder + "bar_v.png"));
    // Horizontal bar: 150x48 split vertically, so each section is 150 long and 8 thick.
    QVERIFY(barStrip(150, 8).save(folder + "bar_h.png"));
    QVERIFY(barStrip(8, 4).save(folder + "lamp.png"));
    // Four sections of 8x75 once declared with sections="4". sixSectionWarnings uses this to
    // trigger the six-section warnings.
    QVERIFY(barStrip(8, 50).save(folder + "bar_short.png"));
    QImage background(60, 230, QImage::Format_RGB32);
    background.fill(QColor(0x40, 0x40, 0x80));
    // Its 60x230 size becomes the meter's size in sizeFromBarsAndImages.
    QVERIFY(background.save(folder + "meter_bg.png"));
}

// A skin with one meter "M" whose element body is given; the images above are declared.
std::unique_ptr<CountingBench> tst_Meters::load(const QByteArray &meter)
{
    // The image declarations are repeated in every skin, so each test only supplies the meter
    // element's own children.
    const QByteArray body = "<image id=\"BAR_V\" file=\"bar_v.png\" sections=\"6\" "
                            "direction=\"vert\"/>\n"
                            "<image id=\"BAR_H\" file=\"bar_h.png\" sections=\"6\" "
                            "direction=\"vert\"/>\n"
                            "<image id=\"BAR_SHORT\" file=\"bar_short.png\" sections=\"4\" "
                            "direction=\"vert\"/>\n"
                            "<image id=\"LAMP\" file=\"lamp.png\" sections=\"6\" "
                            "direction=\"vert\"/>\n"
                            "<image id=\"MBG\" file=\"meter_bg.png\"/>\n"
                            "<meter id=\"M\">" +
                            meter + "</meter>\n";
    // Every load rewrites the skin file in the same folder. A test that loads twice therefore gets
    // two separate benches.
    auto bench = std::make_unique<CountingBench>(writeSkin(m_dir, body));
    if (bench->load() != 0) {
        return nullptr;
    }
    auto *object = bench->findObject(tcString("M"));
    object->setHostWidget(&m_host);
    object->show(true);
    // Paint ungrouped is switched on before any values are set; no test sets levels before this.
    bench->setPaintUngrouped(true);
    // Requests made while loading and showing are dropped, so the tests count only what set_levels
    // asks for.
    bench->requests.clear();
    return bench;
}

QImage tst_Meters::render(tcBench &bench, QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // Pixels the meter does not draw stay Ground, which the painting test checks just outside the
    // bar.
    canvas.fill(Ground);
    QPainter painter(&canvas);
    auto *meter = static_cast<tcGuiMeter *>(bench.findObject(tcString("M")));
    // The clip reaches beyond the bars. mergedRepaintDrawsTheWholeMeter relies on this to get the
    // scale drawn as well.
    painter.setClipRect(QRect(QPoint(0, 0), size));
    meter->paint(painter);
    // Painting ends before the image is returned, so the returned copy holds every stroke.
    painter.end();
    return canvas;
}

static tcGuiMeter *meterOf(const tcBench &bench)
{
    // Assumes the object named "M" is a tcGuiMeter, which every skin written by load guarantees.
    return static_cast<tcGuiMeter *>(bench.findObject(tcString("M")));
}

void tst_Meters::lawTablesFollowTheirFormulas_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical, 200 rows") << true;
    QTest::newRow("horizontal, 150 columns") << false;
}

// Every byte of every law against the law written out: a level of (255 - b) / 4 dB below the top
// of an R dB scale, or b / 127 of full modulation on a 150 % scale.
void tst_Meters::lawTablesFollowTheirFormulas()
{
    QFETCH(bool, vertical);
    auto bench = load(vertical ? "<type vertical=\"1\"/><bitmap bar=\"BAR_V\"/>"
                               : "<type vertical=\"0\"/><bitmap bar=\"BAR_H\"/>");
    QVERIFY(bench);
    const tcGuiMeter *meter = meterOf(*bench);
    // The bar images give a 200-row vertical length and a 150-column horizontal one.
    const int length = vertical ? 200 : 150;
    QCOMPARE(meter->growthLength(), length);
    // dB ranges of laws 0 to 5, in that order.
    const double ranges[] = {30, 40, 60, 15, 20, 30};
    for (int b = 0; b < 256; ++b) {
        for (int law = 0; law < 6; ++law) {
            const double dbBelowTop = (255 - b) / 4.0;
            // Rounds half up by adding 0.5 and truncating. For example, b = 0 on the 200-row 30 dB
            // law gives 63.75 * 199 / 30 = 422.875, plus 0.5, truncated to 423.
            const int fromTop = int(std::trunc(0.5 + dbBelowTop * (length - 1) / ranges[law]));
            // Vertical boundaries count unlit rows from the top; horizontal ones count lit columns
            // from the left. A fromTop of 317 on 150 columns therefore gives 150 - 317 = -167.
            const int expected = vertical ? fromTop : length - fromTop;
            QCOMPARE(meter->lawBoundary(law, b), expected);
        }
        // b = 127 is full modulation, two thirds of the 150 % scale.
        const double share = (b / 127.0) / 1.5;
        const int lit = int(std::trunc(0.5 + share * (length - 1)));
        // Vertical results are clamped at 0, horizontal ones at length - 1. For example, b = 255
        // gives trunc(0.5 + 1.3386 * 199) = 266, and 200 - 266 is raised to 0. Horizontally, 199
        // is capped at 149.
        const int expected = vertical ? std::max(0, length - lit) : std::min(lit, length - 1);
        QCOMPARE(meter->lawBoundary(tcGuiMeter::LawMod150, b), expected);
    }
}

void tst_Meters::boundaries_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("boundary");

    // Vertical bars of 200 rows: the boundary counts unlit rows from the top.
    QTest::newRow("VU30 top") << "VU30" << true << 255 << 0;
    // b = 135 is 30 dB down: 30 * 199 / 30 + 0.5 truncates to 199, the last row.
    QTest::newRow("VU30 30 dB down") << "VU30" << true << 135 << 199;
    // Values past the bar length are not clamped for dB laws: 63.75 dB on the 30 dB law gives 423.
    QTest::newRow("VU30 bottom byte") << "VU30" << true << 0 << 423;
    QTest::newRow("VU30D4 uses the 30 dB law") << "VU30D4" << true << 135 << 199;
    // b = 175 is 20 dB down. On the 30 dB law that is 20 * 199 / 30 = 132.67, plus 0.5, giving
    // 133. VUFS40 in the next row gives 20 * 199 / 40 + 0.5 = 100, so it uses the 40 dB law.
    QTest::newRow("VUFS30 uses the 30 dB law") << "VUFS30" << true << 175 << 133;
    QTest::newRow("VU40 40 dB down") << "VU40" << true << 95 << 199;
    QTest::newRow("VUFS40 20 dB down") << "VUFS40" << true << 175 << 100;
    QTest::newRow("VU60 60 dB down") << "VU60" << true << 15 << 199;
    // A quarter dB on the 60 dB law: 0.25 * 199 / 60 + 0.5 = 1.33, truncated to 1.
    QTest::newRow("VUFS60 one step") << "VUFS60" << true << 254 << 1;
    QTest::newRow("GR15 15 dB") << "GR15" << true << 195 << 199;
    QTest::newRow("GR20 none") << "GR20" << true << 255 << 0;
    QTest::newRow("GR20 20 dB") << "GR20" << true << 175 << 199;
    // GR30 uses the 30 dB law: 15 * 199 / 30 + 0.5 = 100.
    QTest::newRow("GR30 15 dB") << "GR30" << true << 195 << 100;
    QTest::newRow("MOD150 full modulation") << "MOD150" << true << 127 << 67;
    QTest::newRow("MOD150 nothing") << "MOD150" << true << 0 << 200;
    QTest::newRow("MOD150 above the top is raised to 0") << "MOD150" << true << 255 << 0;
    // Horizontal bars of 150 columns: the boundary counts lit columns from the left.
    QTest::newRow("horizontal VU30 top") << "VU30" << false << 255 << 150;
    QTest::newRow("horizontal VU30 one step") << "VU30" << false << 254 << 149;
    // Negative for horizontal bars: 150 - 317 = -167, so no column is lit.
    QTest::newRow("horizontal VU30 below the scale") << "VU30" << false << 0 << -167;
    QTest::newRow("horizontal GR20 none") << "GR20" << false << 255 << 150;
    QTest::newRow("horizontal MOD150 full") << "MOD150" << false << 127 << 99;
    QTest::newRow("horizontal MOD150 capped") << "MOD150" << false << 255 << 149;
    QTest::newRow("horizontal MOD150 nothing") << "MOD150" << false << 0 << 0;
}

void tst_Meters::boundaries()
{
    QFETCH(QString, style);
    QFETCH(bool, vertical);
    QFETCH(int, byte);
    QFETCH(int, boundary);
    auto bench = load(QStringLiteral("<type style=\"%1\" vertical=\"%2\"/><bitmap bar=\"%3\"/>")
                          .arg(style, vertical ? "1" : "0", vertical ? "BAR_V" : "BAR_H")
                          .toUtf8());
    QVERIFY(bench);
    // The style and direction come from the skin's type element, so each row checks that the style
    // name selects the expected law.
    QCOMPARE(meterOf(*bench)->boundary(byte), boundary);
}

void tst_Meters::scaleOffsets_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<int>>("offsets");
    // The eleven marks are spaced (length - 1) / 10 apart and rounded half up. For example, mark 5
    // is at 99.5, rounded to 100, and mark 6 is at 119.4, rounded to 119.
    QTest::newRow("vertical, 200") << true << QList<int>{0, 20, 40, 60, 80, 100, 119, 139, 159,
                                                         179, 199};
    QTest::newRow("horizontal, 150, from the right")
        << false << QList<int>{150, 135, 120, 105, 90, 75, 61, 46, 31, 16, 1};
}

void tst_Meters::scaleOffsets()
{
    QFETCH(bool, vertical);
    QFETCH(QList<int>, offsets);
    auto bench = load(vertical ? "<type vertical=\"1\"/><bitmap bar=\"BAR_V\"/>"
                               : "<type vertical=\"0\"/><bitmap bar=\"BAR_H\"/>");
    QVERIFY(bench);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(meterOf(*bench)->scaleOffset(i), offsets[i]);
    }
}

void tst_Meters::sizeFromBarsAndImages()
{
    // Without a background the bars decide the size: last bar's place plus one bar plus one.
    auto bars = load("<position x=\"5\" y=\"7\"/><type channels=\"3\" ticks=\"0\"/>"
                     "<barpos ch=\"2\" x=\"30\" y=\"4\"/><bitmap bar=\"BAR_V\" ovr=\"LAMP\"/>");
    QVERIFY(bars);
    const tcGuiMeter *meter = meterOf(*bars);
    // Bar 2 sits at (30, 4) relative to the meter, so the width is 30 + 8 + 1 = 39 and the height
    // is 4 + 200 + 1 = 205.
    QCOMPARE(QSize(meter->width(), meter->height()), QSize(30 + 8 + 1, 4 + 200 + 1));
    QCOMPARE(QSize(meter->barWidth(), meter->barLength()), QSize(8, 200));
    // The lamp is one of the six 8x4 sections of the 8x24 lamp strip.
    QCOMPARE(QSize(meter->lampWidth(), meter->lampHeight()), QSize(8, 4));
    // Bar 1 has no barpos, and its expected place is 10 to the right of the meter's position at
    // (5, 7).
    QCOMPARE(meter->barRect(1), QRect(5 + 10, 7, 8, 200));
    QCOMPARE(meter->barRect(2), QRect(5 + 30, 7 + 4, 8, 200));

    // A background image gives its own size.
    auto withBackground = load("<type channels=\"2\"/><bitmap bg=\"MBG\" bar=\"BAR_V\"/>");
    QVERIFY(withBackground);
    // The 60x230 background replaces the size computed from the bars.
    QCOMPARE(QSize(meterOf(*withBackground)->width(), meterOf(*withBackground)->height()),
             QSize(60, 230));
}

void tst_Meters::sixSectionWarnings()
{
    auto bench = load("<bitmap bar=\"BAR_SHORT\" ovr=\"BAR_SHORT\"/><type clip=\"1\"/>");
    QVERIFY(bench);
    // Loading still succeeds with the wrong section count; said checks that both warnings were
    // reported.
    QVERIFY(bench->said("WARNING: Meter bar image does not have 6 sections."));
    QVERIFY(bench->said("WARNING: Meter ovr image does not have 6 sections."));
    // Frames 4 and 5 do not exist in a four-section strip: a GR meter draws the missing mark.
    tcGuiMeter *meter = meterOf(*bench);
    // The style is changed after loading, and postLoad is called before the meter is drawn, as
    // cloneKeepsTheLook does before comparing boundaries.
    meter->setStyle(tcGuiMeter::styleOf("GR20"));
    meter->postLoad();
    const QImage shot = render(*bench);
    // Expects opaque white at (4, 10) in the first bar, where GR20 would need frames that the
    // four-section strip lacks.
    QCOMPARE(shot.pixel(meter->barRect(0).topLeft() + QPoint(4, 10)), 0xFFFFFFFFu);
}

void tst_Meters::painting_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("peak");
    // Frame 0 is lit and 1 unlit for VU styles, 2 lit and 3 unlit for VU60, 4 reduction and 5 rest
    // for GR styles.
    QTest::addColumn<QPoint>("probe"); // relative to the first bar
    QTest::addColumn<int>("frame");

    const QByteArray vu30 = "style=\"VU30\"";
    QTest::newRow("VU30 full: top row lit") << vu30 << 255 << 255 << QPoint(3, 0) << 0;
    QTest::newRow("VU30 30 dB down: last row lit") << vu30 << 135 << 255 << QPoint(3, 199) << 0;
    QTest::newRow("VU30 30 dB down: the row above unlit")
        << vu30 << 135 << 255 << QPoint(3, 198) << 1;
    QTest::newRow("VU30 nothing: last row unlit") << vu30 << 0 << 255 << QPoint(3, 199) << 1;
    // Peak 175 gives boundary 133 on the VU30 law. The marker covers rows 133 to 137, the full
    // 8-pixel width, in the lit frame.
    QTest::newRow("peak marker first row") << vu30 << 0 << 175 << QPoint(3, 133) << 0;
    QTest::newRow("peak marker last row") << vu30 << 0 << 175 << QPoint(7, 137) << 0;
    QTest::newRow("below the peak marker") << vu30 << 0 << 175 << QPoint(3, 138) << 1;
    QTest::newRow("above the peak marker") << vu30 << 0 << 175 << QPoint(3, 132) << 1;
    // With level 0 the top row would be unlit anyway, so a lit pixel here would come only from a
    // marker at boundary 0.
    QTest::newRow("peak 255: no marker") << vu30 << 0 << 255 << QPoint(3, 0) << 1;
    // 30 dB down on the 60 dB law gives boundary 30 * 199 / 60 + 0.5 = 100, so row 10 is unlit and
    // row 150 is lit.
    QTest::newRow("VU60 draws frames 3 and 2: unlit") << QByteArray("style=\"VU60\"") << 135
                                                     << 255 << QPoint(3, 10) << 3;
    QTest::newRow("VU60 draws frames 3 and 2: lit") << QByteArray("style=\"VU60\"") << 135 << 255
                                                   << QPoint(3, 150) << 2;
    QTest::newRow("GR20 no reduction: top in frame 5")
        << QByteArray("style=\"GR20\"") << 255 << 255 << QPoint(3, 0) << 5;
    QTest::newRow("GR20 no reduction: bottom in frame 5")
        << QByteArray("style=\"GR20\"") << 255 << 255 << QPoint(3, 199) << 5;
    // 10 dB of reduction on GR20 gives 10 * 199 / 20 + 0.5 = 100. Rows 0 to 99 show frame 4 and
    // rows from 100 show frame 5.
    QTest::newRow("GR20 10 dB: reduction from the top in frame 4")
        << QByteArray("style=\"GR20\"") << 215 << 255 << QPoint(3, 98) << 4;
    QTest::newRow("GR20 10 dB: the rest in frame 5")
        << QByteArray("style=\"GR20\"") << 215 << 255 << QPoint(3, 101) << 5;
    QTest::newRow("GR20 draws no peak marker by default")
        << QByteArray("style=\"GR20\"") << 255 << 175 << QPoint(3, 199) << 5;
    // 127 on MOD150 gives boundary 67, as computed in boundaries_data.
    QTest::newRow("MOD150 full modulation lit from row 67")
        << QByteArray("style=\"MOD150\"") << 127 << 255 << QPoint(3, 67) << 0;
    QTest::newRow("MOD150 full modulation unlit above")
        << QByteArray("style=\"MOD150\"") << 127 << 255 << QPoint(3, 66) << 1;
    // Horizontal bars of 150 columns, lit from the left.
    const QByteArray horizontal = "vertical=\"0\" style=\"VU30\"";
    QTest::newRow("horizontal full: last column lit")
        << horizontal << 255 << 255 << QPoint(149, 4) << 0;
    // Byte 254 gives 149 lit columns, so column 148 is the last lit one.
    QTest::newRow("horizontal 1 step down: last column unlit")
        << horizontal << 254 << 255 << QPoint(149, 4) << 1;
    QTest::newRow("horizontal 1 step down: the column before lit")
        << horizontal << 254 << 255 << QPoint(148, 4) << 0;
    QTest::newRow("horizontal below the scale: first column unlit")
        << horizontal << 0 << 255 << QPoint(0, 4) << 1;
    // Peak 175 gives 150 - trunc(0.5 + 20 * 149 / 30) = 150 - 99 = 51.
    QTest::newRow("horizontal peak marker") << horizontal << 0 << 175 << QPoint(51, 4) << 0;
    // Horizontally the reduction fills from the right. Byte 215 gives boundary 150 - 75 = 75.
    QTest::newRow("horizontal GR20 10 dB: reduction at the right")
        << QByteArray("vertical=\"0\" style=\"GR20\"") << 215 << 255 << QPoint(149, 4) << 4;
    QTest::newRow("horizontal GR20 10 dB: the rest at the left")
        << QByteArray("vertical=\"0\" style=\"GR20\"") << 215 << 255 << QPoint(0, 4) << 5;
}

void tst_Meters::painting()
{
    QFETCH(QByteArray, type);
    QFETCH(int, level);
    QFETCH(int, peak);
    QFETCH(QPoint, probe);
    QFETCH(int, frame);
    // Rows without vertical="0" are vertical, so the test picks BAR_V for them.
    const bool vertical = !type.contains("vertical=\"0\"");
    auto bench = load("<position x=\"20\" y=\"30\"/><type channels=\"2\" ticks=\"0\" " + type +
                      "/><bitmap bar=\"" + (vertical ? "BAR_V" : "BAR_H") +
                      "\"/><barpos ch=\"1\" x=\"40\" y=\"20\"/>");
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    // The second bar shows other values, so that each bar is seen to draw its own.
    const uint8_t levels[2] = {uint8_t(level), uint8_t(255 - level)};
    // Bar 1 gets peak 255, which draws no marker.
    const uint8_t peaks[2] = {uint8_t(peak), 255};
    const uint8_t overloads[2] = {0, 0};
    // set_levels reads one entry per channel from each array and returns 0 on success.
    QCOMPARE(meter->set_levels(levels, peaks, overloads), 0);
    const QImage shot = render(*bench);
    const QRect bar = meter->barRect(0);
    QCOMPARE(frameAt(shot.pixel(bar.topLeft() + probe)), frame);
    // Nothing is drawn outside the bars.
    QCOMPARE(shot.pixel(bar.topLeft() + QPoint(-1, 0)), Ground);
    QCOMPARE(shot.pixel(bar.bottomRight() + QPoint(1, 1)), Ground);
}

void tst_Meters::overloadLamps_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("overload");
    QTest::addColumn<int>("frame");
    // Each style uses a pair of frames: the even one when the lamp is lit and the odd one when it
    // is off. VU uses 0 and 1, VU60 and VUFS60 use 2 and 3, GR15 uses 0, and GR20 and GR30 use 4
    // and 5.
    QTest::newRow("VU30 off") << "VU30" << false << 1;
    QTest::newRow("VU30 on") << "VU30" << true << 0;
    QTest::newRow("VU60 off") << "VU60" << false << 3;
    QTest::newRow("VUFS60 on") << "VUFS60" << true << 2;
    QTest::newRow("GR15 on") << "GR15" << true << 0;
    QTest::newRow("GR20 off") << "GR20" << false << 5;
    QTest::newRow("GR30 on") << "GR30" << true << 4;
}

void tst_Meters::overloadLamps()
{
    QFETCH(QString, style);
    QFETCH(bool, overload);
    QFETCH(int, frame);
    auto bench = load(QStringLiteral("<type style=\"%1\" clip=\"1\" ticks=\"0\"/>"
                                     "<barpos ch=\"0\" ovrx=\"0\" ovry=\"210\"/>"
                                     "<bitmap bar=\"BAR_V\" ovr=\"LAMP\"/>")
                          .arg(style)
                          .toUtf8());
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    const uint8_t level = 200;
    const uint8_t peak = 255;
    // Any non-zero flag counts as an overload, so 7 reads back as true.
    const uint8_t flag = overload ? 7 : 0;
    // The lamp is placed below the bar at (0, 210), clear of the 200-row bar, so its centre is
    // only lamp pixels.
    QCOMPARE(meter->set_levels(&level, &peak, &flag), 0);
    QCOMPARE(meter->overload(0), overload);
    const QImage shot = render(*bench);
    QCOMPARE(frameAt(shot.pixel(meter->lampRect(0).center())), frame);
    // An inactive bar shows its lamp off.
    meter->setActive(0, false);
    // Inactive means the odd frame of the pair: 0 | 1 = 1, 4 | 1 = 5, and an off frame stays as it
    // was.
    QCOMPARE(frameAt(render(*bench).pixel(meter->lampRect(0).center())), frame | 1);
}

void tst_Meters::scaleTexts_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical: the first text at the top") << true;
    QTest::newRow("horizontal: the first text at the right end") << false;
}

void tst_Meters::scaleTexts()
{
    QFETCH(bool, vertical);
    auto bench = load(QByteArray("<position x=\"30\" y=\"30\"/>") +
                      (vertical ? "<type vertical=\"1\"/><bitmap bar=\"BAR_V\"/>"
                                  "<text x=\"-14\" y=\"0\" color=\"FFFFFF\"/>"
                                : "<type vertical=\"0\"/><bitmap bar=\"BAR_H\"/>"
                                  "<text x=\"0\" y=\"20\" color=\"FFFFFF\"/>"));
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    const QImage shot = render(*bench);
    // Text pixels around the first mark ("+20") and the last ("-10"), none half way between two
    // marks away from the texts.
    const auto inked = [&](QPoint centre) {
        int count = 0;
        for (int dy = -5; dy <= 5; ++dy) {
            for (int dx = -8; dx <= 8; ++dx) {
                count += qGray(shot.pixel(centre + QPoint(dx, dy))) > 128 ? 1 : 0;
            }
        }
        return count;
    };
    // The text origin is the meter's position plus the text offset: (30 - 14, 30) vertically and
    // (30, 30 + 20) horizontally.
    const QPoint origin = vertical ? QPoint(30 - 14, 30) : QPoint(30, 30 + 20);
    const auto markCentre = [&](int mark) {
        const int offset = meter->scaleOffset(mark);
        return vertical ? origin + QPoint(0, offset) : origin + QPoint(offset, 0);
    };
    QVERIFY(inked(markCentre(0)) > 3);
    QVERIFY(inked(markCentre(10)) > 3);
    // Horizontal mark 0 is 150 from the left, at 30 + 150 = 180, because its marks count from the
    // right end.
    QCOMPARE(markCentre(0), vertical ? QPoint(16, 30) : QPoint(180, 50));
    // The meter's area covers its scale.
    QVERIFY(meter->objectRect().contains(markCentre(0)));
    QVERIFY(meter->objectRect().contains(markCentre(10)));
    // repaintRect holds the whole objectRect, scale included.
    QVERIFY(meter->repaintRect().contains(meter->objectRect()));
}

void tst_Meters::unchangedLevelsRepaintNothing()
{
    auto bench = load("<type channels=\"6\" clip=\"1\"/><bitmap bar=\"BAR_V\" ovr=\"LAMP\"/>");
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    const uint8_t levels[6] = {10, 20, 30, 40, 50, 60};
    const uint8_t peaks[6] = {11, 21, 31, 41, 51, 61};
    const uint8_t overloads[6] = {0, 1, 0, 0, 0, 0};
    QCOMPARE(meter->set_levels(levels, peaks, overloads), 0);
    // The first change of all six channels is sent as one request, not one per bar.
    QCOMPARE(bench->requests.size(), size_t(1));
    QCOMPARE(meter->set_levels(levels, peaks, overloads), 0);
    // Identical values ask for nothing.
    QCOMPARE(bench->requests.size(), size_t(1));
    // A different non-zero overload entry is still the same flag.
    const uint8_t sameFlags[6] = {0, 9, 0, 0, 0, 0};
    QCOMPARE(meter->set_levels(levels, peaks, sameFlags), 0);
    QCOMPARE(bench->requests.size(), size_t(1));
    // Missing arrays are refused.
    QCOMPARE(meter->set_levels(nullptr, peaks, overloads), -1);
    QCOMPARE(bench->requests.size(), size_t(1));
}

void tst_Meters::changeRepaintsOnlyWhatMoved_data()
{
    QTest::addColumn<QByteArray>("meter");
    // Two bars: level 0, level 1, peak 0, peak 1, overload 0, overload 1.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    // The most pixels the change may ask to repaint (the two bars and lamps hold 3264).
    QTest::addColumn<int>("most");

    const QByteArray vertical = "<position x=\"40\" y=\"10\"/><type style=\"VUFS60\" "
                                "channels=\"2\" clip=\"1\"/><text x=\"-12\" y=\"0\" "
                                "color=\"FFFFFF\"/><barpos ch=\"0\" ovrx=\"0\" ovry=\"205\"/>"
                                "<barpos ch=\"1\" ovrx=\"10\" ovry=\"205\"/>"
                                "<bitmap bar=\"BAR_V\" ovr=\"LAMP\"/>";
    const QList<int> rest{100, 100, 255, 255, 0, 0};
    // On the VUFS60 law, 100 gives boundary 129 and 110 gives 120. The 9 rows between them, 8
    // wide, make the 72-pixel budget.
    QTest::newRow("a level rises")
        << vertical << rest << QList<int>{100, 110, 255, 255, 0, 0} << 8 * 9;
    QTest::newRow("both levels fall to silence")
        << vertical << rest << QList<int>{0, 0, 255, 255, 0, 0} << 2 * 8 * 84;
    // 180 gives boundary 62; one 5-row marker, 8 wide, is 40 pixels.
    QTest::newRow("a peak marker appears")
        << vertical << rest << QList<int>{100, 100, 255, 180, 0, 0} << 8 * 5;
    // Moving a marker repaints both the old and the new 5-row marker.
    QTest::newRow("a peak marker moves") << vertical << QList<int>{100, 100, 200, 180, 0, 0}
                                         << QList<int>{100, 100, 200, 190, 0, 0} << 2 * 8 * 5;
    QTest::newRow("a peak marker goes") << vertical << QList<int>{100, 100, 200, 180, 0, 0}
                                        << QList<int>{100, 100, 255, 180, 0, 0} << 8 * 5;
    // A lit lamp costs at most its own 8x4 area.
    QTest::newRow("a lamp lights")
        << vertical << rest << QList<int>{100, 100, 255, 255, 0, 1} << 8 * 4;
    QTest::newRow("all at once") << vertical << QList<int>{30, 200, 120, 250, 1, 0}
                                 << QList<int>{200, 30, 250, 120, 0, 1} << 2 * 8 * (142 + 10 + 4);
    QTest::newRow("gain reduction without peak markers")
        << QByteArray("<type style=\"GR30\" channels=\"2\"/><barpos ch=\"1\" x=\"20\"/>"
                      "<bitmap bar=\"BAR_V\"/>")
        << rest << QList<int>{120, 100, 90, 40, 0, 0} << 8 * 34;
    QTest::newRow("horizontal, over the meter's own background")
        << QByteArray("<position x=\"12\" y=\"14\"/><type style=\"VU40\" channels=\"2\" "
                      "vertical=\"0\"/><barpos ch=\"1\" x=\"0\" y=\"12\"/>"
                      "<bitmap bar=\"BAR_H\" bg=\"MBG\"/>")
        << rest << QList<int>{140, 90, 255, 100, 0, 0} << 8 * (39 + 11 + 5);
    QTest::newRow("modulation") << QByteArray("<type style=\"MOD150\" channels=\"2\"/>"
                                              "<barpos ch=\"1\" x=\"20\"/>"
                                              "<bitmap bar=\"BAR_V\"/>")
                                << QList<int>{10, 60, 255, 255, 0, 0}
                                << QList<int>{20, 50, 255, 255, 0, 0} << 2 * 8 * 11;
}

// A change asks for the stretches it alters and nothing more, and painting only those over the
// picture of the values before gives the picture of the new values.
void tst_Meters::changeRepaintsOnlyWhatMoved()
{
    QFETCH(QByteArray, meter);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(int, most);
    auto bench = load(meter);
    QVERIFY(bench);
    tcGuiMeter *m = meterOf(*bench);
    // Sets both bars at once from a six-value list and returns set_levels' result.
    const auto set = [m](const QList<int> &values) {
        const uint8_t levels[2] = {uint8_t(values[0]), uint8_t(values[1])};
        const uint8_t peaks[2] = {uint8_t(values[2]), uint8_t(values[3])};
        const uint8_t overloads[2] = {uint8_t(values[4]), uint8_t(values[5])};
        return m->set_levels(levels, peaks, overloads);
    };
    QCOMPARE(set(before), 0);
    // Picture of the old values, which the repaints below must turn into the new picture.
    QImage shown = render(*bench);
    bench->requests.clear();
    QCOMPARE(set(after), 0);
    QCOMPARE(m->level(1), uint8_t(after[1]));
    // A partial repaint is flagged exactly when the change produced requests.
    QCOMPARE(m->isPartialRepaint(), !bench->requests.empty());

    int asked = 0;
    QPainter painter(&shown);
    for (const QRect &area : bench->requests) {
        asked += area.width() * area.height();
        // What the bench paints first, then the meter, as a repaint of that area does.
        painter.setClipRect(area);
        painter.fillRect(area, QColor::fromRgba(Ground));
        m->paint(painter);
    }
    painter.end();
    // Requests may overlap, so the sum counts overlapping pixels twice and the budget still has to
    // hold.
    QVERIFY2(asked <= most, qPrintable(QStringLiteral("%1 pixels").arg(asked)));
    // Passes only if the requests covered every pixel that differs between the old and new
    // pictures.
    QVERIFY(shown == render(*bench));
    // Never the scale beside the bars.
    const QRect bars = m->barRect(0) | m->barRect(1) | m->lampRect(0) | m->lampRect(1);
    for (const QRect &area : bench->requests) {
        QVERIFY(bars.contains(area));
    }
}

void tst_Meters::scaledBenchRepaintsTheWholeMeter()
{
    auto bench = load("<type channels=\"2\"/><text x=\"-12\" y=\"0\"/><bitmap bar=\"BAR_V\"/>");
    QVERIFY(bench);
    // Under a scaled bench only the single whole-meter request is checked.
    bench->setScale(1.5, 1.5);
    tcGuiMeter *meter = meterOf(*bench);
    const uint8_t levels[2] = {1, 2};
    const uint8_t peaks[2] = {3, 4};
    const uint8_t overloads[2] = {0, 0};
    meter->set_levels(levels, peaks, overloads);
    QCOMPARE(bench->requests.size(), size_t(1));
    // The request is the full repaintRect rather than bar stretches.
    QCOMPARE(bench->requests[0], meter->repaintRect());
    QVERIFY(!meter->isPartialRepaint());
}

void tst_Meters::hiddenMeterKeepsItsValues()
{
    auto bench = load("<bitmap bar=\"BAR_V\"/>");
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    // Hiding may itself ask for a repaint, so requests are cleared after it.
    meter->hide();
    bench->requests.clear();
    const uint8_t level = 77;
    const uint8_t peak = 78;
    const uint8_t flag = 1;
    meter->set_levels(&level, &peak, &flag);
    // The values are dropped rather than stored for later: level 0 still reads 0.
    QCOMPARE(meter->level(0), uint8_t(0));
    QVERIFY(bench->requests.empty());
    // Without a host nothing changes either.
    meter->show(true);
    // Showing again restores visibility, so only the missing host explains the ignored values
    // below.
    meter->setHostWidget(nullptr);
    bench->requests.clear();
    meter->set_levels(&level, &peak, &flag);
    QCOMPARE(meter->level(0), uint8_t(0));
    QVERIFY(bench->requests.empty());
}

// A paint that reaches beyond the bars (another repaint merged with the meter's) draws the scale,
// although the meter's own request was for its bars only.
void tst_Meters::mergedRepaintDrawsTheWholeMeter()
{
    auto bench = load("<position x=\"40\" y=\"10\"/>"
                      "<text x=\"-14\" y=\"0\" color=\"FFFFFF\"/><bitmap bar=\"BAR_V\"/>");
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    const uint8_t level = 200;
    const uint8_t peak = 255;
    const uint8_t flag = 0;
    meter->set_levels(&level, &peak, &flag);
    // Up to this point the meter has asked only for its bars.
    QVERIFY(meter->isPartialRepaint());
    const QImage shot = render(*bench); // clipped to the whole canvas
    int inked = 0;
    // The box around (26, 10), where the text at x = -14 from position (40, 10) begins.
    for (int y = 5; y < 16; ++y) {
        for (int x = 18; x < 36; ++x) {
            inked += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    QVERIFY(inked > 3);
    // Painting clears the partial flag, so the next paint draws in full unless a new partial
    // request comes first.
    QVERIFY(!meter->isPartialRepaint());
    // A paint inside the bars only leaves the scale alone.
    meter->set_levels(&peak, &peak, &flag);
    // A fresh canvas, so the lit pixel can only come from this clipped paint.
    QImage canvas(320, 280, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Ground);
    QPainter painter(&canvas);
    painter.setClipRect(meter->barRect(0));
    meter->paint(painter);
    painter.end();
    QCOMPARE(frameAt(canvas.pixel(meter->barRect(0).topLeft())), 0);
}

void tst_Meters::cloneKeepsTheLook()
{
    auto bench = load("<position x=\"12\" y=\"14\"/><type style=\"GR30\" clip=\"1\" channels=\"3\" "
                      "vertical=\"0\" ticks=\"0\"/><barpos ch=\"2\" x=\"0\" y=\"40\" ovrx=\"3\" "
                      "ovry=\"4\"/><text x=\"1\" y=\"2\" color=\"123456\"/>"
                      "<bitmap bar=\"BAR_H\" ovr=\"LAMP\" bg=\"MBG\"/>");
    QVERIFY(bench);
    tcGuiMeter *meter = meterOf(*bench);
    // grPeak is switched on after loading, so the test also checks that the clone keeps a setting
    // made at run time.
    meter->setGrPeak(true);
    // The clone is made for the same bench, and the returned owner holds it; twin is a borrowed
    // view of that object.
    auto copy = meter->clone(bench.get());
    QVERIFY(copy);
    auto *twin = static_cast<tcGuiMeter *>(copy.get());
    QCOMPARE(twin->style(), meter->style());
    QCOMPARE(twin->clip(), true);
    QCOMPARE(twin->isVertical(), false);
    QCOMPARE(twin->ticks(), false);
    QCOMPARE(twin->channels(), 3);
    QCOMPARE(QPoint(twin->barX(2), twin->barY(2)), QPoint(0, 40));
    QCOMPARE(QPoint(twin->lampX(2), twin->lampY(2)), QPoint(3, 4));
    QCOMPARE(twin->textColour(), meter->textColour());
    QCOMPARE(twin->barImage(), meter->barImage());
    QCOMPARE(twin->overloadImage(), meter->overloadImage());
    QCOMPARE(twin->backgroundImage(), meter->backgroundImage());
    QCOMPARE(twin->grPeak(), true);
    // Comparing boundary on the clone also needs postLoad called on it first.
    twin->postLoad();
    // 195 on GR30 is 15 dB, so equal boundaries show that the clone picked the same law and
    // length.
    QCOMPARE(twin->boundary(195), meter->boundary(195));
}

QTEST_MAIN(tst_Meters)
#include "tst_meters.moc"
