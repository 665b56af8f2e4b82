#pragma once

#include <QRgb>

#include <cstdint>

class tcGuiObject;

// How the control groups reach the skin objects' owner operations and notifications, by kind.
// Every function leaves an object of a kind it does not apply to alone.
namespace tcControlAccess {

// Fills the object's notification slots with forwarders to its owner, a tcControlGroup.
void connect_notifications(tcGuiObject *object);
void disconnect_notifications(tcGuiObject *object);

// Knobs, navigation knobs, knob-combos and sliders: their tcValueControl.
bool is_value_control(const tcGuiObject *object);
void set_range(tcGuiObject *object, int minimum, int maximum);
void set_value(tcGuiObject *object, int value);

void set_checked(tcGuiObject *object, bool on);
void set_lamp(tcGuiObject *object, int state);
void set_display_state(tcGuiObject *object, int state);
// A display whose typed values reach its owner, with the units shown in the typing dialog.
void make_editable(tcGuiObject *display, const char *unit);
// A display whose clicks reach its owner.
void make_clickable(tcGuiObject *display);
void select_radio_item(tcGuiObject *group, tcGuiObject *item);
// Chooses the item as a click on it does: the owner hears of a new choice.
void choose_radio_item(tcGuiObject *group, tcGuiObject *item);
// Shows a quick-save control on or off with the colour of its state.
void show_on(tcGuiObject *object, bool on, QRgb colour);
bool is_referenced_image(const tcGuiObject *object);

// Meters: as many bytes as the meter has bars are read from each array.
int bar_count(const tcGuiObject *meter);
void set_levels(tcGuiObject *meter, const uint8_t *levels, const uint8_t *peaks,
                const uint8_t *overloads);

} // namespace tcControlAccess
