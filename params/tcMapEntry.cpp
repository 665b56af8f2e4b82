/*
 * Implements the three parameter kinds. MAP_FLOAT maps values to rows of a value table with a
 * bitwise search over a power-of-two row count, and snaps its limits and default to rows. MAP_INT
 * clamps plain unsigned positions and prints them with a checked printf format. MAP_BOOL stores 0
 * or 1. Every set_pos clamps first and answers whether the stored position changed; the owning
 * container notifies only then.
 */
#include "tcMapEntry.h"

#include <cmath>
#include <cstring>

MAP_TYPE::MAP_TYPE(uint16_t id, const char *name) : m_id(id), m_name(name ? name : "") {}

MAP_TYPE::~MAP_TYPE() = default;

void MAP_TYPE::set_format(const char *format)
{
    if (!format) {
        m_format.reset();
        return;
    }
    const size_t length = std::strlen(format);
    m_format = std::make_unique<char[]>(length + 1);
    // length + 1 copies the terminator too, and the entry owns its copy apart from the caller's
    // string.
    std::memcpy(m_format.get(), format, length + 1);
}

// ---------------------------------------------------------------------------------------------

MAP_FLOAT::MAP_FLOAT(uint16_t id, float def, float min, float max, const tcValueRow *table,
                     uint32_t size, const char *name)
    : MAP_TYPE(id, name), m_default(def), m_min(min), m_max(max), m_table(table), m_size(size),
      m_sizeBits(table ? size_bits_of(size) : 0)
{
    // The default is clamped into [min, max] before any position is computed; the negated
    // comparison also sends a NaN default to min.
    if (m_default > m_max) {
        m_default = m_max;
    } else if (!(m_default >= m_min)) {
        m_default = m_min;
    }
    // Without a table the entry stands on one filler row of size 1. m_sizeBits stays 0 from the
    // initializer, so pos_of answers 0 for every value.
    if (!m_table) {
        // A table-less entry still needs a row to stand on.
        static const tcValueRow none[1] = {{0.0f, ValueTableFillerText}};
        m_table = none;
        m_size = 1;
    }
    // The limits and default are snapped to rows only here, after m_table and m_size are final,
    // because pos_of reads both.
    m_minPos = pos_of(m_min);
    m_maxPos = pos_of(m_max);
    m_pos = pos_of(m_default);
}

int MAP_FLOAT::size_bits_of(uint32_t size)
{
    // Only powers of two from 4 to 4096 rows are accepted; any other size gives 0 and pos_of then
    // answers row 0. Example: 256 gives 8.
    for (int bits = 2; bits <= 12; ++bits) {
        if (size == (1u << bits)) {
            return bits;
        }
    }
    return 0;
}

uint32_t MAP_FLOAT::clamp(uint32_t pos) const
{
    if (pos > m_maxPos) {
        return m_maxPos;
    }
    if (pos < m_minPos) {
        return m_minPos;
    }
    return pos;
}

uint32_t MAP_FLOAT::pos_of(float x) const
{
    if (x > m_max) {
        x = m_max;
    } else if (!(x >= m_min)) {
        x = m_min;
    }
    if (m_sizeBits == 0) {
        return 0;
    }
    // Highest row whose value is not above x, one bit of the row number at a time.
    uint32_t c = 0;
    // Example: with 8 rows (3 bits) and ascending row values, masks 4, 2 and 1 each try setting
    // one bit and keep it only if that row's value does not exceed x.
    for (uint32_t mask = 1u << (m_sizeBits - 1); mask != 0; mask >>= 1) {
        c |= mask;
        if (m_table[c].value > x) {
            c &= ~mask;
        }
    }
    // When c is the last row there is no upper neighbour to compare.
    if (c + 1 < m_size) {
        // Single-precision differences: a tie, or a difference lost to rounding, keeps the
        // lower row, exactly as the processor decides.
        const float below = std::fabs(x - m_table[c].value);
        const float above = std::fabs(x - m_table[c + 1].value);
        if (below > above) {
            ++c;
        }
    }
    return c;
}

bool MAP_FLOAT::set_pos(uint32_t pos)
{
    pos = clamp(pos);
    // An unchanged position after clamping answers false, so callers skip notification.
    if (pos == m_pos) {
        return false;
    }
    m_pos = pos;
    return true;
}

bool MAP_FLOAT::reset()
{
    return set_pos(pos_of(m_default));
}

tcString MAP_FLOAT::pos_text(uint32_t pos) const
{
    // An out-of-range position shows the text of the nearest limit row.
    return m_table[clamp(pos)].text;
}

// ---------------------------------------------------------------------------------------------

MAP_INT::MAP_INT(uint16_t id, uint32_t def, uint32_t min, uint32_t max, const char *name)
    : MAP_TYPE(id, name), m_value(0), m_default(def), m_min(min), m_max(max)
{
    // m_min and m_max are already set by the initializer list, so clamp can use them here.
    // Example: def 70 with min 0 and max 50 gives a default and value of 50.
    m_default = clamp(def);
    m_value = m_default;
}

uint32_t MAP_INT::clamp(uint32_t pos) const
{
    if (pos > m_max) {
        return m_max;
    }
    if (pos < m_min) {
        return m_min;
    }
    return pos;
}

bool MAP_INT::set_pos(uint32_t pos)
{
    pos = clamp(pos);
    if (pos == m_value) {
        return false;
    }
    m_value = pos;
    return true;
}

bool MAP_INT::reset()
{
    return set_pos(m_default);
}

char MAP_INT::integer_conversion(const char *format)
{
    if (!format) {
        return 0;
    }
    char conversion = 0;
    // Each '%' is checked in turn: "%%" is skipped as a literal, then flags, width and precision
    // are stepped over, and the next character must be an integer conversion. Example: "%04X"
    // gives 'X'; "%ld" gives 0 because 'l' is not a conversion; "%d/%d" gives 0 because it has two
    // conversions; a format with no conversion gives 0.
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        if (*p == '%') {
            continue;
        }
        while (*p && std::strchr("-+ #0", *p)) {
            ++p;
        }
        while (*p >= '0' && *p <= '9') {
            ++p;
        }
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') {
                ++p;
            }
        }
        if (!*p || !std::strchr("diuoxX", *p) || conversion) {
            return 0;
        }
        conversion = *p;
    }
    return conversion;
}

void MAP_INT::set_format(const char *format)
{
    // An unusable format returns without touching the stored one; null clears it.
    if (format && !integer_conversion(format)) {
        return;
    }
    MAP_TYPE::set_format(format);
}

tcString MAP_INT::pos_text(uint32_t pos) const
{
    const uint32_t value = clamp(pos);
    const char *format = this->format() ? this->format() : "%d";
    tcString text;
    const char conversion = integer_conversion(format);
    // For d and i the value is reinterpreted as signed 32-bit. Example: 0xFFFFFFFF prints -1 with
    // "%d" and 4294967295 with "%u".
    if (conversion == 'd' || conversion == 'i') {
        text.format(format, static_cast<int>(static_cast<int32_t>(value)));
    } else {
        text.format(format, static_cast<unsigned>(value));
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

MAP_BOOL::MAP_BOOL(uint16_t id, uint8_t def, const char *name)
    : MAP_TYPE(id, name), m_value(def ? 1 : 0), m_default(def ? 1 : 0)
{}

bool MAP_BOOL::set_pos(uint32_t pos)
{
    // Any nonzero position counts as 1, so no clamping is needed.
    const uint8_t value = pos ? 1 : 0;
    if (value == m_value) {
        return false;
    }
    m_value = value;
    return true;
}
