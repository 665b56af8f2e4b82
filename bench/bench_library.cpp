// Opening the preset library: the time from building the dialog to its first painted frame
// (all three panes painted) with 80 used processor slots and a favorites tree of 1,000 preset
// files in 50 folders, against a baseline measured in the same run: an empty dialog with three
// tree widgets in the same splitters, to its first painted frame. Best of several runs each.
//
// Usage: bench_library [runs] [files per folder, default 20] [folders, default 50]   (offscreen
// unless QT_QPA_PLATFORM says otherwise). The favorites folder itself is the first folder, and
// its files are listed when the library opens: "bench_library 5 1000 1" against
// "bench_library 5 10000 1" shows that the time grows with the number of files, not with its
// square.

#include "CPresetsDlg.h"
#include "tcGlobals.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcPDlgArcBox.h"
#include "tcPDlgFavFilesBox.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPresetFile.h"
#include "tcPresetGrabber.h"
#include "tcPresetIndex.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcSafeFile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSet>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
int Folders = 50;
int FilesPerFolder = 20;

// Notes the first paint of each watched widget.
class PaintWatch : public QObject
{
public:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        m_waiting.insert(widget);
    }
    bool allPainted() const { return m_waiting.isEmpty(); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_waiting.remove(object);
        }
        return false;
    }

private:
    QSet<QObject *> m_waiting;
};

// Milliseconds from the start of build() to the first frame in which every pane has painted.
double timeToFirstFrame(const std::function<QWidget *(PaintWatch &)> &build)
{
    PaintWatch watch;
    QElapsedTimer clock;
    clock.start();
    QWidget *window = build(watch);
    window->show();
    while (!watch.allPainted()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    delete window;
    QCoreApplication::processEvents();
    return ms;
}

double best(int runs, const std::function<QWidget *(PaintWatch &)> &build)
{
    double result = 1e300;
    for (int run = 0; run < runs; ++run) {
        result = std::min(result, timeToFirstFrame(build));
    }
    return result;
}

void fillFavorites(const QString &favorites)
{
    const tcSafeFileBatch batch; // one flush to the disk at the end, not two per file
    SETTINGS settings;
    for (int folder = 0; folder < Folders; ++folder) {
        // The favorites folder itself is the first of the fifty.
        const QString path = folder == 0 ? favorites
                                         : QDir(favorites).filePath(QStringLiteral("Show %1").arg(
                                               folder, 2, 10, QLatin1Char('0')));
        QDir().mkpath(path);
        QStringList names;
        for (int file = 0; file < FilesPerFolder; ++file) {
            const QString name = QStringLiteral("Voice %1-%2").arg(folder).arg(file);
            PSET_SUMMARY summary;
            summary.set_name(name.toLatin1().constData());
            settings.set_pos(0x0100, uint32_t(file), 0);
            pset_write(QDir(path).filePath(name + QStringLiteral(".q9")), summary, settings);
            names.append(name + QStringLiteral(".q9"));
        }
        std::reverse(names.begin(), names.end()); // a kept order that is not the name order
        idx_write(path, names);
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (argc > 2) {
        FilesPerFolder = std::max(1, std::atoi(argv[2]));
    }
    if (argc > 3) {
        Folders = std::max(1, std::atoi(argv[3]));
    }

    QTemporaryDir dir;
    const QString presets = dir.filePath(QStringLiteral("presets"));
    const QString favorites = QDir(presets).filePath(QStringLiteral("favorites"));
    fillFavorites(favorites);
    tcIniStore store(dir.filePath(QStringLiteral("q9.ini")), tcIniStore::XmlMode);

    tcPresetTable table;
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        PSET_SUMMARY entry;
        entry.set_name(QStringLiteral("Preset %1").arg(slot + 1).toLatin1().constData());
        entry.used = 1;
        entry.lock = uint8_t(slot % 4 == 3 ? 1 : 0);
        table.store_entry(slot, entry);
    }
    tcPresetGrabber grabber;
    tcPresetPusher pusher;
    tcLiveSettings live;
    GLOBALS globals;
    tcPresetContext context;
    context.table = &table;
    context.grabber = &grabber;
    context.pusher = &pusher;
    context.live = &live;
    context.globals = &globals;
    context.store = &store;
    context.connected = [] { return true; };
    tcPresetTransfer transfer(context);
    tcLibraryContext library;
    library.transfer = &transfer;
    library.store = &store;
    library.data = dir.path();
    library.presets = presets;
    library.favorites = favorites;

    const auto baseline = [](PaintWatch &watch) -> QWidget * {
        auto *dialog = new QDialog;
        dialog->resize(450, 400);
        auto *layout = new QHBoxLayout(dialog);
        auto *hsplit = new QSplitter(Qt::Horizontal, dialog);
        layout->addWidget(hsplit);
        auto *vsplit = new QSplitter(Qt::Vertical, hsplit);
        QTreeWidget *trees[3] = {new QTreeWidget(hsplit), new QTreeWidget(vsplit),
                                 new QTreeWidget(vsplit)};
        hsplit->insertWidget(0, trees[0]);
        for (QTreeWidget *tree : trees) {
            watch.watch(tree->viewport());
        }
        return dialog;
    };
    const auto library80 = [&library](PaintWatch &watch) -> QWidget * {
        auto *dialog = new CPresetsDlg(true, nullptr, library);
        watch.watch(dialog->arcBox()->viewport());
        watch.watch(dialog->foldersBox()->viewport());
        watch.watch(dialog->filesBox()->viewport());
        return dialog;
    };

    // One of each first, so that both start from a warm file cache and loaded fonts.
    timeToFirstFrame(baseline);
    timeToFirstFrame(library80);
    const double base = best(runs, baseline);
    const double lib = best(runs, library80);
    std::printf("preset library to first painted frame, best of %d runs (%s)\n", runs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  baseline: empty dialog, three tree widgets      %8.2f ms\n", base);
    std::printf("  library: 80 used slots, %d files in %d folders  %8.2f ms\n",
                Folders * FilesPerFolder, Folders, lib);
    std::printf("  ratio library / baseline                        %8.2f\n", lib / base);
    return 0;
}
