/*
 * Routes each parameter change reported by the live settings and the globals. A change made on the
 * panel, or a settings change from a preset copy, is marked for both the processor and the screen.
 * A change from the processor is marked only for the screen. Sends are merged per channel by a
 * posted high-priority SendEvent and a bit in m_sendsQueued. Repaints go through queued signals to
 * showSettings and showGlobals. Between beginInput() and sendQueued(), changes on the router's
 * thread wait, so the send leaves before the repaint. The m_hold callbacks may take a send or hear
 * that it failed, and reportTo() feeds a change tracker.
 */
#include "tcChangeRouter.h"

#include "tcAPBench.h"
#include "tcApIface.h"
#include "tcChangeTracker.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettingsDirty.h"
#include "tcParamCatalogue.h"
#include "tcParamContainer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace {
// Bits 0 to 3 of the queued masks are channels and bit 4 (value 16) is Globals.
constexpr uint32_t Channels = 4;

// A send of the marks of a channel, or of the globals, to the processor.
class SendEvent : public QEvent
{
public:
    explicit SendEvent(int channel) : QEvent(type()), channel(channel) {}
    static QEvent::Type type()
    {
        // Registered once per process, on first use.
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    const int channel;
};

// The settings identifiers of a channel's marks, in catalogue order.
std::vector<uint16_t> idsOf(uint64_t marks)
{
    std::vector<uint16_t> ids;
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    // Stops once every mark is consumed. For example, marks 0b101 give the ids of catalogue
    // entries 0 and 2.
    for (int i = 0; marks != 0 && i < catalogue.count(); ++i) {
        if (marks & (uint64_t(1) << i)) {
            ids.push_back(catalogue.at(i).id);
            marks &= ~(uint64_t(1) << i);
        }
    }
    return ids;
}

// A channel outside 0 to 3 gives 0, which queueSend never merges.
uint32_t queuedBit(int channel)
{
    if (channel == tcChangeRouter::Globals) {
        return 1u << Channels;
    }
    return channel >= 0 && uint32_t(channel) < Channels ? 1u << channel : 0u;
}
} // namespace

tcChangeRouter::tcChangeRouter(QObject *parent)
    : QObject(parent), m_settingsToProcessor(std::make_unique<tcLiveSettingsDirty>(Channels)),
      m_settingsToScreen(std::make_unique<tcLiveSettingsDirty>(Channels)),
      m_globalsToProcessor(std::make_unique<tcGlobalsDirty>()),
      m_globalsToScreen(std::make_unique<tcGlobalsDirty>())
{
    // Queued, so several marks made in one pass are shown by one call: the first call takes every
    // mark and later calls find none.
    const auto q = Qt::QueuedConnection;
    connect(this, &tcChangeRouter::sig_settings_to_screen, this, &tcChangeRouter::showSettings, q);
    connect(this, &tcChangeRouter::sig_globals_to_screen, this, &tcChangeRouter::showGlobals, q);
}

tcChangeRouter::~tcChangeRouter() = default;

// router is the pointer given to tcLiveSettings and GLOBALS when tcAppObjects builds them.
void tcChangeRouter::onSettingsChanged(void *router, uint16_t id, uint16_t channel, uint8_t origin)
{
    static_cast<tcChangeRouter *>(router)->settingChanged(id, channel, origin);
}

void tcChangeRouter::onGlobalsChanged(void *router, uint16_t id, uint8_t origin)
{
    static_cast<tcChangeRouter *>(router)->globalChanged(id, origin);
}

void tcChangeRouter::settingChanged(uint16_t id, uint16_t channel, uint8_t origin)
{
    emit sig_setting_changed(id, channel, origin);
    // Any other origin only emits the signal above and marks nothing.
    if (origin == tcOrigin::Panel || origin == tcOrigin::PresetCopy) {
        m_settingsToProcessor->mark(channel, id);
        m_settingsToScreen->mark(channel, id);
        if (inputDeferring()) {
            // sendQueued() follows the input: it sends and then posts the repaint.
            m_sendsQueued.fetch_or(queuedBit(channel));
            m_screenDeferred |= queuedBit(channel);
            return;
        }
        queueSend(channel);
        emit sig_settings_to_screen(channel);
    } else if (origin == tcOrigin::Processor) {
        m_settingsToScreen->mark(channel, id);
        emit sig_settings_to_screen(channel);
    }
}

void tcChangeRouter::globalChanged(uint16_t id, uint8_t origin)
{
    emit sig_global_changed(id, origin);
    if (origin == tcOrigin::Panel) {
        m_globalsToProcessor->mark(id);
        m_globalsToScreen->mark(id);
        if (inputDeferring()) {
            m_sendsQueued.fetch_or(queuedBit(Globals));
            m_screenDeferred |= queuedBit(Globals);
            return;
        }
        queueSend(Globals);
        emit sig_globals_to_screen();
    } else if (origin == tcOrigin::Processor) {
        m_globalsToScreen->mark(id);
        emit sig_globals_to_screen();
    }
}

void tcChangeRouter::queueSend(int channel)
{
    const uint32_t bit = queuedBit(channel);
    // The event is posted only when the bit was clear before, so three changes to channel 1 in a
    // row post one event.
    if (bit == 0 || (m_sendsQueued.fetch_or(bit) & bit) == 0) {
        QCoreApplication::postEvent(this, new SendEvent(channel), Qt::HighEventPriority);
    }
}

