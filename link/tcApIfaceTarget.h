#pragma once

#include "tcPsetSummary.h"
#include "tcVersionRecord.h"

#include <cstdint>

// What the processor interface tells the main window. Every call comes from the link's worker
// thread while the main window's own thread runs on: an implementation must be thread-safe and
// should only store what it is given under its own lock and post queued signals.
class tcApIfaceTarget
{
public:
    virtual ~tcApIfaceTarget() = default;

    // LOGIN_MSG reply with result 2 or 3.
    virtual void link_connect_accepted() = 0;
    virtual void link_connect_rejected() = 0;
    // A VERSION_MSG; fields a short frame lacks read as zero.
    virtual void link_version(const tcVersionRecord &record) = 0;
    // A SETTINGS_INFO_MSG for a channel the live settings have: the summary of the preset that
    // the channel now holds (the channel-info update).
    virtual void link_channel_info(uint16_t channel, const PSET_SUMMARY &summary) = 0;
    // The first channel information arrived before any preset summary: the processor holds no
    // presets, so the user may want to install the factory presets. At most once per interface.
    virtual void link_install_factory_presets() = 0;
    // The processor preset table was updated from a PSET_SUM_MSG.
    virtual void link_summary_changed() = 0;
    // MACADDR_MSG: the processor's six address bytes.
    virtual void link_mac_address(const uint8_t *mac) = 0;
    // SGMAP_VERSION_MSG, after the version was stored in live settings set 0's summary.
    virtual void link_sgmap_version(uint16_t version) = 0;
    // A value list is about to be applied: a SETTINGS_MSG for a channel, or a GLOBALS_MSG
    // (channel -1), with the number of items it carries; link_values_end() follows once its
    // values are set. Lets the change router tell a whole channel's report (a preset recall,
    // or the values sent after a login) from a few values another panel changed.
    virtual void link_values_begin(int channel, int items) {}
    virtual void link_values_end() {}
};
