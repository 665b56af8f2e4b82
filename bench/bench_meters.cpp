// Cost of the meters at their real rate: five meters of six bars fed new levels ten times a
// second for ten seconds (100 updates). One update is set_levels on the five meters followed by
// painting every area they asked to repaint, as the host widget would (panel background, then
// the meters' bars and lamps). The baseline, measured in the same run on the same canvas, is a
// bare drawImage of each bar's lit frame at its place: 30 images per update.
// It also checks that the response graph beside the meters keeps its cached image: a meter's
// repaint copies the graph's image at most, never redraws it.

#include "tcAPBench.h"
#include "tcBenchTiming.h"
#include "tcGuiApGraph.h"
#include "tcGuiImage.h"
#include "tcGuiMeter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Meters = 5;
constexpr int Bars = 6;
constexpr int Updates = 100; // 10 Hz for 10 s
constexpr int Width = 800;
constexpr int Height = 560;

class QuietBench : public tcAPBench
{
public:
    using tcAPBench::tcAPBench;
    void messageV(const char *, va_list) override {}
    void invalidate(const QRect &rect) override { requests.push_back(rect); }
    std::vector<QRect> requests;
};

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Six stacked frames of 8 x 200: lit and unlit level zones, lit and unlit for the 60 dB styles,
// reduction and no reduction.
QImage barStrip()
{
    QImage strip(8, 6 * 200, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int frame = 0; frame < 6; ++frame) {
        QLinearGradient zones(0, frame * 200, 0, frame * 200 + 200);
        const int dim = frame % 2 == 0 ? 255 : 70;
        zones.setColorAt(0.0, QColor(dim, 0, 0));
        zones.setColorAt(0.2, QColor(dim, dim, 0));
        zones.setColorAt(1.0, QColor(0, dim, frame >= 4 ? dim : 0));
        painter.fillRect(0, frame * 200, 8, 200, zones);
    }
    return strip;
}

struct Frame
{
    std::array<std::array<uint8_t, Bars>, Meters> levels;
    std::array<std::array<uint8_t, Bars>, Meters> peaks;
    std::array<std::array<uint8_t, Bars>, Meters> overloads;
};

