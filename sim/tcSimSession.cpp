/*
 * Answers one panel connection as the processor would. The base state machine cuts incoming bytes
 * into frames and calls dispatch(). dispatch() answers login, version requests and pings at any
 * time, and everything else only after an accepted login. Replies go out through three frame
 * sinks: to this panel, to the others through the hub, or to all. This session's bytes leave only
 * through send() or write_garbage(), where the hub's fault options are applied. Presets sent in
 * PSET_MSG parts are held here until their summary arrives.
 */
#include "tcSimSession.h"

#include "tcMeterSink.h"
#include "tcMsgIds.h"
#include "tcSimHub.h"
#include "tcSimOptions.h"
#include "tcSimUnit.h"
#include "tcSummaryWire.h"

#include <QByteArray>

#include <cstdio>

namespace {
// The password number is read as 32 bits at offset 8, so a login frame needs 12 bytes.
constexpr int LoginLength = 12;
constexpr int SettingsInfoLength = 8 + tcSummaryWire::Size;
// Summaries start at offset 8, so the room left in the longest frame is divided by the summary
// size.
constexpr int SummariesPerFrame = (tcFrameLayout::MaxLength - 8) / tcSummaryWire::Size; // 7
constexpr int NameSize = PSET_SUMMARY::NameSize;
} // namespace

// Seeding with the option seed plus the connection number gives each connection its own garbage,
// and the same garbage on every run.
tcSimSession::tcSimSession(tcSimHub &hub, int number, Output output, Closer closer)
    : m_hub(hub), m_number(number), m_output(std::move(output)), m_closer(std::move(closer)),
      m_random(hub.options().seed + uint32_t(number))
{}

tcSimSession::~tcSimSession() = default;

// Each sink captures this session and returns 0. to_others reports through the hub with this
// session excluded, and to_all excludes none, so the sender gets the frame too.
tcFrameSink tcSimSession::to_self()
{
    return [this](tcFrame &frame) {
        send(frame);
        return 0;
    };
}

tcFrameSink tcSimSession::to_others()
{
    return [this](tcFrame &frame) {
        m_hub.report(frame, this);
        return 0;
    };
}

tcFrameSink tcSimSession::to_all()
{
    return [this](tcFrame &frame) {
        m_hub.report(frame, nullptr);
        return 0;
    };
}

// ---------------------------------------------------------------------------------------------
// Sending

void tcSimSession::send(tcFrame &frame)
{
    const tcSimOptions &options = m_hub.options();
    // When stalled, nothing is written at all. When closed, the connection was already cut in the
    // middle of a frame, so nothing may follow it.
    if (m_closed || options.stall) {
        return;
    }
    frame.seal();
    if (options.garbage) {
        write_garbage();
    }
    // Example: with closeAfter 3, three frames go out whole; the fourth sends its first half and
    // then closes. Only whole frames are counted in the statistics.
    if (options.closeAfter > 0 && m_framesSent >= options.closeAfter) {
        m_output(frame.data(), frame.length() / 2); // the connection ends inside a frame
        m_closed = true;
        m_closer();
        return;
    }
    m_output(frame.data(), frame.length());
    ++m_framesSent;
    ++m_hub.stats().framesSent;
}

void tcSimSession::write_garbage()
{
    // Never a sync pair and never a sync byte at the end, so the garbage cannot swallow the
    // frame that follows; a lone sync byte inside still makes the panel's hunt work.
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> byte(0, 254);
    // At most two lead bytes plus eight random ones, so ten bytes always fit.
    uint8_t bytes[10];
    int n = 0;
    // About one time in four (64 of 255 values), the garbage starts with a lone sync byte followed
    // by a zero.
    if (byte(m_random) < 64) {
        bytes[n++] = tcFrameLayout::Sync;
        bytes[n++] = 0x00;
    }
    for (int i = length(m_random); i > 0; --i) {
        const int b = byte(m_random);
        // Values at or above Sync are shifted up by one. The draws 0 to 254 therefore cover every
        // byte value except Sync.
        bytes[n++] = uint8_t(b >= tcFrameLayout::Sync ? b + 1 : b);
    }
    m_output(bytes, n);
}

