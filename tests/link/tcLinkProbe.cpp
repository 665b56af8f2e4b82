/*
 * Stands in for the main window in link tests. It owns the model objects that model() hands to a
 * tcApIface, and it takes socket bytes and state codes through the static callbacks that
 * callbacks() registers with this probe as context. Every target report is recorded as a text
 * event under one mutex. The current interface pointer is atomic, so worker callbacks can load it
 * while open() and close_iface() replace it. Sends that follow a report or an edit (login, meter
 * request, panel values) are posted with queued invokeMethod, so they run on the probe's own
 * thread rather than the reporting thread.
 */
#include "tcLinkProbe.h"

#include <QMetaObject>

void tcRecordingMeters::offer_block(const uint8_t *block)
{
    // Blocks that fail meter_block_valid are not stored, so count() and last() only ever see
    // accepted blocks.
    if (!meter_block_valid(block)) {
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // Copies exactly BlockSize bytes into a string of its own, so the stored block does not depend
    // on the caller's buffer after the call returns.
    m_blocks.emplace_back(reinterpret_cast<const char *>(block), size_t(BlockSize));
}

int tcRecordingMeters::count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return int(m_blocks.size());
}

QByteArray tcRecordingMeters::last() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Gives an empty QByteArray when nothing has been stored; otherwise a copy of the newest
    // block, made while the lock is held.
    return m_blocks.empty() ? QByteArray()
                            : QByteArray(m_blocks.back().data(), qsizetype(m_blocks.back().size()));
}

// live and globals get this probe as the user pointer of their change callbacks, which
// on_settings_change and on_globals_change cast back.
tcLinkProbe::tcLinkProbe(QObject *parent)
    : QObject(parent), live(std::make_unique<tcLiveSettings>(&on_settings_change, this)),
      globals(std::make_unique<GLOBALS>(&on_globals_change, this))
{}

tcLinkProbe::~tcLinkProbe()
{
    // Goes through close_iface so the current pointer is cleared before the interface is deleted,
    // as on any other close.
    close_iface();
}

tcQTcpCallbacks tcLinkProbe::callbacks()
{
    tcQTcpCallbacks callbacks;
    callbacks.context = this;
    callbacks.data = &on_data;
    callbacks.state = &on_state;
    return callbacks;
}

// The model holds raw pointers to this probe's members, so an interface built from it must not
// outlive the probe.
tcApIfaceModel tcLinkProbe::model()
{
    tcApIfaceModel model;
    model.live = live.get();
    model.globals = globals.get();
    model.settingsDirty = &settingsDirty;
    model.globalsDirty = &globalsDirty;
    model.presets = &presets;
    model.grabber = &grabber;
    model.pusher = &pusher;
    model.meters = &meters;
    model.target = this;
    return model;
}

tcApIface *tcLinkProbe::open(uint16_t port, const char *address)
{
    // An earlier interface is torn down first, so at most one interface is owned and current at a
    // time.
    close_iface();
    m_owned =
        std::make_unique<tcApIface>(address, port, callbacks(), model(), tcLinkStart::Deferred);
    // Published before start(): on_data and on_state only act on this pointer, and with a deferred
    // start nothing arrives before it is set.
    m_iface.store(m_owned.get());
    m_owned->start();
    return m_owned.get();
}

bool tcLinkProbe::send_marker()
{
    tcApIface *current = iface();
    // Only a send result of 0 counts as success; with no current interface nothing is sent and the
    // result is false.
    return current && current->send_meter_request(0xA5) == 0;
}

void tcLinkProbe::close_iface()
{
    // The pointer is cleared before reset(), so a callback running during deletion loads null
    // instead of an interface being destroyed.
    m_iface.store(nullptr);
    m_owned.reset();
}

void tcLinkProbe::on_data(void *context, const uint8_t *bytes, int count)
{
    auto *self = static_cast<tcLinkProbe *>(context);
    // Bytes that arrive while no interface is current are dropped.
    if (tcApIface *iface = self->m_iface.load()) {
        iface->feed(bytes, count);
    }
}

void tcLinkProbe::on_state(void *context, int code)
{
    auto *self = static_cast<tcLinkProbe *>(context);
    tcApIface *iface = self->m_iface.load();
    // Every state code other than Connecting resets the receive state, so bytes of a frame cut by
    // a lost connection are not joined to the next connection's bytes.
    if (iface && code != tcQTcpCode::Connecting) {
        iface->reset();
    }
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_codes.push_back(code);
    }
    if (code == tcQTcpCode::Connected) {
        // The lambda checks autoLogin and iface() again when it runs, because the interface may be
        // closed or the switch changed after the report.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self->autoLogin && self->iface()) {
                    self->iface()->send_login(self->passwordNumber);
                }
            },
            Qt::QueuedConnection);
    }
}

