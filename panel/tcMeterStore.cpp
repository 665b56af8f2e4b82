/*
 * Keeps the newest meter block under a lock. offer_block overwrites the block and sets a waiting
 * flag; take_block copies the block out and clears the flag. The handler fires only when the flag
 * goes from clear to set.
 */
#include "tcMeterStore.h"

#include <cstring>

tcMeterStore::tcMeterStore(void *owner, ArrivalHandler handler) : m_owner(owner), m_handler(handler)
{}

void tcMeterStore::offer_block(const uint8_t *block)
{
    if (!block || !meter_block_valid(block)) {
        return;
    }
    tcMutexLocker hold(m_lock);
    std::memcpy(m_block, block, BlockSize);
    // The flag is read before it is set, so a burst of offers before one take calls the handler
    // once.
    const bool waiting = m_new;
    m_new = true;
    if (m_handler && !waiting) {
        m_handler(m_owner);
    }
}

void tcMeterStore::setArrivalHandler(void *owner, ArrivalHandler handler)
{
    tcMutexLocker hold(m_lock);
    m_owner = owner;
    m_handler = handler;
}

int tcMeterStore::take_block(uint8_t *destination)
{
    tcMutexLocker hold(m_lock);
    if (!m_new) {
        return -1;
    }
    std::memcpy(destination, m_block, BlockSize);
    m_new = false;
    return 0;
}

int tcMeterStore::next_request()
{
    tcMutexLocker hold(m_lock);
    return ++m_requests;
}

int tcMeterStore::request_counter() const
{
    tcMutexLocker hold(m_lock);
    return m_requests;
}
