#pragma once

#include "tcQTcp.h"
#include "tcString.h"

#include <cstdint>

#include <netinet/in.h>

// Whether a client starts its worker in its constructor or leaves that to start().
enum class tcLinkStart { Now, Deferred };

// The processor's side of the socket: its IPv4 address, the connect attempt with the socket
// options the processor expects, and sending.
class tcQTcpClient : public tcQTcp
{
public:
    tcQTcpClient(const char *address, uint16_t port, const tcQTcpCallbacks &callbacks,
                 tcLinkStart start = tcLinkStart::Now);
    ~tcQTcpClient() override;

    // Starts the worker of a client constructed with tcLinkStart::Deferred.
    void start() { start_worker(); }

    bool connect() override;

    // Sends the whole block: the number of bytes sent, or -1 when not connected or on a hard
    // error (the connection is then closed, code 0). Each call holds the send lock throughout,
    // so blocks handed in by different threads never interleave on the wire. A block that
    // cannot be finished within 20 seconds returns the count sent so far and closes the
    // connection, because the processor could not find the next frame after a cut one.
    int send(const uint8_t *bytes, int count);

    const tcString &address_text() const { return m_addressText; }
    // Network byte order; meaningful only when address_valid(), which also needs the address
    // to be one this build reaches (tcProcessorAddress): no other address is connected to.
    uint32_t address() const { return m_address.s_addr; }
    bool address_valid() const { return m_addressValid; }

private:
    static void set_options(int fd);

    tcString m_addressText;
    in_addr m_address{};
    bool m_addressValid = false;
};
