#pragma once

#include <cstdint>

// Message identifiers of the processor protocol (frame bytes 4 and 5).
inline constexpr uint16_t NULL_MSG = 0x0000;
inline constexpr uint16_t VERSION_REQ_MSG = 0x0001;
inline constexpr uint16_t VERSION_MSG = 0x0002;
inline constexpr uint16_t LOGIN_MSG = 0x0014;
inline constexpr uint16_t PING_MSG = 0x0015;
inline constexpr uint16_t METER_REQ_MSG = 0x1101;
inline constexpr uint16_t METER_MSG = 0x1102;
inline constexpr uint16_t METER_ACK_MSG = 0x1103;
inline constexpr uint16_t PSET_REQ_MSG = 0x2000;
inline constexpr uint16_t PSET_MSG = 0x2001;
inline constexpr uint16_t PSET_SUM_MSG = 0x2002;
inline constexpr uint16_t PSET_RENAME_MSG = 0x2003;
inline constexpr uint16_t PSET_DELETE_MSG = 0x2004;
inline constexpr uint16_t PSET_LOCK_MSG = 0x2005;
inline constexpr uint16_t PSET_RECALL_MSG = 0x2007;
inline constexpr uint16_t GLOBALS_MSG = 0x3001;
inline constexpr uint16_t SETTINGS_MSG = 0x4000;
inline constexpr uint16_t SETTINGS_INFO_MSG = 0x4001;
inline constexpr uint16_t SGMAP_VERSION_MSG = 0x5000;
inline constexpr uint16_t MACADDR_MSG = 0x6000;

// Results carried by a LOGIN_MSG reply.
namespace tcLoginResult {
inline constexpr uint16_t Accepted = 2;
inline constexpr uint16_t Rejected = 3;
} // namespace tcLoginResult

// The identifier's name for diagnostics, "?" for an unknown one.
const char *msg_name(uint16_t id);
