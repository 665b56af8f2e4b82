// Feeds random and mutated skin files through the skin loader, then paints the loaded bench and
// routes a few pointer events through it. An input may carry an included file after a line
// "--8<--"; the skin can reference it as "part.xml" through an external entity.

#include "tcAPBench.h"
#include "tcGuiCheckBox.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiListbox.h"
#include "tcGuiNavKnombo.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiSlider.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Created in LLVMFuzzerInitialize and never deleted, so the folder and its pictures stay for every
// run of the process.
QTemporaryDir *g_root = nullptr;
// The skin folder "gp_skins/fuzz" inside that root; each run overwrites its skin.xml and part.xml.
QString g_skin;

// Messages are formatted (their format strings are part of what is tested) and dropped.
class QuietBench : public tcAPBench
{
public:
    using tcAPBench::tcAPBench;
    // vsnprintf cuts any longer message to 511 characters plus the NUL, so a format that expands
    // hugely still fits the buffer.
    void messageV(const char *format, va_list args) override
    {
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
    }
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// A file that cannot be opened is skipped silently, and the bench then meets whatever was there
// before.
void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
    }
}

// A good opaque strip, a half-transparent background, an empty file and a text file named as a
// picture. These give the loader both readable and unreadable images to meet.
void makePictures(const QString &folder)
{
    QImage strip(30, 10, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    strip.save(folder + "/a.png");
    QImage background(64, 48, QImage::Format_ARGB32);
    background.fill(QColor(20, 30, 40, 200));
    background.save(folder + "/bkgrnd.png");
    write(folder + "/empty.png", QByteArray());
    write(folder + "/text.png", "not a picture");
    // Two levels above the skin folder is the temporary root, so this makes a shared "skin_images"
    // folder beside "gp_skins".
    QDir().mkpath(folder + "/../../skin_images");
    strip.save(folder + "/../../skin_images/shared.png");
}

// The owner operations of the controls, with values taken from the input's length so that
// different inputs reach different ranges.
void driveControls(tcBench &bench, size_t size)
{
    // Sizes map to n from -20 to 279; for example, size 5 gives n = -15.
    const int n = int(size % 300) - 20;
    const std::vector<tcString> items{tcString("A"), tcString("B"), tcString("C")};
    for (const auto &object : bench.objects()) {
        tcGuiObject *o = object.get();
        switch (o->kind()) {
        case tcGuiKind::Knob:
        case tcGuiKind::NavKnob:
            // The lower bound n % 7 - 3 uses C++ remainder, which keeps the sign: n = -15 gives -1
            // - 3 = -4, so the range is (-4, -15).
            static_cast<tcGuiKnob *>(o)->setRange(n % 7 - 3, n);
            static_cast<tcGuiKnob *>(o)->setValue(n / 2);
            break;
        case tcGuiKind::NavKnombo:
            static_cast<tcGuiNavKnombo *>(o)->setItems(items);
            break;
        case tcGuiKind::Slider:
            static_cast<tcGuiSlider *>(o)->setRange(-n, n);
            static_cast<tcGuiSlider *>(o)->setValue(n / 3);
            break;
        case tcGuiKind::CheckBox:
            static_cast<tcGuiCheckBox *>(o)->setChecked((n & 1) != 0);
            break;
        case tcGuiKind::Lamp:
            static_cast<tcGuiLamp *>(o)->setState(n % 5);
            break;
        case tcGuiKind::Display:
            static_cast<tcGuiDisplay *>(o)->setCaption(tcString("-12.345 dB \xc2\xb5"));
            static_cast<tcGuiDisplay *>(o)->setState(n % 3);
            break;
        case tcGuiKind::Combo:
            static_cast<tcGuiCombo *>(o)->setItems(items);
            // The index n can lie far outside the three items, including negative values.
            static_cast<tcGuiCombo *>(o)->setIndex(n, true);
            break;
        case tcGuiKind::Listbox:
            static_cast<tcGuiListbox *>(o)->setItems(items);
            static_cast<tcGuiListbox *>(o)->select(n % 4, true, true);
            break;
        default:
            break;
        }
        // n % 3 - 1 is between -3 and 1. A second step after switching to coarse covers the other
        // stepping mode.
        o->navStep(n % 3 - 1);
        o->setCoarse(true);
        o->navStep(1);
        o->setMarked(true);
        o->setMarked(false);
    }
}

} // namespace

// Font configuration keeps caches for the life of the process; they are not leaks of ours.
extern "C" const char *__lsan_default_suppressions()
{
    // Each suppression is one "leak:<pattern>" line matched against the leaking library.
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Set before QGuiApplication is built, so painting works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    // Static, because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz_skin";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    g_root = new QTemporaryDir();
    g_skin = g_root->filePath(QStringLiteral("gp_skins/fuzz"));
    QDir().mkpath(g_skin);
    makePictures(g_skin);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The marker is 8 bytes long, so mid(cut + 8) starts right after its closing newline.
    const qsizetype cut = input.indexOf("\n--8<--\n");
    write(g_skin + "/skin.xml", cut < 0 ? input : input.left(cut));
    write(g_skin + "/part.xml", cut < 0 ? QByteArray("<knob id=\"P\"/>") : input.mid(cut + 8));

    QuietBench bench(g_skin);
    // A skin that fails to load stops the run here; only loaded benches are painted and driven.
    if (bench.load() != 0) {
        return 0;
    }
    bench.setPaintUngrouped(true);
    bench.showAllObjects();
    driveControls(bench, size);
    QImage canvas(160, 120, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&canvas);
        bench.paint(painter, canvas.rect());
        // The second paint uses an unequal scale and a clip rectangle that is not at the origin.
        bench.setScale(1.5, 0.75);
        bench.paint(painter, QRect(10, 10, 50, 40));
    }
    // A press, drags with a tick between them, releases, then right button, wheel, double-click
    // and key step, all over the same small area.
    bench.routePressLeft(20, 20);
    bench.routeMove(40, 30, 1);
    bench.tick();
    bench.routeMove(10, 5, 3);
    bench.routeReleaseLeft(40, 30);
    bench.routeMove(21, 19, 0);
    bench.routePressRight(5, 5);
    bench.routeReleaseRight(5, 5);
    bench.routeWheel(20, 20, 1, 2);
    bench.routeDoubleClick(20, 20);
    bench.routeKeyStep(20, 20, -1, 1);
    // Thirty ticks let anything started by the events above run on.
    for (int tick = 0; tick < 30; ++tick) {
        bench.tick();
    }
    // Images are drawn directly as well: frame 1 unscaled, and frame 0 squeezed into 7 by 9
    // pixels.
    for (const auto &object : bench.objects()) {
        if (object->kind() == tcGuiKind::Image) {
            const auto *image = static_cast<const tcGuiImage *>(object.get());
            QPainter painter(&canvas);
            image->drawFrame(painter, 1, 0, 0);
            image->drawFrameScaled(painter, 0, QRect(0, 0, 7, 9));
        }
    }
    return 0;
}