bool tcChangeRouter::event(QEvent *event)
{
    if (event->type() != SendEvent::type()) {
        return QObject::event(event);
    }
    const int channel = static_cast<SendEvent *>(event)->channel;
    // Cleared before the marks are taken: a change marked from here on queues another send.
    const uint32_t bit = queuedBit(channel);
    // A clear bit means sendQueued() already took this send, so the stale event is consumed
    // without sending.
    if (bit != 0 && (m_sendsQueued.fetch_and(~bit) & bit) == 0) {
        return true; // sendQueued() has sent it
    }
    if (channel == Globals) {
        sendGlobals();
    } else {
        sendSettings(channel);
    }
    return true;
}

// m_inputLevel is -1 outside input. Changes made in a nested event loop, or from another thread,
// are sent at once.
bool tcChangeRouter::inputDeferring() const
{
    return m_inputLevel >= 0 && QThread::currentThread() == thread() &&
           thread()->loopLevel() == m_inputLevel;
}

void tcChangeRouter::beginInput()
{
    m_inputLevel = thread()->loopLevel();
    if (m_tracker) {
        m_tracker->deferDrain(true);
    }
}

void tcChangeRouter::sendQueued()
{
    // Also takes bits whose SendEvent is still pending, so those events later find their bit clear
    // and do nothing.
    const uint32_t queued = m_sendsQueued.exchange(0);
    for (uint32_t channel = 0; channel < Channels; ++channel) {
        if (queued & (1u << channel)) {
            sendSettings(int(channel));
        }
    }
    if (queued & queuedBit(Globals)) {
        sendGlobals();
    }
    // The frame is out; now what the input's changes call for besides.
    if (m_inputLevel < 0) {
        return;
    }
    m_inputLevel = -1;
    const uint32_t screen = std::exchange(m_screenDeferred, 0);
    for (uint32_t channel = 0; channel < Channels; ++channel) {
        if (screen & (1u << channel)) {
            emit sig_settings_to_screen(int(channel));
        }
    }
    if (screen & queuedBit(Globals)) {
        emit sig_globals_to_screen();
    }
    if (m_tracker) {
        m_tracker->deferDrain(false);
    }
}

void tcChangeRouter::sendSettings(int channel)
{
    // A hold that takes the send returns before anything is sent, and the marks are not read.
    if (m_hold.take && m_hold.take(channel)) {
        return;
    }
    tcApIface *iface = m_processor ? m_processor() : nullptr;
    if (!iface || channel < 0 || channel >= int(m_settingsToProcessor->record_count())) {
        return;
    }
    // What the send takes; a send that fails loses it unless the hold keeps it.
    const uint64_t marks = m_settingsToProcessor->marks(uint16_t(channel));
    if (iface->send_channel_values(channel) != 0 && m_hold.lost) {
        m_hold.lost(channel, idsOf(marks));
    }
}

void tcChangeRouter::sendGlobals()
{
    if (m_hold.take && m_hold.take(Globals)) {
        return;
    }
    tcApIface *iface = m_processor ? m_processor() : nullptr;
    if (!iface) {
        return;
    }
    // Collected before the send, for the same reason as the settings marks.
    std::vector<uint16_t> taken;
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        if (m_globalsToProcessor->is_marked(id)) {
            taken.push_back(id);
        }
    }
    if (iface->send_global_values(*m_globalsToProcessor) != 0 && m_hold.lost) {
        m_hold.lost(Globals, taken);
    }
}

void tcChangeRouter::showSettings(int channel)
{
    if (channel < 0 || channel >= int(m_settingsToScreen->record_count())) {
        return;
    }
    tcAPBench *screen = m_screen ? m_screen() : nullptr;
    // Cleared before they are shown, so a change landing meanwhile marks it again.
    const uint64_t marks = m_settingsToScreen->take_marks(uint16_t(channel));
    if (screen) {
        for (uint16_t id : idsOf(marks)) {
            screen->settingChanged(id, channel);
        }
    }
}

void tcChangeRouter::showGlobals()
{
    tcAPBench *screen = m_screen ? m_screen() : nullptr;
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        // take_mark runs first, so marks are cleared with or without a screen.
        if (m_globalsToScreen->take_mark(id) && screen) {
            screen->globalChanged(id);
        }
    }
}

void tcChangeRouter::reportTo(tcChangeTracker *tracker)
{
    // Kept so that beginInput() and sendQueued() can hold back and release the tracker's draining.
    m_tracker = tracker;
    // Direct, so the tracker handles each change in the emitting thread before the emit returns.
    const auto direct = Qt::DirectConnection;
    connect(
        this, &tcChangeRouter::sig_setting_changed, tracker,
        [tracker](int id, int channel, int origin) {
            tracker->settingChanged(uint16_t(id), uint16_t(channel), uint8_t(origin));
        },
        direct);
    connect(
        this, &tcChangeRouter::sig_global_changed, tracker,
        [tracker](int id, int origin) { tracker->globalChanged(uint16_t(id), uint8_t(origin)); },
        direct);
    connect(this, &tcChangeRouter::sig_login_accepted, tracker, &tcChangeTracker::loginAccepted,
            direct);
    connect(this, &tcChangeRouter::sig_values_begin, tracker, &tcChangeTracker::valuesBegin,
            direct);
    connect(this, &tcChangeRouter::sig_values_end, tracker, &tcChangeTracker::valuesEnd, direct);
}
