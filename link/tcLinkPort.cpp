/*
 * Picks the processor's control port from an environment variable, falling back to the default
 * port.
 */
#include "tcLinkPort.h"

#include <cstdlib>

uint16_t processor_port_from(const char *text)
{
    if (!text || !*text) {
        return ProcessorDefaultPort;
    }
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Values such as "80x", "0" or "70000" fall back to the default.
    if (*end != '\0' || value < 1 || value > 65535) {
        return ProcessorDefaultPort;
    }
    return uint16_t(value);
}

uint16_t processor_port()
{
    // Initialised once, so a later change to the variable has no effect.
    static const uint16_t port = processor_port_from(std::getenv("Q9_PROCESSOR_PORT"));
    return port;
}