void tcSimSession::send_meter(const uint8_t *block)
{
    // The stream stops for this panel after MaxUnacknowledged blocks without an acknowledgement.
    // Each METER_ACK_MSG lowers the count by one and lets the next block through.
    if (!m_loggedIn || !m_meters || m_unacknowledged >= MaxUnacknowledged) {
        return;
    }
    tcFrame frame(METER_MSG, 8 + tcMeterSink::BlockSize);
    frame.put_bytes(8, block, tcMeterSink::BlockSize);
    send(frame);
    ++m_unacknowledged;
    ++m_hub.stats().metersSent;
}

void tcSimSession::send_version()
{
    tcFrame frame(VERSION_MSG, tcVersionRecord::FrameSize);
    m_hub.unit().version().write_frame(frame.data());
    send(frame);
}

void tcSimSession::send_values(uint16_t id, uint8_t channel, const std::vector<PARAM_VALUE> &items,
                               const tcFrameSink &sink)
{
    // Items reach the writer in the order given, and every frame it emits goes to the sink.
    tcValueListWriter writer(id, channel, sink);
    for (const PARAM_VALUE &item : items) {
        writer.add(item);
    }
    writer.finish();
}

void tcSimSession::send_channel_values(int channel, const tcFrameSink &sink)
{
    const SETTINGS &settings = m_hub.unit().channel(channel);
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    std::vector<PARAM_VALUE> items;
    // Every catalogue parameter is sent, in catalogue order, with the channel's current value.
    for (int i = 0; i < catalogue.count(); ++i) {
        items.push_back(param_value_of(settings, catalogue.at(i).id));
    }
    send_values(SETTINGS_MSG, uint8_t(channel), items, sink);
}

void tcSimSession::send_channel_info(int channel, const tcFrameSink &sink)
{
    tcFrame frame(SETTINGS_INFO_MSG, SettingsInfoLength);
    // The channel number goes at byte 6 and its summary at byte 8, written with slot 0.
    frame.put_u8(6, uint8_t(channel));
    summary_write_wire(m_hub.unit().channel_summary(channel), 0, frame.data() + 8);
    sink(frame);
}

void tcSimSession::send_summaries(const std::vector<int> &slotList, const tcFrameSink &sink)
{
    // Example: 16 used slots go out as frames of 7, 7 and 2 summaries. The count is at byte 7, and
    // each entry carries its own slot number. An empty list sends nothing.
    for (size_t first = 0; first < slotList.size(); first += SummariesPerFrame) {
        const int count = int(std::min<size_t>(SummariesPerFrame, slotList.size() - first));
        tcFrame frame(PSET_SUM_MSG, 8 + count * tcSummaryWire::Size);
        frame.put_u8(7, uint8_t(count));
        for (int i = 0; i < count; ++i) {
            const int slot = slotList[first + size_t(i)];
            summary_write_wire(m_hub.unit().preset_summary(slot), uint8_t(slot),
                               frame.data() + 8 + i * tcSummaryWire::Size);
        }
        sink(frame);
    }
}

