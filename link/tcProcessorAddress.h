#pragma once

#include <cstdint>

// The addresses of processors: the one way their dotted text is read, and which of them this
// build connects to. Builds from the source tree carry the loopback guard (the CMake option
// Q9_LOOPBACK_ONLY), so that tests, benchmarks and trials never send a packet off the machine;
// the installed package is built without it and reaches processors on the studio network.
struct tcProcessorAddress
{
    // Shown wherever a guarded build refuses an address it would otherwise connect to.
    static constexpr const char *RefusalText =
        "This build connects only to this computer; the installed package reaches processors "
        "on the network";

    // Four decimal numbers 0 to 255 joined by dots and nothing else: no blanks, signs, short
    // forms or hexadecimal. A leading zero keeps a number decimal ("010" is ten), so what is
    // shown is what is connected to. The address is given in host byte order.
    static bool parse(const char *text, uint32_t &address);

    // Whether a processor can be at the address (host byte order): every unicast address, that
    // is all but 0.0.0.0/8 ("this network", with 0.0.0.0, which a device without an address
    // holds) and 224.0.0.0 upwards (multicast, reserved and broadcast).
    static bool isUnicast(uint32_t address);

    // Whether this build connects to the address (host byte order). The guarded build: only
    // 127.0.0.0/8. The package build: every unicast address.
    static bool reachable(uint32_t address);

    // True in a build with the loopback guard.
    static bool loopbackOnly();
};
