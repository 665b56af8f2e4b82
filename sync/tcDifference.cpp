/*
 * Turns tcDifference records into text a user reads, and builds those records from held edits.
 * channel, parameter and value each fill one column of a difference, and line joins them into one
 * sentence using the caller's names for the two sides. value renders a wire value by loading it
 * into a catalogue container and reading back that container's text, so the formats follow the
 * panel's own. tcPendingDifferences compares each pending edit with the live containers and keeps
 * only the edits the processor now holds at another value.
 */
#include "tcDifference.h"

#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamValue.h"
#include "tcPendingEdits.h"
#include "tcSettings.h"

namespace {
// Added to the stored input gain so the text counts from 0 dB: a stored 2.0 shows as "12.0 dB".
constexpr double InputGainShownOffset = 10.0;
}

namespace tcDifferenceText {

QString channel(int channel, uint16_t id)
{
    // Per-channel settings carry their channel; globals come as -1 and are placed by their id
    // instead.
    if (channel >= 0) {
        return QStringLiteral("Mic %1").arg(channel + 1);
    }
    // The per-channel globals come in groups of four from 0x8001, 0x8011, 0x8021 and 0x8031.
    const int low = id & 0x0F;
    // Example: 0x8023 has low 3 and gives "Mic 3"; 0x8000 has low 0 and 0x8035 lies past the
    // range, so both give "Unit".
    if (id > 0x8000 && id <= 0x8034 && low >= 1 && low <= 4) {
        return QStringLiteral("Mic %1").arg(low);
    }
    return QStringLiteral("Unit");
}

QString parameter(uint16_t id)
{
    const tcParamCatalogue &globals = tcParamCatalogue::globals();
    // The globals catalogue is tried first; each grouped per-channel global gets one name per
    // group, and channel() adds which microphone it is.
    if (globals.index_of(id) >= 0) {
        switch (id & 0xFFF0) {
        case 0x8000:
            return id == 0x8000 ? QStringLiteral("Login Password")
                                : QStringLiteral("Phantom Power");
        case 0x8010:
            return QStringLiteral("Phantom Power Follows Preset");
        case 0x8020:
            return QStringLiteral("Input Gain Follows Preset");
        case 0x8030:
            return QStringLiteral("Output Gain Follows Preset");
        default:
            return QString::fromLatin1(globals.descriptor(id)->name);
        }
    }
    // An id that neither catalogue knows is shown as four hex digits: 0x1a2 gives "Parameter
    // 01a2".
    const tcParamDescriptor *row = tcParamCatalogue::settings().descriptor(id);
    if (!row) {
        return QStringLiteral("Parameter %1").arg(id, 4, 16, QLatin1Char('0'));
    }
    const QString name = QString::fromLatin1(row->name);
    // The high byte picks a section whose catalogue names are short, so a section word is put in
    // front of them.
    switch (id >> 8) {
    case 0x02:
        return id == 0x0201 ? QStringLiteral("Highpass") : name;
    case 0x14:
        return QStringLiteral("Expander ") + name;
    case 0x15:
        return QStringLiteral("De-esser ") + name;
    case 0x16:
        return name.startsWith(QLatin1String("Lookahead")) || name.startsWith(QLatin1String("Low"))
                   ? name
                   : QStringLiteral("Compressor ") + name;
    default:
        return name;
    }
}

QString value(uint16_t id, uint32_t wire)
{
    // Formatted by a container of the right family, so the text is the panel's own.
    static SETTINGS settings;
    // Function-static, so both live across calls; each call writes the id's value before reading
    // it back, and earlier values stay in the container.
    static GLOBALS globals;
    tcParamContainer &container = tcParamCatalogue::globals().index_of(id) >= 0
                                      ? static_cast<tcParamContainer &>(globals)
                                      : settings;
    // Returned before any apply, so the password's wire bits are not written into the shared
    // container.
    if (id == 0x8000) {
        return QStringLiteral("(hidden)");
    }
    param_value_apply(container, PARAM_VALUE{id, wire}, 0);
    if (id == tcParamId::InputGain) {
        // As the front panel's input gain display shows it: counted from 0 dB, not from -10.
        return QString::asprintf("%0.1f dB", double(container.value(id)) + InputGainShownOffset);
    }
    return QString::fromLatin1(container.current_text(id).text()).trimmed();
}

QString line(const tcDifference &difference, const QString &leftName, const QString &rightName)
{
    return QStringLiteral("%1, %2: %3 %4, %5 %6")
        .arg(channel(difference.channel, difference.id), parameter(difference.id),
             value(difference.id, difference.left), leftName,
             value(difference.id, difference.right), rightName);
}

} // namespace tcDifferenceText

std::vector<tcDifference> tcPendingDifferences(const tcPendingEdits &pending,
                                               const tcLiveSettings &live,
                                               const tcParamContainer &globals)
{
    std::vector<tcDifference> out;
    for (const tcPendingEdits::Edit &edit : pending.edits()) {
        const tcParamContainer *container =
            edit.channel == tcPendingEdits::Globals
                ? &globals
                : static_cast<const tcParamContainer *>(live.settings(uint16_t(edit.channel)));
        // A channel with no live settings yet has nothing to compare against and is left out.
        if (!container) {
            continue;
        }
        // The pending edit becomes the left value and the live one the right, matching the two
        // sides of tcDifference.
        const uint32_t now = param_value_of(*container, edit.id).value;
        if (now != edit.value) {
            out.push_back(tcDifference{edit.channel, edit.id, edit.value, now});
        }
    }
    return out;
}
