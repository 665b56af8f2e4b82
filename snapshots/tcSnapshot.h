#pragma once

#include "tcPsetSummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class tcLiveSettings;
class tcParamContainer;
class tcSettings;

// Everything the panel knows of one unit at one moment: the live settings of the four channels
// with their labels and presets, the globals, the 80 preset slots with their settings, the
// firmware, the device and the time. Values are kept as the wire carries them (PARAM_VALUE
// bits), in catalogue order. The login password is never part of a snapshot.
//
// The file is JSON ("q9-snapshot", version 1), described in the README: readable by a person and
// by a script, written whole or not at all. A file from a unit whose settings map lists other
// parameters is read with the catalogue's defaults for what it lacks; notes() says so.
class tcSnapshot
{
public:
    static constexpr const char *FormatName = "q9-snapshot";
    static constexpr int FormatVersion = 1;
    static constexpr int ChannelCount = 4;
    static constexpr int SlotCount = 80;
    static constexpr const char *Extension = "q9snap";

    struct Channel
    {
        QString label;                // the device's label of the channel ("Mic 1")
        QByteArray preset;            // the name of the preset the channel came from
        std::vector<uint32_t> values; // settings catalogue order
    };
    struct Preset
    {
        bool used = false;
        QByteArray name;
        uint8_t lock = 0; // 0 unlocked, 1 locked, 2 factory locked
        uint16_t sgmapVersion = PSET_SUMMARY::SgmapUnknown;
        bool hasSettings = false;     // false: only the summary was known
        std::vector<uint32_t> values; // settings catalogue order, when hasSettings
        uint32_t crcPlain = 0;        // the unit's checksums of the slot when saved
        uint32_t crcFollow = 0;
        uint32_t crcSecret = 0;
    };

    // Every value at its catalogue default, every slot empty.
    tcSnapshot();

    QString device;
    QString address;
    QString firmware;
    QDateTime saved;
    uint16_t sgmapVersion = PSET_SUMMARY::SgmapUnknown;
    std::array<Channel, ChannelCount> channels;
    std::vector<uint32_t> globals; // globals catalogue order; the password's place stays 0
    std::array<Preset, SlotCount> presets;

    // What reading had to fill in or leave out, one line each; empty for a file that holds
    // exactly this program's parameters.
    const QStringList &notes() const { return m_notes; }

    // The live channels (0 to 3) and the globals as they are now.
    void takeLive(const tcLiveSettings &live, const tcParamContainer &globals);
    // A slot's summary and, when given, its settings.
    void takePreset(int slot, const PSET_SUMMARY &summary, const tcSettings *settings);
    // Puts a channel's or the globals' values into a container, every change with the origin.
    void applyChannel(int channel, tcParamContainer &settings, uint8_t origin) const;
    void applyGlobals(tcParamContainer &globals, uint8_t origin) const;
    // The preset's settings into a container (no change handler expected) and its summary, with
    // checksums of those settings.
    void presetSettings(int slot, tcSettings &settings) const;
    PSET_SUMMARY presetSummary(int slot) const;
    int usedSlotCount() const;

    QByteArray toJson() const;
    // Replaces this snapshot with the file's content. -1 with the reason for anything that is not
    // a whole, well-formed snapshot (cut short, another format, a newer version, a value of the
    // wrong type, a slot or channel out of range).
    int fromJson(const QByteArray &json, QString *reason = nullptr);

    int save(const QString &path, QString *reason = nullptr) const;
    int load(const QString &path, QString *reason = nullptr);

    // Whether a global belongs in a snapshot (the password does not).
    static bool keepsGlobal(uint16_t id);

private:
    QStringList m_notes;
};
