#include "tcParamContainer.h"

#include <algorithm>
#include <cstring>

namespace {

void copyInto(const tcString &text, char *buffer, size_t size)
{
    // A null buffer or zero size writes nothing. Otherwise the text is cut to size - 1 characters
    // and always terminated. Example: size 4 with "Lowpass" gives "Low".
    if (!buffer || size == 0) {
        return;
    }
    const size_t length = std::min(size - 1, size_t(text.length()));
    std::memcpy(buffer, text.text(), length);
    buffer[length] = '\0';
}

std::unique_ptr<MAP_TYPE> makeEntry(const tcParamDescriptor &row)
{
    switch (row.kind) {
    case tcParamKind::Float: {
        // Float rows take the table their descriptor names; MAP_FLOAT then snaps the nominal
        // limits to rows of it.
        const tcValueTable &table = value_table(row.table);
        return std::make_unique<MAP_FLOAT>(row.id, row.float_default, row.float_min, row.float_max,
                                           table.rows, table.size, row.name);
    }
    case tcParamKind::Int:
        return std::make_unique<MAP_INT>(row.id, row.int_default, row.int_min, row.int_max,
                                         row.name);
    case tcParamKind::Bool:
        return std::make_unique<MAP_BOOL>(row.id, row.bool_default, row.name);
    // A null entry is still pushed, so entry indexes keep matching catalogue order.
    default:
        return nullptr;
    }
}

} // namespace

tcParamContainer::tcParamContainer(const tcParamCatalogue &catalogue, tcMutex &lock)
    : m_catalogue(catalogue), m_lock(lock)
{}

tcParamContainer::~tcParamContainer() = default;

void tcParamContainer::build_entries()
{
    // Entries are built outside the lock and only swapped in under it. hold is declared after
    // entries and so is released first; the old entries are then destroyed without the lock.
    std::vector<std::unique_ptr<MAP_TYPE>> entries;
    entries.reserve(size_t(m_catalogue.count()));
    for (int i = 0; i < m_catalogue.count(); ++i) {
        entries.push_back(makeEntry(m_catalogue.at(i)));
    }
    tcMutexLocker hold(m_lock);
    m_entries.swap(entries);
}

MAP_TYPE *tcParamContainer::entry(uint16_t id) const
{
    const int index = m_catalogue.index_of(id);
    return index < 0 ? nullptr : entry_at(index);
}

template <typename Entry>
Entry *tcParamContainer::entry_of_kind(uint16_t id, uint8_t kind) const
{
    const int index = m_catalogue.index_of(id);
    // The descriptor's kind decides the static_cast: an identifier of another kind answers null
    // rather than a pointer of the wrong type.
    if (index < 0 || m_catalogue.at(index).kind != kind) {
        return nullptr;
    }
    return static_cast<Entry *>(entry_at(index));
}

MAP_FLOAT *tcParamContainer::float_entry(uint16_t id) const
{
    return entry_of_kind<MAP_FLOAT>(id, tcParamKind::Float);
}

MAP_INT *tcParamContainer::int_entry(uint16_t id) const
{
    return entry_of_kind<MAP_INT>(id, tcParamKind::Int);
}

MAP_BOOL *tcParamContainer::bool_entry(uint16_t id) const
{
    return entry_of_kind<MAP_BOOL>(id, tcParamKind::Bool);
}

// ---------------------------------------------------------------------------------------------

tcString tcParamContainer::value_text(uint16_t id, uint32_t pos) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    return e ? e->pos_text(pos) : tcString(ValueTableFillerText);
}

tcString tcParamContainer::current_text(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    // value_text takes the lock again while this hold is active, so this nesting needs a lock the
    // same thread can take twice.
    return e ? value_text(id, e->pos()) : tcString(ValueTableFillerText);
}

tcString tcParamContainer::name(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    return e ? e->name() : tcString("???");
}

void tcParamContainer::copy_text(uint16_t id, char *buffer, size_t size) const
{
    // The text is built under the lock, and the copy into the buffer happens after it is released.
    copyInto(current_text(id), buffer, size);
}

