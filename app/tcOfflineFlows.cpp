/*
 * Builds the held-edits store and the snapshot work from one shared context, then installs itself
 * as the router's hold. From then on, each edit the router cannot send goes through take(), and
 * each send cut short goes through lost(). Changes the processor reports are passed to the held
 * edits on the link's own thread, and login and disconnection are forwarded to them. Any change in
 * the held edits or in the snapshot shown comes back through showNote, which rewrites the status
 * texts and refreshes the front panel. The hold is cleared on destruction and in shutDown, and
 * shutDown drops the snapshot work before the held edits.
 */
#include "tcOfflineFlows.h"

#include "tcChangeRouter.h"
#include "tcConnectionLifecycle.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcParamCatalogue.h"
#include "tcParamContainer.h"
#include "tcSnapshot.h"
#include "tcStatusTexts.h"

#include <QDir>
#include <QMessageBox>

tcOfflineFlows::tcOfflineFlows(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    tcChangeRouter *router = m_context.router;
    tcConnectionLifecycle *connection = m_context.connection;
    // Passed as a function rather than a value, so each store reads the link's state at the moment
    // it asks.
    const auto connected = [connection] { return connection->isOnLine(); };

    tcOfflineEditsContext edits;
    edits.live = m_context.live;
    edits.globals = m_context.globals;
    edits.settingsDirty = router->settingsToProcessor();
    edits.globalsDirty = router->globalsToProcessor();
    edits.dialogParent = m_context.window;
    edits.folder = QDir(m_context.dataFolder).filePath(QStringLiteral("pending"));
    edits.connected = connected;
    m_edits = std::make_unique<tcOfflineEdits>(std::move(edits));

    tcSnapshotContext snapshots;
    snapshots.transfer = m_context.transfer;
    snapshots.live = m_context.live;
    snapshots.globals = m_context.globals;
    snapshots.window = m_context.window;
    snapshots.folder = QDir(m_context.dataFolder).filePath(QStringLiteral("snapshots"));
    snapshots.connected = connected;
    // The device lambdas ask m_context.device() on each call, so they follow a change of the
    // selected processor; without one, the name and the address are empty.
    snapshots.device = [this] {
        const tcDeviceInfo *device = m_context.device();
        return device ? device->name() : QString();
    };
    snapshots.address = [this] {
        const tcDeviceInfo *device = m_context.device();
        return device ? device->ipAddress() : QString();
    };
    // Example: major 2, minor 1, build 7 and an empty text1 give "2.1.7 ", and trimmed() removes
    // the trailing space to leave "2.1.7".
    snapshots.firmware = [connection] {
        const tcVersionRecord version = connection->versionRecord();
        return QStringLiteral("%1.%2.%3 %4")
            .arg(version.major)
            .arg(version.minor)
            .arg(version.build)
            .arg(QString::fromLatin1(version.text1))
            .trimmed();
    };
    // Without a selected processor a channel gets a default label counted from one: channel 0 is
    // "Mic 1".
    snapshots.label = [this](int channel) {
        const tcDeviceInfo *device = m_context.device();
        return device ? device->label(channel) : QStringLiteral("Mic %1").arg(channel + 1);
    };
    snapshots.goOffLine = m_context.goOffLine;
    snapshots.shownChanged = [this](const QString &) { showNote(); };
    m_snapshots = std::make_unique<tcSnapshotWork>(std::move(snapshots));

    // From here on the router calls take() for each edit it would send and lost() for a send cut
    // short; the destructor and shutDown clear this again, so the router keeps no call into this
    // object.
    router->setHold(
        {[this](int channel) { return take(channel); },
         [this](int channel, const std::vector<uint16_t> &ids) { lost(channel, ids); }});
    // The question waits until the processor's values have stopped coming after the login.
    // Direct: noted on the link's thread as each value lands.
    tcOfflineEdits *held = m_edits.get();
    connect(
        router, &tcChangeRouter::sig_setting_changed, held,
        [held](int, int, int origin) {
            // Only values that come from the processor are noted; edits of other origins do not
            // count.
            if (origin == tcOrigin::Processor) {
                held->noteProcessorValue();
            }
        },
        Qt::DirectConnection);
    connect(
        router, &tcChangeRouter::sig_global_changed, held,
        [held](int, int origin) {
            if (origin == tcOrigin::Processor) {
                held->noteProcessorValue();
            }
        },
        Qt::DirectConnection);
    // Login and disconnection go straight to the held edits.
    connect(connection, &tcConnectionLifecycle::sig_logged_in, held,
            &tcOfflineEdits::connectionAccepted);
    connect(connection, &tcConnectionLifecycle::sig_disconnected, held,
            &tcOfflineEdits::connectionLost);
    connect(held, &tcOfflineEdits::sig_pending_changed, this, &tcOfflineFlows::showNote);
    connect(held, &tcOfflineEdits::sig_save_failed, this, [this](const QString &why) {
        // The path shown is the held edits' own file, written with the platform's separators.
        QMessageBox::warning(m_context.window, QStringLiteral("Changes not sent"),
                             QStringLiteral("The changes not sent to the processor could not be "
                                            "kept in \"%1\".\n%2\n\nThey are lost if the "
                                            "program ends before they are sent.")
                                 .arg(QDir::toNativeSeparators(m_edits->filePath()), why));
    });
}

tcOfflineFlows::~tcOfflineFlows()
{
    // The router is followed by a QPointer: if the router was destroyed first, this reads null and
    // no hold is cleared on it.
    if (m_context.router) {
        m_context.router->setHold({});
    }
}