void tcSimSession::send_after_login()
{
    // The panel relies on the summaries arriving before any channel's preset information: a
    // channel information seen first means a unit without presets.
    tcSimUnit &unit = m_hub.unit();
    // Only used slots are listed; when there are none, no summary frame is sent.
    std::vector<int> used;
    for (int slot = 0; slot < tcSimUnit::SlotCount; ++slot) {
        if (unit.preset_summary(slot).used) {
            used.push_back(slot);
        }
    }
    send_summaries(used, to_self());
    // Then come every channel's values, the globals, every channel's preset information, the sgmap
    // version and the MAC address, all to this panel only.
    for (int c = 0; c < tcSimUnit::ChannelCount; ++c) {
        send_channel_values(c, to_self());
    }
    std::vector<PARAM_VALUE> globals;
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (int i = 0; i < catalogue.count(); ++i) {
        globals.push_back(param_value_of(unit.globals(), catalogue.at(i).id));
    }
    send_values(GLOBALS_MSG, 0, globals, to_self());
    for (int c = 0; c < tcSimUnit::ChannelCount; ++c) {
        send_channel_info(c, to_self());
    }
    tcFrame sgmap(SGMAP_VERSION_MSG, 10);
    sgmap.put_u16(8, tcSimUnit::SgmapVersion);
    send(sgmap);
    tcFrame mac(MACADDR_MSG, 12);
    mac.put_bytes(6, unit.mac_address(), 6);
    send(mac);
}

// ---------------------------------------------------------------------------------------------
// Receiving

std::vector<PARAM_VALUE> tcSimSession::read_items(const tcFrameView &frame, int offset,
                                                  int announced)
{
    std::vector<PARAM_VALUE> items;
    // frame.records is given the offset, the record size and the announced count, and returns how
    // many records to decode. The records are read one wire record apart.
    const int count = frame.records(offset, PARAM_VALUE::WireSize, announced);
    for (int i = 0; i < count; ++i) {
        items.push_back(PARAM_VALUE::read_wire(frame.data() + offset + i * PARAM_VALUE::WireSize));
    }
    return items;
}

void tcSimSession::dispatch(const uint8_t *bytes, int length)
{
    const tcFrameView frame(bytes, length);
    const uint16_t id = frame.id();
    tcSimStats &stats = m_hub.stats();
    // The statistics and the verbose trace count every frame, even when stalled or closed.
    ++stats.framesReceived;
    ++stats.received[id];
    if (m_hub.options().verbose) {
        std::fprintf(stderr, "q9sim: [%d] <- %s %04X (%d bytes)\n", m_number, msg_name(id), id,
                     length);
    }
    if (m_hub.options().stall || m_closed) {
        return;
    }
    // These three ids are handled before the login check; a ping needs no answer.
    switch (id) {
    case LOGIN_MSG:
        return on_login(frame);
    case VERSION_REQ_MSG:
        return send_version();
    case PING_MSG:
        return;
    default:
        break;
    }
    if (!m_loggedIn) {
        return; // a unit talks to logged-in panels only
    }
    switch (id) {
    case METER_REQ_MSG:
        m_meters = true;
        ++stats.meterRequests;
        return;
    case METER_ACK_MSG:
        ++stats.meterAcks;
        // Clamped at zero, so surplus acknowledgements cannot bank credit for later blocks.
        m_unacknowledged = std::max(0, m_unacknowledged - 1);
        return;
    case SETTINGS_MSG:
        return on_settings(frame);
    case GLOBALS_MSG:
        return on_globals(frame);
    case SETTINGS_INFO_MSG:
        return on_settings_info(frame);
    case PSET_REQ_MSG:
        return on_pset_request(frame);
    case PSET_MSG:
        return on_pset(frame);
    case PSET_SUM_MSG:
        return on_pset_summary(frame);
    case PSET_RENAME_MSG:
        return on_pset_rename(frame);
    case PSET_DELETE_MSG:
        return on_pset_delete(frame);
    case PSET_LOCK_MSG:
        return on_pset_lock(frame);
    case PSET_RECALL_MSG:
        return on_pset_recall(frame);
    default:
        return;
    }
}

