/*
 * Keeps one dirty flag per globals identifier, indexed by the identifier's position in the globals
 * catalogue and guarded by m_lock. Identifiers the catalogue lacks have no flag: marking or
 * unmarking them does nothing, and they read as unmarked.
 */
#include "tcGlobalsDirty.h"

#include "tcParamCatalogue.h"

// Stops the build when FlagCount is not 17, the count of globals identifiers the flags are indexed
// by.
static_assert(tcGlobalsDirty::FlagCount == 17, "one flag per globals identifier");

namespace {
int flagIndex(uint16_t id)
{
    return tcParamCatalogue::globals().index_of(id);
}
} // namespace

void tcGlobalsDirty::mark(uint16_t id)
{
    const int index = flagIndex(id);
    if (index >= 0) {
        tcMutexLocker hold(m_lock);
        m_flags[index] = 1;
    }
}

void tcGlobalsDirty::unmark(uint16_t id)
{
    const int index = flagIndex(id);
    if (index >= 0) {
        tcMutexLocker hold(m_lock);
        m_flags[index] = 0;
    }
}

int tcGlobalsDirty::is_marked(uint16_t id) const
{
    const int index = flagIndex(id);
    if (index < 0) {
        return 0;
    }
    tcMutexLocker hold(m_lock);
    return m_flags[index];
}

int tcGlobalsDirty::take_mark(uint16_t id)
{
    const int index = flagIndex(id);
    if (index < 0) {
        return 0;
    }
    tcMutexLocker hold(m_lock);
    // Reads and clears under one lock, so a mark set by another thread between the two steps
    // cannot be lost.
    const int was = m_flags[index];
    m_flags[index] = 0;
    return was;
}
