#pragma once

#include "tcApIfaceTarget.h"
#include "tcCmndRecvState.h"
#include "tcFrame.h"
#include "tcPsetSummary.h"
#include "tcQTcpClient.h"

#include <atomic>
#include <cstdint>

class tcGlobals;
class tcGlobalsDirty;
class tcLiveSettings;
class tcLiveSettingsDirty;
class tcMeterSink;
class tcParamContainer;
class tcPresetGrabber;
class tcPresetPusher;
class tcPresetTable;
class tcSettings;

// The objects the handlers and senders work on. The main window owns them all and keeps them
// alive longer than the interface; any of them may be none, and what needs it is then skipped.
struct tcApIfaceModel
{
    tcLiveSettings *live = nullptr;
    tcGlobals *globals = nullptr;
    tcLiveSettingsDirty *settingsDirty = nullptr; // towards the processor
    tcGlobalsDirty *globalsDirty = nullptr;       // towards the processor
    tcPresetTable *presets = nullptr;
    tcPresetGrabber *grabber = nullptr;
    tcPresetPusher *pusher = nullptr;
    tcMeterSink *meters = nullptr;
    tcApIfaceTarget *target = nullptr;
};

// The processor interface: one connection target, its receive state machine, the dispatch of
// every received frame to its handler, and the send operations. Handlers run on the worker
// thread and change shared data only through self-locking objects, the atomic flags of the
// grabber and pusher, and the target's thread-safe calls. Send operations are called on the
// user-interface thread (the meter acknowledgement on the worker thread).
//
// The owner's data callback feeds received bytes into feed(); its state callback resets the
// receive state on every connect and disconnect report.
class tcApIface : public tcQTcpClient, public tcIddApGui::tcCmndRecvState
{
public:
    tcApIface(const char *address, uint16_t port, const tcQTcpCallbacks &callbacks,
              const tcApIfaceModel &model, tcLinkStart start = tcLinkStart::Now);
    ~tcApIface() override;

    const tcApIfaceModel &model() const { return m_model; }
    // A number no other interface of this run has: a wait that sent its request through one
    // interface knows that a replacement at the same address is not the one that will answer.
    uint64_t serial() const { return m_serial; }
    // Connections made so far; a reconnection gives a new number, so a wait knows that its
    // request went out on a connection that is gone.
    uint64_t connection_count() const { return m_connections.load(); }

    bool connect() override;
    // True until the first preset summary or channel information has been handled.
    bool first_info_pending() const { return m_firstInfoPending.load(); }

    // The one way every frame leaves: writes the sync bytes and the length (the caller filled
    // the identifier and the body) and sends it; a frame longer than 1200 bytes is not sent.
    // All send operations answer 0 when every frame went out whole, -1 otherwise.
    int send_frame(uint8_t *frame, int length);
    int send_frame(tcFrame &frame) { return send_frame(frame.data(), frame.length()); }

    // Frames the main window sends.
    int send_login(uint32_t passwordNumber);
    int send_version_request();
    int send_meter_request(int counter);
    int ping();

    int request_preset(uint8_t slot);
    int store_preset_values(uint8_t slot, const tcSettings &settings);
    // Refuses a slot of 80 or more.
    int store_preset_summary(uint8_t slot, const PSET_SUMMARY &summary);
    int rename_preset(uint8_t slot, const char *name);
    int delete_presets(uint16_t first, uint16_t count);
    int set_preset_lock(uint8_t slot, uint8_t lock);
    int recall_preset(uint16_t channel, uint16_t slot, uint16_t options);
    int send_channel_info(uint16_t channel, const PSET_SUMMARY &summary);

    // The channel's parameters marked towards the processor, in catalogue order, each flag
    // cleared as its value is taken. Nothing is taken while the link is down, so the marks
    // survive until a connection can carry them.
    int send_channel_values(int channel);
    // Likewise for the globals marked in the given set.
    int send_global_values(tcGlobalsDirty &dirty);

protected:
    void dispatch(const uint8_t *frame, int length) override;

    virtual void handle_login(const tcFrameView &frame);
    virtual void handle_version(const tcFrameView &frame);
    virtual void handle_globals(const tcFrameView &frame);
    virtual void handle_settings(const tcFrameView &frame);
    virtual void handle_settings_info(const tcFrameView &frame);
    virtual void handle_pset(const tcFrameView &frame);
    virtual void handle_pset_summary(const tcFrameView &frame);
    virtual void handle_pset_rename(const tcFrameView &frame);
    virtual void handle_pset_delete(const tcFrameView &frame);
    virtual void handle_pset_lock(const tcFrameView &frame);
    virtual void handle_sgmap_version(const tcFrameView &frame);
    virtual void handle_meter(const tcFrameView &frame);
    virtual void handle_macaddr(const tcFrameView &frame);

private:
    void table_changed();
    // Applies one received value; a value that is not a number is dropped and logged once.
    void apply_received(tcParamContainer &container, const uint8_t *item);

    tcApIfaceModel m_model;
    uint64_t m_serial;
    std::atomic<uint64_t> m_connections{0};
    int m_logSource = 0;
    std::atomic<bool> m_firstInfoPending{true};
    bool m_notANumberLogged = false; // worker thread only
};
