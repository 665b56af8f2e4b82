/*
 * Gives the panel's objects their accessible names, value texts, descriptions, numeric values, tab
 * stops and editors. Most answers start from bindingOf, which finds a control's row in the value
 * binding table. The bound parameter's container then supplies positions, values and texts, with
 * the input gain shifted by its offset. Meters and history graphs report their own values instead.
 * Setting a value goes through the bound control, so the group handles it as a knob turn.
 */
#include "tcPanelAccess.h"

#include "tcAPBench.h"
#include "tcControlGroupMain.h"
#include "tcGuiObject.h"
#include "tcParamContainer.h"
#include "tcParamWords.h"
#include "tcQuickSaveStore.h"

#include <algorithm>
#include <cmath>

namespace {

QString textOf(const tcString &text)
{
    return tcParamWords::spokenText(text);
}

} // namespace

tcPanelAccess::tcPanelAccess(tcControlGroupMain &group) : m_group(group) {}

const tcValueBinding *tcPanelAccess::bindingOf(int number) const
{
    // The input gain's display shares the input gain's binding row.
    if (number == tcCtl::InpGainDspy) {
        number = tcCtl::InpGain;
    }
    if (number <= 0) {
        return nullptr;
    }
    // The table ends at a row whose control is -1. A row matches by its control or by its non-zero
    // display number, and the first match wins.
    for (const tcValueBinding *row = tcMainValueBindings; row->control != -1; ++row) {
        if (row->control == number || (row->display != 0 && row->display == number)) {
            return row;
        }
    }
    return nullptr;
}

double tcPanelAccess::shownValue(const tcValueBinding &binding, uint32_t pos) const
{
    const tcParamContainer *container = m_group.container_of(binding.id);
    const double value = container ? double(container->value_at(binding.id, pos)) : 0.0;
    // A missing container gives 0. Only the input gain is shifted by its offset.
    return binding.id == tcParamId::InputGain ? value + tcParamWords::InputGainOffset : value;
}

QString tcPanelAccess::shownText(const tcValueBinding &binding, uint32_t pos) const
{
    const tcParamContainer *container = m_group.container_of(binding.id);
    if (!container) {
        return QString();
    }
    if (binding.id == tcParamId::InputGain) {
        return tcParamWords::inputGainText(shownValue(binding, pos));
    }
    return textOf(container->value_text(binding.id, pos));
}

// Byte 255 gives 0 dB and byte 0 gives 63.75 dB; bytes outside 0..255 are clamped first.
double tcPanelAccess::meterDecibels(int byte)
{
    // A quarter of a decibel a step below the top of the scale (255).
    return (255 - std::clamp(byte, 0, 255)) / 4.0;
}

bool tcPanelAccess::isLevelMeter(int number)
{
    return number == tcCtl::MeterInp || number == tcCtl::MeterOut;
}

QString tcPanelAccess::accessName(const tcGuiObject &object) const
{
    // A label wins, then a radio item's caption, then the control-word name. The name is looked up
    // through the binding's control, so a display is named after the control it shows.
    if (!object.label().isEmpty()) {
        return textOf(object.label());
    }
    int number = object.controlId();
    if (object.kind() == tcGuiKind::RadioItem) {
        // A channel is called what its button says ("Mic 1").
        const QString caption = textOf(object.caption());
        if (!caption.isEmpty()) {
            return caption;
        }
    }
    if (const tcValueBinding *binding = bindingOf(number)) {
        number = binding->control;
    }
    if (const tcControlWords *words = tcMainControlWordsOf(number)) {
        return QString::fromUtf8(words->name);
    }
    return QString();
}

