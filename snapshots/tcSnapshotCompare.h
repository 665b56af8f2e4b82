#pragma once

#include "tcDifference.h"

#include <QStringList>

#include <vector>

class tcLiveSettings;
class tcParamContainer;
class tcPresetTable;
class tcSnapshot;

// Everything in which a snapshot and the connected unit differ: the live values of the four
// channels and the globals (left: the snapshot's, right: the unit's), and the preset slots, each
// told in one line. Preset contents are compared through their checksums, which the unit reports
// with every summary, so nothing has to be fetched.
struct tcSnapshotComparison
{
    std::vector<tcDifference> values;
    QStringList presets;
    std::vector<int> presetSlots; // the slot of each line of presets

    bool isEmpty() const { return values.empty() && presets.isEmpty(); }
};

tcSnapshotComparison tcCompareSnapshot(const tcSnapshot &snapshot, const tcLiveSettings &live,
                                       const tcParamContainer &globals, const tcPresetTable &table);

// 012 "Vocal Warm": a slot from 1 with three digits and the name, as the preset boxes say it.
QString tcSlotLabel(int slot, const QByteArray &name);