void tcParamContainer::copy_name(uint16_t id, char *buffer, size_t size) const
{
    copyInto(name(id), buffer, size);
}

// ---------------------------------------------------------------------------------------------

bool tcParamContainer::store(MAP_TYPE *e, uint32_t pos, uint16_t id, uint8_t origin)
{
    // A null entry (unlisted or wrong kind) or an unchanged position answers false without
    // notifying; changed runs with the container lock still held.
    if (!e || !e->set_pos(pos)) {
        return false;
    }
    changed(id, origin);
    return true;
}

bool tcParamContainer::set_pos(uint16_t id, uint32_t pos, uint8_t origin)
{
    tcMutexLocker hold(m_lock);
    return store(entry(id), pos, id, origin);
}

bool tcParamContainer::set_value(uint16_t id, float value, uint8_t origin)
{
    tcMutexLocker hold(m_lock);
    MAP_FLOAT *e = float_entry(id);
    // The value is first snapped to its nearest row; a value that snaps to the current row is no
    // change.
    return e ? store(e, e->pos_of(value), id, origin) : false;
}

bool tcParamContainer::set_int(uint16_t id, uint32_t value, uint8_t origin)
{
    tcMutexLocker hold(m_lock);
    // An identifier has one kind, so at most one of the two stores finds an entry.
    const bool intChanged = store(int_entry(id), value, id, origin);
    // Example: set_int(0x0101, 5) sets Phase Rotator to 1; set_int(RemotePw, 5) stores 5.
    const bool boolChanged = store(bool_entry(id), value ? 1 : 0, id, origin);
    return intChanged || boolChanged;
}

bool tcParamContainer::set_bool(uint16_t id, uint32_t value, uint8_t origin)
{
    tcMutexLocker hold(m_lock);
    return store(bool_entry(id), value ? 1 : 0, id, origin);
}

uint32_t tcParamContainer::pos(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    return e ? e->pos() : 0;
}

uint32_t tcParamContainer::min_pos(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    return e ? e->min_pos() : 0;
}

uint32_t tcParamContainer::max_pos(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_TYPE *e = entry(id);
    // Unlisted identifiers answer MaxPosUnknown here, where pos and min_pos answer 0.
    return e ? e->max_pos() : MaxPosUnknown;
}

float tcParamContainer::value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    return e ? e->value() : 0.0f;
}

float tcParamContainer::value_at(uint16_t id, uint32_t pos) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    // A position outside the rows is clamped by value_of.
    return e ? e->value_of(pos) : 0.0f;
}

float tcParamContainer::default_value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    return e ? e->default_value() : 0.0f;
}

float tcParamContainer::min_value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    return e ? e->min_value() : 0.0f;
}

float tcParamContainer::max_value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    return e ? e->max_value() : 0.0f;
}

uint32_t tcParamContainer::int_value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    if (const MAP_INT *e = int_entry(id)) {
        return e->value();
    }
    // Bool parameters are served too, answering 0 or 1.
    if (const MAP_BOOL *e = bool_entry(id)) {
        return e->value();
    }
    return 0;
}

uint32_t tcParamContainer::int_default(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_INT *e = int_entry(id);
    // Only Int parameters answer; a Bool identifier gives 0 here.
    return e ? e->default_value() : 0;
}

uint32_t tcParamContainer::int_min(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_INT *e = int_entry(id);
    return e ? e->min_value() : 0;
}

uint32_t tcParamContainer::int_max(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_INT *e = int_entry(id);
    return e ? e->max_value() : 0;
}

uint8_t tcParamContainer::bool_value(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_BOOL *e = bool_entry(id);
    return e ? e->value() : 0;
}

uint8_t tcParamContainer::bool_default(uint16_t id) const
{
    tcMutexLocker hold(m_lock);
    const MAP_BOOL *e = bool_entry(id);
    return e ? e->default_value() : 0;
}

uint32_t tcParamContainer::pos_of(uint16_t id, float value) const
{
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT *e = float_entry(id);
    // An unlisted or non-float identifier gives 0, which cannot be told apart from row 0.
    return e ? e->pos_of(value) : 0;
}
