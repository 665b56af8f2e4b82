/*
 * Builds a test fixture that writes the test skin into a temporary folder, creates the live
 * settings, globals, ini store and quick-save store, and puts a bench on a host widget whose main
 * group is made by tcMakeMainGroup from those objects. load() must succeed before any helper is
 * used, since the helpers reach the bench and host through pointers that load() sets. The gesture
 * helpers aim at the centre of a named skin object and send their events to the host widget. Each
 * reported change is also kept in changes or globalChanges for the test to inspect.
 */
#pragma once

#include "tcControlGroupMain.h"
#include "tcGlobals.h"
#include "tcGuiMeter.h"
#include "tcIniStore.h"
#include "tcKWGuiWidget.h"
#include "tcLiveSettings.h"
#include "tcPanelSkinArt.h"
#include "tcQuickSaveStore.h"
#include "tcZR5Bench.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// The test panel skin on a host widget with the model objects the main window would give its
// front panel. Changes are routed as the main window routes them: every change that the screen
// shows (origins 2, 3 and 4) reaches the bench later, from the event loop.
class tcPanelRig
{
public:
    // One reported change: the setting or global identifier, its channel (0 for globals, as
    // onGlobal records it), and the origin passed by the reporter.
    struct Change
    {
        uint16_t id;
        uint16_t channel;
        uint8_t origin;
    };