// Levels that move like programme material: a random walk per bar, peaks that hold and fall.
std::vector<Frame> programme()
{
    QRandomGenerator random(9);
    std::vector<Frame> frames(Updates);
    std::array<std::array<int, Bars>, Meters> level{};
    std::array<std::array<int, Bars>, Meters> peak{};
    for (auto &row : level) {
        row.fill(180);
    }
    for (Frame &frame : frames) {
        for (int m = 0; m < Meters; ++m) {
            for (int b = 0; b < Bars; ++b) {
                int &l = level[size_t(m)][size_t(b)];
                l = std::clamp(l + random.bounded(-24, 25), 60, 255);
                int &p = peak[size_t(m)][size_t(b)];
                p = std::max(l, p - 2);
                frame.levels[size_t(m)][size_t(b)] = uint8_t(l);
                frame.peaks[size_t(m)][size_t(b)] = uint8_t(p);
                frame.overloads[size_t(m)][size_t(b)] = l > 250 ? 1 : 0;
            }
        }
    }
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    const QString folder = dir.path();
    QImage background(Width, Height, QImage::Format_RGB32);
    QPainter(&background).fillRect(background.rect(), QLinearGradient(0, 0, 0, Height));
    QImage lamp(8, 6 * 6, QImage::Format_RGB32);
    lamp.fill(Qt::darkRed);
    if (!save(background, folder + "/bkgrnd.png") || !save(barStrip(), folder + "/bar.png") ||
        !save(lamp, folder + "/lamp.png")) {
        return 1;
    }
    static const char *const styles[Meters] = {"VUFS40", "VUFS40", "GR30", "GR30", "GR30"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n"
                     "<image id=\"BKGRND\" file=\"bkgrnd.png\"/>\n"
                     "<image id=\"BAR\" file=\"bar.png\" sections=\"6\" direction=\"vert\"/>\n"
                     "<image id=\"LAMP\" file=\"lamp.png\" sections=\"6\" direction=\"vert\"/>\n"
                     "<ap_graph id=\"GRAPH\"><position x=\"20\" y=\"290\"/></ap_graph>\n";
    for (int m = 0; m < Meters; ++m) {
        xml += "<meter id=\"M" + QByteArray::number(m) + "\"><position x=\"" +
               QByteArray::number(40 + m * 150) + "\" y=\"20\"/><type style=\"" + styles[m] +
               "\" channels=\"6\" clip=\"1\"/><text x=\"-14\" y=\"0\" color=\"FFFFFF\"/>";
        for (int b = 0; b < Bars; ++b) {
            xml += "<barpos ch=\"" + QByteArray::number(b) + "\" x=\"" +
                   QByteArray::number(b * 12) + "\" y=\"0\" ovrx=\"" + QByteArray::number(b * 12) +
                   "\" ovry=\"204\"/>";
        }
        xml += "<bitmap bar=\"BAR\" ovr=\"LAMP\"/></meter>\n";
    }
    xml += "</skin>\n";
    QFile file(folder + "/skin.xml");
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
        return 1;
    }
    file.close();

    tcGuiMeter::set_max_chans(6);
    QWidget host;
    QuietBench bench(folder);
    bench.attach(&host);
    if (bench.load() != 0) {
        std::fprintf(stderr, "the generated skin did not load\n");
        return 1;
    }
    bench.setPaintUngrouped(true);
    bench.showAllObjects();
    // The panel background is painted by the bench under every area, not as an object of its
    // own (no control group shows it).
    bench.findObject(tcString("BKGRND"))->hide();
    std::array<tcGuiMeter *, Meters> meters{};
    for (int m = 0; m < Meters; ++m) {
        auto *object = bench.findObject(tcString(("M" + std::to_string(m)).c_str()));
        meters[size_t(m)] = static_cast<tcGuiMeter *>(object);
        object->setHostWidget(&host);
    }
    auto *graph = static_cast<tcGuiApGraph *>(bench.findObject(tcString("GRAPH")));
    const auto *bar = static_cast<const tcGuiImage *>(bench.findObject(tcString("BAR")));

    // Where the canvas lies in memory against the images copied into it changes the cost of
    // the row copies by half or more (the same bare drawing measured 13 us in one start of the
    // program and 23 us in the next). Every variant is therefore measured on the canvas at
    // several placements, each ratio is taken within one placement, and the median is reported.
    constexpr int Placements = 8;
    constexpr qsizetype Stride = qsizetype(Width) * 4;
    std::vector<uchar> memory(size_t(Stride * Height + Placements * 576 + 64));
    const auto aligned = (reinterpret_cast<uintptr_t>(memory.data()) + 63) & ~uintptr_t(63);
    QImage canvas;
    const std::vector<Frame> frames = programme();

    int next = 0;
    const auto update = [&] {
        const Frame &frame = frames[size_t(next)];
        next = (next + 1) % Updates;
        bench.requests.clear();
        for (int m = 0; m < Meters; ++m) {
            meters[size_t(m)]->set_levels(frame.levels[size_t(m)].data(),
                                          frame.peaks[size_t(m)].data(),
                                          frame.overloads[size_t(m)].data());
        }
        QPainter painter(&canvas);
        for (const QRect &rect : bench.requests) {
            bench.paint(painter, rect);
        }
    };
    const auto bare = [&] {
        QPainter painter(&canvas);
        for (int m = 0; m < Meters; ++m) {
            const tcGuiMeter *meter = meters[size_t(m)];
            const QRect lit = bar->frameSource(tcGuiMeter::framesOf(meter->style()).lit);
            for (int b = 0; b < Bars; ++b) {
                painter.drawImage(meter->barRect(b).topLeft(), bar->picture(), lit);
            }
        }
    };

    // The meters' own share: set_levels and the meters painting their bars into the areas they
    // asked for, without the panel background under them.
    const auto meterOnly = [&] {
        const Frame &frame = frames[size_t(next)];
        next = (next + 1) % Updates;
        QPainter painter(&canvas);
        for (int m = 0; m < Meters; ++m) {
            bench.requests.clear();
            meters[size_t(m)]->set_levels(frame.levels[size_t(m)].data(),
                                          frame.peaks[size_t(m)].data(),
                                          frame.overloads[size_t(m)].data());
            for (const QRect &rect : bench.requests) {
                painter.setClipRect(rect);
                meters[size_t(m)]->paint(painter);
            }
        }
    };
    const auto backgroundOnly = [&] {
        QPainter painter(&canvas);
        for (int m = 0; m < Meters; ++m) {
            const QRect area = meters[size_t(m)]->barRect(0) |
                               meters[size_t(m)]->barRect(Bars - 1) |
                               meters[size_t(m)]->lampRect(0);
            painter.drawImage(area.topLeft(), background, area);
        }
    };
    struct Figures
    {
        double bare, own, whole, background;
    };
    std::vector<Figures> placed;
    int redraws = 0;
    for (int placement = 0; placement < Placements; ++placement) {
        auto *first = memory.data() + (aligned - reinterpret_cast<uintptr_t>(memory.data())) +
                      size_t(placement) * 576;
        canvas = QImage(first, Width, Height, Stride, QImage::Format_RGB32);
        {
            QPainter painter(&canvas);
            bench.paint(painter, canvas.rect());
        }
        const int graphRedraws = graph->imageRedrawCount();
        // Rounds alternate between the variants, so that a burst of load on the machine does
        // not fall on one of them only; each figure is the best of all its runs.
        Figures best{1e300, 1e300, 1e300, 1e300};
        for (int round = 0; round < 3; ++round) {
            best.whole = std::min(best.whole, bestNs(Updates, update, 3));
            best.own = std::min(best.own, bestNs(Updates, meterOnly, 3));
            best.background = std::min(best.background, bestNs(Updates, backgroundOnly, 3));
            best.bare = std::min(best.bare, bestNs(Updates, bare, 3));
        }
        redraws += graph->imageRedrawCount() - graphRedraws;
        placed.push_back(best);
    }
    const auto median = [&placed](auto value) {
        std::vector<double> values;
        for (const Figures &f : placed) {
            values.push_back(value(f));
        }
        std::sort(values.begin(), values.end());
        return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    };
    const auto range = [&placed](auto value) {
        double low = 1e300;
        double high = 0;
        for (const Figures &f : placed) {
            low = std::min(low, value(f));
            high = std::max(high, value(f));
        }
        return std::pair{low, high};
    };
    const auto ownRatio = [](const Figures &f) { return f.own / f.bare; };
    const auto wholeRatio = [](const Figures &f) { return f.whole / f.bare; };
    const double ownMedian = median(ownRatio);
    const double wholeMedian = median(wholeRatio);
    const auto [ownLow, ownHigh] = range(ownRatio);
    const auto [wholeLow, wholeHigh] = range(wholeRatio);
    std::printf("meters: 5 x 6 bars, %d updates (10 Hz for 10 s), best of 9 runs at each of %d "
                "canvas placements; medians over the placements\n",
                Updates, Placements);
    std::printf("  bare drawImage of the 30 lit bars: %.1f us per update\n",
                median([](const Figures &f) { return f.bare; }) / 1000.0);
    std::printf("  meters (set_levels and painting their bars and lamps): %.1f us, ratio %.2f "
                "(%.2f to %.2f; limit 2.00)\n",
                median([](const Figures &f) { return f.own; }) / 1000.0, ownMedian, ownLow,
                ownHigh);
    std::printf("  whole repaint through the bench (panel background under the bars, then the "
                "meters): %.1f us, ratio %.2f (%.2f to %.2f)\n",
                median([](const Figures &f) { return f.whole; }) / 1000.0, wholeMedian, wholeLow,
                wholeHigh);
    std::printf("  the panel background under the bars alone: %.1f us\n",
                median([](const Figures &f) { return f.background; }) / 1000.0);
    std::printf("  ten seconds of meters through the bench: %.2f ms (%.3f %% of the time)\n",
                median([](const Figures &f) { return f.whole; }) * Updates / 1e6,
                median([](const Figures &f) { return f.whole; }) * Updates / 1e7);
    std::printf("  response graph image redrawn by meter updates: %d times\n", redraws);
    if (redraws != 0 || ownMedian > 2.0) {
        std::printf("FAIL\n");
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
