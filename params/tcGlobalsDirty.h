#pragma once

#include "tcMutex.h"

#include <cstdint>

// Which globals still have to be sent (or shown): one flag per globals identifier under one
// lock, taken for each single operation only.
class tcGlobalsDirty
{
public:
    static constexpr int FlagCount = 17;

    tcGlobalsDirty() = default;
    tcGlobalsDirty(const tcGlobalsDirty &) = delete;
    tcGlobalsDirty &operator=(const tcGlobalsDirty &) = delete;

    // An identifier without a flag is ignored (answers 0).
    void mark(uint16_t id);
    void unmark(uint16_t id);
    int is_marked(uint16_t id) const;
    // Clears the flag and answers whether it was set, in one hold of the lock.
    int take_mark(uint16_t id);

private:
    mutable tcMutex m_lock;
    uint8_t m_flags[FlagCount] = {};
};
