#pragma once

#include "tcSettings.h"

#include <QString>

#include <functional>

// The A/B quick-save store: two settings buffers, their files "qsave_a.q9" and "qsave_b.q9" in
// the presets folder, and the current slot. One per program; it outlives skin changes.
class tcQuickSaveStore
{
public:
    enum Slot : int { SlotA = 0, SlotB = 1 };

    // Reads both files when they can be read; a buffer whose file cannot be read stays at the
    // defaults.
    explicit tcQuickSaveStore(const QString &presetsFolder);

    int current() const { return m_current; }
    // Takes the slot as current without any copy: the remembered slot of the processor the
    // panel works with, at start-up or after another one is chosen.
    void set_current(int slot);
    // Told the slot each time another becomes current, so that it can be remembered; it answers
    // the file it could not write the choice to, or an empty text.
    void set_remember(std::function<QString(int slot)> remember)
    {
        m_remember = std::move(remember);
    }
    const SETTINGS &buffer(int slot) const { return slot == SlotB ? m_b : m_a; }
    QString file_path(int slot) const;

    // Saves the settings into the slot: its file (a preset named "QSAVE"), then its buffer. The
    // buffer takes the settings even when the file cannot be written; -1 then, else 0.
    int save(int slot, const tcSettings &settings);

    // Selects a slot: nothing when it is the current one (0). Otherwise the viewed settings are
    // saved into the current slot, the slot becomes current and its buffer is copied into the
    // viewed settings (every parameter, as a preset copy). -1 when the save's file could not be
    // written (the switch still happens: the buffer holds the settings). adjust, when given,
    // may change the recalled settings before they reach the viewed ones (the slot's buffer
    // keeps what was saved).
    int select(int slot, tcSettings &viewed,
               const std::function<void(tcSettings &recalled)> &adjust = {});

    // Saves the viewed settings into slot A and then into slot B; -1 when a file failed.
    int copy_to_both(const tcSettings &viewed);

    // The file that the last failing save could not write.
    QString failed_path() const { return m_failedPath; }

    static constexpr const char *FileA = "qsave_a.q9";
    static constexpr const char *FileB = "qsave_b.q9";
    static constexpr const char *PresetName = "QSAVE";

private:
    SETTINGS &slot_buffer(int slot) { return slot == SlotB ? m_b : m_a; }

    QString m_folder;
    SETTINGS m_a;
    SETTINGS m_b;
    int m_current = SlotA;
    QString m_failedPath;
    std::function<QString(int)> m_remember;
};