void tcSimSession::on_login(const tcFrameView &frame)
{
    // A short login frame gets no reply at all.
    if (frame.length() < LoginLength) {
        return;
    }
    const bool accept =
        !m_hub.options().rejectLogin && frame.u32(8) == m_hub.unit().password_number();
    tcFrame reply(LOGIN_MSG, 8);
    // The result is sent before the post-login state, so the panel reads it first.
    reply.put_u16(6, accept ? tcLoginResult::Accepted : tcLoginResult::Rejected);
    send(reply);
    if (!accept) {
        ++m_hub.stats().loginsRejected;
        // A rejected login also ends an earlier accepted login on this connection, and cancels its
        // meter request.
        m_loggedIn = false;
        m_meters = false;
        return;
    }
    ++m_hub.stats().loginsAccepted;
    m_loggedIn = true;
    send_after_login();
}

void tcSimSession::print_changes(const char *where, const tcParamContainer &container,
                                 const std::vector<PARAM_VALUE> &stored) const
{
    if (!m_hub.options().printChanges) {
        return;
    }
    for (const PARAM_VALUE &item : stored) {
        // simplified() folds the value text's whitespace onto one line. The flush keeps the lines
        // in step when standard output is piped.
        std::printf("q9sim: %s %04X %s = %s\n", where, item.id, container.name(item.id).text(),
                    QByteArray(container.current_text(item.id).text()).simplified().constData());
    }
    std::fflush(stdout);
}

void tcSimSession::on_settings(const tcFrameView &frame)
{
    const int channel = frame.u8(tcValueList::ChannelOffset);
    // The unit returns only the items it stored, read back from the channel. An invalid channel
    // yields none, so nothing is printed or sent.
    const std::vector<PARAM_VALUE> stored = m_hub.unit().apply_settings(
        channel, read_items(frame, tcValueList::ItemsOffset, frame.u8(tcValueList::CountOffset)));
    if (tcSimUnit::valid_channel(channel)) {
        print_changes(QByteArray("channel ").append(QByteArray::number(channel)).constData(),
                      m_hub.unit().channel(channel), stored);
    }
    if (!stored.empty()) {
        // With echo on, the sender hears its own changes too; otherwise only the other logged-in
        // panels do.
        send_values(SETTINGS_MSG, uint8_t(channel), stored,
                    m_hub.options().echo ? to_all() : to_others());
    }
}

void tcSimSession::on_globals(const tcFrameView &frame)
{
    const std::vector<PARAM_VALUE> stored = m_hub.unit().apply_globals(
        read_items(frame, tcValueList::ItemsOffset, frame.u8(tcValueList::CountOffset)));
    print_changes("globals", m_hub.unit().globals(), stored);
    if (!stored.empty()) {
        send_values(GLOBALS_MSG, 0, stored, m_hub.options().echo ? to_all() : to_others());
    }
}

void tcSimSession::on_settings_info(const tcFrameView &frame)
{
    const int channel = frame.u8(6);
    if (frame.length() < SettingsInfoLength || !tcSimUnit::valid_channel(channel)) {
        return;
    }
    PSET_SUMMARY summary;
    summary_read_wire(frame.data() + 8, summary);
    // The new channel summary is stored and passed to the other panels, not back to the sender.
    m_hub.unit().set_channel_summary(channel, summary);
    send_channel_info(channel, to_others());
}

void tcSimSession::on_pset_request(const tcFrameView &frame)
{
    const int slot = frame.u8(6);
    if (frame.length() >= 8 && tcSimUnit::valid_slot(slot)) {
        // For a slot that holds no settings, preset_settings gives the unit's defaults.
        write_preset_parts(uint8_t(slot), m_hub.unit().preset_settings(slot), to_self());
    }
}

void tcSimSession::on_pset(const tcFrameView &frame)
{
    const int slot = frame.u8(tcPresetParts::SlotOffset);
    if (frame.length() < tcPresetParts::ItemsOffset || !tcSimUnit::valid_slot(slot)) {
        return;
    }
    // Parts accumulate on a copy of the slot's current settings. A part for a different slot
    // discards the earlier staging.
    if (m_stagingSlot != slot || !m_staging) {
        m_staging = std::make_unique<SETTINGS>();
        m_staging->assign(m_hub.unit().preset_settings(slot));
        m_stagingSlot = slot;
    }
    for (const PARAM_VALUE &item :
         read_items(frame, tcPresetParts::ItemsOffset, frame.u8(tcPresetParts::CountOffset))) {
        param_value_apply(*m_staging, item, 0);
    }
}

