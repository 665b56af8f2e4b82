#pragma once

#include <cstdint>
#include <map>

class tcFrame;
class tcSimSession;
class tcSimUnit;
struct tcSimOptions;

// Counts of what the simulated processor saw and did, for tests and the verbose log.
struct tcSimStats
{
    int connections = 0;
    int loginsAccepted = 0;
    int loginsRejected = 0;
    int meterRequests = 0;
    int meterAcks = 0;
    int metersSent = 0;
    int framesReceived = 0;
    int framesSent = 0;               // whole frames sent on every connection
    std::map<uint16_t, int> received; // frames received per message identifier

    int count(uint16_t id) const
    {
        const auto it = received.find(id);
        return it == received.end() ? 0 : it->second;
    }
};

// What a connection's session needs from the server that holds it.
class tcSimHub
{
public:
    virtual ~tcSimHub() = default;

    virtual tcSimUnit &unit() = 0;
    virtual const tcSimOptions &options() const = 0;
    virtual tcSimStats &stats() = 0;
    // Hands the frame to every logged-in session but one (none: to all of them), as a processor
    // tells every panel about a change.
    virtual void report(tcFrame &frame, const tcSimSession *except) = 0;
};
