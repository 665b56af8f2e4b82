/*
 * Compares a snapshot with the connected unit in three passes: each channel's live values, the
 * globals the snapshot keeps, and each of the 80 preset slots through its summary. Value
 * differences become tcDifference entries, with the snapshot's value first and the unit's second.
 * Each slot that differs gives one text line, and its slot goes into presetSlots at the same
 * position, so the two lists stay the same length and in ascending slot order.
 */
#include "tcSnapshotCompare.h"

#include "tcLiveSettings.h"
#include "tcParamValue.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcSettings.h"
#include "tcSnapshot.h"

QString tcSlotLabel(int slot, const QByteArray &name)
{
    return tcPresetTransfer::preset_label(slot, name);
}

tcSnapshotComparison tcCompareSnapshot(const tcSnapshot &snapshot, const tcLiveSettings &live,
                                       const tcParamContainer &globals, const tcPresetTable &table)
{
    tcSnapshotComparison out;
    const tcParamCatalogue &settings = tcParamCatalogue::settings();
    // A channel for which live holds no settings is skipped, so none of its differences are
    // reported. values[i] pairs with settings.at(i) because snapshot values are stored in
    // catalogue order.
    for (int c = 0; c < tcSnapshot::ChannelCount; ++c) {
        const SETTINGS *unit = live.settings(uint16_t(c));
        if (!unit) {
            continue;
        }
        for (int i = 0; i < settings.count(); ++i) {
            const uint16_t id = settings.at(i).id;
            const uint32_t mine = snapshot.channels[size_t(c)].values[size_t(i)];
            const uint32_t theirs = param_value_of(*unit, id).value;
            if (mine != theirs) {
                out.values.push_back(tcDifference{c, id, mine, theirs});
            }
        }
    }
    const tcParamCatalogue &globalList = tcParamCatalogue::globals();
    for (int i = 0; i < globalList.count(); ++i) {
        const uint16_t id = globalList.at(i).id;
        const uint32_t theirs = param_value_of(globals, id).value;
        // keepsGlobal leaves out the password, whose place in the snapshot stays 0 and would
        // otherwise show up as a difference from the unit's value.
        if (tcSnapshot::keepsGlobal(id) && snapshot.globals[size_t(i)] != theirs) {
            out.values.push_back(
                tcDifference{tcDifference::Globals, id, snapshot.globals[size_t(i)], theirs});
        }
    }

    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        const tcSnapshot::Preset &mine = snapshot.presets[size_t(slot)];
        const PSET_SUMMARY theirs = table.entry(slot);
        const QByteArray theirName(theirs.name_text().text());
        QString line;
        // A slot that is empty on both sides counts as equal and gives no line.
        if (!mine.used && !theirs.used) {
            continue;
        }
        if (!mine.used) {
            line = QStringLiteral("%1: empty in the snapshot, used on the unit")
                       .arg(tcSlotLabel(slot, theirName));
        } else if (!theirs.used) {
            line = QStringLiteral("%1: empty on the unit").arg(tcSlotLabel(slot, mine.name));
        } else {
            // presetSummary computes checksums from the snapshot's own settings, and the unit
            // reports its checksums in every summary, so no preset settings have to be fetched to
            // compare them.
            const PSET_SUMMARY expected = snapshot.presetSummary(slot);
            QStringList what;
            if (mine.name != theirName) {
                what << QStringLiteral("named \"%1\" on the unit")
                            .arg(QString::fromLatin1(theirName));
            }
            if (expected.crc_plain != theirs.crc_plain ||
                expected.crc_follow != theirs.crc_follow ||
                expected.crc_secret != theirs.crc_secret) {
                what << QStringLiteral("other settings");
            }
            // Only locked against unlocked counts: a lock of 1 and a lock of 2 (factory locked)
            // compare as the same.
            if ((mine.lock != 0) != (theirs.lock != 0)) {
                what << (theirs.lock ? QStringLiteral("locked on the unit")
                                     : QStringLiteral("unlocked on the unit"));
            }
            // A used slot with the same name, checksums and lock state gives no line.
            if (what.isEmpty()) {
                continue;
            }
            line = QStringLiteral("%1: %2").arg(tcSlotLabel(slot, mine.name), what.join(", "));
        }
        out.presets << line;
        out.presetSlots.push_back(slot);
    }
    return out;
}