QString tcPanelAccess::accessValueText(const tcGuiObject &object) const
{
    const int number = object.controlId();
    // A display reads back its own caption before any binding is considered.
    if (object.kind() == tcGuiKind::Display) {
        return textOf(object.caption());
    }
    if (const tcValueBinding *binding = bindingOf(number)) {
        const tcParamContainer *container = m_group.container_of(binding->id);
        // A bound object speaks the text of its current position.
        return container ? shownText(*binding, container->pos(binding->id)) : QString();
    }
    switch (object.kind()) {
    case tcGuiKind::CheckBox:
        return object.checkState() == 1 ? QStringLiteral("On") : QStringLiteral("Off");
    case tcGuiKind::DynGraph:
        return m_group.dynamics_summary();
    case tcGuiKind::GrHistory: {
        int seconds = 0, minimum = 0, maximum = 0;
        object.ownValue(seconds, minimum, maximum);
        // Whole minutes read as minutes: 120 s gives "Last 2 min", and 90 s gives "Last 90 s".
        return seconds % 60 == 0 ? QStringLiteral("Last %1 min").arg(seconds / 60)
                                 : QStringLiteral("Last %1 s").arg(seconds);
    }
    case tcGuiKind::Lamp:
        // The lamp's own state is not read; the group is asked about the viewed channel.
        return m_group.limiter_acting(m_group.viewed_channel()) ? QStringLiteral("Limiting")
                                                                : QStringLiteral("Not limiting");
    case tcGuiKind::Meter: {
        int byte = 0, minimum = 0, maximum = 0;
        if (!object.ownValue(byte, minimum, maximum)) {
            return QString();
        }
        // A level meter shows the decibels as negative dBFS, other meters as positive dB. Byte 199
        // gives (255 − 199) / 4 = 14, read as "-14.0 dBFS" on a level meter.
        return isLevelMeter(number) ? QStringLiteral("%1 dBFS").arg(-meterDecibels(byte), 0, 'f', 1)
                                    : QStringLiteral("%1 dB").arg(meterDecibels(byte), 0, 'f', 1);
    }
    default:
        break;
    }
    if (number == tcCtl::QSaveA || number == tcCtl::QSaveB) {
        const tcQuickSaveStore *store = m_group.context().quickSave;
        const int slot =
            number == tcCtl::QSaveA ? tcQuickSaveStore::SlotA : tcQuickSaveStore::SlotB;
        // A quick-save button reads "Current" only for the active slot. Without a store, slot A
        // counts as current.
        const int current = store ? store->current() : tcQuickSaveStore::SlotA;
        return current == slot ? QStringLiteral("Current") : QString();
    }
    return QString();
}

QString tcPanelAccess::accessDescription(const tcGuiObject &object) const
{
    const int number = object.controlId();
    if (const tcValueBinding *binding = bindingOf(number)) {
        const tcParamContainer *container = m_group.container_of(binding->id);
        if (!container) {
            return QString();
        }
        // The range ends are the texts of the lowest and highest positions, so they read as the
        // panel shows them.
        QString text = QStringLiteral("Range %1 to %2")
                           .arg(shownText(*binding, container->min_pos(binding->id)),
                                shownText(*binding, container->max_pos(binding->id)));
        if (object.kind() == tcGuiKind::Display) {
            text += QStringLiteral("; double-click to type a value");
        }
        return text;
    }
    if (object.kind() == tcGuiKind::Meter) {
        const QString about = QString::fromUtf8(
            tcMainControlWordsOf(number) ? tcMainControlWordsOf(number)->about : "");
        // Meter ranges follow meterDecibels(0): -63.75 to 0 dBFS for level meters, and 0 to 63.75
        // dB for the others.
        const QString range =
            isLevelMeter(number)
                ? QStringLiteral("Range %1 dBFS to 0.0 dBFS").arg(-meterDecibels(0), 0, 'f', 1)
                : QStringLiteral("Range 0.0 dB to %1 dB").arg(meterDecibels(0), 0, 'f', 1);
        return about.isEmpty() ? range : about + QStringLiteral("; ") + range;
    }
    if (const tcControlWords *words = tcMainControlWordsOf(number)) {
        return QString::fromUtf8(words->about);
    }
    return QString();
}

