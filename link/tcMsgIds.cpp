/*
 * Maps message identifiers to names for diagnostics by a linear search over a fixed table of
 * twenty entries.
 */
#include "tcMsgIds.h"

namespace {
struct NamedId
{
    uint16_t id;
    const char *name;
};

// msg_name returns the first matching entry, so an identifier listed twice would only ever show
// its first name.
constexpr NamedId kNames[] = {
    {NULL_MSG, "NULL_MSG"},
    {VERSION_REQ_MSG, "VERSION_REQ_MSG"},
    {VERSION_MSG, "VERSION_MSG"},
    {LOGIN_MSG, "LOGIN_MSG"},
    {PING_MSG, "PING_MSG"},
    {METER_REQ_MSG, "METER_REQ_MSG"},
    {METER_MSG, "METER_MSG"},
    {METER_ACK_MSG, "METER_ACK_MSG"},
    {PSET_REQ_MSG, "PSET_REQ_MSG"},
    {PSET_MSG, "PSET_MSG"},
    {PSET_SUM_MSG, "PSET_SUM_MSG"},
    {PSET_RENAME_MSG, "PSET_RENAME_MSG"},
    {PSET_DELETE_MSG, "PSET_DELETE_MSG"},
    {PSET_LOCK_MSG, "PSET_LOCK_MSG"},
    {PSET_RECALL_MSG, "PSET_RECALL_MSG"},
    {GLOBALS_MSG, "GLOBALS_MSG"},
    {SETTINGS_MSG, "SETTINGS_MSG"},
    {SETTINGS_INFO_MSG, "SETTINGS_INFO_MSG"},
    {SGMAP_VERSION_MSG, "SGMAP_VERSION_MSG"},
    {MACADDR_MSG, "MACADDR_MSG"},
};
} // namespace

const char *msg_name(uint16_t id)
{
    for (const NamedId &entry : kNames) {
        if (entry.id == id) {
            return entry.name;
        }
    }
    // An identifier with no entry, such as 0x2006, gives "?".
    return "?";
}
