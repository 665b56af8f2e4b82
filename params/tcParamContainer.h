#pragma once

#include "tcMapEntry.h"
#include "tcMutex.h"
#include "tcParamCatalogue.h"
#include "tcString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Where a change came from; the receiver of the change report gives the codes their meaning.
namespace tcOrigin {
inline constexpr uint8_t PresetBuffer = 0; // a preset buffer filled from a preset message
inline constexpr uint8_t Silent = 1;       // model update that is neither sent nor shown
inline constexpr uint8_t Panel = 2;        // the user moved a control
inline constexpr uint8_t Processor = 3;    // a value received from the processor
inline constexpr uint8_t PresetCopy = 4;   // a preset copied into the live state, or a file read
} // namespace tcOrigin

// What the settings and globals containers have in common: entries built from one catalogue,
// looked up by identifier, read and changed under the family's lock, with every real change
// reported to the derived class. The lock is recursive and is held across the report, so a
// change handler may call back into the container.
class tcParamContainer
{
public:
    tcParamContainer(const tcParamContainer &) = delete;
    tcParamContainer &operator=(const tcParamContainer &) = delete;
    virtual ~tcParamContainer();

    const tcParamCatalogue &catalogue() const { return m_catalogue; }
    tcMutex &family_lock() const { return m_lock; }

    // Texts: "????????" and "???" for an identifier without an entry.
    virtual tcString value_text(uint16_t id, uint32_t pos) const;
    tcString current_text(uint16_t id) const;
    tcString name(uint16_t id) const;
    // Copies into the caller's buffer, cut to fit and always terminated.
    void copy_text(uint16_t id, char *buffer, size_t size) const;
    void copy_name(uint16_t id, char *buffer, size_t size) const;

    // Entries by identifier; none for an unlisted identifier or one of another kind. Using an
    // entry directly bypasses the lock and the change report: hold family_lock() meanwhile.
    MAP_TYPE *entry(uint16_t id) const;
    MAP_FLOAT *float_entry(uint16_t id) const;
    MAP_INT *int_entry(uint16_t id) const;
    MAP_BOOL *bool_entry(uint16_t id) const;

    // Setters: true when a stored value changed (and the change was reported).
    bool set_pos(uint16_t id, uint32_t pos, uint8_t origin);
    bool set_value(uint16_t id, float value, uint8_t origin);
    bool set_int(uint16_t id, uint32_t value, uint8_t origin);
    bool set_bool(uint16_t id, uint32_t value, uint8_t origin);

    uint32_t pos(uint16_t id) const;
    uint32_t min_pos(uint16_t id) const;
    uint32_t max_pos(uint16_t id) const; // 255 for an identifier without an entry
    float value(uint16_t id) const;
    // The value a float parameter has at a position (0 for other kinds).
    float value_at(uint16_t id, uint32_t pos) const;
    float default_value(uint16_t id) const;
    float min_value(uint16_t id) const;
    float max_value(uint16_t id) const;
    uint32_t int_value(uint16_t id) const; // bool entries read as 0/1 too
    uint32_t int_default(uint16_t id) const;
    uint32_t int_min(uint16_t id) const;
    uint32_t int_max(uint16_t id) const;
    uint8_t bool_value(uint16_t id) const;
    uint8_t bool_default(uint16_t id) const;
    uint32_t pos_of(uint16_t id, float value) const;

    static constexpr uint32_t MaxPosUnknown = 255;

protected:
    tcParamContainer(const tcParamCatalogue &catalogue, tcMutex &lock);

    // Builds one entry per descriptor, in catalogue order.
    void build_entries();
    MAP_TYPE *entry_at(int index) const
    {
        return m_entries.empty() ? nullptr : m_entries[index].get();
    }
    bool has_entries() const { return !m_entries.empty(); }

    // Called under the lock after every real change made through a setter.
    virtual void changed(uint16_t id, uint8_t origin) = 0;

private:
    bool store(MAP_TYPE *entry, uint32_t pos, uint16_t id, uint8_t origin);
    // The entry of the identifier when the catalogue lists it with that kind.
    template <typename Entry>
    Entry *entry_of_kind(uint16_t id, uint8_t kind) const;

    const tcParamCatalogue &m_catalogue;
    tcMutex &m_lock;
    std::vector<std::unique_ptr<MAP_TYPE>> m_entries;
};
