/*
 * Runs one processor connection from the user's on-line choice through login, keep-alive and loss.
 * The link's worker thread reports through the static callbacks, which only store a timestamp,
 * feed bytes or emit signals. Those signals are queued to slots that change the state, the status
 * texts and the timers on the object's thread. The interface is owned by m_ifaceOwner and
 * published through the atomic m_iface, which is cleared before the interface is destroyed. The
 * version and MAC address pass between the threads under m_versionLock.
 */
#include "tcConnectionLifecycle.h"

#include "tcDeviceInfo.h"
#include "tcLinkPort.h"
#include "tcLogMessage.h"
#include "tcMeterStore.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcProcessorAddress.h"
#include "tcStatusTexts.h"

#include <QTime>
#include <QTimer>

#include <chrono>
#include <cstdio>

using State = tcConnectionState;

tcConnectionLifecycle::tcConnectionLifecycle(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // Connected queued even to this object, so every worker-thread signal runs its slot later on
    // the object's thread, in the order the signals were emitted.
    const auto q = Qt::QueuedConnection;
    connect(this, &tcConnectionLifecycle::sig_connecting, this,
            &tcConnectionLifecycle::slot_connecting, q);
    connect(this, &tcConnectionLifecycle::sig_connect, this, &tcConnectionLifecycle::slot_connect,
            q);
    connect(this, &tcConnectionLifecycle::sig_connect_accepted, this,
            &tcConnectionLifecycle::slot_connect_accepted, q);
    connect(this, &tcConnectionLifecycle::sig_connect_rejected, this,
            &tcConnectionLifecycle::slot_connect_rejected, q);
    connect(this, &tcConnectionLifecycle::sig_disconnect, this,
            &tcConnectionLifecycle::slot_disconnect, q);

    // Both run only while they have work: the keep-alive while connected, the login wait while
    // a login waits.
    m_pingTimer = new QTimer(this);
    m_pingTimer->setObjectName(QStringLiteral("keepAliveTimer"));
    m_pingTimer->setInterval(m_context.pingMs);
    connect(m_pingTimer, &QTimer::timeout, this, &tcConnectionLifecycle::slot_ping_timer, q);
    m_loginTimer = new QTimer(this);
    m_loginTimer->setObjectName(QStringLiteral("loginTimer"));
    m_loginTimer->setInterval(m_context.loginWaitMs);
    // One wait per login. sendLogin() restarts it with loginWaitMs on each attempt, and an answer
    // or a disconnection stops it.
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &tcConnectionLifecycle::slot_login_timeout);
    // Until the processor reports them, readers get an empty version record and six zero bytes.
    clearVersionAndMac();
}

tcConnectionLifecycle::~tcConnectionLifecycle()
{
    shutDown();
}

void tcConnectionLifecycle::shutDown()
{
    // A timer deleted is stopped and disconnected.
    for (QTimer **timer : {&m_pingTimer, &m_loginTimer}) {
        // From here on the timers are null. setState(), sendLogin() and the slots check for that,
        // and a second shutDown() deletes nothing.
        delete *timer;
        *timer = nullptr;
    }
    drop();
    // The window frees the meter store next. A meter request queued by a login that completed
    // just before the close (the first request of a connection is queued) must find none: it
    // would otherwise lock a freed mutex, and the program would never end.
    m_context.meters = nullptr;
    m_context.model.meters = nullptr;
    // After this, setOnLine() tears down but never connects again.
    m_shutDown = true;
}

void tcConnectionLifecycle::setOnLine(bool on, const tcDeviceInfo *device)
{
    // Remembered for slot_disconnect(), which shows "Offline" as an alarm only when the user
    // wanted to be on line.
    m_wanted = on;
    m_noAnswer = false;
    // Every call drops the current link first, so calling again with the same device reconnects
    // from scratch.
    drop();
    if (!on || !device || m_shutDown) {
        return;
    }
    if (!tcDeviceInfo::isValidAddress(device->ipAddress())) {
        // Trying an address that is no address would show "Offline" for ever.
        setState(State::OffLine);
        m_context.texts->setStatus(QStringLiteral("Invalid address"), tcStatusTexts::Alarm);
        return;
    }
    if (!tcDeviceInfo::isPermittedAddress(device->ipAddress())) {
        // A build with the loopback guard says why, so that nobody hunts for a network fault.
        std::fprintf(stderr, "q9: not connecting to %s: %s\n",
                     device->ipAddress().toLatin1().constData(), tcProcessorAddress::RefusalText);
        setState(State::OffLine);
        m_context.texts->setStatus(QString::fromLatin1(tcProcessorAddress::RefusalText),
                                   tcStatusTexts::Alarm);
        return;
    }
    // Connecting is set before the interface exists, so the keep-alive timer stays stopped until a
    // connection is made.
    setState(State::Connecting);
    create(device->ipAddress().toLatin1());
}

void tcConnectionLifecycle::drop()
{
    // The callbacks of a dying interface must find none, so the pointer goes first.
    m_iface.store(nullptr);
    m_ifaceOwner.reset();
}

