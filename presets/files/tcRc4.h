#pragma once

#include <cstddef>
#include <cstdint>

// The RC4 (ARC4) stream cipher. One object runs the key schedule once; every apply() continues
// the key stream where the previous call left it.
class tcRc4
{
public:
    tcRc4(const uint8_t *key, size_t length);

    // Enciphers or deciphers in place (the two are the same operation).
    void apply(uint8_t *data, size_t length);

private:
    uint8_t m_state[256];
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};
