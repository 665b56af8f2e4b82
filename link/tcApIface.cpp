/*
 * Runs the link to one processor on top of tcQTcpClient. Outgoing requests, preset commands and
 * value lists are built as frames and sealed before sending. Received frames are dispatched by
 * message id to handlers that check the frame length, then update the shared objects in m_model
 * and tell its target. A value the panel changed but has not sent yet is marked dirty, and the
 * mark is checked under the container's family lock both when sending and when a report arrives,
 * so the panel's value beats the processor's older report. Handlers run on the worker thread, so
 * the destructor stops the worker before any member is destroyed.
 */
#include "tcApIface.h"

#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLogMessage.h"
#include "tcMeterSink.h"
#include "tcMsgIds.h"
#include "tcMutex.h"
#include "tcParamValue.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcSummaryWire.h"
#include "tcValueFrames.h"

#include <QDebug>

#include <array>
#include <cstring>
#include <optional>

namespace {
// Fixed lengths of the received messages; a shorter frame lacks fields its handler needs and is
// dropped (VERSION_MSG excepted: its missing fields read as zero).
constexpr int LoginReplyLength = 8;
constexpr int ValueListMinLength = 8;
// Eight bytes of header and channel, then one summary in wire form. send_channel_info uses the
// same length when it builds this frame.
constexpr int SettingsInfoLength = 8 + tcSummaryWire::Size;
constexpr int PsetMinLength = 12;
constexpr int PsetSumMinLength = 8;
constexpr int PsetRenameLength = 48;
constexpr int PsetDeleteLength = 10;
constexpr int PsetLockLength = 8;
constexpr int SgmapVersionLength = 10;
// Eight bytes of header, then one meter block in the size tcMeterSink expects.
constexpr int MeterLength = 8 + tcMeterSink::BlockSize;
constexpr int MacAddrLength = 12;

// Width of the name field in rename frames, both those sent and those received.
constexpr int NameFieldSize = PSET_SUMMARY::NameSize;

// Shared by all links in the process, so each tcApIface gets its own serial, starting at 1. It is
// atomic so links created on different threads never draw the same number.
std::atomic<uint64_t> g_nextSerial{1};
} // namespace

// The base is always built with Deferred, so the worker cannot run handlers before m_model and
// m_serial are set. The worker is started only after that.
tcApIface::tcApIface(const char *address, uint16_t port, const tcQTcpCallbacks &callbacks,
                     const tcApIfaceModel &model, tcLinkStart start)
    : tcQTcpClient(address, port, callbacks, tcLinkStart::Deferred), m_model(model),
      m_serial(g_nextSerial.fetch_add(1))
{
    if (start == tcLinkStart::Now) {
        start_worker();
    }
}

bool tcApIface::connect()
{
    const bool connected = tcQTcpClient::connect();
    if (connected) {
        // Counts only the connects that succeeded, so each reconnect adds one.
        m_connections.fetch_add(1);
    }
    return connected;
}

tcApIface::~tcApIface()
{
    // The worker may be inside a handler of this class: end it before any member goes.
    stop_worker();
}

// ---------------------------------------------------------------------------------------------
// Sending

int tcApIface::send_frame(uint8_t *frame, int length)
{
    // Lengths outside the layout's bounds are refused before the frame is sealed in place. A send
    // succeeds only if every byte went out.
    if (length < tcFrameLayout::HeaderLength || length > tcFrameLayout::MaxLength) {
        return -1;
    }
    frame_seal(frame, length);
    return send(frame, length) == length ? 0 : -1;
}

int tcApIface::send_login(uint32_t passwordNumber)
{
    // 12 bytes: a 16-bit zero at offset 6 and the 32-bit password number at offset 8.
    tcFrame frame(LOGIN_MSG, 12);
    frame.put_u16(6, 0);
    frame.put_u32(8, passwordNumber);
    return send_frame(frame);
}

int tcApIface::send_version_request()
{
    tcFrame frame(VERSION_REQ_MSG, 6);
    return send_frame(frame);
}

int tcApIface::send_meter_request(int counter)
{
    tcFrame frame(METER_REQ_MSG, 8);
    // Only the low 8 bits of the counter are sent, so 257 goes out as 1.
    frame.put_u8(6, uint8_t(counter & 0xFF));
    return send_frame(frame);
}