void tcConnectionLifecycle::create(const QByteArray &address)
{
    tcQTcpCallbacks callbacks;
    callbacks.context = this;
    callbacks.data = &tcConnectionLifecycle::onLinkData;
    callbacks.state = &tcConnectionLifecycle::onLinkState;
    // The interface must be current before its worker can deliver anything.
    m_ifaceOwner = std::make_unique<tcApIface>(address.constData(), processor_port(), callbacks,
                                               m_context.model, tcLinkStart::Deferred);
    m_iface.store(m_ifaceOwner.get());
    m_ifaceOwner->start();
}

void tcConnectionLifecycle::setState(State state)
{
    const bool wasOnLine = m_state == State::OnLine;
    m_state = state;
    // Reports only crossings of the OnLine boundary. Pending to OnLine emits true, and OnLine to
    // OnLine emits nothing.
    if (wasOnLine != (state == State::OnLine)) {
        emit sig_online_changed(state == State::OnLine);
    }
    if (state != State::OnLine) {
        // The preset name belongs to a processor on line; off line it would be a stale one.
        m_context.texts->setPreset(tcStatusTexts::noText(), tcStatusTexts::Plain);
    }
    const bool connected = state == State::Pending || state == State::OnLine;
    // Started or stopped only on a change, because starting a running QTimer would restart its
    // interval and push the next ping back.
    if (m_pingTimer && connected != m_pingTimer->isActive()) {
        if (connected) {
            m_pingTimer->start();
        } else {
            m_pingTimer->stop();
        }
    }
    // Emitted on every call, even when the state is unchanged.
    emit sig_state_changed(int(state));
}

// ---------------------------------------------------------------------------------------------
// Worker thread

int64_t tcConnectionLifecycle::steadyMs()
{
    // Uses the steady clock, so changes to the wall clock cannot fake or hide a silence.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void tcConnectionLifecycle::onLinkData(void *context, const uint8_t *bytes, int count)
{
    auto *self = static_cast<tcConnectionLifecycle *>(context);
    // Every chunk received refreshes the time that slot_ping_timer() measures silence from.
    self->m_lastReceiveMs.store(steadyMs());
    // While drop() runs the pointer may already be null, and the bytes are then discarded.
    if (tcApIface *iface = self->m_iface.load()) {
        iface->feed(bytes, count);
    }
}

void tcConnectionLifecycle::onLinkState(void *context, int code)
{
    auto *self = static_cast<tcConnectionLifecycle *>(context);
    tcApIface *iface = self->m_iface.load();
    switch (code) {
    case tcQTcpCode::Connected:
        // The silence check then counts from the connection, not from the last byte of an earlier
        // one.
        self->m_lastReceiveMs.store(steadyMs());
        if (iface) {
            iface->reset();
        }
        emit self->sig_connect();
        break;
    case tcQTcpCode::Connecting:
        emit self->sig_connecting();
        break;
    default:
        if (iface) {
            iface->reset();
        }
        emit self->sig_disconnect();
        break;
    }
    // Every link state change clears the version and MAC and tells readers to reread them. A new
    // connection fills them again through reportVersion() and reportMacAddress().
    self->clearVersionAndMac();
    emit self->sig_recv_version();
    emit self->sig_recv_macaddr();
}

void tcConnectionLifecycle::clearVersionAndMac()
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    m_version = tcVersionRecord();
    std::fill(std::begin(m_mac), std::end(m_mac), uint8_t(0));
}

void tcConnectionLifecycle::reportVersion(const tcVersionRecord &record)
{
    {
        std::lock_guard<std::mutex> hold(m_versionLock);
        m_version = record;
    }
    emit sig_recv_version();
}

void tcConnectionLifecycle::reportMacAddress(const uint8_t *mac)
{
    {
        std::lock_guard<std::mutex> hold(m_versionLock);
        // Takes exactly six bytes from mac.
        std::copy(mac, mac + 6, m_mac);
    }
    tcLogMessage(LogLink, LogInfo, "RX MACADDR %02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1],
                 mac[2], mac[3], mac[4], mac[5]);
    emit sig_recv_macaddr();
}

tcVersionRecord tcConnectionLifecycle::versionRecord() const
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    return m_version;
}

QByteArray tcConnectionLifecycle::macAddress() const
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    return QByteArray(reinterpret_cast<const char *>(m_mac), sizeof m_mac);
}

// ---------------------------------------------------------------------------------------------
// User-interface thread

void tcConnectionLifecycle::slot_connecting()
{
    setState(State::Connecting);
    // A processor that stopped answering stays one steady alarm while the link tries again.
    if (!m_noAnswer) {
        m_context.texts->setStatus(QStringLiteral("Trying.."), tcStatusTexts::Busy);
    }
}

void tcConnectionLifecycle::slot_connect()
{
    if (!m_context.ready()) {
        return;
    }
    // When forceConnect() is true no login is sent; the acceptance goes through the same queued
    // slot as a processor's.
    if (m_context.forceConnect()) {
        emit sig_connect_accepted();
        return;
    }
    sendLogin(m_context.loginNumber());
}

