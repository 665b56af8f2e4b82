#include "tcRc4.h"

#include <utility>

tcRc4::tcRc4(const uint8_t *key, size_t length)
{
    for (int n = 0; n < 256; ++n) {
        m_state[n] = uint8_t(n);
    }
    // An empty key would divide by zero below; it schedules like a single zero byte.
    const uint8_t zero = 0;
    if (!key || length == 0) {
        key = &zero;
        length = 1;
    }
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = uint8_t(j + m_state[n] + key[size_t(n) % length]);
        std::swap(m_state[n], m_state[j]);
    }
}

void tcRc4::apply(uint8_t *data, size_t length)
{
    for (size_t k = 0; k < length; ++k) {
        m_i = uint8_t(m_i + 1);
        m_j = uint8_t(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        data[k] ^= m_state[uint8_t(m_state[m_i] + m_state[m_j])];
    }
}
