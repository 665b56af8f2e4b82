#pragma once

#include "tcApIface.h"
#include "tcConnectionState.h"
#include "tcVersionRecord.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;
class tcDeviceInfo;
class tcMeterStore;
class tcStatusTexts;

// The life of the connection to the processor: the user's on-line choice, the processor
// interface it creates and drops, the state machine (Connecting, Pending while the login waits,
// OnLine, OffLine), the login with the selected processor's password, the keep-alive, and the
// pacing of a hung processor ("No answer", with the time of the next try). It writes the
// status text; what the rest of the program does on a change of state it learns from the
// signals.
//
// The interface's worker thread reports through the static link callbacks and the report...()
// calls; they only store under locks and emit signals that are queued to this object's own
// slots, so the real work runs on the user-interface thread in the order the reports were made.
//
// sig_logged_in is where a step that follows every (re)connection belongs, such as bringing
// the processor up to date with edits made while it was away.
class tcConnectionLifecycle : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        tcApIfaceModel model; // what a new interface reads and writes; the target included
        tcMeterStore *meters = nullptr; // the model's meter sink: counts the meter requests
        tcStatusTexts *texts = nullptr;
        // Reports are acted on only while a skin shows.
        std::function<bool()> ready;
        // Goes on line without a login (the setting "DEVICE"/"forceconnect").
        std::function<bool()> forceConnect;
        // The selected processor's remembered password number.
        std::function<uint32_t()> loginNumber;
        // A connection that receives nothing for two keep-alive periods, or a login left
        // unanswered for the login wait, counts as a hung processor.
        int pingMs = 15000;
        int loginWaitMs = 10000;
    };

    explicit tcConnectionLifecycle(Context context, QObject *parent = nullptr);
    ~tcConnectionLifecycle() override;

    tcConnectionState state() const { return m_state; }
    bool isOnLine() const { return m_state == tcConnectionState::OnLine; }
    // The user's choice to be on line.
    bool wanted() const { return m_wanted; }
    // The current processor interface; none while off line.
    tcApIface *processorInterface() const { return m_iface.load(); }

    // Stores the choice without acting on it (start-up, before the first connect).
    void setWanted(bool on) { m_wanted = on; }
    // Stores the choice, drops the current interface and, when on with a processor (device),
    // starts connecting to it. An address that is no address, or one this build may not reach,
    // is told in the status text instead.
    void setOnLine(bool on, const tcDeviceInfo *device);
    // Logs in with a password typed after a rejection; once the processor takes it,
    // sig_password_accepted hands it back to be remembered (or forgotten).
    void loginWith(uint32_t number, bool remember);
    // Teardown: stops the timers, drops the interface and lets go of the meter store; the
    // lifecycle connects no more.
    void shutDown();

    tcVersionRecord versionRecord() const;
    QByteArray macAddress() const;

    // Link reports (worker thread).
    void reportAccepted() { emit sig_connect_accepted(); }
    void reportRejected() { emit sig_connect_rejected(); }
    void reportVersion(const tcVersionRecord &record);
    void reportMacAddress(const uint8_t *mac);

signals:
    void sig_state_changed(int state);
    // The state became OnLine (true) or left it (false).
    void sig_online_changed(bool onLine);
    // Logged in (again).
    void sig_logged_in();
    // The password typed after a rejection was taken.
    void sig_password_accepted(uint32_t number, bool remember);
    // The processor refused the password: ask the user, then loginWith() or go off line.
    void sig_login_rejected();
    // The connection closed: the processor's preset table was emptied and the waits for an
    // answer ended.
    void sig_disconnected();
    // Any thread: the version record or the MAC address changed (also when cleared).
    void sig_recv_version();
    void sig_recv_macaddr();

    // Internal: worker reports queued to the slots below.
    void sig_connecting();
    void sig_connect();
    void sig_connect_accepted();
    void sig_connect_rejected();
    void sig_disconnect();

private slots:
    void slot_connecting();
    void slot_connect();
    void slot_connect_accepted();
    void slot_connect_rejected();
    void slot_disconnect();
    void slot_ping_timer();
    void slot_login_timeout();

private:
    void setState(tcConnectionState state);
    void requestMeters();
    void sendLogin(uint32_t passwordNumber);
    void drop();
    void create(const QByteArray &address);
    // Closes a connection whose processor stopped answering; the worker then reconnects.
    void dropSilentConnection();
    // The steady alarm of a processor that stopped answering, with the time of the next try.
    void showNoAnswer(int nextTryInMs);
    void clearVersionAndMac();
    static int64_t steadyMs();
    static void onLinkData(void *context, const uint8_t *bytes, int count);
    static void onLinkState(void *context, int code);

    Context m_context;
    tcConnectionState m_state = tcConnectionState::Idle;
    bool m_wanted = false;
    // After shutDown nothing connects again.
    bool m_shutDown = false;
    // Set when the link was closed because the processor stopped answering; kept until it
    // answers again or on-line mode changes.
    bool m_noAnswer = false;
    // A password typed after a rejected login, remembered or forgotten once it is accepted.
    struct PendingLogin
    {
        bool active = false;
        uint32_t number = 0;
        bool remember = false;
    } m_pendingLogin;

    // Owned here; the atomic pointer is what the worker's callbacks see, and it is cleared
    // before the interface is deleted.
    std::unique_ptr<tcApIface> m_ifaceOwner;
    std::atomic<tcApIface *> m_iface{nullptr};
    // Milliseconds of a steady clock at the last byte received (or the connect), any thread.
    std::atomic<int64_t> m_lastReceiveMs{0};

    QTimer *m_pingTimer = nullptr;
    QTimer *m_loginTimer = nullptr;

    mutable std::mutex m_versionLock;
    tcVersionRecord m_version;
    uint8_t m_mac[6] = {};
};
