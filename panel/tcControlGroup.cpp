/*
 * Binds one group's skin objects to parameter containers and keeps the two in step. bind_catalogue
 * has to run first. It finds each catalogue name as a container or an object, records it, makes
 * the group the object's owner, and connects notifications. The notifications come back through
 * knob_moved, check_toggled and display_edited, which write panel edits into the containers with
 * tcOrigin::Panel. Going the other way, install_value_bindings, the refresh functions,
 * setting_changed and global_changed copy container values into controls and displays. Ids the
 * globals catalogue knows go to the shared globals, and every other id goes to the viewed
 * channel's settings.
 */
#include "tcControlGroup.h"

#include "tcGuiDisplay.h"

#include "tcAPBench.h"
#include "tcControlAccess.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamCatalogue.h"
#include "tcSettings.h"
#include "tcTypedNumber.h"

#include <QByteArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

// A null name becomes empty. A null catalogue makes bind_catalogue do nothing.
tcControlGroup::tcControlGroup(tcAPBench &bench, const tcPanelContext &context, const char *name,
                               const tcControlName *catalogue)
    : m_bench(bench), m_context(context), m_name(name ? name : ""), m_catalogue(catalogue)
{}

tcControlGroup::~tcControlGroup()
{
    // The objects outlive the group only while the bench tears down; they must not call back.
    for (const BoundObject &bound : m_objects) {
        // Clearing the slots means a late notification finds no forwarder to call.
        tcControlAccess::disconnect_notifications(bound.object);
    }
}

void tcControlGroup::bind_catalogue()
{
    if (!m_catalogue) {
        return;
    }
    // A name that matches a container binds each of its members with number 0. Otherwise a
    // matching object is bound with the row's number. A name that matches neither is skipped.
    for (const tcControlName *row = m_catalogue; row->number != -1; ++row) {
        const tcString name(row->name);
        if (const tcSkinContainer *container = m_bench.findContainer(name)) {
            m_containers.push_back({row->number, name, container});
            for (const tcString &member : container->members) {
                tcGuiObject *object = m_bench.findObject(member);
                // Frames and labels drawn by another object, and image strips named by other
                // objects, are drawn by their owners.
                if (!object || object->isDecoration() ||
                    (object->kind() == tcGuiKind::Image &&
                     tcControlAccess::is_referenced_image(object))) {
                    continue;
                }
                // With number 0, a member is never returned by find_object, which rejects numbers
                // of 0 or below. Only show_container reaches it, by name.
                bind_object(0, member, object);
            }
        } else if (tcGuiObject *object = m_bench.findObject(name)) {
            bind_object(row->number, name, object);
        }
    }
}

void tcControlGroup::bind_object(int number, const tcString &name, tcGuiObject *object)
{
    // The owner is set before notifications are connected, so the first forwarded call already
    // finds this group.
    object->setOwner(this);
    object->setControlId(number);
    tcControlAccess::connect_notifications(object);
    m_objects.push_back({number, name, object});
}

void tcControlGroup::paintObjects(QPainter &painter, const QRect &rect)
{
    // Objects are painted in binding order, so a later catalogue row draws over an earlier one
    // where they overlap.
    for (const BoundObject &bound : m_objects) {
        if (bound.object->isVisible() && bound.object->intersects(rect)) {
            bound.object->paint(painter);
        }
    }
}

bool tcControlGroup::holdsObject(const tcGuiObject *object) const
{
    for (const BoundObject &bound : m_objects) {
        if (bound.object == object) {
            return true;
        }
    }
    return false;
}

void tcControlGroup::activate(bool on)
{
    m_active = on;
    for (const BoundObject &bound : m_objects) {
        bound.object->show(on);
    }
}

tcGuiObject *tcControlGroup::find_object(int number) const
{
    // This rejects container members (number 0) and the -1 end marker. Among bound objects the
    // first match wins.
    if (number <= 0) {
        return nullptr;
    }
    for (const BoundObject &bound : m_objects) {
        if (bound.number == number) {
            return bound.object;
        }
    }
    return nullptr;
}

tcGuiObject *tcControlGroup::find_object(int number, tcGuiKind kind) const
{
    tcGuiObject *object = find_object(number);
    return object && object->kind() == kind ? object : nullptr;
}

