#include "tcProcessorAddress.h"

// Set by the build for this one file (link/CMakeLists.txt), never left to a default: a build
// that forgot the choice must not quietly reach the network.
#ifndef Q9_LOOPBACK_ONLY
#error "Q9_LOOPBACK_ONLY must be defined to 0 or 1"
#endif

bool tcProcessorAddress::parse(const char *text, uint32_t &address)
{
    if (!text) {
        return false;
    }
    uint32_t result = 0;
    const char *p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') {
            return false;
        }
        int digits = 0;
        uint32_t value = 0;
        while (*p >= '0' && *p <= '9' && digits < 3) {
            value = value * 10 + uint32_t(*p++ - '0');
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return false;
        }
        result = (result << 8) | value;
    }
    if (*p != '\0') {
        return false; // a fourth digit, a fifth part or anything else after the address
    }
    address = result;
    return true;
}

bool tcProcessorAddress::isUnicast(uint32_t address)
{
    const uint32_t first = address >> 24;
    return first != 0 && first < 224;
}

bool tcProcessorAddress::reachable(uint32_t address)
{
#if Q9_LOOPBACK_ONLY
    return (address >> 24) == 127;
#else
    return isUnicast(address);
#endif
}

bool tcProcessorAddress::loopbackOnly()
{
    return Q9_LOOPBACK_ONLY != 0;
}
