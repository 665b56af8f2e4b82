/*
 * Turns a parameter identifier and a position into the panel's words. controlOf finds the control
 * that shows an identifier: for globals through the per-channel rows, and otherwise through the
 * main value and switch binding tables, also reporting the value binding's unit. name and
 * valueText take the control's words and unit from there, and fall back to the container's own
 * name and display text. spokenText tidies display text before it is shown.
 */
#include "tcParamWords.h"

#include "tcControlCatalogue.h"
#include "tcParamContainer.h"
#include "tcString.h"

#include <algorithm>

namespace {
constexpr uint16_t PhantomPowerSetting = 0x0103;
// Each per-channel global has this many consecutive identifiers starting at its row's first, one
// for each channel.
constexpr int ChannelGlobals = 4;

// The per-channel globals: first identifier and the control that shows them.
const struct
{
    uint16_t first;
    int control;
} ChannelGlobalRows[] = {{tcParamId::PhantomPowerA, tcCtl::InpPhanPwr},
                         {tcParamId::PPwrFollowA, tcCtl::InpPPwrFollow},
                         {tcParamId::InpGainFollowA, tcCtl::InpGainFollow},
                         {tcParamId::OutGainFollowA, tcCtl::OutGainFollow}};

// Answers the control number, or -1 when nothing matches. unit is set only when a main value
// binding matches and stays null otherwise. The binding tables end at a row whose control or
// number is -1.
int controlOf(uint16_t id, bool global, const char **unit)
{
    *unit = nullptr;
    if (global) {
        for (const auto &row : ChannelGlobalRows) {
            if (id >= row.first && id < row.first + ChannelGlobals) {
                return row.control;
            }
        }
        return -1;
    }
    // Checked before the binding tables, so this setting always maps to the phantom power control.
    if (id == PhantomPowerSetting) {
        return tcCtl::InpPhanPwr;
    }
    for (const tcValueBinding *row = tcMainValueBindings; row->control != -1; ++row) {
        if (row->id == id) {
            *unit = row->unit;
            return row->control;
        }
    }
    for (const tcSwitchBinding *row = tcMainSwitchBindings; row->number != -1; ++row) {
        if (row->setting == id) {
            return row->number;
        }
    }
    return -1;
}
} // namespace

QString tcParamWords::inputGainText(double shown)
{
    return QString::asprintf("%0.1f dB", shown);
}

QString tcParamWords::spokenText(const tcString &text)
{
    // simplified() trims the ends and folds inner runs of white space to one space. Only one space
    // after a leading sign is then left to remove: "-   6.0 dB" becomes "- 6.0 dB", then "-6.0
    // dB".
    QString read = QString::fromUtf8(text.text(), text.length()).simplified();
    if (read.size() > 2 && (read[0] == QLatin1Char('-') || read[0] == QLatin1Char('+')) &&
        read[1] == QLatin1Char(' ')) {
        read.remove(1, 1);
    }
    return read;
}

QString tcParamWords::name(const tcParamContainer &container, uint16_t id, bool global)
{
    const char *unit = nullptr;
    // When no control words are found, the container's own name for the identifier is used.
    if (const tcControlWords *words = tcMainControlWordsOf(controlOf(id, global, &unit))) {
        return QString::fromUtf8(words->name);
    }
    return spokenText(container.name(id));
}

QString tcParamWords::valueText(const tcParamContainer &container, uint16_t id, bool global,
                                uint32_t pos)
{
    // The password's value text is empty at any position.
    if (isSecret(id, global)) {
        return QString();
    }
    const MAP_TYPE *entry = container.entry(id);
    // Boolean entries read by position: 0 is off, any other position is on.
    if (entry && container.bool_entry(id)) {
        return pos ? QStringLiteral("on") : QStringLiteral("off");
    }
    if (!global && id == tcParamId::InputGain) {
        // Example: a parameter value of 46 is shown as "56.0 dB".
        return inputGainText(double(container.value_at(id, pos)) +
                                                   InputGainOffset);
    }
    // The display's text carries its unit already ("-24.0 FS", "0.50 oct"); a bare number gets
    // the unit of its control.
    QString text = spokenText(container.value_text(id, pos));
    // Any letter counts as a unit, so "-24.0 FS" stays as it is, while a bare "0.50" gets the
    // binding's unit appended.
    const bool hasUnit =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    const char *unit = nullptr;
    // Called only for the unit. Globals never get one, because controlOf leaves the unit null for
    // them.
    controlOf(id, global, &unit);
    const QString unitText = unit ? QString::fromUtf8(unit).trimmed() : QString();
    if (!hasUnit && !unitText.isEmpty()) {
        text += QLatin1Char(' ') + unitText;
    }
    return text;
}

int tcParamWords::globalChannel(uint16_t id)
{
    for (const auto &row : ChannelGlobalRows) {
        if (id >= row.first && id < row.first + ChannelGlobals) {
            // Example: identifier first + 2 of a row belongs to channel 2.
            return id - row.first;
        }
    }
    return -1;
}

bool tcParamWords::isSecret(uint16_t id, bool global)
{
    return global && id == tcParamId::RemotePw;
}

bool tcParamWords::isPhantomPower(uint16_t id, bool global)
{
    return global
               ? (id >= tcParamId::PhantomPowerA && id < tcParamId::PhantomPowerA + ChannelGlobals)
               : id == PhantomPowerSetting;
}

QString tcParamWords::phantomPowerTitle()
{
    return QStringLiteral("Set Phantom Power");
}

QString tcParamWords::phantomPowerQuestion(bool on)
{
    return QStringLiteral("Are you sure you wish to %1 phantom power?\n\n This change will take a "
                          "few seconds to apply")
        .arg(on ? QStringLiteral("enable") : QStringLiteral("disable"));
}
