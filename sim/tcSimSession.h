#pragma once

#include "tcCmndRecvState.h"
#include "tcFrame.h"
#include "tcParamValue.h"
#include "tcSettings.h"
#include "tcValueFrames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class tcSimHub;

// The processor's side of one panel connection: cuts the panel's bytes into frames with the
// program's own state machine, answers them as the processor does, and sends through the
// server, with the fault options applied. No sockets here: the server hands bytes in and takes
// bytes out.
class tcSimSession : public tcIddApGui::tcCmndRecvState
{
public:
    using Output = std::function<void(const uint8_t *bytes, int count)>;
    using Closer = std::function<void()>;

    // Meter blocks sent without an acknowledgement before the stream pauses for this panel.
    static constexpr int MaxUnacknowledged = 50;

    tcSimSession(tcSimHub &hub, int number, Output output, Closer closer);
    ~tcSimSession() override;

    int number() const { return m_number; }
    bool logged_in() const { return m_loggedIn; }
    bool meters_on() const { return m_meters; }
    bool closed() const { return m_closed; }
    int frames_sent() const { return m_framesSent; }

    // Sends one frame: garbage before it when asked for, and after the configured number of
    // frames half of it and then the end of the connection. Nothing once closed or stalled.
    void send(tcFrame &frame);
    // A METER_MSG with the block, when this panel asked for meters and keeps acknowledging.
    void send_meter(const uint8_t *block);

protected:
    void dispatch(const uint8_t *frame, int length) override;

private:
    void on_login(const tcFrameView &frame);
    void on_settings(const tcFrameView &frame);
    // One line per stored value on standard output, with --print-changes.
    void print_changes(const char *where, const tcParamContainer &container,
                       const std::vector<PARAM_VALUE> &stored) const;
    void on_globals(const tcFrameView &frame);
    void on_settings_info(const tcFrameView &frame);
    void on_pset_request(const tcFrameView &frame);
    void on_pset(const tcFrameView &frame);
    void on_pset_summary(const tcFrameView &frame);
    void on_pset_rename(const tcFrameView &frame);
    void on_pset_delete(const tcFrameView &frame);
    void on_pset_lock(const tcFrameView &frame);
    void on_pset_recall(const tcFrameView &frame);

    void send_version();
    void send_after_login();
    void send_summaries(const std::vector<int> &slotList, const tcFrameSink &sink);
    void send_channel_values(int channel, const tcFrameSink &sink);
    void send_channel_info(int channel, const tcFrameSink &sink);
    void send_values(uint16_t id, uint8_t channel, const std::vector<PARAM_VALUE> &items,
                     const tcFrameSink &sink);
    void write_garbage();

    tcFrameSink to_self();
    tcFrameSink to_others();
    tcFrameSink to_all();

    static std::vector<PARAM_VALUE> read_items(const tcFrameView &frame, int offset, int announced);

    tcSimHub &m_hub;
    int m_number;
    Output m_output;
    Closer m_closer;
    bool m_loggedIn = false;
    bool m_meters = false;
    bool m_closed = false;
    int m_framesSent = 0;
    int m_unacknowledged = 0;
    int m_stagingSlot = -1; // the slot whose values arrived in PSET_MSG parts, before its summary
    std::unique_ptr<SETTINGS> m_staging;
    std::mt19937 m_random;
};
