/*
 * Cuts the received byte stream into frames with a five-state machine and hands each complete
 * frame to dispatch. feed reads the sync pair and the two length bytes one at a time, then copies
 * the body in blocks. A reset requested from any thread takes effect only here, on the feeding
 * thread, just before the next byte is looked at.
 */
#include "tcCmndRecvState.h"

#include <algorithm>
#include <cstring>

namespace tcIddApGui {

tcCmndRecvState::~tcCmndRecvState() = default;

void tcCmndRecvState::reset()
{
    m_resetPending.store(true);
}

void tcCmndRecvState::apply_reset()
{
    m_state = Hunt;
    m_length = 0;
    m_count = 0;
}

void tcCmndRecvState::feed(const uint8_t *bytes, int count)
{
    using namespace tcFrameLayout;
    int i = 0;
    while (i < count) {
        // The relaxed load keeps the common path free of a read-modify-write; the exchange clears
        // the request exactly once, and a reset requested after it is applied before the next
        // byte.
        if (m_resetPending.load(std::memory_order_relaxed) && m_resetPending.exchange(false)) {
            apply_reset();
        }
        if (m_state == Body) {
            // The body needs no per-byte decision: take as much of it as the block holds.
            const int take = std::min(count - i, int(m_length) - m_count);
            std::memcpy(m_frame + m_count, bytes + i, size_t(take));
            m_count += take;
            i += take;
            if (m_count == m_length) {
                m_state = Hunt;
                dispatch(m_frame, m_length);
            }
            continue;
        }
        const uint8_t b = bytes[i++];
        switch (m_state) {
        case Hunt:
            m_state = b == Sync ? FirstSync : Hunt;
            break;
        case FirstSync:
            m_state = b == Sync ? SyncSeen : Hunt;
            break;
        case SyncSeen:
            m_length = b;
            m_state = LengthLow;
            break;
        case LengthLow:
            // The second length byte is the high byte: 0x2C then 0x01 give 300.
            m_length = uint16_t(m_length + 256 * b);
            if (m_length < MinLength || m_length > MaxLength) {
                m_state = Hunt;
                break;
            }
            // The header bytes were read but not stored; rebuilding them here puts bytes 0 to 3 in
            // place, so dispatch sees the whole frame and the body is collected from offset 4.
            frame_seal(m_frame, m_length);
            m_count = 4;
            m_state = Body;
            break;
        default:
            m_state = Hunt;
            break;
        }
    }
}

} // namespace tcIddApGui