    // The skin's text may be edited before it is loaded (for skins that lack an object).
    bool load(const std::function<void(QByteArray &)> &edit = {})
    {
        // A temporary folder that could not be created ends the load before anything is written.
        if (!dir.isValid()) {
            return false;
        }
        // The skin lands in "<temp>/gp_skins/panel"; an empty result means the copy or an image
        // save failed.
        const QString folder = tcPanelSkinArt::write(
            dir.filePath(QStringLiteral("gp_skins")),
            QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/panel/skin.xml"));
        if (folder.isEmpty()) {
            return false;
        }
        // The edit works in place: skin.xml is read whole, handed to the caller's function by
        // reference, then written back truncated, so the bench reads the edited text.
        if (edit) {
            QFile file(folder + QStringLiteral("/skin.xml"));
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            QByteArray text = file.readAll();
            file.close();
            edit(text);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) < 0) {
                return false;
            }
        }
        // The globals and live settings get this rig as their user pointer, so their reports come
        // back through onGlobal and onSetting. They exist before the factory below, which reads
        // them through these pointers whenever it runs.
        globals = std::make_unique<GLOBALS>(&tcPanelRig::onGlobal, this);
        live = std::make_unique<tcLiveSettings>(&tcPanelRig::onSetting, this);
        store = std::make_unique<tcIniStore>(dir.filePath(QStringLiteral("q9.ini")),
                                             tcIniStore::XmlMode);
        // The presets folder is created before the quick-save store is given it.
        QDir().mkpath(presetsFolder());
        quickSave = std::make_unique<tcQuickSaveStore>(presetsFolder());
        tcGuiMeter::set_max_chans(6);
        host = std::make_unique<tcKWGuiWidget>();
        // Ownership of the bench moves to the host at setBench; bench keeps only a raw pointer,
        // valid while host lives.
        auto owned = std::make_unique<tcZR5Bench>(folder);
        bench = owned.get();
        bench->attach(host.get());
        // The factory records the group it makes in group, so load() can tell that a main group
        // was made. The pending hook reads the rig's pending function at call time, so a test may
        // set it after loading; while it is empty nothing counts as pending.
        bench->setMainGroupFactory([this](tcZR5Bench &b) -> std::unique_ptr<tcBenchGroup> {
            tcPanelContext context;
            context.live = live.get();
            context.globals = globals.get();
            context.store = store.get();
            context.quickSave = quickSave.get();
            context.dialogParent = host.get();
            context.pending = [this](int channel, uint16_t id) {
                return pending && pending(channel, id);
            };
            auto made = tcMakeMainGroup(b, context);
            group = made.get();
            return made;
        });
        host->setBench(std::move(owned));
        if (bench->load() != 0) {
            return false;
        }
        // The window is sized to the skin and shown, and load() waits until it is exposed, so that
        // later mouse events reach a drawn panel.
        bench->fitHostWindow();
        host->show();
        return group != nullptr && QTest::qWaitForWindowExposed(host.get());
    }

    QString presetsFolder() const { return dir.filePath(QStringLiteral("presets")); }

    tcGuiObject *object(const char *name) const { return bench->findObject(std::string_view(name)); }
    // A missing name gives (-1, -1), a point outside the host, instead of a null dereference.
    QPoint centre(const char *name) const
    {
        const tcGuiObject *o = object(name);
        return o ? o->objectRect().center() : QPoint(-1, -1);
    }
    void click(const char *name) const
    {
        QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, centre(name));
    }
    void doubleClick(const char *name) const
    {
        QTest::mouseDClick(host.get(), Qt::LeftButton, Qt::NoModifier, centre(name));
    }
    // One wheel notch over the object: +1 or -1.
    void wheel(const char *name, int direction) const
    {
        // An angle delta of 120 is one standard wheel step; the event has no pixel delta and is
        // delivered at once with sendEvent.
        const QPoint at = centre(name);
        QWheelEvent event(QPointF(at), QPointF(host->mapToGlobal(at)), QPoint(),
                          QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host.get(), &event);
    }
    // Drags with the left button from one point by (dx, dy), in one pointer move.
    void drag(QPoint from, int dx, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // Example: drag(QPoint(100, 50), 0, -30) presses at (100, 50), sends one move to (100, 20)
        // with the left button held, then releases there.
        QTest::mousePress(host.get(), Qt::LeftButton, modifiers, from);
        const QPoint to = from + QPoint(dx, dy);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(host->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(host.get(), &move);
        QTest::mouseRelease(host.get(), Qt::LeftButton, modifiers, to);
        // Let the move throttle run out, so that the next gesture starts fresh.
        QTRY_VERIFY(!host->isMoveThrottled());
    }
    // The screen refreshes queued so far.
    void settle() const { QCoreApplication::processEvents(); }

    // A reference to the settings that live holds, so edits through it change the model itself.
    SETTINGS &channel(int c) const { return *live->settings(uint16_t(c)); }
    SETTINGS &viewed() const { return channel(live->viewed_channel()); }
    QByteArray caption(const char *name) const
    {
        const tcGuiObject *o = object(name);
        return o ? QByteArray(o->caption().text()) : QByteArray("<none>");
    }

    QTemporaryDir dir;
    std::unique_ptr<GLOBALS> globals;
    std::unique_ptr<tcLiveSettings> live;
    std::unique_ptr<tcIniStore> store;
    std::unique_ptr<tcQuickSaveStore> quickSave;
    std::unique_ptr<tcKWGuiWidget> host;
    // Both are null until load() gets far enough; the host owns the bench.
    tcZR5Bench *bench = nullptr;
    tcControlGroupMain *group = nullptr;
    // Every per-channel report in arrival order, including origins below 2 that never reach the
    // bench.
    std::vector<Change> changes;
    // What the front panel is told about edits not sent (none: nothing is pending).
    std::function<bool(int channel, uint16_t id)> pending;
    std::vector<Change> globalChanges;

private:
    // Only origins 2 and above are passed on, as a queued call on the host: the bench hears of the
    // change after the current handler returns and the event loop runs, as settle() lets it. The
    // bench pointer is checked when the call runs.
    static void onSetting(void *user, uint16_t id, uint16_t channel, uint8_t origin)
    {
        auto *rig = static_cast<tcPanelRig *>(user);
        rig->changes.push_back({id, channel, origin});
        if (origin >= 2) {
            QMetaObject::invokeMethod(
                rig->host.get(),
                [rig, id, channel] {
                    if (rig->bench) {
                        rig->bench->settingChanged(id, channel);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // Works as onSetting does, for global values, which carry no channel.
    static void onGlobal(void *user, uint16_t id, uint8_t origin)
    {
        auto *rig = static_cast<tcPanelRig *>(user);
        rig->globalChanges.push_back({id, 0, origin});
        if (origin >= 2) {
            QMetaObject::invokeMethod(
                rig->host.get(),
                [rig, id] {
                    if (rig->bench) {
                        rig->bench->globalChanged(id);
                    }
                },
                Qt::QueuedConnection);
        }
    }
};