const tcControlGroup::BoundContainer *tcControlGroup::find_container(int number) const
{
    for (const BoundContainer &bound : m_containers) {
        if (bound.number == number) {
            return &bound;
        }
    }
    return nullptr;
}

void tcControlGroup::show_container(int number, bool on)
{
    const BoundContainer *bound = find_container(number);
    if (!bound) {
        return;
    }
    // Only unnumbered objects whose name is a member of this container are shown or hidden. The
    // cost is the member count times the object count.
    for (const tcString &member : bound->container->members) {
        for (const BoundObject &object : m_objects) {
            if (object.number == 0 && object.name == member) {
                object.object->show(on);
            }
        }
    }
}

void tcControlGroup::set_display_text(int number, const QString &text)
{
    if (tcGuiObject *display = find_object(number, tcGuiKind::Display)) {
        // Captions are UTF-8 from end to end: the display and the object base read them so.
        const QByteArray bytes = text.toUtf8();
        display->setCaption(tcString(bytes.constData(), int(bytes.size())));
    }
}

void tcControlGroup::set_display_state(int number, int state)
{
    if (tcGuiObject *display = find_object(number, tcGuiKind::Display)) {
        tcControlAccess::set_display_state(display, state);
    }
}

int tcControlGroup::viewed_channel() const
{
    // With no live settings, channel 0 is reported, and viewed_settings below gives null.
    return m_context.live ? int(m_context.live->viewed_channel()) : 0;
}

SETTINGS *tcControlGroup::viewed_settings() const
{
    return m_context.live ? m_context.live->settings(m_context.live->viewed_channel()) : nullptr;
}

bool tcControlGroup::is_global(uint16_t id) const
{
    // An id is global exactly when the globals catalogue knows its kind. Every routing decision
    // below depends on this.
    return tcParamCatalogue::globals().kind(id) != tcParamKind::Unknown;
}

tcParamContainer *tcControlGroup::container_of(uint16_t id) const
{
    if (is_global(id)) {
        return m_context.globals;
    }
    return viewed_settings();
}

const tcValueBinding *tcControlGroup::value_binding_of(int number) const
{
    if (!m_values || number <= 0) {
        return nullptr;
    }
    for (const tcValueBinding *row = m_values; row->control != -1; ++row) {
        // A row matches either its control or its display, so an edit typed into a display finds
        // the same row as a knob move. Display 0 never matches, because of the check on it and the
        // early return on numbers of 0 or below.
        if (row->control == number || (row->display != 0 && row->display == number)) {
            return row;
        }
    }
    return nullptr;
}

void tcControlGroup::make_editable(int displayNumber, const char *unit)
{
    if (tcGuiObject *display = find_object(displayNumber, tcGuiKind::Display)) {
        tcControlAccess::make_editable(display, unit);
    }
}

void tcControlGroup::install_value_bindings()
{
    if (!m_values) {
        return;
    }
    for (const tcValueBinding *row = m_values; row->control != -1; ++row) {
        // Without a container, for example with no live settings, the control keeps its range and
        // value. Its display is still made editable below.
        tcParamContainer *container = container_of(row->id);
        tcGuiObject *control = find_object(row->control);
        if (control && container && tcControlAccess::is_value_control(control)) {
            tcControlAccess::set_range(control, int(container->min_pos(row->id)),
                                       int(container->max_pos(row->id)));
            tcControlAccess::set_value(control, int(container->pos(row->id)));
        }
        if (row->display != 0 && row->unit) {
            make_editable(row->display, row->unit);
        }
    }
}

void tcControlGroup::value_control_changed(int number, int position)
{
    const tcValueBinding *binding = value_binding_of(number);
    if (!binding) {
        // A value control with no binding just takes the position, so it tracks the user without
        // touching any parameter.
        if (tcGuiObject *object = find_object(number); object &&
                                                      tcControlAccess::is_value_control(object)) {
            tcControlAccess::set_value(object, position);
        }
        return;
    }
    tcParamContainer *container = container_of(binding->id);
    if (tcGuiObject *control = find_object(binding->control);
        control && tcControlAccess::is_value_control(control)) {
        tcControlAccess::set_value(control, position);
    }
    if (!container) {
        return;
    }
    // Negative positions (a drag below the range) pin the parameter at its minimum.
    container->set_pos(binding->id, uint32_t(std::max(position, 0)), tcOrigin::Panel);
    if (binding->display != 0) {
        if (tcGuiObject *display = find_object(binding->display, tcGuiKind::Display)) {
            display->setCaption(container->current_text(binding->id));
        }
    }
}

