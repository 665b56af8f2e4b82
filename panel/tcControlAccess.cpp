/*
 * Connects the skin objects to the control groups. The forwarders take each object's notification,
 * cast its stored owner back to a tcControlGroup, call before_notification and then the matching
 * handler. setNotifications fills or clears the notification slots with those forwarders. The
 * public functions check an object's kind, or whether it has a tcValueControl, before casting it
 * to the concrete skin class, and do nothing for a null object or any other kind.
 */
#include "tcControlAccess.h"

#include "tcControlGroup.h"
#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiDisplay.h"
#include "tcGuiGrHistory.h"
#include "tcGuiImage.h"
#include "tcGuiLamp.h"
#include "tcGuiMeter.h"
#include "tcGuiNavButton.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcValueControl.h"

namespace {

// Forwarders from the objects' notifications to their group: each first tells the group that
// a notification is coming.
tcControlGroup *groupOf(void *owner)
{
    // The owner is whatever bind_object stored through setOwner. When it is null, this returns
    // null and skips before_notification, so every forwarder below does nothing for an object no
    // group has bound.
    auto *group = static_cast<tcControlGroup *>(owner);
    if (group) {
        group->before_notification();
    }
    return group;
}

// Buttons and navigation buttons both report through this forwarder, so a group cannot tell them
// apart by callback, only by id.
void onClicked(void *owner, int id)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->button_clicked(id);
    }
}

void onToggled(void *owner, int id, bool on)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->check_toggled(id, on);
    }
}

// Value controls and the gain-reduction history's span both arrive here, so a span change reaches
// the group's knob_moved like a knob position.
void onValue(void *owner, int id, int value)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->knob_moved(id, value);
    }
}

// Radio groups report the group's id together with the chosen item's id.
void onSelected(void *owner, int groupId, int itemId)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->radio_selected(groupId, itemId);
    }
}

void onEdited(void *owner, int id, const tcString &text)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->display_edited(id, text);
    }
}

void onDisplayClicked(void *owner, int id)
{
    if (tcControlGroup *group = groupOf(owner)) {
        group->display_clicked(id);
    }
}

// With on false, every slot this fills is set to null. disconnect_notifications uses that so
// objects stop calling into a group that is being destroyed.
void setNotifications(tcGuiObject *object, bool on)
{
    // This test comes before the kind switch. Any object with a tcValueControl gets only onValue,
    // whatever its kind says.
    if (tcValueControl *control = object->valueControl()) {
        control->setValueChanged(on ? onValue : nullptr);
        return;
    }
    switch (object->kind()) {
    case tcGuiKind::Button:
        static_cast<tcGuiButton *>(object)->setClicked(on ? onClicked : nullptr);
        break;
    case tcGuiKind::NavButton:
        static_cast<tcGuiNavButton *>(object)->setClicked(on ? onClicked : nullptr);
        break;
    case tcGuiKind::CheckBox:
        static_cast<tcGuiCheckBox *>(object)->setToggled(on ? onToggled : nullptr);
        break;
    case tcGuiKind::RadioGroup:
        static_cast<tcGuiRadioGroup *>(object)->setSelectionChanged(on ? onSelected : nullptr);
        break;
    // A display has two slots, typed text and double click. Both are filled or cleared together.
    case tcGuiKind::Display:
        static_cast<tcGuiDisplay *>(object)->setEdited(on ? onEdited : nullptr);
        static_cast<tcGuiDisplay *>(object)->setDoubleClicked(on ? onDisplayClicked : nullptr);
        break;
    case tcGuiKind::GrHistory:
        // The span the user chooses, told as a value.
        static_cast<tcGuiGrHistory *>(object)->setSpanChanged(on ? onValue : nullptr);
        break;
    // Lamps, images, meters, radio items and any other kind have no slot here and are left as they
    // are.
    default:
        break;
    }
}

} // namespace

