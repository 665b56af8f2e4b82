// Skin viewer: loads a skin folder into a bench, shows every object (not only those a control
// group would show) and either opens the window or saves a screenshot of it. With --values the
// controls are given sample contents: value controls at that share of their range (0 to 1),
// switches on above one half, lists filled. The animation tick runs every 100 ms.
//
//   q9skinview <skin folder> [--scale x y] [--values share] [--screenshot out.png]

#include "tcGuiCheckBox.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiListbox.h"
#include "tcGuiNavKnombo.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcGuiSlider.h"
#include "tcKWGuiWidget.h"
#include "tcLogMessage.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Prints the command line and returns 2, the exit code for bad arguments or a folder that is not a
// directory; a skin that fails to load or a screenshot that cannot be written returns 1 instead.
int usage()
{
    std::fprintf(stderr, "usage: q9skinview <skin folder> [--scale x y] [--values share] "
                         "[--screenshot out.png]\n");
    return 2;
}

// Cycles through the twelve names, so a count of 14 gives Flat to Wide and then Flat and Voice
// again, and a count of 0 gives an empty list.
std::vector<tcString> sampleItems(int count)
{
    static const char *const names[] = {"Flat", "Voice", "Warm",  "Bright", "Radio", "Phone",
                                        "Deep", "Air",   "Crisp", "Soft",   "Punch", "Wide"};
    std::vector<tcString> items;
    for (int i = 0; i < count; ++i) {
        items.emplace_back(names[i % int(std::size(names))]);
    }
    return items;
}

// Sample contents for every control of the skin.
void fillControls(tcBench &bench, double share)
{
    // Strictly above one half, so a share of exactly 0.5 leaves switches off, lamps dark and lists
    // on their first item.
    const bool on = share > 0.5;
    // Rounds to the nearest step of the range: with share 0.5 on 0 to 7 it gives 0 + int(3.5 +
    // 0.5) = 4; share 0 gives the minimum and share 1 the maximum.
    const auto within = [share](int minimum, int maximum) {
        return minimum + int((maximum - minimum) * share + 0.5);
    };
    for (const auto &object : bench.objects()) {
        switch (object->kind()) {
        case tcGuiKind::Knob:
        case tcGuiKind::NavKnob: {
            // The cast relies on kind() naming the object's class; Knob and NavKnob are both
            // handled as a tcGuiKnob.
            auto *knob = static_cast<tcGuiKnob *>(object.get());
            knob->setValue(within(knob->minimum(), knob->maximum()));
            break;
        }
        case tcGuiKind::NavKnombo: {
            auto *knombo = static_cast<tcGuiNavKnombo *>(object.get());
            knombo->setItems(sampleItems(8));
            // The index range 0 to 7 matches the eight items set just above, so any share picks an
            // existing item.
            knombo->setIndex(within(0, 7), false);
            break;
        }
        case tcGuiKind::Slider: {
            auto *slider = static_cast<tcGuiSlider *>(object.get());
            slider->setValue(within(slider->minimum(), slider->maximum()));
            break;
        }
        case tcGuiKind::CheckBox:
            static_cast<tcGuiCheckBox *>(object.get())->setChecked(on);
            break;
        case tcGuiKind::Lamp:
            static_cast<tcGuiLamp *>(object.get())->setState(on ? 1 : 0);
            break;
        case tcGuiKind::Display: {
            auto *display = static_cast<tcGuiDisplay *>(object.get());
            display->setCaption(on ? tcString("Voice over, studio 2") : tcString("-12.5"));
            // Above one half, displays of six characters or fewer show the Error state; longer
            // displays, and every display at one half or below, stay Normal.
            display->setState(on && display->characterCount() <= 6 ? tcGuiDisplay::Error
                                                                   : tcGuiDisplay::Normal);
            break;
        }
        case tcGuiKind::Combo: {
            auto *combo = static_cast<tcGuiCombo *>(object.get());
            combo->setItems(sampleItems(10));
            combo->setIndex(within(0, 9), false);
            break;
        }
        case tcGuiKind::Listbox: {
            auto *list = static_cast<tcGuiListbox *>(object.get());
            list->setItems(sampleItems(6));
            list->select(on ? 2 : 0, true, false);
            break;
        }
        case tcGuiKind::RadioGroup: {
            auto *group = static_cast<tcGuiRadioGroup *>(object.get());
            // The second item is selected only above one half and only when the group has more
            // than one item; otherwise the group keeps its selection.
            if (on && group->items().size() > 1) {
                group->setSelected(group->items()[1]);
            }
            break;
        }
        default:
            break;
        }
    }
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
    // A negative share means --values was not given, and fillControls then never runs; a given
    // value is clamped to 0 to 1.
    double share = -1.0;
    for (int i = 1; i < args.size(); ++i) {
        // An option missing its value falls through to the folder test, fails it because it starts
        // with "--" and ends in usage; so does a second folder argument.
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QLatin1String("--values") && i + 1 < args.size()) {
            share = std::clamp(args[++i].toDouble(), 0.0, 1.0);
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
    // A non-zero result from load() is a failure; the tool then exits with 1 before the window is
    // shown or grabbed.
    if (bench->load() != 0) {
        std::fprintf(stderr, "q9skinview: the skin in %s could not be loaded\n",
                     qPrintable(folder));
        return 1;
    }
    // Fitting, showing every object and the sample values all happen before the bench is moved
    // into the window; after the move only window.bench() reaches it.
    bench->fitHostWindow();
    bench->setPaintUngrouped(true);
    bench->showAllObjects();
    if (share >= 0.0) {
        fillControls(*bench, share);
    }
    window.setBench(std::move(bench));
    window.setWindowTitle(QStringLiteral("q9skinview - %1").arg(folder));

    // The screenshot is grabbed without showing the window or running the event loop, so no
    // animation tick has run when the image is taken.
    if (!screenshot.isEmpty()) {
        const QImage shot = window.grab().toImage();
        if (!shot.save(screenshot)) {
            std::fprintf(stderr, "q9skinview: cannot write %s\n", qPrintable(screenshot));
            return 1;
        }
        return 0;
    }
    // The animation tick of the skin objects: auto-repeat, marquee, time-outs.
    QTimer animation;
    QObject::connect(&animation, &QTimer::timeout, &window, [&window] {
        // The tick is skipped while the window holds no bench.
        if (window.bench()) {
            window.bench()->tick();
        }
    });
    animation.start(100);
    window.centreOnScreen();
    window.show();
    return app.exec();
}
