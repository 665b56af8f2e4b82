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

namespace {
constexpr uint32_t Channels = 4;

// A send of the marks of a channel, or of the globals, to the processor.
class SendEvent : public QEvent
{
public:
    explicit SendEvent(int channel) : QEvent(type()), channel(channel) {}
    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    const int channel;
};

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
    const auto q = Qt::QueuedConnection;
    connect(this, &tcChangeRouter::sig_settings_to_screen, this, &tcChangeRouter::showSettings, q);
    connect(this, &tcChangeRouter::sig_globals_to_screen, this, &tcChangeRouter::showGlobals, q);
}

tcChangeRouter::~tcChangeRouter() = default;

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
    if (origin == tcOrigin::Panel || origin == tcOrigin::PresetCopy) {
        m_settingsToProcessor->mark(channel, id);
        m_settingsToScreen->mark(channel, id);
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
        queueSend(Globals);
        m_globalsToScreen->mark(id);
        emit sig_globals_to_screen();
    } else if (origin == tcOrigin::Processor) {
        m_globalsToScreen->mark(id);
        emit sig_globals_to_screen();
    }
}

void tcChangeRouter::queueSend(int channel)
{
    const uint32_t bit = queuedBit(channel);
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

void tcChangeRouter::sendQueued()
{
    const uint32_t queued = m_sendsQueued.exchange(0);
    for (uint32_t channel = 0; channel < Channels; ++channel) {
        if (queued & (1u << channel)) {
            sendSettings(int(channel));
        }
    }
    if (queued & queuedBit(Globals)) {
        sendGlobals();
    }
}

void tcChangeRouter::sendSettings(int channel)
{
    if (m_hold.take && m_hold.take(channel)) {
        return;
    }
    tcApIface *iface = m_processor ? m_processor() : nullptr;
    if (!iface || channel < 0 || channel >= int(m_settingsToProcessor->record_count())) {
        return;
    }
    // What the send takes; a send that fails loses it unless the hold keeps it.
    std::vector<uint16_t> taken;
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        if (m_settingsToProcessor->is_marked(uint16_t(channel), id)) {
            taken.push_back(id);
        }
    }
    if (iface->send_channel_values(channel) != 0 && m_hold.lost) {
        m_hold.lost(channel, taken);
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
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        // Cleared before it is shown, so a change landing meanwhile marks it again.
        if (m_settingsToScreen->take_mark(uint16_t(channel), id) && screen) {
            screen->settingChanged(id, channel);
        }
    }
}

void tcChangeRouter::showGlobals()
{
    tcAPBench *screen = m_screen ? m_screen() : nullptr;
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        if (m_globalsToScreen->take_mark(id) && screen) {
            screen->globalChanged(id);
        }
    }
}

void tcChangeRouter::reportTo(tcChangeTracker *tracker)
{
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