void tcLinkProbe::on_settings_change(void *user, uint16_t id, uint16_t channel, uint8_t origin)
{
    auto *self = static_cast<tcLinkProbe *>(user);
    // Panel and preset-copy edits are marked dirty and sent back to the processor. Processor
    // reports are only counted, and only for channels 0 to 7, the size of m_processorChanges.
    if (origin == tcOrigin::Panel || origin == tcOrigin::PresetCopy) {
        self->settingsDirty.mark(channel, id);
        QMetaObject::invokeMethod(
            self,
            [self, channel] {
                if (self->iface()) {
                    // Sends every value still marked for this channel, so several edits queued
                    // before this runs may go out together.
                    self->iface()->send_channel_values(channel);
                }
            },
            Qt::QueuedConnection);
    } else if (origin == tcOrigin::Processor && channel < 8) {
        self->m_processorChanges[channel].fetch_add(1);
    }
}

void tcLinkProbe::on_globals_change(void *user, uint16_t id, uint8_t origin)
{
    auto *self = static_cast<tcLinkProbe *>(user);
    if (origin == tcOrigin::Panel) {
        self->globalsDirty.mark(id);
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self->iface()) {
                    // Passes the whole dirty set, so every marked global goes out, not only id.
                    self->iface()->send_global_values(self->globalsDirty);
                }
            },
            Qt::QueuedConnection);
    } else if (origin == tcOrigin::Processor) {
        self->m_globalsFromProcessor.fetch_add(1);
    }
}

void tcLinkProbe::record(const QString &event)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
}

QList<int> tcLinkProbe::codes() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return QList<int>(m_codes.begin(), m_codes.end());
}

int tcLinkProbe::count_code(int code) const
{
    return int(codes().count(code));
}

QStringList tcLinkProbe::events() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    QStringList copy;
    for (const QString &event : m_events) {
        copy.append(QString(event.constData(), event.size())); // a copy of its own
    }
    return copy;
}

int tcLinkProbe::count_event(const QString &prefix) const
{
    int n = 0;
    // Counts events that start with prefix; for example "summary" matches each recorded "summary"
    // event.
    for (const QString &event : events()) {
        n += event.startsWith(prefix) ? 1 : 0;
    }
    return n;
}

int tcLinkProbe::processorChanges(uint16_t channel) const
{
    // Channels 8 and above read as 0, matching the bound used when counting in on_settings_change.
    return channel < 8 ? m_processorChanges[channel].load() : 0;
}

tcVersionRecord tcLinkProbe::version() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_version;
}

void tcLinkProbe::link_connect_accepted()
{
    record(QStringLiteral("accepted"));
    // m_meterRequests is only touched inside this posted lambda on the probe's thread. It is
    // incremented before use, so the first request carries 1.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (requestMeters && iface()) {
                iface()->send_meter_request(++m_meterRequests);
            }
        },
        Qt::QueuedConnection);
}

void tcLinkProbe::link_connect_rejected()
{
    record(QStringLiteral("rejected"));
}

void tcLinkProbe::link_version(const tcVersionRecord &record)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_version = record;
    }
    // With major 2, minor 7, build 11 and text1 "Fw" the event reads "version 2.7.11 Fw".
    this->record(QStringLiteral("version %1.%2.%3 %4")
                     .arg(record.major)
                     .arg(record.minor)
                     .arg(record.build)
                     .arg(QString::fromLatin1(record.text1)));
}

void tcLinkProbe::link_channel_info(uint16_t channel, const PSET_SUMMARY &summary)
{
    // The summary is stored in the live settings before the event is recorded.
    live->set_summary(channel, summary);
    record(QStringLiteral("info %1 %2")
               .arg(channel)
               .arg(QString::fromLatin1(summary.name_text().c_str())));
}

void tcLinkProbe::link_install_factory_presets()
{
    record(QStringLiteral("install"));
}

void tcLinkProbe::link_summary_changed()
{
    record(QStringLiteral("summary"));
    // Emitted on whatever thread delivered the report; receivers in other threads get it queued by
    // Qt.
    emit sig_summary_changed();
}

void tcLinkProbe::link_mac_address(const uint8_t *mac)
{
    // Reads six bytes from mac and prints them as upper-case hex pairs joined by colons.
    record(QString::asprintf("mac %02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]));
}

void tcLinkProbe::link_sgmap_version(uint16_t version)
{
    // Four upper-case hex digits, so version 0x0102 is recorded as "sgmap 0102".
    record(QString::asprintf("sgmap %04X", version));
}
