#pragma once

#include "tcString.h"
#include "tcValueTables.h"

#include <cstdint>
#include <memory>

// Kind codes of a parameter; they also appear in the descriptor tables and in exports.
namespace tcParamKind {
inline constexpr uint8_t Float = 1;
inline constexpr uint8_t Int = 2;
inline constexpr uint8_t Bool = 3;
// Answer of the catalogue lookups for an identifier that is not listed.
inline constexpr uint8_t Unknown = 255;
} // namespace tcParamKind

// One processor parameter. Every kind is stepped through whole-numbered positions between a
// lowest and a highest position; controls work in positions, the wire and files carry values.
// Entries never lock and never notify: their owning container does both.
class MAP_TYPE
{
public:
    MAP_TYPE(uint16_t id, const char *name);
    MAP_TYPE(const MAP_TYPE &) = delete;
    MAP_TYPE &operator=(const MAP_TYPE &) = delete;
    virtual ~MAP_TYPE();

    virtual uint8_t type_code() const = 0;
    // Stores the clamped position; true when the stored position changed.
    virtual bool set_pos(uint32_t pos) = 0;
    virtual uint32_t pos() const = 0;
    virtual uint32_t min_pos() const = 0;
    virtual uint32_t max_pos() const = 0;
    // Stores the default position; true when it changed.
    virtual bool reset() = 0;
    virtual tcString pos_text(uint32_t pos) const = 0;
    virtual tcString text() const { return pos_text(pos()); }
    // Replaces the printf format of the text (none clears it).
    virtual void set_format(const char *format);

    uint16_t id() const { return m_id; }
    const tcString &name() const { return m_name; }
    const char *format() const { return m_format.get(); }

private:
    uint16_t m_id;
    std::unique_ptr<char[]> m_format;
    tcString m_name;
};

// A parameter whose positions are rows of a value table.
class MAP_FLOAT : public MAP_TYPE
{
public:
    MAP_FLOAT(uint16_t id, float def, float min, float max, const tcValueRow *table, uint32_t size,
              const char *name);

    uint8_t type_code() const override { return tcParamKind::Float; }
    bool set_pos(uint32_t pos) override;
    uint32_t pos() const override { return m_pos; }
    uint32_t min_pos() const override { return m_minPos; }
    uint32_t max_pos() const override { return m_maxPos; }
    bool reset() override;
    tcString pos_text(uint32_t pos) const override;

    // Row value of a position (clamped into the parameter's rows).
    float value_of(uint32_t pos) const { return m_table[clamp(pos)].value; }
    // Nearest row of a value. The value is first clamped into [min, max]; NaN counts as below
    // the minimum, so a damaged value can never reach a filler row.
    uint32_t pos_of(float value) const;
    float value() const { return m_table[m_pos].value; }
    bool set_value(float value) { return set_pos(pos_of(value)); }

    float default_value() const { return m_default; }
    float min_value() const { return m_min; }
    float max_value() const { return m_max; }
    const tcValueRow *table() const { return m_table; }
    uint32_t size() const { return m_size; }
    int size_bits() const { return m_sizeBits; }

    static int size_bits_of(uint32_t size);

private:
    uint32_t clamp(uint32_t pos) const;

    uint32_t m_pos = 0;
    uint32_t m_minPos = 0;
    uint32_t m_maxPos = 0;
    float m_default;
    float m_min;
    float m_max;
    const tcValueRow *m_table;
    uint32_t m_size;
    int m_sizeBits;
};

// A parameter whose position is its unsigned value.
class MAP_INT : public MAP_TYPE
{
public:
    MAP_INT(uint16_t id, uint32_t def, uint32_t min, uint32_t max, const char *name);

    uint8_t type_code() const override { return tcParamKind::Int; }
    bool set_pos(uint32_t pos) override;
    uint32_t pos() const override { return m_value; }
    uint32_t min_pos() const override { return m_min; }
    uint32_t max_pos() const override { return m_max; }
    bool reset() override;
    tcString pos_text(uint32_t pos) const override;
    // Only formats with a single integer conversion are taken; anything else leaves "%d" in
    // force, so that a bad format can never read a missing argument.
    void set_format(const char *format) override;

    uint32_t value() const { return m_value; }
    uint32_t default_value() const { return m_default; }
    uint32_t min_value() const { return m_min; }
    uint32_t max_value() const { return m_max; }

    // 'd', 'i', 'u', 'o', 'x' or 'X' for a usable format, 0 otherwise.
    static char integer_conversion(const char *format);

private:
    uint32_t clamp(uint32_t pos) const;

    uint32_t m_value;
    uint32_t m_default;
    uint32_t m_min;
    uint32_t m_max;
};

// An on/off parameter: positions 0 and 1, shown as "Out" and "In".
class MAP_BOOL : public MAP_TYPE
{
public:
    MAP_BOOL(uint16_t id, uint8_t def, const char *name);

    uint8_t type_code() const override { return tcParamKind::Bool; }
    bool set_pos(uint32_t pos) override;
    uint32_t pos() const override { return m_value; }
    uint32_t min_pos() const override { return 0; }
    uint32_t max_pos() const override { return 1; }
    bool reset() override { return set_pos(m_default); }
    tcString pos_text(uint32_t pos) const override { return pos ? "In" : "Out"; }

    uint8_t value() const { return m_value; }
    uint8_t default_value() const { return m_default; }

private:
    uint8_t m_value;
    uint8_t m_default;
};
