#include "tcOfflineEdits.h"

#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcParamCatalogue.h"
#include "tcParamValue.h"
#include "tcSettings.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace {
constexpr int SettlePollMs = 100;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The login password is never held: it would be kept on disk in the clear, and it is changed
// through its own dialog, which sends it at once or not at all.
bool holdable(uint16_t id)
{
    return id != tcParamId::RemotePw;
}
} // namespace

tcOfflineEdits::tcOfflineEdits(tcOfflineEditsContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    m_settle = new QTimer(this);
    m_settle->setInterval(SettlePollMs);
    connect(m_settle, &QTimer::timeout, this, &tcOfflineEdits::settleTick);
}

tcOfflineEdits::~tcOfflineEdits() = default;

QString tcOfflineEdits::filePath() const
{
    if (m_device.isEmpty() || m_context.folder.isEmpty()) {
        return QString();
    }
    return QDir(m_context.folder).filePath(m_device + QStringLiteral(".json"));
}

void tcOfflineEdits::setDevice(const QString &name)
{
    // Marks not sent yet belong to the processor being left.
    holdAll();
    m_device = name;
    m_error.clear();
    const QString path = filePath();
    if (path.isEmpty() || m_pending.load(path, &m_error) != 0) {
        m_pending.clear();
    }
    showHeld();
    emit sig_pending_changed(count());
}

tcParamContainer *tcOfflineEdits::container(int channel) const
{
    if (channel == tcPendingEdits::Globals) {
        return m_context.globals;
    }
    return m_context.live ? m_context.live->settings(uint16_t(channel)) : nullptr;
}

void tcOfflineEdits::showHeld()
{
    for (const tcPendingEdits::Edit &edit : m_pending.edits()) {
        if (tcParamContainer *target = container(edit.channel)) {
            // Silent: shown on the next refresh of the panel, neither marked nor sent.
            param_value_apply(*target, PARAM_VALUE{edit.id, edit.value}, tcOrigin::Silent);
        }
    }
}

void tcOfflineEdits::holdChannel(int channel)
{
    tcLiveSettingsDirty *dirty = m_context.settingsDirty;
    const tcParamContainer *source = container(channel);
    if (!dirty || !source || channel < 0 || uint32_t(channel) >= dirty->record_count()) {
        return;
    }
    bool any = false;
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (int i = 0; i < catalogue.count(); ++i) {
        const uint16_t id = catalogue.at(i).id;
        if (dirty->take_mark(uint16_t(channel), id)) {
            any = m_pending.set_from(channel, *source, id) || any;
        }
    }
    if (any) {
        changed();
    }
}

void tcOfflineEdits::holdGlobals()
{
    tcGlobalsDirty *dirty = m_context.globalsDirty;
    if (!dirty || !m_context.globals) {
        return;
    }
    bool any = false;
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (int i = 0; i < catalogue.count(); ++i) {
        const uint16_t id = catalogue.at(i).id;
        if (dirty->take_mark(id) && holdable(id)) {
            any = m_pending.set_from(tcPendingEdits::Globals, *m_context.globals, id) || any;
        }
    }
    if (any) {
        changed();
    }
}

void tcOfflineEdits::holdAll()
{
    for (int c = 0; c < tcPendingEdits::ChannelCount; ++c) {
        holdChannel(c);
    }
    holdGlobals();
}

void tcOfflineEdits::hold(int channel, const std::vector<uint16_t> &ids)
{
    const tcParamContainer *source = container(channel);
    if (!source) {
        return;
    }
    bool any = false;
    for (uint16_t id : ids) {
        if (holdable(id)) {
            any = m_pending.set_from(channel, *source, id) || any;
        }
    }
    if (any) {
        changed();
    }
}

void tcOfflineEdits::sendingMarks(int channel)
{
    if (m_pending.isEmpty()) {
        return;
    }
    bool any = false;
    if (channel == tcPendingEdits::Globals) {
        const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
        for (int i = 0; m_context.globalsDirty && i < catalogue.count(); ++i) {
            const uint16_t id = catalogue.at(i).id;
            if (m_context.globalsDirty->is_marked(id)) {
                any = m_pending.remove(channel, id) || any;
            }
        }
    } else if (m_context.settingsDirty && channel >= 0 &&
               uint32_t(channel) < m_context.settingsDirty->record_count()) {
        const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
        for (int i = 0; i < catalogue.count(); ++i) {
            const uint16_t id = catalogue.at(i).id;
            if (m_context.settingsDirty->is_marked(uint16_t(channel), id)) {
                any = m_pending.remove(channel, id) || any;
            }
        }
    }
    if (any) {
        changed();
    }
}

