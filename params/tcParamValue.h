#pragma once

#include "tcParamContainer.h"

#include <cstddef>
#include <cstdint>

// One parameter value as it travels: the identifier and 32 value bits whose meaning follows the
// parameter's kind (float: IEEE-754 single of the current row's value; int: the unsigned
// value; bool: 0 or 1).
struct PARAM_VALUE
{
    uint16_t id = 0;
    uint32_t value = 0;

    // Wire item: id (LE), two zero bytes, value (LE).
    static constexpr size_t WireSize = 8;
    // Preset file record: id (LE), value (LE).
    static constexpr size_t FileSize = 6;

    void write_wire(uint8_t *out) const;
    static PARAM_VALUE read_wire(const uint8_t *in); // the two reserved bytes are ignored
    void write_file(uint8_t *out) const;
    static PARAM_VALUE read_file(const uint8_t *in);
};

// The current value of a parameter of the container, encoded by its kind; value 0 for an
// identifier the container's catalogue does not list.
PARAM_VALUE param_value_of(const tcParamContainer &container, uint16_t id);

// Stores an item by the kind of its identifier: float through set_value (nearest row), int
// through set_int, bool through set_bool (non-zero is on). -1 for an identifier the container's
// catalogue does not list (the item is skipped), ParamValueNotANumber for a float that is NaN or
// infinite (not applied), 0 otherwise.
inline constexpr int ParamValueNotANumber = -2;
int param_value_apply(tcParamContainer &container, const PARAM_VALUE &item, uint8_t origin);
