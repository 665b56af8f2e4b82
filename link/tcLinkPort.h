#pragma once

#include <cstdint>

inline constexpr uint16_t ProcessorDefaultPort = 55902;

// The processor's control port: 55902, unless the environment variable Q9_PROCESSOR_PORT holds
// a port number from 1 to 65535. The variable is read once, on the first call.
uint16_t processor_port();

// The parsing behind processor_port(): the default for none, empty or anything not a number in
// 1 to 65535.
uint16_t processor_port_from(const char *text);
