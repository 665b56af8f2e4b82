/*
 * Builds every globals container on the one shared globals lock and forwards each change to the
 * optional handler. GLOBALS then builds its entries and resets them to their defaults.
 */
#include "tcGlobals.h"

tcGlobals::tcGlobals(tcGlobalsChangeHandler handler, void *user)
    : tcParamContainer(tcParamCatalogue::globals(), globals_lock()), m_handler(handler),
      m_user(user)
{}

tcGlobals::~tcGlobals() = default;

tcMutex &tcGlobals::globals_lock()
{
    // Created with the first container and kept to the end of the program.
    static tcMutex *lock = new tcMutex;
    return *lock;
}

void tcGlobals::changed(uint16_t id, uint8_t origin)
{
    if (m_handler) {
        // Without a handler, changes are not reported.
        m_handler(m_user, id, origin);
    }
}

GLOBALS::GLOBALS(tcGlobalsChangeHandler handler, void *user) : tcGlobals(handler, user)
{
    // The entries must exist before the password format and the reset can reach them; both are
    // done under the family lock.
    build_entries();
    tcMutexLocker hold(family_lock());
    if (MAP_INT *password = int_entry(tcParamId::RemotePw)) {
        password->set_format("%08X");
    }
    const tcParamCatalogue &table = catalogue();
    // Indices without an entry are skipped.
    for (int i = 0; i < table.count(); ++i) {
        if (MAP_TYPE *e = entry_at(i)) {
            e->reset();
        }
    }
}

GLOBALS::~GLOBALS() = default;
