#pragma once

#include "tcSimHub.h"
#include "tcSimMeters.h"
#include "tcSimOptions.h"
#include "tcSimUnit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpSocket;
class tcSimSession;

// The simulated processor on the network: listens, gives every panel connection a session,
// reports each panel's changes to the others and streams meter blocks every 100 ms. Lives in the
// thread that creates it, which must run a Qt event loop.
class tcSimServer : public QObject, public tcSimHub
{
    Q_OBJECT

public:
    explicit tcSimServer(const tcSimOptions &options, QObject *parent = nullptr);
    ~tcSimServer() override;

    // Listens on the options' address and port (0: any free port). 0, or -1 with error_text().
    int listen();
    uint16_t port() const;
    QString error_text() const { return m_error; }
    // Stops listening and ends every connection, as a unit that is switched off. listen()
    // starts it again (a restart keeps the unit's state).
    void stop();
    int session_count() const { return int(m_connections.size()); }

    // The options may be changed while running (for example to stall or to reject logins).
    tcSimOptions &mutable_options() { return m_options; }

    // tcSimHub
    tcSimUnit &unit() override { return m_unit; }
    const tcSimOptions &options() const override { return m_options; }
    tcSimStats &stats() override { return m_stats; }
    void report(tcFrame &frame, const tcSimSession *except) override;

private:
    struct Connection
    {
        QTcpSocket *socket = nullptr; // child of the server object
        std::unique_ptr<tcSimSession> session;
    };

    void accept_pending();
    void receive(Connection *connection);
    void forget(QTcpSocket *socket);
    void meter_tick();
    // --turns: the unit's own controls change values, and every panel hears of it.
    void turn_tick();

    tcSimOptions m_options;
    tcSimUnit m_unit;
    tcSimMeters m_meters;
    tcSimStats m_stats;
    QTcpServer m_server;
    QTimer m_meterTimer;
    QTimer m_turnTimer;
    QElapsedTimer m_turnClock;
    int64_t m_turnsDone = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextNumber = 1;
    QString m_error;
};