void tcSimSession::on_pset_summary(const tcFrameView &frame)
{
    tcSimUnit &unit = m_hub.unit();
    const int count = frame.records(8, tcSummaryWire::Size, frame.u8(7));
    for (int i = 0; i < count; ++i) {
        const uint8_t *entry = frame.data() + 8 + i * tcSummaryWire::Size;
        PSET_SUMMARY summary;
        const int slot = summary_read_wire(entry, summary);
        if (!tcSimUnit::valid_slot(slot)) {
            continue;
        }
        // Staged values are stored only when their slot matches this summary; without them, only
        // the summary changes. The staging ends with this summary whether or not the store
        // succeeds.
        const tcSettings *values = m_stagingSlot == slot ? m_staging.get() : nullptr;
        const int stored = unit.store_preset(slot, values, summary);
        if (values) {
            m_stagingSlot = -1;
            m_staging.reset();
        }
        // Stored: every panel learns the new summary. Refused (a locked slot): the sender still
        // gets the slot's summary, which ends its wait and shows it what the slot holds.
        send_summaries({slot}, stored == 0 ? to_all() : to_self());
    }
}

void tcSimSession::on_pset_rename(const tcFrameView &frame)
{
    const int slot = frame.u8(6);
    // The name is NameSize bytes from offset 7, and the frame must be at least 48 bytes. The echo
    // carries the name as the unit stored it.
    if (frame.length() < 48 ||
        m_hub.unit().rename_preset(slot, reinterpret_cast<const char *>(frame.data() + 7),
                                   NameSize) != 0) {
        return;
    }
    tcFrame echo(PSET_RENAME_MSG, 48);
    echo.put_u8(6, uint8_t(slot));
    echo.put_bytes(7, m_hub.unit().preset_summary(slot).name, NameSize);
    to_all()(echo);
}

void tcSimSession::on_pset_delete(const tcFrameView &frame)
{
    if (frame.length() < 10) {
        return;
    }
    // The first slot is at offset 6 and the count at 8. Every cleared slot gets its own echo with
    // a count of 1, and locked or empty slots are skipped silently.
    for (int slot : m_hub.unit().delete_presets(frame.u16(6), frame.u16(8))) {
        tcFrame echo(PSET_DELETE_MSG, 10);
        echo.put_u16(6, uint16_t(slot));
        echo.put_u16(8, 1);
        to_all()(echo);
    }
}

void tcSimSession::on_pset_lock(const tcFrameView &frame)
{
    const int slot = frame.u8(6);
    // The unit accepts lock values 0 to 2, and only on used slots. An accepted change goes to
    // every panel, the sender included.
    if (frame.length() < 8 || m_hub.unit().lock_preset(slot, frame.u8(7)) != 0) {
        return;
    }
    tcFrame echo(PSET_LOCK_MSG, 8);
    echo.put_u8(6, uint8_t(slot));
    echo.put_u8(7, frame.u8(7));
    to_all()(echo);
}

void tcSimSession::on_pset_recall(const tcFrameView &frame)
{
    // Flags are at offset 6, the slot at 8 and the channel at 10.
    const int channel = frame.u16(10);
    if (frame.length() < 12 ||
        m_hub.unit().recall_preset(channel, frame.u16(8), frame.u16(6)) != 0) {
        return;
    }
    if (m_hub.options().printChanges) {
        std::printf("q9sim: channel %d takes preset slot %d\n", channel, int(frame.u16(8)));
        std::fflush(stdout);
    }
    // Every panel, the sender included, gets the channel's full values and then its preset
    // information.
    send_channel_values(channel, to_all());
    send_channel_info(channel, to_all());
}