int tcApIface::ping()
{
    tcFrame frame(PING_MSG, 6);
    return send_frame(frame);
}

int tcApIface::request_preset(uint8_t slot)
{
    tcFrame frame(PSET_REQ_MSG, 8);
    frame.put_u8(6, slot);
    return send_frame(frame);
}

int tcApIface::store_preset_values(uint8_t slot, const tcSettings &settings)
{
    // write_preset_parts builds the part frames, and the lambda hands each one to send_frame.
    return write_preset_parts(slot, settings, [this](tcFrame &frame) { return send_frame(frame); });
}

int tcApIface::store_preset_summary(uint8_t slot, const PSET_SUMMARY &summary)
{
    // A slot the preset table does not accept is refused before anything is built.
    if (!tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    tcFrame frame(PSET_SUM_MSG, 8 + tcSummaryWire::Size);
    // Byte 7 is the entry count, the same byte handle_pset_summary reads. Here it is always one
    // entry, written from offset 8.
    frame.put_u8(7, 1);
    summary_write_wire(summary, slot, frame.data() + 8);
    return send_frame(frame);
}

int tcApIface::rename_preset(uint8_t slot, const char *name)
{
    tcFrame frame(PSET_RENAME_MSG, PsetRenameLength);
    frame.put_u8(6, slot);
    // At most NameFieldSize bytes are copied, so a longer name is cut off. A null name leaves the
    // field as the frame was built.
    if (name) {
        frame.put_bytes(7, name, int(strnlen(name, NameFieldSize)));
    }
    return send_frame(frame);
}

int tcApIface::delete_presets(uint16_t first, uint16_t count)
{
    tcFrame frame(PSET_DELETE_MSG, PsetDeleteLength);
    frame.put_u16(6, first);
    frame.put_u16(8, count);
    return send_frame(frame);
}

int tcApIface::set_preset_lock(uint8_t slot, uint8_t lock)
{
    tcFrame frame(PSET_LOCK_MSG, PsetLockLength);
    frame.put_u8(6, slot);
    frame.put_u8(7, lock);
    return send_frame(frame);
}

int tcApIface::recall_preset(uint16_t channel, uint16_t slot, uint16_t options)
{
    // Field order on the wire: options at 6, slot at 8, channel at 10, which is not the order of
    // the parameters.
    tcFrame frame(PSET_RECALL_MSG, 12);
    frame.put_u16(6, options);
    frame.put_u16(8, slot);
    frame.put_u16(10, channel);
    return send_frame(frame);
}

int tcApIface::send_channel_info(uint16_t channel, const PSET_SUMMARY &summary)
{
    tcFrame frame(SETTINGS_INFO_MSG, SettingsInfoLength);
    frame.put_u8(6, uint8_t(channel));
    // The slot field of the summary is written as 0, since this summary belongs to a channel and
    // not to a preset slot.
    summary_write_wire(summary, 0, frame.data() + 8);
    return send_frame(frame);
}

int tcApIface::send_channel_values(int channel)
{
    tcLiveSettings *live = m_model.live;
    tcLiveSettingsDirty *dirty = m_model.settingsDirty;
    // Without a connection it returns -1 before take_marks runs, so the dirty marks stay for a
    // later send.
    if (!live || !dirty || channel < 0 || channel >= live->channel_count() ||
        uint32_t(channel) >= dirty->record_count() || !is_connected()) {
        return -1;
    }
    SETTINGS *settings = live->settings(uint16_t(channel));
    tcValueListWriter writer(SETTINGS_MSG, uint8_t(channel),
                             [this](tcFrame &frame) { return send_frame(frame); });
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    // The marks and their values in one hold of the container's lock (a report applied in
    // between would go out in place of the panel's value, see handle_settings); the frames are
    // sent after it, as add() may send and must not hold the lock the worker thread needs.
    std::array<PARAM_VALUE, tcLiveSettingsDirty::FlagCount> values;
    size_t count = 0;
    {
        tcMutexLocker hold(settings->family_lock());
        // take_marks hands over and clears the channel's marks. Bit i stands for catalogue entry
        // i, so marks 0b101 send entries 0 and 2.
        const uint64_t marks = dirty->take_marks(uint16_t(channel));
        // The count stops at the array size, so no catalogue longer than FlagCount can overrun
        // values.
        for (int i = 0; i < catalogue.count() && count < values.size(); ++i) {
            if (marks & (uint64_t(1) << i)) {
                values[count++] = param_value_of(*settings, catalogue.at(i).id);
            }
        }
    }
    // Items are added after the lock is released, because add may send a full frame.
    for (size_t i = 0; i < count; ++i) {
        writer.add(values[i]);
    }
    // finish handles what add has not sent yet and gives the result of the whole list.
    return writer.finish();
}

int tcApIface::send_global_values(tcGlobalsDirty &dirty)
{
    if (!m_model.globals || !is_connected()) {
        return -1;
    }
    tcValueListWriter writer(GLOBALS_MSG, 0, [this](tcFrame &frame) { return send_frame(frame); });
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    // Each global is checked and read in its own hold of the lock, not in one hold for the whole
    // sweep.
    for (int i = 0; i < catalogue.count(); ++i) {
        const uint16_t id = catalogue.at(i).id;
        std::optional<PARAM_VALUE> value; // as in send_channel_values
        {
            tcMutexLocker hold(m_model.globals->family_lock());
            if (dirty.take_mark(id)) {
                value = param_value_of(*m_model.globals, id);
            }
        }
        if (value) {
            writer.add(*value);
        }
    }
    return writer.finish();
}

// ---------------------------------------------------------------------------------------------
// Receiving

void tcApIface::dispatch(const uint8_t *bytes, int length)
{
    const tcFrameView frame(bytes, length);
    const uint16_t id = frame.id();
    switch (id) {
    // These carry nothing to act on and are dropped without a log line.
    case NULL_MSG:
    case PING_MSG:
        return;
    case LOGIN_MSG:
        return handle_login(frame);
    case VERSION_MSG:
        return handle_version(frame);
    case GLOBALS_MSG:
        return handle_globals(frame);
    case SETTINGS_MSG:
        return handle_settings(frame);
    case SETTINGS_INFO_MSG:
        return handle_settings_info(frame);
    case PSET_MSG:
        return handle_pset(frame);
    case PSET_SUM_MSG:
        return handle_pset_summary(frame);
    case PSET_RENAME_MSG:
        return handle_pset_rename(frame);
    case PSET_DELETE_MSG:
        return handle_pset_delete(frame);
    case PSET_LOCK_MSG:
        return handle_pset_lock(frame);
    case SGMAP_VERSION_MSG:
        return handle_sgmap_version(frame);
    case METER_MSG:
        return handle_meter(frame);
    case MACADDR_MSG:
        return handle_macaddr(frame);
    default:
        // An unknown id is logged at trace level and otherwise ignored.
        tcLogMessage(m_logSource, LogTrace, "RX UNKNOWN MSGID: %04X\n", id);
        return;
    }
}

void tcApIface::handle_login(const tcFrameView &frame)
{
    if (frame.length() < LoginReplyLength || !m_model.target) {
        return;
    }
    // A result code other than Accepted or Rejected is ignored.
    switch (frame.u16(6)) {
    case tcLoginResult::Accepted:
        m_model.target->link_connect_accepted();
        break;
    case tcLoginResult::Rejected:
        m_model.target->link_connect_rejected();
        break;
    default:
        break;
    }
}

void tcApIface::handle_version(const tcFrameView &frame)
{
    uint8_t image[tcVersionRecord::FrameSize] = {};
    // At most FrameSize bytes are copied into a zeroed buffer. A short frame's missing fields
    // therefore read as zero, and the extra bytes of a longer one are ignored.
    std::memcpy(image, frame.data(), size_t(std::min(frame.length(), tcVersionRecord::FrameSize)));
    if (m_model.target) {
        m_model.target->link_version(tcVersionRecord::from_frame(image));
    }
}

void tcApIface::handle_globals(const tcFrameView &frame)
{
    if (frame.length() < ValueListMinLength || !m_model.globals) {
        return;
    }
    // The item count comes from the frame's count byte, passed to frame.records with the items'
    // offset and wire size.
    const int count = frame.records(tcValueList::ItemsOffset, PARAM_VALUE::WireSize,
                                    frame.u8(tcValueList::CountOffset));
    if (m_model.target) {
        // Channel -1 tells the target these are globals. The begin and end calls bracket every
        // apply of this frame.
        m_model.target->link_values_begin(-1, count);
    }
    tcGlobalsDirty *unsent = m_model.globalsDirty;
    for (int i = 0; i < count; ++i) {
        const uint8_t *item = frame.data() + tcValueList::ItemsOffset + i * PARAM_VALUE::WireSize;
        // As for a channel's values: a global of this panel still waiting to be sent wins.
        tcMutexLocker hold(m_model.globals->family_lock());
        if (unsent && unsent->is_marked(PARAM_VALUE::read_wire(item).id)) {
            continue;
        }
        apply_received(*m_model.globals, item);
    }
    if (m_model.target) {
        m_model.target->link_values_end();
    }
}

void tcApIface::apply_received(tcParamContainer &container, const uint8_t *item)
{
    const PARAM_VALUE value = PARAM_VALUE::read_wire(item);
    // m_notANumberLogged is per link object and is never cleared here, so each link logs this at
    // most once.
    if (param_value_apply(container, value, tcOrigin::Processor) == ParamValueNotANumber &&
        !m_notANumberLogged) {
        // Once: a processor that sends one such value tends to send it ten times a second.
        m_notANumberLogged = true;
        tcLogMessage(m_logSource, LogError,
                     "RX value of %04X is not a number (%08X): not applied, and further ones are "
                     "dropped without a message\n",
                     value.id, unsigned(value.value));
    }
}

void tcApIface::handle_settings(const tcFrameView &frame)
{
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  settings\n", frame.id());
    if (frame.length() < ValueListMinLength || !m_model.live) {
        return;
    }
    const uint8_t channel = frame.u8(tcValueList::ChannelOffset);
    // A channel number beyond the live settings' count drops the whole frame.
    if (channel >= m_model.live->channel_count()) {
        return;
    }
    SETTINGS *settings = m_model.live->settings(channel);
    const int count = frame.records(tcValueList::ItemsOffset, PARAM_VALUE::WireSize,
                                    frame.u8(tcValueList::CountOffset));
    if (m_model.target) {
        m_model.target->link_values_begin(channel, count);
    }
    tcLiveSettingsDirty *unsent = m_model.settingsDirty;
    for (int i = 0; i < count; ++i) {
        const uint8_t *item = frame.data() + tcValueList::ItemsOffset + i * PARAM_VALUE::WireSize;
        // A value of this panel still waiting to be sent wins over the processor's report,
        // which is older than it (typically the echo of the panel's value before): the send
        // that follows sets the processor, and the processor's report of it comes after.
        // The look and the apply are one hold of the container's lock, which the panel's own
        // change holds while it sets the value and marks it to be sent, so neither slips
        // between the other's steps.
        tcMutexLocker hold(settings->family_lock());
        if (unsent && unsent->is_marked(channel, PARAM_VALUE::read_wire(item).id)) {
            continue;
        }
        apply_received(*settings, item);
    }
    if (m_model.target) {
        m_model.target->link_values_end();
    }
}

void tcApIface::handle_settings_info(const tcFrameView &frame)
{
    if (frame.length() < SettingsInfoLength) {
        return;
    }
    // exchange lets only the first settings info install the factory presets. A summary message
    // also clears the flag, so if summaries arrive first, no install happens.
    if (m_firstInfoPending.exchange(false) && m_model.target) {
        m_model.target->link_install_factory_presets();
    }
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  settings info\n", frame.id());
    PSET_SUMMARY summary;
    summary_read_wire(frame.data() + 8, summary);
    const uint8_t channel = frame.u8(6);
    // When there are no live settings, every channel is passed on without a range check.
    if (m_model.target && (!m_model.live || channel < m_model.live->channel_count())) {
        m_model.target->link_channel_info(channel, summary);
    }
}

void tcApIface::handle_pset(const tcFrameView &frame)
{
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  pset\n", frame.id());
    if (frame.length() < PsetMinLength || !m_model.grabber) {
        return;
    }
    const int count = frame.records(tcPresetParts::ItemsOffset, PARAM_VALUE::WireSize,
                                    frame.u8(tcPresetParts::CountOffset));
    // Hands over the slot, part number, part count and raw items. The grabber puts the parts
    // together.
    m_model.grabber->take_part(
        frame.u8(tcPresetParts::SlotOffset), frame.u8(tcPresetParts::PartOffset),
        frame.u8(tcPresetParts::PartsOffset), frame.data() + tcPresetParts::ItemsOffset, count);
}

void tcApIface::handle_pset_summary(const tcFrameView &frame)
{
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  pset sum\n", frame.id());
    if (frame.length() < PsetSumMinLength) {
        return;
    }
    // Entry count at byte 7, entries from offset 8, each tcSummaryWire::Size bytes long.
    const int count = frame.records(8, tcSummaryWire::Size, frame.u8(7));
    for (int i = 0; i < count; ++i) {
        const uint8_t *entry = frame.data() + 8 + i * tcSummaryWire::Size;
        const uint8_t slot = entry[tcSummaryWire::SlotOffset];
        // An entry with a bad slot is skipped, but the other entries in the same frame are still
        // handled.
        if (!tcPresetTable::valid_slot(slot)) {
            continue;
        }
        if (m_model.presets) {
            PSET_SUMMARY record;
            summary_read_wire(entry, record);
            m_model.presets->store_entry(slot, record);
        }
        if (m_model.pusher) {
            m_model.pusher->summary_arrived(slot);
        }
    }
    // The target is told once per frame, even if every entry was skipped.
    if (m_model.target) {
        m_model.target->link_summary_changed();
    }
    m_firstInfoPending.store(false);
}

void tcApIface::handle_pset_rename(const tcFrameView &frame)
{
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  pset rename\n", frame.id());
    if (frame.length() < PsetRenameLength || !m_model.presets) {
        return;
    }
    // The name is read from offset 7 over NameFieldSize bytes. The target is told only when rename
    // reports a change.
    if (m_model.presets->rename(frame.u8(6), reinterpret_cast<const char *>(frame.data() + 7),
                                NameFieldSize)) {
        table_changed();
    }
}

void tcApIface::handle_pset_delete(const tcFrameView &frame)
{
    tcLogMessage(m_logSource, LogTrace, "RX MSGID: %04X  pset delete\n", frame.id());
    if (frame.length() < PsetDeleteLength || !m_model.presets) {
        return;
    }
    // First slot and count are read from offsets 6 and 8, the same layout delete_presets sends.
    if (m_model.presets->clear_range(frame.u16(6), frame.u16(8))) {
        table_changed();
    }
}

void tcApIface::handle_pset_lock(const tcFrameView &frame)
{
    if (frame.length() < PsetLockLength || !m_model.presets) {
        return;
    }
    if (m_model.presets->set_lock(frame.u8(6), frame.u8(7))) {
        table_changed();
    }
}

// A rename, delete or lock change from the processor (made by this panel or another) is shown
// by whoever shows the table, as a summary message is.
void tcApIface::table_changed()
{
    if (m_model.target) {
        m_model.target->link_summary_changed();
    }
}

void tcApIface::handle_sgmap_version(const tcFrameView &frame)
{
    if (frame.length() < SgmapVersionLength) {
        return;
    }
    // The version is read from offset 8. Bytes 6 and 7 are not read.
    const uint16_t version = frame.u16(8);
    tcLogMessage(m_logSource, LogTrace, "RX  SGMAP_VERSION_MSG  %04X", version);
    if (m_model.live) {
        // Stored under index 0 of the live settings.
        m_model.live->set_sgmap_version(0, version);
    }
    if (m_model.target) {
        m_model.target->link_sgmap_version(version);
    }
}

void tcApIface::handle_meter(const tcFrameView &frame)
{
    // The ack goes out for every meter frame, even a short one or one with no sink to take it,
    // before the block is looked at.
    tcFrame ack(METER_ACK_MSG, 6);
    send_frame(ack);
    if (frame.length() >= MeterLength && m_model.meters) {
        m_model.meters->offer_block(frame.data() + 8);
    }
}

void tcApIface::handle_macaddr(const tcFrameView &frame)
{
    if (frame.length() >= MacAddrLength && m_model.target) {
        // The address is read from offset 6. The 12-byte minimum leaves six bytes from there.
        m_model.target->link_mac_address(frame.data() + 6);
    }
}
