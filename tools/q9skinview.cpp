// Skin viewer: loads a skin folder into a bench, shows every object (not only those a control
// group would show) and either opens the window or saves a screenshot of it.
//
//   q9skinview <skin folder> [--scale x y] [--screenshot out.png]

#include "tcKWGuiWidget.h"
#include "tcLogMessage.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: q9skinview <skin folder> [--scale x y] [--screenshot out.png]\n");
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tcSetLogSink(&tcDebugOutputSink);

    const QStringList args = app.arguments();
    QString folder;
    QString screenshot;
    double scaleX = 1.0;
    double scaleY = 1.0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QLatin1String("--scale") && i + 2 < args.size()) {
            scaleX = args[++i].toDouble();
            scaleY = args[++i].toDouble();
        } else if (folder.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            folder = args[i];
        } else {
            return usage();
        }
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return usage();
    }

    tcKWGuiWidget window;
    auto bench = std::make_unique<tcZR5Bench>(folder);
    bench->attach(&window);
    bench->setScale(scaleX, scaleY);
    if (bench->load() != 0) {
        std::fprintf(stderr, "q9skinview: the skin in %s could not be loaded\n",
                     qPrintable(folder));
        return 1;
    }
    bench->fitHostWindow();
    bench->setPaintUngrouped(true);
    bench->showAllObjects();
    window.setBench(std::move(bench));
    window.setWindowTitle(QStringLiteral("q9skinview - %1").arg(folder));

    if (!screenshot.isEmpty()) {
        const QImage shot = window.grab().toImage();
        if (!shot.save(screenshot)) {
            std::fprintf(stderr, "q9skinview: cannot write %s\n", qPrintable(screenshot));
            return 1;
        }
        return 0;
    }
    window.centreOnScreen();
    window.show();
    return app.exec();
}
