// Cost of turning a knob, as a ratio against a baseline measured in the same run:
//   one drag step: a pointer move routed to a captured knob (drag, new value, ring lights,
//                  repaint request, notification) and the painting of the requested area
//                  (background, knob frame, lit ring lights), against a bare drawImage of the
//                  same knob frame;
// and it checks that one step asks for the knob's own rectangle only, not the window.

#include "tcAPBench.h"
#include "tcBenchTiming.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Side of one square knob frame in pixels; the strip below is KnobFrames such squares side by
// side, matching sections="64" in the skin.
constexpr int KnobSize = 48;
constexpr int KnobFrames = 64;

class StepBench : public tcAPBench
{
public:
    using tcAPBench::tcAPBench;
    void messageV(const char *, va_list) override {}
    // Keeps the union of every rectangle asked for and the number of asks, so a step that requests
    // several areas shows up as a wider rectangle and a count above one.
    void invalidate(const QRect &rect) override
    {
        requested = requested.isNull() ? rect : requested.united(rect);
        ++requests;
    }
    QRect requested;
    int requests = 0;
};

int g_notifications = 0;
// Value-changed callback of the knob: it only counts calls, in g_notifications.
void counted(void *, int, int)
{
    ++g_notifications;
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the offscreen platform plugin is chosen and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gp_skins/bench"));
    QDir().mkpath(folder);

    QImage background(640, 480, QImage::Format_RGB32);
    QPainter(&background).fillRect(background.rect(), QLinearGradient(0, 0, 0, 480));
    QImage knobs(KnobSize * KnobFrames, KnobSize, QImage::Format_ARGB32);
    knobs.fill(Qt::transparent);
    {
        QPainter p(&knobs);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < KnobFrames; ++i) {
            p.setBrush(QColor::fromHsv(i * 5, 120, 160));
            p.drawEllipse(QRect(i * KnobSize + 4, 4, KnobSize - 8, KnobSize - 8));
        }
    }
    // 23 sections to match sections="23"; sections 0 and 1 stay transparent, and each later one
    // gets a yellow dot shifted one more pixel.
    QImage lights(KnobSize * 23, KnobSize, QImage::Format_ARGB32);
    lights.fill(Qt::transparent);
    {
        QPainter p(&lights);
        for (int i = 2; i < 23; ++i) {
            p.fillRect(i * KnobSize + 2 + i, 2, 3, 3, Qt::yellow);
        }
    }
    QFile skin(folder + QStringLiteral("/skin.xml"));
    // Any file that cannot be written ends the run with status 1; the short-circuit skips the
    // later saves.
    if (!save(background, folder + "/bkgrnd.png") || !save(knobs, folder + "/knob.png") ||
        !save(lights, folder + "/lights.png") || !skin.open(QIODevice::WriteOnly)) {
        return 1;
    }
    skin.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n"
               "<image id=\"BKGRND\" file=\"bkgrnd.png\"/>\n"
               "<image id=\"KS\" file=\"knob.png\" sections=\"64\"/>\n"
               "<image id=\"LS\" file=\"lights.png\" sections=\"23\"/>\n"
               "<knob id=\"K\" type=\"RING_BAR\"><position x=\"300\" y=\"200\"/>"
               "<bitmap kimage=\"KS\" limage=\"LS\"/></knob>\n</skin>\n");
    skin.close();

    StepBench bench(folder);
    if (bench.load() != 0) {
        std::fprintf(stderr, "the skin did not load\n");
        return 1;
    }
    bench.setPaintUngrouped(true);
    bench.showAllObjects();
    auto *knob = dynamic_cast<tcGuiKnob *>(bench.findObject(std::string_view("K")));
    if (!knob) {
        return 1;
    }
    knob->setValueChanged(counted);
    // Starts the value away from both ends of the 0..255 range passed to knobFrameOf below.
    knob->setValue(128);
    const QPoint centre(knob->x() + KnobSize / 2, knob->y() + KnobSize / 2);
    // The knob must capture the press; otherwise the moves below would not reach it and nothing
    // would be measured.
    if (bench.routePressLeft(centre.x(), centre.y()) != tcBench::PressTaken) {
        std::fprintf(stderr, "the knob did not take the press\n");
        return 1;
    }

    // One step: what it asks to repaint.
    bench.requested = QRect();
    bench.requests = 0;
    bench.routeMove(centre.x(), centre.y() - 1, 0);
    const QRect oneStep = bench.requested;
    const int oneStepRequests = bench.requests;
    // The union must equal the knob's repaintRect and be KnobSize square: a 48x48 rectangle at the
    // knob passes, while the whole 640x480 window fails.
    const bool onlyKnob = oneStep == knob->repaintRect() && oneStep.width() == KnobSize &&
                          oneStep.height() == KnobSize;

    QImage canvas(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // y starts one pixel above the centre, where the single step left it, so the timed steps go to
    // centre, centre-1, centre and so on, and each paint covers only what that move requested.
    int y = centre.y() - 1;
    int direction = 1;
    const int steps = 4000;
    g_notifications = 0;
    const double stepNs = bestNs(steps, [&] {
        // Up and down by one pixel in turn: every step changes the value.
        y += direction;
        direction = -direction;
        bench.requested = QRect();
        bench.routeMove(centre.x(), y, 0);
        bench.paint(painter, bench.requested);
    });
    const tcGuiImage *strip = knob->knobImage();
    // Baseline: the frame the knob shows for its current value, drawn at the knob's position with
    // no routing or lights.
    const QRect frame = strip->frameSource(knob->knobFrameOf(knob->value(), 0, 255, KnobFrames));
    const double drawNs = bestNs(
        steps, [&] { painter.drawImage(QPoint(knob->x(), knob->y()), strip->picture(), frame); });
    painter.end();
    // Releases the capture taken by the press.
    bench.routeReleaseLeft(centre.x(), y);

    std::printf(
        "one knob step repaint request: (%d,%d %dx%d) in %d request(s), knob (%d,%d %dx%d): "
        "%s\n",
        oneStep.x(), oneStep.y(), oneStep.width(), oneStep.height(), oneStepRequests, knob->x(),
        knob->y(), knob->width(), knob->height(), onlyKnob ? "only the knob" : "NOT only the knob");
    std::printf("drag step:     %8.2f us  drawImage of the frame %8.2f us  ratio %6.2f\n",
                stepNs / 1000, drawNs / 1000, stepNs / drawNs);
    std::printf("notifications: %d for %d steps of each run\n", g_notifications / 7, steps);
    // The exit status reflects only the repaint-area check, not the timings.
    return onlyKnob ? 0 : 1;
}
