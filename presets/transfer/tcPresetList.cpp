/*
 * Fills the transfer list. The first append copies a summary and settings into a new entry; the
 * second takes over an entry the caller built.
 */
#include "tcPresetList.h"

void tcPresetList::append(const PSET_SUMMARY &summary, const tcSettings &settings)
{
    auto entry = std::make_unique<Entry>();
    entry->summary.copy_from(summary);
    copy_settings(&entry->settings, &settings, 0);
    m_entries.push_back(std::move(entry));
}

void tcPresetList::append(std::unique_ptr<Entry> entry)
{
    if (entry) {
        m_entries.push_back(std::move(entry));
    }
}
