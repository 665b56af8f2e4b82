/*
 * Checks that a skin image is drawn from its "@2x" file only when the painter's scale is above 1
 * and that file is exactly twice the 1x file's size, while its frame geometry stays that of the 1x
 * file. Each test writes a skin into a temporary folder, writes PNG strips with writeStrip, and
 * loads them through a RecordingBench set to a scale. It then draws a frame onto a canvas scaled
 * the same way and samples pixels. Other tests cover when pictures are decoded, truncated PNGs,
 * and how the "@2x" file name is formed.
 */
#include "skinTestSupport.h"

#include "tcGuiImage.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Scaled up, images are drawn from their "@2x" pictures when the skin has them.
class tst_SkinImage2x : public QObject
{
    Q_OBJECT

private slots:
    void picksThePicture_data();
    void picksThePicture();
    void decodesOnlyWhatIsDrawn_data();
    void decodesOnlyWhatIsDrawn();
    void aPictureCutShortIsDrawnAsMissing();
    void doubleSizeFileNames_data();
    void doubleSizeFileNames();
};

namespace {

// Opaque colours: the 1x strip uses Red and Green frames and the 2x strip uses Blue and Yellow, so
// one sampled pixel tells which picture and which frame was drawn.
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Yellow = 0xFFFFFF00;

// A strip of two frames side by side, each frame w x h.
void writeStrip(const QString &path, int w, int h, QRgb first, QRgb second)
{
    // Frames lie left to right, so w=10, h=6 gives a 20 x 6 image. RGB32 keeps every pixel opaque,
    // matching the 0xFF alpha in the colour constants.
    QImage image(2 * w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, QColor::fromRgba(first));
    painter.fillRect(w, 0, w, h, QColor::fromRgba(second));
    // The painter must be ended before saving so every fill is in the image.
    painter.end();
    QVERIFY(image.save(path));
}

} // namespace

void tst_SkinImage2x::picksThePicture_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("twice"); // "", "right" or "wrong" size
    QTest::addColumn<int>("frame");
    QTest::addColumn<uint>("colour");
    QTest::newRow("scale 1 keeps 1x") << 1.0 << "right" << 0 << uint(Red);
    QTest::newRow("scale 2 takes 2x") << 2.0 << "right" << 0 << uint(Blue);
    QTest::newRow("scale 2, second frame") << 2.0 << "right" << 1 << uint(Yellow);
    QTest::newRow("scale 1.5 takes 2x") << 1.5 << "right" << 1 << uint(Yellow);
    QTest::newRow("scale 2 without 2x") << 2.0 << "" << 1 << uint(Green);
    // An 18-pixel 2x frame is not twice the 10-pixel 1x frame, so the 2x file is ignored and frame
    // 0 comes out red.
    QTest::newRow("scale 2, 2x of the wrong size") << 2.0 << "wrong" << 0 << uint(Red);
}

void tst_SkinImage2x::picksThePicture()
{
    QFETCH(double, scale);
    QFETCH(QString, twice);
    QFETCH(int, frame);
    QFETCH(uint, colour);
    QTemporaryDir dir;
    const QString folder = writeSkin(dir, "<image id=\"S\" file=\"strip.png\" sections=\"2\"/>");
    writeStrip(folder + "/strip.png", 10, 6, Red, Green);
    // "right" writes a 40 x 24 strip, exactly twice the 20 x 6 one. "wrong" writes 36 x 24, so the
    // width does not match.
    if (twice == "right") {
        writeStrip(folder + "/strip@2x.png", 20, 12, Blue, Yellow);
    } else if (twice == "wrong") {
        writeStrip(folder + "/strip@2x.png", 18, 12, Blue, Yellow);
    }
    RecordingBench bench(folder);
    bench.setScale(scale, scale);
    QCOMPARE(bench.load(), 0);
    auto *image =
        static_cast<tcGuiImage *>(bench.findObjectOfKind(tcString("S"), tcGuiKind::Image));
    QVERIFY(image);
    // Geometry is the 1x picture's, whichever picture is drawn.
    QCOMPARE(image->frameWidth(), 10);
    QCOMPARE(image->frameHeight(), 6);
    // No 2x picture is kept without a right-sized file, nor at a scale of 1 even when the file is
    // there.
    QCOMPARE(image->picture2x().isNull(), twice != "right" || scale <= 1.0);

    // The canvas is the frame in device pixels, e.g. 15 x 9 at scale 1.5. The painter's scale
    // makes the frame drawn at 0,0 in skin units cover all of it.
    QImage canvas(qRound(10 * scale), qRound(6 * scale), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.scale(scale, scale);
    image->drawFrame(painter, frame, 0, 0);
    painter.end();
    // Pixels one in from two opposite corners, e.g. (1,1) and (13,7) at scale 1.5. A frame drawn
    // too small, shifted or from the wrong frame shows black or the other colour there.
    for (const QPoint &at : {QPoint(1, 1), QPoint(canvas.width() - 2, canvas.height() - 2)}) {
        QCOMPARE(QString::number(canvas.pixel(at), 16), QString::number(colour, 16));
    }
}

// Loading reads the pictures' sizes only; a picture is decoded when first drawn, and only the one
// of the effective scale.
void tst_SkinImage2x::decodesOnlyWhatIsDrawn_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<uint>("colour");
    QTest::newRow("scale 1") << 1.0 << uint(Red);
    QTest::newRow("scale 2") << 2.0 << uint(Blue);
}