bool tcOfflineFlows::isPending(int channel, uint16_t id) const
{
    // A snapshot shown is not the unit: its values are not the ones held for the unit.
    if (m_snapshots && m_snapshots->isShown()) {
        return false;
    }
    // After shutDown there are no held edits, so nothing is pending.
    return m_edits && m_edits->isPending(channel, id);
}

void tcOfflineFlows::followDevice()
{
    const tcDeviceInfo *device = m_context.device();
    const QString name = device ? device->name() : QString();
    // Only a real change of name reaches setDevice; with no processor the name is empty, so going
    // from a processor to none also counts as a change.
    if (m_edits && name != m_edits->device()) {
        m_edits->setDevice(name);
    }
}

void tcOfflineFlows::onLineChosen(bool on)
{
    if (on && m_snapshots) {
        m_snapshots->leave(); // the panel shows the unit again
    }
    // The device is read again on every choice, on or off.
    followDevice();
}

void tcOfflineFlows::shutDown()
{
    // The hold is cleared first so that the router cannot call take() or lost(), which use m_edits
    // without a check, while the edits are being reset below.
    if (m_context.router) {
        m_context.router->setHold({});
    }
    m_snapshots.reset();
    if (m_edits) {
        // holdAll() keeps the marks never sent, for the next start, before the edits are
        // destroyed.
        m_edits->holdAll();
        m_edits.reset(); // nothing of the model is touched after this
    }
}

bool tcOfflineFlows::take(int channel)
{
    if (m_snapshots && m_snapshots->isShown()) {
        // An edit on the snapshot shown changes the snapshot; nothing is sent or held.
        bool any = false;
        if (channel == tcChangeRouter::Globals) {
            const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
            for (int i = 0; i < catalogue.count(); ++i) {
                // take_mark is called before || any is read, so every id's mark is consumed even
                // after the first hit; the other order would stop at the first mark found.
                any = m_context.router->globalsToProcessor()->take_mark(catalogue.at(i).id) || any;
            }
        } else {
            const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
            tcLiveSettingsDirty *dirty = m_context.router->settingsToProcessor();
            for (int i = 0; i < catalogue.count(); ++i) {
                // The same order as for the globals: each of the channel's marks is consumed.
                any = dirty->take_mark(uint16_t(channel), catalogue.at(i).id) || any;
            }
        }
        if (any) {
            // The snapshot is noted as edited only when at least one mark was actually taken.
            m_snapshots->noteEdit();
        }
        // True tells the router that the marks were taken, so nothing reaches the processor.
        return true;
    }
    // Off line, or before the user has answered after a reconnection, an edit is held with its
    // value; a bare mark would be overwritten by the processor's values when the link returns.
    if (!m_edits->holding()) {
        // Not holding: the edits are told which channel's marks are going out, and false leaves
        // the marks for the router to send.
        m_edits->sendingMarks(channel);
        return false;
    }
    // The router's Globals value selects the globals; any other value is a channel index.
    if (channel == tcChangeRouter::Globals) {
        m_edits->holdGlobals();
    } else {
        m_edits->holdChannel(channel);
    }
    return true;
}

void tcOfflineFlows::lost(int channel, const std::vector<uint16_t> &ids)
{
    // The link went during the send: what was taken for it is held, with what is still marked.
    m_edits->hold(channel, ids);
    if (channel == tcChangeRouter::Globals) {
        // After hold() has kept the ids taken for the send, the marks still set for the same
        // channel or for the globals are held as well.
        m_edits->holdGlobals();
    } else {
        m_edits->holdChannel(channel);
    }
}

void tcOfflineFlows::showNote()
{
    // The status "instead" text names the snapshot while one is shown and is cleared otherwise;
    // the note gives countText for one or more held edits and is empty for none.
    const bool shown = m_snapshots && m_snapshots->isShown();
    m_context.texts->setStatusInstead(
        shown ? QStringLiteral("Snapshot: %1").arg(m_snapshots->currentName()) : QString());
    const int count = m_edits ? m_edits->count() : 0;
    m_context.texts->setStatusNote(count > 0 ? tcPendingEdits::countText(count) : QString());
    // The preset display is refreshed first, then every front-panel control so that pending marks
    // and snapshot values show; without a loaded skin, front() gives null and only the texts
    // change.
    showSnapshotPreset();
    if (tcControlGroupMain *front = m_context.front()) {
        front->refresh_all();
    }
}

void tcOfflineFlows::showSnapshotPreset()
{
    const tcSnapshot *snapshot = m_snapshots && m_snapshots->isShown() ? m_snapshots->current()
                                                                      : nullptr;
    // With no snapshot shown, or no live settings to say which channel is viewed, the override is
    // cleared and the processor's preset name shows again.
    if (!snapshot || !m_context.live) {
        m_context.texts->setPresetInstead(QString());
        return;
    }
    const int channel = m_context.live->viewed_channel();
    // The viewed channel indexes the snapshot only inside 0 to ChannelCount-1; outside that range,
    // or for a channel with no preset name, noText() is shown instead.
    const QByteArray name = channel >= 0 && channel < tcSnapshot::ChannelCount
                                ? snapshot->channels[size_t(channel)].preset
                                : QByteArray();
    m_context.texts->setPresetInstead(name.isEmpty() ? tcStatusTexts::noText()
                                                     : QString::fromLatin1(name));
}
