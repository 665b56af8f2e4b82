#pragma once

#include <cstdint>

// One row of a value table: the real value a float parameter takes at this position and the
// eight-character text the panel shows for it.
struct tcValueRow
{
    float value;
    const char *text;
};

// The value tables that float parameters step through. None marks "no table".
enum class tcValueTableId : uint8_t {
    None = 0,
    InputGain,
    Level,
    Threshold,
    Time,
    Ratio,
    Bandwidth,
    Frequency,
};

struct tcValueTable
{
    const tcValueRow *rows;
    uint32_t size;       // a power of two, so that the nearest row can be found by bisection
    uint32_t meaningful; // rows after these are filler rows
};

// Filler rows pad a table to its power-of-two size; their value lies beyond every maximum.
inline constexpr float ValueTableFillerValue = 100.0f;
inline constexpr const char *ValueTableFillerText = "????????";
inline constexpr int ValueTextLength = 8;

// The table of an id; an empty table (no rows, size 0) for None or an unknown id.
const tcValueTable &value_table(tcValueTableId id);
