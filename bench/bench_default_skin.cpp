// Timings of the skin that ships with the program ("default.skin" as the build packed it):
//   start-up:  a main window initialised with the default skin (folders, settings, unpacking
//              the pack, loading it, fitting the window) and shown, up to its first painted
//              frame; the best of several starts, each in fresh folders;
//   load:      the main window's skin load of the pack (what a start or the chooser does:
//              the pack's files made readable, the bench loaded, the window fitted), and
//              tcZR5Bench::load() of an unpacked copy alone, each against expat parsing its
//              "skin.xml" with no handlers (the file read from disk each time, as the loader
//              does);
//   paint:     one full repaint of the window at scale 1 and at scale 2.
//
//   bench_default_skin [path of default.skin]

#include "ZR5Widget.h"
#include "tcBenchTiming.h"
#include "tcLogMessage.h"
#include "tcSkinHost.h"
#include "tcSkinUnpacker.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <expat.h>

namespace {

class QuietBench : public tcZR5Bench
{
public:
    using tcZR5Bench::tcZR5Bench;
    void messageV(const char *, va_list) override {}
};

class FirstPaint : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};

void quietSink(int, int, const char *, va_list) {}

// A fresh program folder in dir holding the pack as its "default.skin", and the start options
// of a window that runs from it.
tcStartOptions programWithPack(const QTemporaryDir &dir, const QString &pack)
{
    const QString work = dir.filePath("work");
    QDir().mkpath(work + "/gp_skins");
    QFile::copy(pack, work + "/gp_skins/default.skin");
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work;
    options.documentsFolder = dir.filePath("Documents");
    return options;
}

// Milliseconds from creating the main window to the end of its first paint.
double startOnce(const QString &pack)
{
    QTemporaryDir dir;
    const tcStartOptions options = programWithPack(dir, pack);
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<ZR5Widget>();
    window->initialise(options);
    FirstPaint watcher;
    window->installEventFilter(&watcher);
    window->show();
    while (!watcher.seen) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (window->skinIsBuiltIn()) {
        std::fprintf(stderr, "bench_default_skin: the default skin did not load\n");
        std::exit(1);
    }
    window->close();
    return ms;
}

// Milliseconds of the window's own load of the pack "default.skin", the best of several after
// a first load.
double hostLoad(const QString &pack)
{
    QTemporaryDir dir;
    const tcStartOptions options = programWithPack(dir, pack);
    ZR5Widget window;
    window.initialise(options);
    tcSkinHost *host = window.skinHost();
    bool loaded = true;
    const double ns = bestNs(1, [&] {
        loaded = loaded && host->load(QStringLiteral("default.skin"), true, false) == 0;
    });
    if (!loaded) {
        std::fprintf(stderr, "bench_default_skin: the window did not load the pack\n");
        std::exit(1);
    }
    return ns / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tcSetLogSink(&quietSink);
    const QString pack =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(Q9_DEFAULT_SKIN_PACK);
    if (!QFileInfo::exists(pack)) {
        std::fprintf(stderr, "bench_default_skin: no %s\n", qPrintable(pack));
        return 1;
    }

    double startMs = 1e300;
    for (int run = 0; run < 5; ++run) {
        startMs = std::min(startMs, startOnce(pack));
    }

    QTemporaryDir dir;
    tcSkinUnpacker unpacker;
    const QString folder = unpacker.makeTemporaryFolder(dir.path());
    if (unpacker.unpack(pack, folder) != 0) {
        std::fprintf(stderr, "bench_default_skin: %s\n", qPrintable(unpacker.errorText()));
        return 1;
    }
    const QString xml = QDir(folder).filePath("skin.xml");
    const double expatNs = bestNs(20, [&]() {
        QFile file(xml);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_Parse(parser, data.constData(), int(data.size()), 1);
        XML_ParserFree(parser);
    });
    const double loadNs = bestNs(3, [&]() {
        QuietBench bench(folder);
        bench.load();
    });

    std::printf("default skin: %lld bytes of skin.xml\n", QFileInfo(xml).size());
    std::printf("start-up to first painted frame: %.1f ms (best of 5)\n", startMs);
    const double hostMs = hostLoad(pack);
    std::printf("skin load of the pack by the window: %.2f ms; expat parse: %.3f ms; ratio %.0f\n",
                hostMs, expatNs / 1e6, hostMs * 1e6 / expatNs);
    std::printf("  bench load of the unpacked skin: %.2f ms; ratio %.0f\n", loadNs / 1e6,
                loadNs / expatNs);
    for (double scale : {1.0, 2.0}) {
        QuietBench bench(folder);
        bench.setScale(scale, scale);
        bench.load();
        QImage canvas(bench.windowSize() * scale, QImage::Format_ARGB32_Premultiplied);
        bench.setPaintUngrouped(true);
        bench.showAllObjects();
        const double paintNs = bestNs(5, [&]() {
            QPainter painter(&canvas);
            bench.paint(painter, canvas.rect());
        });
        std::printf("full repaint at scale %.0f: %.2f ms\n", scale, paintNs / 1e6);
    }
    unpacker.removeTemporaryFolder();
    return 0;
}