void tcControlGroup::refresh_value_binding(const tcValueBinding &binding)
{
    // Only shows the value: a refresh that wrote the position back as a panel edit could send
    // an older value over one that the processor reported meanwhile.
    tcParamContainer *container = container_of(binding.id);
    if (!container) {
        return;
    }
    uint32_t position = 0;
    tcString text;
    {
        // Position and text of one and the same value.
        tcMutexLocker hold(container->family_lock());
        position = container->pos(binding.id);
        text = container->current_text(binding.id);
    }
    if (tcGuiObject *control = find_object(binding.control);
        control && tcControlAccess::is_value_control(control)) {
        tcControlAccess::set_value(control, int(position));
    }
    if (binding.display != 0) {
        if (tcGuiObject *display = find_object(binding.display, tcGuiKind::Display)) {
            display->setCaption(text);
        }
    }
}

void tcControlGroup::refresh_values()
{
    if (!m_values) {
        return;
    }
    for (const tcValueBinding *row = m_values; row->control != -1; ++row) {
        refresh_value_binding(*row);
    }
    refresh_pending_marks();
}

void tcControlGroup::show_pending(int displayNumber, uint16_t id)
{
    tcGuiObject *display = find_object(displayNumber, tcGuiKind::Display);
    if (!display) {
        return;
    }
    // A global is asked about with channel -1. A setting is asked about with the viewed channel.
    const int channel = is_global(id) ? -1 : viewed_channel();
    // With no pending callback in the context, every display shows Normal.
    const bool pending = m_context.pending && m_context.pending(channel, id);
    tcControlAccess::set_display_state(display,
                                       pending ? tcGuiDisplay::Pending : tcGuiDisplay::Normal);
}

void tcControlGroup::refresh_pending_marks()
{
    // Unlike the other loops, the null check on the table is in the loop condition.
    for (const tcValueBinding *row = m_values; row && row->control != -1; ++row) {
        if (row->display != 0) {
            show_pending(row->display, row->id);
        }
    }
}

void tcControlGroup::refresh_switch_binding(const tcSwitchBinding &binding)
{
    // Only check boxes are refreshed. A row whose number names another kind is skipped.
    tcGuiObject *box = find_object(binding.number, tcGuiKind::CheckBox);
    if (!box) {
        return;
    }
    bool on = false;
    // A non-zero setting id wins. The global is read only when the setting id is 0.
    if (binding.setting != 0) {
        const SETTINGS *settings = viewed_settings();
        on = settings && settings->bool_value(binding.setting) != 0;
    } else if (m_context.globals) {
        on = static_cast<const tcParamContainer *>(m_context.globals)->bool_value(binding.global) != 0;
    }
    tcControlAccess::set_checked(box, on);
}

void tcControlGroup::refresh_switches()
{
    if (!m_switches) {
        return;
    }
    for (const tcSwitchBinding *row = m_switches; row->number != -1; ++row) {
        refresh_switch_binding(*row);
    }
}

// Both hooks do nothing here.
void tcControlGroup::refresh_lists() {}

void tcControlGroup::refresh_knob_combos() {}

void tcControlGroup::switch_changed(int number, bool state)
{
    if (tcGuiObject *box = find_object(number, tcGuiKind::CheckBox)) {
        tcControlAccess::set_checked(box, state);
    }
    if (!m_switches) {
        return;
    }
    // Only the first row with this number is written, because of the break. The check box is
    // updated even when no row matches.
    for (const tcSwitchBinding *row = m_switches; row->number != -1; ++row) {
        if (row->number != number) {
            continue;
        }
        if (row->setting != 0) {
            if (SETTINGS *settings = viewed_settings()) {
                settings->set_bool(row->setting, state ? 1 : 0, tcOrigin::Panel);
            }
        } else if (m_context.globals) {
            static_cast<tcParamContainer *>(m_context.globals)->set_bool(row->global, state ? 1 : 0, tcOrigin::Panel);
        }
        break;
    }
}

