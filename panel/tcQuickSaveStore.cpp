/*
 * Keeps the two quick-save slots as buffers backed by preset files. save writes the file first and
 * then the buffer. select saves the viewed settings into the current slot, switches, and copies
 * the new slot back; the remember callback then keeps the choice.
 */
#include "tcQuickSaveStore.h"

#include "tcPresetFile.h"
#include "tcPsetSummary.h"

#include <QDir>

tcQuickSaveStore::tcQuickSaveStore(const QString &presetsFolder) : m_folder(presetsFolder)
{
    for (int slot : {SlotA, SlotB}) {
        SETTINGS read;
        PSET_SUMMARY summary;
        // A read failure leaves the buffer as it was constructed.
        if (pset_read(file_path(slot), summary, read) == tcPsetCode::Ok) {
            slot_buffer(slot).assign(read);
        }
    }
}

QString tcQuickSaveStore::file_path(int slot) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(slot == SlotB ? FileB : FileA));
}

int tcQuickSaveStore::save(int slot, const tcSettings &settings)
{
    PSET_SUMMARY summary;
    summary.set_name(PresetName);
    summary.used = 1;
    summary.set_checksums(settings);
    const int written = pset_write(file_path(slot), summary, settings);
    if (written != 0) {
        m_failedPath = file_path(slot);
    }
    // The buffer is updated even when the write failed, so switching slots never loses the viewed
    // settings.
    copy_settings(&slot_buffer(slot), &settings, 0);
    return written == 0 ? 0 : -1;
}

void tcQuickSaveStore::set_current(int slot)
{
    // Any value other than SlotB is taken as SlotA.
    m_current = slot == SlotB ? SlotB : SlotA;
}

int tcQuickSaveStore::select(int slot, tcSettings &viewed,
                             const std::function<void(tcSettings &recalled)> &adjust)
{
    if (slot != SlotA && slot != SlotB) {
        return 0;
    }
    if (slot == m_current) {
        return 0;
    }
    // Saved before m_current changes, so the viewed settings land in the slot being left.
    int result = save(m_current, viewed);
    m_current = slot;
    if (adjust) {
        SETTINGS recalled;
        // Only the copy is adjusted, so the slot's buffer keeps what was saved.
        recalled.assign(slot_buffer(slot));
        adjust(recalled);
        copy_settings(&viewed, &recalled, 0);
    } else {
        copy_settings(&viewed, &slot_buffer(slot), 0);
    }
    if (m_remember) {
        // Without it a restart would take A as current and overwrite A with B's settings.
        const QString failed = m_remember(slot);
        if (!failed.isEmpty()) {
            m_failedPath = failed;
            result = -1;
        }
    }
    return result;
}

int tcQuickSaveStore::copy_to_both(const tcSettings &viewed)
{
    // Both saves run even when the first fails; failed_path then names the last file that failed.
    const int a = save(SlotA, viewed);
    const int b = save(SlotB, viewed);
    return (a == 0 && b == 0) ? 0 : -1;
}
