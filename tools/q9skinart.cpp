// Draws the pictures of the default skin: knob and ring-light strips, switches, buttons, tabs,
// the limiter lamp, the meter bars and the background. Every picture is written twice, at its
// own size as "name.png" and at twice its size as "name@2x.png", from the same drawing code, so
// both are sharp. The knob cap and the mark in the top bar are SVG files of the art folder.
//
//   q9skinart <art folder> <output folder>
//
// Colours and sizes are the constants below; change one and rebuild.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// QImageWriter's PNG quality 80 is zlib level 1: measured on the default skin's art it decodes
// in a fraction of the time of the default level and of the smallest files (level 9).
constexpr int FastDecodingQuality = 80;

// The palette of the skin (the skin.xml colours repeat the ones that objects draw themselves).
const QColor WindowTop(0x15, 0x1A, 0x20);
const QColor WindowBottom(0x0C, 0x0F, 0x12);
const QColor BarLine(0x24, 0x2B, 0x33);
const QColor Outline(0x38, 0x42, 0x4C);
const QColor OutlineHover(0x56, 0x63, 0x70);
const QColor Surface(0x23, 0x2A, 0x31);
const QColor SurfaceHover(0x2B, 0x33, 0x3C);
const QColor SurfaceDown(0x18, 0x1D, 0x22);
const QColor Thumb(0x7D, 0x8B, 0x98);
const QColor Accent(0x3C, 0xC8, 0xDC);
const QColor AccentDim(0x17, 0x4F, 0x58);
const QColor RingUnlit(0x2C, 0x34, 0x3D);
const QColor Alarm(0xE5, 0x48, 0x4D);
const QColor AlarmOff(0x3A, 0x24, 0x26);
const QColor MeterGreen(0x3D, 0xD6, 0x8C);
const QColor MeterYellow(0xE8, 0xC5, 0x47);
const QColor MeterRed(0xE5, 0x48, 0x4D);
const QColor MeterReduction(0x3C, 0xC8, 0xDC);

// Sizes in skin pixels.
constexpr int WindowWidth = 1320;
constexpr int WindowHeight = 768;
constexpr int TopBarHeight = 56;
constexpr int KnobSize = 48;
constexpr int BigKnobSize = 64;
constexpr int KnobFrames = 128;
constexpr int RingLights = 21;
constexpr double RingSweep = 270.0; // degrees from the lowest to the highest position
constexpr int MeterBarWidth = 14;
constexpr int MeterBarLength = 456;

QString g_artFolder;

using DrawFrame = std::function<void(QPainter &, int frame, const QRectF &cell)>;

struct Picture
{
    const char *name;
    int frameWidth;
    int frameHeight;
    int frames;
    DrawFrame draw;
};

// Angle in degrees, clockwise from straight up, of position t (0 .. 1) on the knob's sweep.
double sweepAngle(double t)
{
    return -RingSweep / 2 + RingSweep * t;
}