bool tcPanelAccess::accessValue(const tcGuiObject &object, tcAccessValue &value) const
{
    const int number = object.controlId();
    if (object.kind() == tcGuiKind::GrHistory) {
        int seconds = 0, minimum = 0, maximum = 0;
        object.ownValue(seconds, minimum, maximum);
        // A history graph reports its seconds within its own limits, with a step of 10.
        value = {double(seconds), double(minimum), double(maximum), 10.0};
        return true;
    }
    if (object.kind() == tcGuiKind::Meter) {
        int byte = 0, minimum = 0, maximum = 0;
        if (!object.ownValue(byte, minimum, maximum)) {
            return false;
        }
        if (isLevelMeter(number)) {
            // A step of 0.25 matches one meter byte.
            value = {-meterDecibels(byte), -meterDecibels(0), 0.0, 0.25};
        } else {
            value = {meterDecibels(byte), 0.0, meterDecibels(0), 0.25};
        }
        return true;
    }
    const tcValueBinding *binding = bindingOf(number);
    const tcParamContainer *container = binding ? m_group.container_of(binding->id) : nullptr;
    // Displays and unbound objects give no numeric value.
    if (!container || object.kind() == tcGuiKind::Display) {
        return false;
    }
    const uint32_t low = container->min_pos(binding->id);
    const uint32_t high = container->max_pos(binding->id);
    value.current = shownValue(*binding, container->pos(binding->id));
    value.minimum = shownValue(*binding, low);
    value.maximum = shownValue(*binding, high);
    // The finest step the table makes anywhere in the range.
    double step = 0.0;
    // Every adjacent pair of positions is compared. Equal neighbours are skipped, and a table that
    // never changes gets a step of 1. For example, values 0, 0.5 and 1.5 give a step of 0.5.
    for (uint32_t pos = low; pos < high; ++pos) {
        const double difference =
            std::fabs(shownValue(*binding, pos + 1) - shownValue(*binding, pos));
        if (difference > 0.0 && (step == 0.0 || difference < step)) {
            step = difference;
        }
    }
    value.step = step > 0.0 ? step : 1.0;
    return true;
}

bool tcPanelAccess::setAccessValue(tcGuiObject &object, double value)
{
    // A history graph moves to the rounded value directly; non-finite values are rejected below.
    if (object.kind() == tcGuiKind::GrHistory && std::isfinite(value)) {
        object.moveTo(int(std::lround(value)));
        return true;
    }
    const tcValueBinding *binding = bindingOf(object.controlId());
    tcParamContainer *container = binding ? m_group.container_of(binding->id) : nullptr;
    if (!container || !std::isfinite(value)) {
        return false;
    }
    const double parameter =
        binding->id == tcParamId::InputGain ? value - tcParamWords::InputGainOffset : value;
    const int pos = int(container->pos_of(binding->id, float(parameter)));
    // Through the control, as a turn of it: the owner hears of the move and sends it.
    tcGuiObject *control = m_group.find_object(binding->control);
    int current = 0, minimum = 0, maximum = 0;
    // A control that has its own value is moved as a turn would move it. Otherwise the group hears
    // of the knob move only when the position actually changes.
    if (control && control->ownValue(current, minimum, maximum)) {
        control->moveTo(pos);
    } else if (pos != int(container->pos(binding->id))) {
        m_group.knob_moved(binding->control, pos);
    }
    return true;
}

int tcPanelAccess::tabStop(const tcGuiObject &object) const
{
    const int number = object.controlId();
    switch (object.kind()) {
    case tcGuiKind::Display:
        // The status texts are read on the way; a value display is typed into from its control.
        return number == tcCtl::StatOnline || number == tcCtl::StatDevice ||
                       number == tcCtl::StatPreset
                   ? 1
                   : 0;
    case tcGuiKind::Lamp:
    case tcGuiKind::ApGraph:
    case tcGuiKind::DynGraph:
        return 0;
    case tcGuiKind::GrHistory:
        return 1;
    default:
        return -1;
    }
}

tcGuiObject *tcPanelAccess::editorOf(const tcGuiObject &object) const
{
    const int number = object.controlId();
    // The input gain's display is found by its fixed number, not through the table.
    if (number == tcCtl::InpGain) {
        return m_group.find_object(tcCtl::InpGainDspy, tcGuiKind::Display);
    }
    const tcValueBinding *binding = bindingOf(number);
    // Only the control a row names, not its display, gets an editor, and only when the row has a
    // display.
    if (!binding || binding->control != number || binding->display == 0) {
        return nullptr;
    }
    return m_group.find_object(binding->display, tcGuiKind::Display);
}

bool tcPanelAccess::isAvailable(const tcGuiObject &object) const
{
    // What works on the processor's own state waits for the link; the program's own buttons and
    // the channel choice always work.
    const int number = object.controlId();
    // All three ranges are inclusive, and any number outside them works without the link.
    const bool needsProcessor = number >= tcCtl::InpGain ||
                                (number >= tcCtl::MeterInp && number <= tcCtl::Take) ||
                                (number >= tcCtl::QSaveA && number <= tcCtl::QSaveAB);
    return !needsProcessor || m_group.bench().connectionState() == tcConnectionState::OnLine;
}