void tcOfflineEdits::changed()
{
    save();
    emit sig_pending_changed(count());
}

void tcOfflineEdits::save()
{
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    QString reason;
    if (m_pending.save(path, m_device, &reason) != 0) {
        const bool first = m_error.isEmpty();
        m_error = reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason;
        // Told once per run of failures, not at every knob step.
        if (first) {
            emit sig_save_failed(m_error);
        }
        return;
    }
    m_error.clear();
}

void tcOfflineEdits::setSettleTimes(int quietMs, int longestMs)
{
    m_quietMs = quietMs;
    m_longestMs = longestMs;
}

void tcOfflineEdits::connectionAccepted()
{
    if (m_pending.isEmpty() || m_asking) {
        return;
    }
    m_syncing = true;
    m_syncStartMs = nowMs();
    m_lastValueMs.store(m_syncStartMs);
    m_settle->start();
}

void tcOfflineEdits::connectionLost()
{
    m_settle->stop();
    // Marks left by a send that never happened join the held edits.
    holdAll();
    if (!m_asking) {
        m_syncing = false;
    }
}

void tcOfflineEdits::noteProcessorValue()
{
    m_lastValueMs.store(nowMs());
}

void tcOfflineEdits::settleTick()
{
    const qint64 now = nowMs();
    const bool quiet = now - m_lastValueMs.load() >= m_quietMs;
    if (!quiet && now - m_syncStartMs < m_longestMs) {
        return;
    }
    m_settle->stop();
    ask();
}

void tcOfflineEdits::askPhantomPower(std::vector<tcDifference> &chosen) const
{
    // Phantom power set off line may go out long after: the microphone on the input may not be
    // the one it was set for. It is asked about again as the switch asks; refused, it is not
    // sent and the processor keeps its own.
    QStringList on;
    QStringList off;
    const auto isPhantom = [](const tcDifference &d) {
        return d.channel == tcDifference::Globals && d.id >= tcParamId::PhantomPowerA &&
               d.id < tcParamId::PhantomPowerA + 4;
    };
    for (const tcDifference &d : chosen) {
        if (isPhantom(d)) {
            (d.left != 0 ? on : off) << tcDifferenceText::channel(d.channel, d.id);
        }
    }
    if (!tcAskPhantomPower(m_context.dialogParent, on, off)) {
        std::erase_if(chosen, isPhantom);
    }
}

tcSyncChoice tcOfflineEdits::ask()
{
    m_settle->stop();
    if (m_asking) {
        return tcSyncChoice::Postpone;
    }
    const std::vector<tcDifference> differences =
        m_context.live && m_context.globals
            ? tcPendingDifferences(m_pending, *m_context.live, *m_context.globals)
            : std::vector<tcDifference>();
    if (differences.empty()) {
        // The processor already holds every value edited here: nothing to ask.
        m_syncing = false;
        m_pending.clear();
        changed();
        return tcSyncChoice::KeepProcessor;
    }
    m_syncing = true;
    m_asking = true;
    std::vector<tcDifference> chosen;
    const tcSyncChoice choice = tcAskSync(m_context.dialogParent, m_device, differences, chosen);
    if (choice != tcSyncChoice::Postpone && m_context.connected && m_context.connected()) {
        askPhantomPower(chosen);
    }
    m_asking = false;
    const bool stillConnected = m_context.connected && m_context.connected();
    m_syncing = false;
    if (choice == tcSyncChoice::Postpone || !stillConnected) {
        // The link went while the question was open (or it was closed unanswered): everything
        // stays held and the next connection asks again. Marks made meanwhile join them.
        holdAll();
        emit sig_pending_changed(count());
        return tcSyncChoice::Postpone;
    }
    m_pending.clear();
    changed();
    // The chosen panel values go out as edits do: marked and sent through the usual routing.
    for (const tcDifference &d : chosen) {
        if (tcParamContainer *target = container(d.channel)) {
            param_value_apply(*target, PARAM_VALUE{d.id, d.left}, tcOrigin::Panel);
        }
    }
    return choice;
}