QPointF onCircle(const QPointF &centre, double radius, double degreesFromUp)
{
    const double a = degreesFromUp * M_PI / 180.0;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

void renderSvg(QPainter &p, const char *file, const QRectF &target, double turn = 0.0)
{
    QSvgRenderer svg(QDir(g_artFolder).filePath(QLatin1String(file)));
    if (!svg.isValid()) {
        std::fprintf(stderr, "q9skinart: cannot read %s\n", file);
        std::exit(2);
    }
    p.save();
    p.translate(target.center());
    p.rotate(turn);
    p.translate(-target.width() / 2, -target.height() / 2);
    svg.render(&p, QRectF(0, 0, target.width(), target.height()));
    p.restore();
}

// A knob: the unlit ring lights round the cap, and the cap turned to the frame's position.
DrawFrame knob(int size)
{
    return [size](QPainter &p, int frame, const QRectF &cell) {
        const QPointF c = cell.center();
        const double ring = size / 2.0 - 3.5;
        p.setPen(Qt::NoPen);
        p.setBrush(RingUnlit);
        for (int i = 0; i < RingLights; ++i) {
            p.drawEllipse(onCircle(c, ring, sweepAngle(i / double(RingLights - 1))), 1.7, 1.7);
        }
        const double cap = size * 0.62;
        renderSvg(p, "knob_cap.svg", QRectF(c.x() - cap / 2, c.y() - cap / 2, cap, cap),
                  sweepAngle(frame / double(KnobFrames - 1)));
    };
}

// Ring lights: frame i + 2 holds light i lit; frames 0 and 1 stay empty.
DrawFrame ringLights(int size)
{
    return [size](QPainter &p, int frame, const QRectF &cell) {
        const int light = frame - 2;
        if (light < 0 || light >= RingLights) {
            return;
        }
        const QPointF c = cell.center();
        const QPointF at =
            onCircle(c, size / 2.0 - 3.5, sweepAngle(light / double(RingLights - 1)));
        QRadialGradient glow(at, 4.5);
        QColor halo = Accent;
        halo.setAlpha(110);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(at, 4.5, 4.5);
        p.setBrush(Accent);
        p.drawEllipse(at, 2.0, 2.0);
    };
}

// Check box strip: unchecked normal, pointer over, down; then the same checked.
void toggle(QPainter &p, int frame, const QRectF &cell)
{
    const bool on = frame >= 3;
    const int state = frame % 3;
    const QRectF track = cell.adjusted(1, 2, -1, -2);
    const double r = track.height() / 2;
    QColor fill = on ? AccentDim : Surface;
    if (state == 2) {
        fill = fill.darker(130);
    }
    p.setPen(QPen(on ? Accent : (state == 1 ? OutlineHover : Outline), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const double d = track.height() - 4;
    const QPointF knobAt(on ? track.right() - 2 - d / 2 : track.left() + 2 + d / 2,
                         track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Accent : (state == 1 ? OutlineHover.lighter(130) : Thumb));
    p.drawEllipse(knobAt, d / 2, d / 2);
}

// Push button strip: normal, pointer over, down.
void button(QPainter &p, int frame, const QRectF &cell)
{
    const QRectF body = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    const QColor base = frame == 1 ? SurfaceHover : frame == 2 ? SurfaceDown : Surface;
    g.setColorAt(0, base.lighter(frame == 2 ? 100 : 112));
    g.setColorAt(1, base);
    p.setPen(QPen(frame == 1 ? OutlineHover : Outline, 1));
    p.setBrush(g);
    p.drawRoundedRect(body, 4, 4);
}

// Channel tab strip: normal, pointer over, down; then the same selected.
void tab(QPainter &p, int frame, const QRectF &cell)
{
    const bool selected = frame >= 3;
    const int state = frame % 3;
    const QRectF body = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = selected ? AccentDim : (state == 1 ? SurfaceHover : Surface);
    if (state == 2) {
        fill = fill.darker(130);
    }
    p.setPen(QPen(selected ? Accent : (state == 1 ? OutlineHover : Outline), 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, 4, 4);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(body.left() + 6, body.bottom() - 3, body.width() - 12, 2), 1, 1);
    }
}

// Limiter lamp: off, on (an alarm, so red).
void lamp(QPainter &p, int frame, const QRectF &cell)
{
    const QPointF c = cell.center();
    const bool on = frame == 1;
    if (on) {
        QRadialGradient glow(c, cell.width() / 2);
        QColor halo = Alarm;
        halo.setAlpha(120);
        glow.setColorAt(0.4, halo);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, cell.width() / 2, cell.height() / 2);
    }
    p.setPen(QPen(on ? Alarm.lighter(130) : Outline, 1));
    p.setBrush(on ? Alarm : AlarmOff);
    p.drawEllipse(c, cell.width() / 2 - 3, cell.height() / 2 - 3);
}

// Meter bar strip of six frames: 0 lit and 1 unlit for the 30 and 40 dB scales, 2 lit and 3
// unlit for the 60 dB scales, 4 reduction and 5 no reduction for the gain-reduction scales.
// Level bars are red near the top, yellow below and green for the rest of the scale.
void meterBar(QPainter &p, int frame, const QRectF &cell)
{
    const QRectF bar = cell.adjusted(1, 0, -1, 0);
    const double len = bar.height();
    if (frame >= 4) {
        const QColor c = frame == 4 ? MeterReduction : MeterReduction.darker(520);
        p.fillRect(bar, c);
        return;
    }
    // Zone edges as fractions of the bar from the top: 6 and 18 dB below full scale on the
    // 60 dB scales, 6 and 12 dB on the 30 dB scales.
    const double red = frame < 2 ? 0.2 : 0.1;
    const double yellow = frame < 2 ? 0.4 : 0.3;
    const bool lit = frame == 0 || frame == 2;
    const auto shade = [lit](const QColor &c) { return lit ? c : c.darker(480); };
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width(), len * red), shade(MeterRed));
    p.fillRect(QRectF(bar.left(), bar.top() + len * red, bar.width(), len * (yellow - red)),
               shade(MeterYellow));
    p.fillRect(QRectF(bar.left(), bar.top() + len * yellow, bar.width(), len * (1 - yellow)),
               shade(MeterGreen));
}

