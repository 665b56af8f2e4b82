// Timings of the skin engine on generated skins of 2,000 and 20,000 objects with images, each as
// a ratio against a baseline measured in the same run on the same data:
//   load:           tcAPBench::load() (read, objects, images, captions) against expat parsing
//                   the same "skin.xml" with no handlers; also the reading alone (objects built
//                   from the file, before pictures are decoded and captions measured). Both
//                   sizes are loaded, so that the ratios show whether loading stays linear;
//   full repaint:   painting the whole window (background and every object) against a single
//                   drawImage of the background;
//   one knob:       repainting the area of one knob against the same single drawImage.
// It also checks that a knob's repaint request covers the knob and not the window.

#include "tcAPBench.h"
#include "tcBenchTiming.h"
#include "tcGuiObject.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expat.h>

namespace {

constexpr int Width = 1200;
constexpr int Height = 800;

class QuietBench : public tcAPBench
{
public:
    using tcAPBench::tcAPBench;
    void messageV(const char *, va_list) override {}
    void invalidate(const QRect &rect) override { lastRepaint = rect; }
    QRect lastRepaint;
};

void save(const QImage &image, const QString &path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

// Objects on a 1200 x 800 window: knobs, buttons, displays, labels with captions, frames with
// gradients and images, in containers of 100, placed by offset expressions, and a tab list per
// container.
QByteArray generateSkin(const QString &folder, int objectCount)
{
    QImage background(Width, Height, QImage::Format_RGB32);
    QPainter(&background).fillRect(background.rect(), QLinearGradient(0, 0, 0, Height));
    save(background, folder + "/bkgrnd.png");
    for (int i = 0; i < 20; ++i) {
        QImage strip(32 * 16, 32, QImage::Format_ARGB32);
        strip.fill(QColor::fromHsv(i * 17, 200, 200, 220));
        save(strip, folder + QStringLiteral("/strip%1.png").arg(i));
    }
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n"
                     "<image id=\"BKGRND\" file=\"bkgrnd.png\"/>\n"
                     "<color id=\"TEXT\" rgb=\"E0E0E0\"/>\n"
                     "<gradient id=\"STEEL\" stops=\"0.0,5A6470;0.5,2C323A;1.0,15181C\"/>\n"
                     "<font id=\"SMALL\" face=\"Lato\" size=\"12\"/>\n"
                     "<offset id=\"COL\" value=\"36\"/><offset id=\"ROW\" value=\"36\"/>\n";
    for (int i = 0; i < 20; ++i) {
        xml += "<image id=\"STRIP" + QByteArray::number(i) + "\" file=\"strip" +
               QByteArray::number(i) + ".png\" sections=\"16\"/>\n";
    }
    const int perPanel = 100;
    for (int n = 0; n < objectCount - 20; ++n) {
        if (n % perPanel == 0) {
            xml += n == 0 ? "" : "</container>\n";
            xml += "<container id=\"P" + QByteArray::number(n / perPanel) + "\">\n";
            xml += "<tablist id=\"TAB\"><object ref=\"O" + QByteArray::number(n) + "\"/></tablist>\n";
        }
        const int column = n % 33;
        const int row = n / 33 % 60;
        const QByteArray id = "O" + QByteArray::number(n);
        const QByteArray position = "<position x=\"COL + " + QByteArray::number(column * 36 - 36) +
                                    "\" y=\"ROW - 36 + " + QByteArray::number(row * 13) + "\"/>";
        const QByteArray strip = "STRIP" + QByteArray::number(n % 20);
        switch (n % 5) {
        case 0:
            xml += "<knob id=\"" + id + "\" type=\"RING_BAR\">" + position + "<bitmap kimage=\"" +
                   strip + "\"/><text value=\"K\" color=\"TEXT\"/></knob>\n";
            break;
        case 1:
            xml += "<label id=\"" + id + "\">" + position +
                   "<text value=\"Label\" color=\"TEXT\" font=\"SMALL\"/></label>\n";
            break;
        case 2:
            xml += "<frame id=\"" + id + "\" vgrad=\"STEEL\" radius=\"3\" border=\"1\">" +
                   "<position x=\"" + QByteArray::number(column * 36) + "\" y=\"" +
                   QByteArray::number(row * 13) + "\" w=\"34\" h=\"12\"/></frame>\n";
            break;
        case 3:
            xml += "<button id=\"" + id + "\">" + position + "<bitmap image=\"" + strip +
                   "\"/><text value=\"B\"/></button>\n";
            break;
        default:
            xml += "<frame id=\"" + id + "\" image=\"" + strip + "\"><position x=\"" +
                   QByteArray::number(column * 36) + "\" y=\"" + QByteArray::number(row * 13) +
                   "\" w=\"32\" h=\"12\"/></frame>\n";
            break;
        }
    }
    xml += "</container>\n</skin>\n";
    QFile file(folder + "/skin.xml");
    if (file.open(QIODevice::WriteOnly)) {
        file.write(xml);
    }
    return xml;
}

struct LoadTimes
{
    int objects = 0;
    qsizetype bytes = 0;
    double expatNs = 0;
    double readNs = 0;
    double loadNs = 0;
};

// Load against a bare expat parse of the same file (read from disk as the loader does).
LoadTimes timeLoad(const QString &folder, int objectCount)
{
    LoadTimes times;
    times.bytes = generateSkin(folder, objectCount).size();
    const int runs = objectCount > 5000 ? 3 : 7;
    times.expatNs = bestNs(
        3,
        [&]() {
            QFile file(folder + QStringLiteral("/skin.xml"));
            file.open(QIODevice::ReadOnly);
            const QByteArray data = file.readAll();
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_Parse(parser, data.constData(), int(data.size()), 1);
            XML_ParserFree(parser);
        },
        runs);
    // Reading alone: the skin vocabulary building the objects, without post-load (pictures and
    // caption measuring).
    times.readNs = bestNs(
        1,
        [&]() {
            QuietBench bench(folder);
            bench.parse(bench.path());
        },
        runs);
    times.loadNs = bestNs(
        1,
        [&]() {
            QuietBench bench(folder);
            bench.load();
            times.objects = int(bench.objects().size());
        },
        runs);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir large;
    const LoadTimes big = timeLoad(large.path(), 20000);
    QTemporaryDir dir;
    const LoadTimes small = timeLoad(dir.path(), 2000);

    QuietBench bench(dir.path());
    bench.load();
    bench.setPaintUngrouped(true);
    bench.showAllObjects();
    const tcGuiObject *background = bench.findObject(tcString("BKGRND"));
    tcGuiObject *knob = bench.findObject(tcString("P10::O1000"));
    if (!background || !knob) {
        std::fprintf(stderr, "the generated skin did not load\n");
        return 1;
    }

    QImage canvas(Width, Height, QImage::Format_ARGB32_Premultiplied);
    QImage picture(Width, Height, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&canvas);
    const double drawImageNs = bestNs(20, [&]() { painter.drawImage(0, 0, picture); });
    const double fullNs = bestNs(5, [&]() { bench.paint(painter, canvas.rect()); });
    const QRect knobArea = knob->repaintRect();
    const double knobNs = bestNs(200, [&]() { bench.paint(painter, knobArea); });
    painter.end();

    knob->repaint();
    const bool knobOnly = bench.lastRepaint == knobArea && bench.lastRepaint.width() < 100;

    for (const LoadTimes *times : {&small, &big}) {
        std::printf("skin: %d objects, %lld bytes of skin.xml, window %d x %d\n", times->objects,
                    static_cast<long long>(times->bytes), Width, Height);
        std::printf("load:          %10.0f us  expat alone %8.0f us  ratio %6.1f\n",
                    times->loadNs / 1000, times->expatNs / 1000, times->loadNs / times->expatNs);
        std::printf("  of which reading %7.0f us  expat alone %8.0f us  ratio %6.1f\n",
                    times->readNs / 1000, times->expatNs / 1000, times->readNs / times->expatNs);
    }
    std::printf("load ratio, 20,000 against 2,000 objects: %.2f (flat: 1)\n",
                (big.loadNs / big.expatNs) / (small.loadNs / small.expatNs));
    std::printf("paint, 2,000 objects:\n");
    std::printf("full repaint:  %10.0f us  drawImage   %8.0f us  ratio %6.2f\n", fullNs / 1000,
                drawImageNs / 1000, fullNs / drawImageNs);
    std::printf("one knob:      %10.1f us  drawImage   %8.0f us  ratio %6.3f\n", knobNs / 1000,
                drawImageNs / 1000, knobNs / drawImageNs);
    std::printf("knob repaint request: (%d,%d %dx%d), %s\n", bench.lastRepaint.x(),
                bench.lastRepaint.y(), bench.lastRepaint.width(), bench.lastRepaint.height(),
                knobOnly ? "the knob only" : "NOT the knob only");
    return knobOnly ? 0 : 1;
}