namespace tcControlAccess {

void connect_notifications(tcGuiObject *object)
{
    setNotifications(object, true);
}

void disconnect_notifications(tcGuiObject *object)
{
    setNotifications(object, false);
}

bool is_value_control(const tcGuiObject *object)
{
    return object && object->valueControl();
}

void set_range(tcGuiObject *object, int minimum, int maximum)
{
    // A null object or one without a value control is ignored, the same as in set_value below.
    if (tcValueControl *control = object ? object->valueControl() : nullptr) {
        control->setRange(minimum, maximum);
    }
}

void set_value(tcGuiObject *object, int value)
{
    if (tcValueControl *control = object ? object->valueControl() : nullptr) {
        control->setValue(value);
    }
}

void set_checked(tcGuiObject *object, bool on)
{
    if (object && object->kind() == tcGuiKind::CheckBox) {
        static_cast<tcGuiCheckBox *>(object)->setChecked(on);
    }
}

void set_lamp(tcGuiObject *object, int state)
{
    if (object && object->kind() == tcGuiKind::Lamp) {
        static_cast<tcGuiLamp *>(object)->setState(state);
    }
}

void set_display_state(tcGuiObject *object, int state)
{
    if (object && object->kind() == tcGuiKind::Display) {
        static_cast<tcGuiDisplay *>(object)->setState(state);
    }
}

// A null unit becomes an empty units text. Only editable and units change, so a display made
// clickable stays clickable.
void make_editable(tcGuiObject *display, const char *unit)
{
    if (!display || display->kind() != tcGuiKind::Display) {
        return;
    }
    tcEditOptions &options = static_cast<tcGuiDisplay *>(display)->editOptions();
    options.editable = true;
    options.units = tcString(unit ? unit : "");
}

void make_clickable(tcGuiObject *display)
{
    if (display && display->kind() == tcGuiKind::Display) {
        static_cast<tcGuiDisplay *>(display)->editOptions().doubleClickable = true;
    }
}

// Both radio functions need a RadioGroup and a RadioItem. This one goes through setSelected, and
// choose_radio_item goes through selectItem.
void select_radio_item(tcGuiObject *group, tcGuiObject *item)
{
    if (group && item && group->kind() == tcGuiKind::RadioGroup &&
        item->kind() == tcGuiKind::RadioItem) {
        static_cast<tcGuiRadioGroup *>(group)->setSelected(static_cast<tcGuiRadioItem *>(item));
    }
}

void choose_radio_item(tcGuiObject *group, tcGuiObject *item)
{
    if (group && item && group->kind() == tcGuiKind::RadioGroup &&
        item->kind() == tcGuiKind::RadioItem) {
        static_cast<tcGuiRadioGroup *>(group)->selectItem(static_cast<tcGuiRadioItem *>(item));
    }
}

void show_on(tcGuiObject *object, bool on, QRgb colour)
{
    if (!object) {
        return;
    }
    // Only check boxes and lamps take the on state, a lamp as state 1 or 0. The caption colour
    // below is applied to any kind.
    switch (object->kind()) {
    case tcGuiKind::CheckBox:
        static_cast<tcGuiCheckBox *>(object)->setChecked(on);
        break;
    case tcGuiKind::Lamp:
        static_cast<tcGuiLamp *>(object)->setState(on ? 1 : 0);
        break;
    default:
        break;
    }
    // A repaint happens only when the colour really changes, so calling again with the same colour
    // costs nothing.
    if (object->captionColour() != colour) {
        object->setCaptionColour(colour);
        object->repaint();
    }
}

bool is_referenced_image(const tcGuiObject *object)
{
    return object && object->kind() == tcGuiKind::Image &&
           static_cast<const tcGuiImage *>(object)->isReferenced();
}

// A null object or one that is not a meter gives 0, so a caller sizing its arrays by this reads no
// bytes.
int bar_count(const tcGuiObject *meter)
{
    return meter && meter->kind() == tcGuiKind::Meter
               ? static_cast<const tcGuiMeter *>(meter)->channels()
               : 0;
}

void set_levels(tcGuiObject *meter, const uint8_t *levels, const uint8_t *peaks,
                const uint8_t *overloads)
{
    if (meter && meter->kind() == tcGuiKind::Meter) {
        static_cast<tcGuiMeter *>(meter)->set_levels(levels, peaks, overloads);
    }
}

} // namespace tcControlAccess