void tcControlGroup::setting_changed(int id, int channel)
{
    // Changes on channels other than the viewed one are ignored. They show when that channel is
    // viewed and refreshed.
    if (channel != viewed_channel()) {
        return;
    }
    if (m_switches) {
        for (const tcSwitchBinding *row = m_switches; row->number != -1; ++row) {
            if (row->setting == id) {
                refresh_switch_binding(*row);
            }
        }
    }
    if (m_values) {
        for (const tcValueBinding *row = m_values; row->control != -1; ++row) {
            // A value row is refreshed here only when its id is a setting, since a global of the
            // same id is handled by global_changed.
            if (row->id == id && !is_global(row->id)) {
                refresh_value_binding(*row);
            }
        }
    }
}

void tcControlGroup::global_changed(int id)
{
    if (m_switches) {
        for (const tcSwitchBinding *row = m_switches; row->number != -1; ++row) {
            // Rows with a global of 0 are skipped, so an id of 0 never refreshes a setting-bound
            // switch.
            if (row->global != 0 && row->global == id) {
                refresh_switch_binding(*row);
            }
        }
    }
    if (m_values) {
        for (const tcValueBinding *row = m_values; row->control != -1; ++row) {
            if (row->id == id && is_global(row->id)) {
                refresh_value_binding(*row);
                // Only the first value row bound to this global is refreshed.
                break;
            }
        }
    }
}

void tcControlGroup::step_focused(int steps)
{
    for (const BoundObject &bound : m_objects) {
        // Only the first navigable object that is marked gets the steps. With none marked, nothing
        // moves.
        if (bound.object->isNavigable() && bound.object->isMarked()) {
            bound.object->navStep(steps);
            return;
        }
    }
}

int tcControlGroup::coarse_focused(bool on)
{
    for (const BoundObject &bound : m_objects) {
        if (bound.object->isNavigable() && bound.object->isMarked()) {
            bound.object->setCoarse(on);
            // Returns 0 when a marked navigable object took the setting, and -1 when there was
            // none.
            return 0;
        }
    }
    return -1;
}

// This and the other empty handlers below ignore their notifications.
void tcControlGroup::button_clicked(int) {}

void tcControlGroup::knob_moved(int number, int position)
{
    value_control_changed(number, position);
}

void tcControlGroup::check_toggled(int number, bool state)
{
    switch_changed(number, state);
}

void tcControlGroup::radio_selected(int, int) {}

bool tcControlGroup::read_typed(const tcString &text, const char *unit, double perUnit,
                                double &value)
{
    const tcTypedNumber read = tcTypedNumber::read(QString::fromUtf8(text.text(), text.length()),
                                                   QString::fromLatin1(unit ? unit : ""));
    // The product is tested, so a value that overflows once scaled is refused. For example, a text
    // read as 2.5 with perUnit 1000 gives 2500. On failure, value is left untouched.
    if (!read.ok() || !std::isfinite(read.value * perUnit)) {
        return false;
    }
    value = read.value * perUnit;
    return true;
}

void tcControlGroup::display_edited(int number, const tcString &text)
{
    const tcValueBinding *binding = value_binding_of(number);
    if (!binding) {
        return;
    }
    tcParamContainer *container = container_of(binding->id);
    double typed = 0.0;
    // A text that is not a number changes nothing: the display shows the value again.
    if (container && read_typed(text, binding->unit, binding->perUnit, typed)) {
        // The typed amount is turned into a position by the container, so a value out of range
        // lands wherever pos_of places it.
        container->set_pos(binding->id, container->pos_of(binding->id, float(typed)),
                           tcOrigin::Panel);
    }
    // This runs whether or not the text was accepted, so a refused text is replaced by the current
    // value.
    refresh_value_binding(*binding);
}

void tcControlGroup::display_clicked(int) {}

// Every forwarder calls this before its handler. It does nothing here.
void tcControlGroup::before_notification() {}
