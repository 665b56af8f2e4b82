/*
 * Runs the simulated unit behind a Qt TCP server. Each accepted socket is paired with a
 * tcSimSession, which receives the socket's bytes on readyRead and writes and closes through two
 * lambdas bound to that socket; a disconnect removes the pair. report() is the only path by which
 * one session reaches the other panels. The meter and turn timers both work on the single shared
 * tcSimUnit. listen() starts the timers, and stop() halts them while keeping the unit's state.
 */
#include "tcSimServer.h"

#include "tcSimSession.h"

#include "tcMsgIds.h"
#include "tcValueFrames.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace {
// Interval of the turn timer. The number of changes comes from the elapsed clock, so this only
// bounds how many changes are batched into one tick.
constexpr int TurnTickMs = 10;
// What the unit's own controls turn: compressor threshold, output gain, equaliser band 1 gain.
constexpr uint16_t TurnedIds[] = {0x1603, 0x0180, 0x1286};
constexpr int TurnedChannels = 4;
} // namespace

tcSimServer::tcSimServer(const tcSimOptions &options, QObject *parent)
    : QObject(parent), m_options(options),
      m_unit(options.empty, options.password_number(), options.full),
      m_meters(options.seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &tcSimServer::accept_pending);
    m_meterTimer.setInterval(tcSimMeters::TickMs);
    connect(&m_meterTimer, &QTimer::timeout, this, &tcSimServer::meter_tick);
    m_turnTimer.setInterval(TurnTickMs);
    m_turnTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_turnTimer, &QTimer::timeout, this, &tcSimServer::turn_tick);
}

tcSimServer::~tcSimServer()
{
    stop();
}

// Only a numeric address is accepted, because setAddress does not resolve host names. The turn
// clock and the count are reset together, so the first tick counts from zero.
int tcSimServer::listen()
{
    QHostAddress address;
    if (!address.setAddress(m_options.address)) {
        m_error = QStringLiteral("'%1' is no numeric IP address").arg(m_options.address);
        return -1;
    }
    if (!m_server.listen(address, m_options.port)) {
        m_error = m_server.errorString();
        return -1;
    }
    m_error.clear();
    m_meterTimer.start();
    if (m_options.turns > 0) {
        m_turnClock.start();
        m_turnsDone = 0;
        m_turnTimer.start();
    }
    return 0;
}

uint16_t tcSimServer::port() const
{
    return m_server.serverPort();
}

void tcSimServer::stop()
{
    m_meterTimer.stop();
    m_turnTimer.stop();
    m_server.close();
    // Connections leave m_connections before any socket is aborted, and each socket is cut from
    // this object first. As a result, a disconnected signal raised by abort never reaches
    // forget().
    std::vector<std::unique_ptr<Connection>> connections;
    connections.swap(m_connections);
    for (auto &connection : connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket->deleteLater();
    }
}

void tcSimServer::accept_pending()
{
    // One newConnection signal may stand for several queued sockets, so the loop drains them all.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        // The readyRead lambda keeps this raw pointer. forget() disconnects the socket before
        // erasing its Connection, so the lambda never runs on a freed one.
        Connection *raw = connection.get();
        raw->socket = socket;
        // Numbers start at 1 and are not reused. The session also adds its number to the seed of
        // its random generator.
        const int number = m_nextNumber++;
        raw->session = std::make_unique<tcSimSession>(
            *this, number,
            [socket](const uint8_t *bytes, int count) {
                socket->write(reinterpret_cast<const char *>(bytes), count);
            },
            [socket] { socket->disconnectFromHost(); });
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { receive(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        m_connections.push_back(std::move(connection));
        ++m_stats.connections;
        if (m_options.verbose) {
            std::fprintf(stderr, "q9sim: [%d] connected from %s:%u\n", number,
                         qPrintable(socket->peerAddress().toString()), socket->peerPort());
        }
    }
}

void tcSimServer::receive(Connection *connection)
{
    const QByteArray bytes = connection->socket->readAll();
    connection->session->feed(reinterpret_cast<const uint8_t *>(bytes.constData()),
                              int(bytes.size()));
}

void tcSimServer::forget(QTcpSocket *socket)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [socket](const auto &c) { return c->socket == socket; });
    if (it == m_connections.end()) {
        return;
    }
    if (m_options.verbose) {
        std::fprintf(stderr, "q9sim: [%d] disconnected\n", (*it)->session->number());
    }
    // The socket may be inside its own signal: it goes once control is back in the event loop,
    // and so does the session, whose feed may be on the stack too.
    socket->disconnect(this);
    socket->deleteLater();
    // The session moves into a shared pointer held only by a queued no-op lambda. It is destroyed
    // when the event loop runs that lambda, after the current feed has returned.
    std::shared_ptr<tcSimSession> session(std::move((*it)->session));
    m_connections.erase(it);
    QMetaObject::invokeMethod(
        this, [session] {}, Qt::QueuedConnection);
}

void tcSimServer::report(tcFrame &frame, const tcSimSession *except)
{
    // The same frame goes to every logged-in session except the one given; nullptr excludes none.
    for (auto &connection : m_connections) {
        tcSimSession *session = connection->session.get();
        if (session != except && session->logged_in()) {
            session->send(frame);
        }
    }
}

void tcSimServer::meter_tick()
{
    // A block is made only when some logged-in panel has asked for meters, so the meter generator
    // does not advance otherwise. Each session still decides in send_meter whether to send the
    // block.
    const bool wanted = std::any_of(m_connections.begin(), m_connections.end(), [](const auto &c) {
        return c->session->logged_in() && c->session->meters_on();
    });
    if (!wanted || m_options.silentMeters) {
        return;
    }
    uint8_t block[tcSimMeters::BlockSize];
    m_meters.next_block(m_unit, block);
    for (auto &connection : m_connections) {
        connection->session->send_meter(block);
    }
}

void tcSimServer::turn_tick()
{
    // Catches up with the clock, so a late tick does not lower the rate.
    const int64_t due = m_turnClock.elapsed() * m_options.turns / 1000;
    std::vector<PARAM_VALUE> items[TurnedChannels];
    for (; m_turnsDone < due; ++m_turnsDone) {
        const int channel = int(m_turnsDone % TurnedChannels);
        // The parameter advances every four turns. Turns 0 to 3 change the first id on channels 0
        // to 3, turns 4 to 7 the second id, and turn 12 starts over.
        const uint16_t id = TurnedIds[(m_turnsDone / TurnedChannels) % std::size(TurnedIds)];
        SETTINGS &settings = m_unit.channel(channel);
        const uint32_t pos = settings.pos(id);
        // At the highest position the value wraps to the lowest, so repeated turns cycle through
        // the whole range.
        const uint32_t next = pos + 1 > settings.max_pos(id) ? settings.min_pos(id) : pos + 1;
        settings.set_pos(id, next, 0);
        items[channel].push_back(param_value_of(settings, id));
    }
    for (int channel = 0; channel < TurnedChannels; ++channel) {
        if (items[channel].empty()) {
            continue;
        }
        // Every frame the writer emits is reported to all logged-in panels. None is excluded,
        // because no panel made the change.
        tcValueListWriter writer(SETTINGS_MSG, uint8_t(channel), [this](tcFrame &frame) {
            report(frame, nullptr);
            return 0;
        });
        for (const PARAM_VALUE &item : items[channel]) {
            writer.add(item);
        }
        writer.finish();
    }
}
