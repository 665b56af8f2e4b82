// Random byte streams through the processor link's receive state machine and dispatch into real
// containers (live settings, globals, preset table, grabber, pusher, a meter sink), and through
// the simulated processor's session, whose unit holds real containers too.
//
// Input: byte 0 holds switches (bit 0: the grabber waits, bit 1: the simulated panel is logged
// in first, bit 2: a reset between blocks as after a reconnection), byte 1 the grabber's slot,
// byte 2 the block size; the rest is the stream, fed in blocks of that size.

#include "tcApIface.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcMeterSink.h"
#include "tcMsgIds.h"
#include "tcParamCatalogue.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcSimHub.h"
#include "tcSimOptions.h"
#include "tcSimSession.h"
#include "tcSimUnit.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {
class Meters : public tcMeterSink
{
public:
    void offer_block(const uint8_t *block) override
    {
        if (meter_block_valid(block)) {
            std::memcpy(last, block, BlockSize);
        }
    }
    uint8_t last[BlockSize] = {};
};

class Target : public tcApIfaceTarget
{
public:
    explicit Target(tcLiveSettings &live) : m_live(live) {}
    void link_connect_accepted() override { ++calls; }
    void link_connect_rejected() override { ++calls; }
    void link_version(const tcVersionRecord &record) override { calls += record.text1[32] == 0; }
    void link_channel_info(uint16_t channel, const PSET_SUMMARY &summary) override
    {
        m_live.set_summary(channel, summary);
    }
    void link_install_factory_presets() override { ++calls; }
    void link_summary_changed() override { ++calls; }
    void link_mac_address(const uint8_t *mac) override { calls += mac[5]; }
    void link_sgmap_version(uint16_t version) override { calls += version; }
    int calls = 0;

private:
    tcLiveSettings &m_live;
};

class Hub : public tcSimHub
{
public:
    Hub() : m_unit(false, 0) {}
    tcSimUnit &unit() override { return m_unit; }
    const tcSimOptions &options() const override { return m_options; }
    tcSimStats &stats() override { return m_stats; }
    void report(tcFrame &frame, const tcSimSession *) override
    {
        if (session && session->logged_in()) {
            session->send(frame);
        }
    }
    tcSimSession *session = nullptr;

private:
    tcSimOptions m_options;
    tcSimUnit m_unit;
    tcSimStats m_stats;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    const uint8_t switches = data[0];
    const uint8_t grabSlot = data[1];
    const size_t block = 1 + data[2] % 97;
    data += 3;
    size -= 3;

    tcLiveSettings live;
    GLOBALS globals;
    tcLiveSettingsDirty dirty;
    tcGlobalsDirty globalsDirty;
    tcPresetTable presets;
    tcPresetGrabber grabber;
    tcPresetPusher pusher;
    Meters meters;
    Target target(live);
    tcApIfaceModel model{.live = &live,
                         .globals = &globals,
                         .settingsDirty = &dirty,
                         .globalsDirty = &globalsDirty,
                         .presets = &presets,
                         .grabber = &grabber,
                         .pusher = &pusher,
                         .meters = &meters,
                         .target = &target};
    tcApIface iface("127.0.0.1", 1, tcQTcpCallbacks{}, model, tcLinkStart::Deferred);
    if (switches & 1) {
        grabber.begin_wait(grabSlot);
    }
    if (switches & 8) {
        // Every other value of the panel waiting to be sent: reports of those are passed over.
        const tcParamCatalogue &settings = tcParamCatalogue::settings();
        for (int i = 0; i < settings.count(); i += 2) {
            dirty.mark(uint16_t(grabSlot % 4), settings.at(i).id);
        }
        const tcParamCatalogue &globalIds = tcParamCatalogue::globals();
        for (int i = 0; i < globalIds.count(); i += 2) {
            globalsDirty.mark(globalIds.at(i).id);
        }
    }

    Hub hub;
    size_t written = 0;
    tcSimSession session(
        hub, 1, [&written](const uint8_t *, int count) { written += size_t(count); }, [] {});
    hub.session = &session;
    if (switches & 2) {
        const uint8_t login[12] = {0xA5, 0xA5, 12, 0, 0x14, 0, 0, 0, 0, 0, 0, 0};
        session.feed(login, sizeof login);
    }

    for (size_t at = 0; at < size; at += block) {
        const int n = int(std::min(block, size - at));
        iface.feed(data + at, n);
        session.feed(data + at, n);
        if (switches & 4) {
            iface.reset();
            session.reset();
        }
    }
    // Whatever arrived, the model must still answer sensibly.
    for (uint16_t c = 0; c < live.channel_count(); ++c) {
        PSET_SUMMARY summary;
        live.copy_summary(c, summary);
        (void)live.settings(c)->checksums();
    }
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        (void)presets.entry(slot).name_length();
    }
    return 0;
}