void tcConnectionLifecycle::loginWith(uint32_t number, bool remember)
{
    // Kept so that slot_connect_accepted() can report the number and the remember flag. A
    // disconnection clears it.
    m_pendingLogin = {true, number, remember};
    sendLogin(number);
}

void tcConnectionLifecycle::sendLogin(uint32_t passwordNumber)
{
    setState(State::Pending);
    if (m_noAnswer) {
        // The time shown is now plus the login wait. With 5000 ms at 10:00:00 the text reads "No
        // answer, next try 10:00:05".
        showNoAnswer(m_context.loginWaitMs); // this attempt is given up then, and the next starts
    } else {
        m_context.texts->setStatus(QStringLiteral("Pending"), tcStatusTexts::Plain);
    }
    if (tcApIface *iface = m_iface.load()) {
        iface->send_login(passwordNumber);
        if (m_loginTimer) {
            // start() with an interval restarts a countdown already running.
            m_loginTimer->start(m_context.loginWaitMs);
        }
    }
}

void tcConnectionLifecycle::slot_login_timeout()
{
    // A timeout that arrives after the state has left Pending does nothing.
    if (m_state == State::Pending) {
        dropSilentConnection();
    }
}

void tcConnectionLifecycle::dropSilentConnection()
{
    if (tcApIface *iface = m_iface.load()) {
        // Closing makes the link report a state change. slot_disconnect() then sees m_noAnswer and
        // keeps the alarm while the user still wants to be on line.
        m_noAnswer = true;
        showNoAnswer(0); // the link reconnects at once
        iface->close();
    }
}

void tcConnectionLifecycle::showNoAnswer(int nextTryInMs)
{
    m_context.texts->setStatus(
        QStringLiteral("No answer, next try %1")
            .arg(QTime::currentTime().addMSecs(nextTryInMs).toString(QStringLiteral("HH:mm:ss"))),
        tcStatusTexts::Alarm);
}

void tcConnectionLifecycle::slot_connect_accepted()
{
    if (!m_context.ready()) {
        return;
    }
    if (m_loginTimer) {
        m_loginTimer->stop();
    }
    m_noAnswer = false;
    setState(State::OnLine);
    m_context.texts->setStatus(QStringLiteral("Online"), tcStatusTexts::Plain);
    if (m_pendingLogin.active) {
        m_pendingLogin.active = false;
        // Reported once: the pending login is cleared before the signal.
        emit sig_password_accepted(m_pendingLogin.number, m_pendingLogin.remember);
    }
    QMetaObject::invokeMethod(this, &tcConnectionLifecycle::requestMeters, Qt::QueuedConnection);
    emit sig_logged_in();
}

void tcConnectionLifecycle::requestMeters()
{
    if (!m_context.meters) {
        return;
    }
    const int counter = m_context.meters->next_request();
    if (tcApIface *iface = m_iface.load()) {
        // Sends only the low eight bits of the counter; for example, 300 becomes 44.
        iface->send_meter_request(counter & 0xFF);
    }
}

void tcConnectionLifecycle::slot_connect_rejected()
{
    if (m_loginTimer) {
        m_loginTimer->stop(); // the processor answered
    }
    m_noAnswer = false;
    if (m_context.ready()) {
        emit sig_login_rejected();
    }
}

void tcConnectionLifecycle::slot_disconnect()
{
    if (!m_context.ready()) {
        return;
    }
    if (m_loginTimer) {
        m_loginTimer->stop();
    }
    m_pendingLogin.active = false;
    setState(State::OffLine);
    // A processor that stopped answering keeps its alarm until it answers again or the user
    // goes off line.
    if (m_noAnswer && m_wanted) {
        // Leaves an existing "No answer" text alone, so the retry time set by sendLogin() stays on
        // screen.
        if (!m_context.texts->linkStatus().startsWith(QStringLiteral("No answer"))) {
            showNoAnswer(0);
        }
    } else {
        m_noAnswer = false;
        m_context.texts->setStatus(QStringLiteral("Offline"),
                                   m_wanted ? tcStatusTexts::Alarm : tcStatusTexts::Plain);
    }
    // Preset names and any grab or push in progress belong to the lost connection, so they are
    // cleared at every disconnection.
    m_context.model.presets->clear_all();
    // A wait in progress ends as a failure: its answer cannot come any more.
    m_context.model.grabber->abort(tcWaitEnd::LinkLost);
    m_context.model.pusher->abort(tcWaitEnd::LinkLost);
    emit sig_disconnected();
}

void tcConnectionLifecycle::slot_ping_timer()
{
    tcApIface *iface = m_iface.load();
    if (!iface) {
        return;
    }
    // Only OnLine is checked; while Pending the login timer covers silence. With pingMs 1000, more
    // than 2000 ms without a byte drops the link, and no ping is sent.
    if (m_state == State::OnLine &&
        steadyMs() - m_lastReceiveMs.load() > 2 * int64_t(m_context.pingMs)) {
        dropSilentConnection();
        return;
    }
    iface->ping();
}