// The window's background: a quiet vertical gradient and the top bar with the mark.
void background(QPainter &p, int, const QRectF &cell)
{
    QLinearGradient g(cell.topLeft(), cell.bottomLeft());
    g.setColorAt(0, WindowTop);
    g.setColorAt(1, WindowBottom);
    p.fillRect(cell, g);
    p.fillRect(QRectF(0, 0, cell.width(), TopBarHeight), WindowTop.lighter(108));
    p.fillRect(QRectF(0, TopBarHeight - 1, cell.width(), 1), BarLine);
    renderSvg(p, "logo.svg", QRectF(12, 12, 64, 32));
}

const std::vector<Picture> &pictures()
{
    static const std::vector<Picture> list{
        {"bkgrnd", WindowWidth, WindowHeight, 1, background},
        {"knob", KnobSize, KnobSize, KnobFrames, knob(KnobSize)},
        {"knob_ring", KnobSize, KnobSize, RingLights + 2, ringLights(KnobSize)},
        {"knob_big", BigKnobSize, BigKnobSize, KnobFrames, knob(BigKnobSize)},
        {"knob_big_ring", BigKnobSize, BigKnobSize, RingLights + 2, ringLights(BigKnobSize)},
        {"toggle", 36, 20, 6, toggle},
        {"button", 72, 24, 3, button},
        {"button_small", 24, 24, 3, button},
        {"button_quick", 48, 24, 3, button},
        {"tab", 72, 24, 6, tab},
        {"lamp", 20, 20, 2, lamp},
        {"meter_bar", MeterBarWidth, MeterBarLength, 6, meterBar},
    };
    return list;
}

// Frames lie side by side.
bool render(const Picture &picture, int scale, const QString &file)
{
    QImage image(picture.frameWidth * picture.frames * scale, picture.frameHeight * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    for (int frame = 0; frame < picture.frames; ++frame) {
        const QRectF cell(frame * picture.frameWidth, 0, picture.frameWidth, picture.frameHeight);
        p.save();
        p.setClipRect(cell);
        picture.draw(p, frame, cell);
        p.restore();
    }
    p.end();
    // Art without a transparent pixel is stored without alpha, and every picture at the zlib
    // level that decodes fastest while staying small: for the full-window background the
    // default level took several times as long to decode for a file a third the size.
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && opaque; ++x) {
            opaque = qAlpha(line[x]) == 255;
        }
    }
    if (opaque) {
        image.convertTo(QImage::Format_RGB32);
    }
    return image.save(file, "PNG", FastDecodingQuality);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts of the mark need a GUI application; it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: q9skinart <art folder> <output folder>\n");
        return 1;
    }
    g_artFolder = args[1];
    const QDir out(args[2]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "q9skinart: cannot make %s\n", qPrintable(out.path()));
        return 2;
    }
    for (const Picture &picture : pictures()) {
        for (int scale : {1, 2}) {
            const QString name = QString::fromLatin1(picture.name) +
                                 (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
            if (!render(picture, scale, out.filePath(name))) {
                std::fprintf(stderr, "q9skinart: cannot write %s\n",
                             qPrintable(out.filePath(name)));
                return 3;
            }
        }
    }
    return 0;
}
