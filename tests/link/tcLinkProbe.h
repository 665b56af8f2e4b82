#pragma once

#include "tcApIface.h"
#include "tcApIfaceTarget.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcMeterSink.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps every meter block that passes the tag and type check.
class tcRecordingMeters : public tcMeterSink
{
public:
    void offer_block(const uint8_t *block) override;
    int count() const;
    QByteArray last() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_blocks;
};

// Plays the main window's part for tests of the link: owns the model objects, feeds received
// bytes into the current interface, resets its receive state on connect and disconnect reports,
// logs in when connected (on its own thread, as the main window does), requests meters when the
// login is accepted, routes panel edits to the senders, and records everything it is told.
class tcLinkProbe : public QObject, public tcApIfaceTarget
{
    Q_OBJECT

public:
    explicit tcLinkProbe(QObject *parent = nullptr);
    ~tcLinkProbe() override;

    // Creates the interface and makes it current (deferred start: current before data flows).
    tcApIface *open(uint16_t port, const char *address = "127.0.0.1");
    // Clears the current pointer first, then deletes the interface, as the main window does.
    void close_iface();
    tcApIface *iface() const { return m_iface.load(); }
    // Sends a meter request as a marker. Frames leave in the order they are sent, so once the
    // other end has the marker it has everything sent before it: a test that shows that nothing
    // was sent waits for the marker, not for a while. False when it could not be sent.
    bool send_marker();

    tcQTcpCallbacks callbacks();
    tcApIfaceModel model();

    // Behaviour switches.
    bool autoLogin = true;
    uint32_t passwordNumber = 0;
    bool requestMeters = true;

    // What was reported.
    QList<int> codes() const;
    int count_code(int code) const;
    QStringList events() const;
    int count_event(const QString &prefix) const;
    int processorChanges(uint16_t channel) const;
    int globalsFromProcessor() const { return m_globalsFromProcessor.load(); }

    std::unique_ptr<tcLiveSettings> live;
    std::unique_ptr<GLOBALS> globals;
    tcLiveSettingsDirty settingsDirty;
    tcGlobalsDirty globalsDirty;
    tcPresetTable presets;
    tcPresetGrabber grabber;
    tcPresetPusher pusher;
    tcRecordingMeters meters;

    // tcApIfaceTarget
    void link_connect_accepted() override;
    void link_connect_rejected() override;
    void link_version(const tcVersionRecord &record) override;
    void link_channel_info(uint16_t channel, const PSET_SUMMARY &summary) override;
    void link_install_factory_presets() override;
    void link_summary_changed() override;
    void link_mac_address(const uint8_t *mac) override;
    void link_sgmap_version(uint16_t version) override;

    tcVersionRecord version() const;

signals:
    // The processor's preset table changed (emitted on the thread that was told).
    void sig_summary_changed();

private:
    static void on_data(void *context, const uint8_t *bytes, int count);
    static void on_state(void *context, int code);
    static void on_settings_change(void *user, uint16_t id, uint16_t channel, uint8_t origin);
    static void on_globals_change(void *user, uint16_t id, uint8_t origin);
    void record(const QString &event);

    std::atomic<tcApIface *> m_iface{nullptr};
    std::unique_ptr<tcApIface> m_owned;
    // Standard containers, copied deeply on reading: the worker thread appends to them.
    mutable std::mutex m_lock;
    std::vector<int> m_codes;
    std::vector<QString> m_events;
    tcVersionRecord m_version;
    std::atomic<int> m_processorChanges[8] = {};
    std::atomic<int> m_globalsFromProcessor{0};
    int m_meterRequests = 0;
};