void tst_SkinImage2x::decodesOnlyWhatIsDrawn()
{
    QFETCH(double, scale);
    QFETCH(uint, colour);
    QTemporaryDir dir;
    const QString folder = writeSkin(dir, "<image id=\"S\" file=\"strip.png\" sections=\"2\"/>\n"
                                          "<image id=\"T\" file=\"other.png\" sections=\"2\"/>");
    writeStrip(folder + "/strip.png", 10, 6, Red, Green);
    writeStrip(folder + "/strip@2x.png", 20, 12, Blue, Yellow);
    writeStrip(folder + "/other.png", 8, 8, Green, Green);
    RecordingBench bench(folder);
    bench.setScale(scale, scale);
    QCOMPARE(bench.load(), 0);
    QCOMPARE(bench.pictures().decodedCount(), 0);
    // The budget counts them at load all the same.
    QVERIFY(bench.pictures().pixelsUsed() >= 20 * 6 + 16 * 8);
    auto *image =
        static_cast<tcGuiImage *>(bench.findObjectOfKind(tcString("S"), tcGuiKind::Image));
    QVERIFY(image);
    QCOMPARE(image->frameWidth(), 10);

    QImage canvas(qRound(10 * scale), qRound(6 * scale), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.scale(scale, scale);
    image->drawFrame(painter, 0, 0, 0);
    painter.end();
    QCOMPARE(QString::number(canvas.pixel(1, 1), 16), QString::number(colour, 16));
    QCOMPARE(bench.pictures().decodedCount(), 1);
}

// A picture whose header is whole but whose pixels are cut short loads with its size and is
// drawn as a missing picture; as the background it fails the load as a missing one does.
void tst_SkinImage2x::aPictureCutShortIsDrawnAsMissing()
{
    QTemporaryDir dir;
    const QString folder = writeSkin(dir, "<image id=\"S\" file=\"cut.png\"/>");
    // Varied pixels keep the compressed data large, so halving the file leaves the header whole
    // but cuts the pixels.
    QImage big(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            big.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
        }
    }
    QVERIFY(big.save(folder + "/whole.png"));
    QFile whole(folder + "/whole.png");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(folder + "/cut.png");
    QVERIFY(cut.open(QIODevice::WriteOnly));
    const QByteArray bytes = whole.readAll();
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    RecordingBench bench(folder);
    // The load still succeeds, and the 64-pixel width comes from the header alone.
    QCOMPARE(bench.load(), 0);
    auto *image =
        static_cast<tcGuiImage *>(bench.findObjectOfKind(tcString("S"), tcGuiKind::Image));
    QVERIFY(image);
    QCOMPARE(image->frameWidth(), 64);
    QVERIFY(!image->isDrawable());
    QImage canvas(64, 64, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    image->drawFrame(painter, 0, 0, 0);
    painter.end();
    // The missing mark: white with a red outline.
    QCOMPARE(canvas.pixel(10, 20), qRgb(0xFF, 0xFF, 0xFF));
    // Column 0 is the outline and column 10 lies inside it.
    QCOMPARE(canvas.pixel(0, 20), qRgb(0xE0, 0x00, 0x00));

    QTemporaryDir other;
    // The same cut file as BKGRND: the load still returns 0, but the background problem names the
    // file.
    const QString skin = writeSkin(other, "<image id=\"BKGRND\" file=\"cut.png\"/>");
    QVERIFY(QFile::copy(folder + "/cut.png", skin + "/cut.png"));
    RecordingBench withBackground(skin);
    QCOMPARE(withBackground.load(), 0);
    QVERIFY(withBackground.backgroundProblem().contains("cut.png"));
}

void tst_SkinImage2x::doubleSizeFileNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("twice");
    QTest::newRow("png") << "/s/knob.png"
                         << "/s/knob@2x.png";
    // Only the last suffix is split off, so "@2x" goes before ".png", not before ".big".
    QTest::newRow("two dots") << "/s/knob.big.png"
                              << "/s/knob.big@2x.png";
    // With no suffix, "@2x" is appended to the end.
    QTest::newRow("no suffix") << "/s/knob"
                               << "/s/knob@2x";
}

void tst_SkinImage2x::doubleSizeFileNames()
{
    QFETCH(QString, file);
    QFETCH(QString, twice);
    QCOMPARE(tcGuiImage::doubleSizeFile(file), twice);
}

QTEST_MAIN(tst_SkinImage2x)
#include "tst_skinImage2x.moc"
