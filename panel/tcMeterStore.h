#pragma once

#include "tcMeterSink.h"
#include "tcMutex.h"

#include <cstdint>

// Hands the newest meter block from the link's worker thread to the user-interface thread.
// A burst of blocks between two takes leaves only the newest. The arrival handler is told on the
// worker thread when a block starts waiting, once until it is taken, so that the taker can be
// woken once per block instead of polling.
class tcMeterStore : public tcMeterSink
{
public:
    using ArrivalHandler = void (*)(void *owner);

    explicit tcMeterStore(void *owner = nullptr, ArrivalHandler handler = nullptr);
    // Replaces the handler; none (nullptr) stops the calls. Once this returns the old handler
    // is not running and is not called again.
    void setArrivalHandler(void *owner, ArrivalHandler handler);

    // Keeps the block when its tag and type are right (worker thread).
    void offer_block(const uint8_t *block) override;
    // Copies a block that nobody has taken yet into destination: 0, or -1 when there is none.
    int take_block(uint8_t *destination);

    // Raises the request counter and answers its new value.
    int next_request();
    int request_counter() const;

private:
    mutable tcMutex m_lock;
    void *m_owner;
    ArrivalHandler m_handler;
    int m_requests = 0;
    bool m_new = false;
    uint8_t m_block[BlockSize] = {};
};
