/*
 * Decides which skin objects of a host widget a screen reader sees and in what order, hands out
 * one registered QAccessibleInterface per object, and turns the objects' change and focus notices
 * into Qt accessibility events. The order is built lazily by objects() and cached until clear() or
 * a visibility change resets m_ordered. Interfaces are made only on request through interfaceOf
 * and remembered by Qt id in m_ids. objectChanged and focusChanged send events only for objects
 * that already have an interface, except that focusChanged makes one for the new focus while
 * assistive technology is active. Every event passes through post, which first hands it to the
 * optional static tap.
 */
#include "tcSkinAccess.h"

#include "tcBench.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcKWGuiWidget.h"
#include "tcSkinObjectAccessible.h"

#include <QAccessibleEvent>

#include <algorithm>
#include <unordered_set>

namespace {

QString textOf(const tcString &text)
{
    // The bytes are read as UTF-8 up to the given length, so no terminator is needed.
    return QString::fromUtf8(text.text(), text.length());
}

// The last part of a full name ("PANEL::INP_GAIN" gives "INP_GAIN").
QString shortName(const tcString &name)
{
    const QString full = textOf(name);
    // With no "::" the whole name is kept; with several, only the part after the last, so
    // "A::B::C" gives "C".
    const qsizetype at = full.lastIndexOf(QStringLiteral("::"));
    return at < 0 ? full : full.mid(at + 2);
}

} // namespace

tcSkinAccess::EventTap tcSkinAccess::s_tap = nullptr;

tcSkinAccess::tcSkinAccess(tcKWGuiWidget &host) : m_host(host) {}

void tcSkinAccess::setEventTap(EventTap tap)
{
    s_tap = tap;
}

void tcSkinAccess::post(QAccessibleEvent &event)
{
    if (s_tap) {
        s_tap(&event);
    }
    // The tap sees the event before Qt does, and Qt is called whether or not a tap is set.
    QAccessible::updateAccessibility(&event);
}

tcSkinAccess::~tcSkinAccess()
{
    clear();
}

bool tcSkinAccess::isListed(const tcGuiObject &object)
{
    // Labels, frames, images and radio groups are never listed, whatever their other flags.
    switch (object.kind()) {
    case tcGuiKind::Label:
    case tcGuiKind::Frame:
    case tcGuiKind::Image:
    case tcGuiKind::RadioGroup:
        return false;
    default:
        break;
    }
    // Of the rest, decorations are dropped; an object with a source is listed even while hidden,
    // one without only while visible.
    return !object.isDecoration() && (object.accessSource() || object.isVisible());
}

QString tcSkinAccess::nameOf(const tcGuiObject &object)
{
    // Order of preference: a non-empty name from the source, the label, the caption collapsed to
    // single spaces, then the part of the full name after the last "::".
    if (const tcAccessSource *source = object.accessSource()) {
        const QString name = source->accessName(object);
        if (!name.isEmpty()) {
            return name;
        }
    }
    if (!object.label().isEmpty()) {
        return textOf(object.label());
    }
    // A display's caption is its value, not its name.
    const QString caption =
        object.kind() == tcGuiKind::Display ? QString() : textOf(object.caption()).simplified();
    return caption.isEmpty() ? shortName(object.name()) : caption;
}

QString tcSkinAccess::valueTextOf(const tcGuiObject &object)
{
    if (const tcAccessSource *source = object.accessSource()) {
        return source->accessValueText(object);
    }
    if (object.kind() == tcGuiKind::Display) {
        return textOf(object.caption()).simplified();
    }
    int value = 0, minimum = 0, maximum = 0;
    // Without a source, a checkable object (checkState 0 or above) gives no value text, since its
    // state carries its meaning; others give their own position as a number.
    return object.checkState() < 0 && object.ownValue(value, minimum, maximum)
               ? QString::number(value)
               : QString();
}

QString tcSkinAccess::descriptionOf(const tcGuiObject &object)
{
    if (const tcAccessSource *source = object.accessSource()) {
        return source->accessDescription(object);
    }
    int value = 0, minimum = 0, maximum = 0;
    // An object with its own value from 0 to 127 is described as "Range 0 to 127".
    return object.ownValue(value, minimum, maximum)
               ? QStringLiteral("Range %1 to %2").arg(minimum).arg(maximum)
               : QString();
}

bool tcSkinAccess::valueOf(const tcGuiObject &object, tcAccessValue &value)
{
    if (const tcAccessSource *source = object.accessSource()) {
        return source->accessValue(object, value);
    }
    int position = 0, minimum = 0, maximum = 0;
    if (!object.ownValue(position, minimum, maximum)) {
        return false;
    }
    // Own values are whole positions, so the step is 1.
    value = {double(position), double(minimum), double(maximum), 1.0};
    return true;
}

bool tcSkinAccess::isAvailable(const tcGuiObject &object)
{
    const tcAccessSource *source = object.accessSource();
    // An object without a source is always treated as available.
    return !source || source->isAvailable(object);
}

QString tcSkinAccess::toolTipOf(const tcGuiObject &object)
{
    if (const tcAccessSource *source = object.accessSource()) {
        return source->accessToolTip(object);
    }
    const QString value = valueTextOf(object);
    // A knob named "Gain" at 40 reads "Gain: 40"; with no value text only the name is shown.
    return value.isEmpty() ? nameOf(object) : nameOf(object) + QStringLiteral(": ") + value;
}

const std::vector<tcGuiObject *> &tcSkinAccess::objects()
{
    if (!m_ordered) {
        buildOrder();
    }
    return m_objects;
}

void tcSkinAccess::buildOrder()
{
    // The flag is set before the early return, so a host without a bench caches an empty list
    // until the next reset.
    m_ordered = true;
    m_objects.clear();
    const tcBench *bench = m_host.bench();
    if (!bench) {
        return;
    }
    std::vector<tcGuiObject *> listed;
    for (const auto &object : bench->objects()) {
        if (isListed(*object)) {
            listed.push_back(object.get());
        }
    }
    const std::vector<tcGuiObject *> chain = bench->focusChain();
    // placed holds every object already given a spot, so no object is listed twice.
    std::unordered_set<const tcGuiObject *> placed;
    std::unordered_map<const tcGuiObject *, std::vector<tcGuiObject *>> after;
    const auto isListedHere = [&](const tcGuiObject *object) {
        return object && isListed(*object) && !placed.count(object);
    };
    // A control is followed by the display that types its value; a chosen item stands for all
    // the items of its group, in their own order.
    for (tcGuiObject *member : chain) {
        // Chain members are marked first so that an editor or reading-order object that is itself
        // in the chain keeps its own chain position.
        placed.insert(member);
    }
    const auto groupOf = [](const tcGuiObject *object) -> const tcGuiRadioGroup * {
        return object->kind() == tcGuiKind::RadioItem
                   ? static_cast<const tcGuiRadioItem *>(object)->group()
                   : nullptr;
    };
    // Every item of a member's radio group is marked placed so none reappears in the reading pass,
    // and a listed editor not yet placed is queued right after its control.
    for (tcGuiObject *member : chain) {
        if (const tcGuiRadioGroup *group = groupOf(member)) {
            for (tcGuiRadioItem *item : group->items()) {
                placed.insert(item);
            }
        }
        if (const tcAccessSource *source = member->accessSource()) {
            tcGuiObject *editor = source->editorOf(*member);
            if (isListedHere(editor)) {
                after[member].push_back(editor);
                placed.insert(editor);
            }
        }
    }
    // Everything else reads after the control that precedes it on the panel.
    std::vector<tcGuiObject *> leading;
    const tcGuiObject *anchor = nullptr;
    const std::unordered_set<const tcGuiObject *> inChain(chain.begin(), chain.end());
    // Walking the reading order, each chain member becomes the anchor and each unplaced object
    // attaches after the latest anchor, or to leading if none has been seen yet.
    for (tcGuiObject *object : bench->readingOrder(listed)) {
        if (inChain.count(object)) {
            anchor = object;
        } else if (!placed.count(object)) {
            placed.insert(object);
            (anchor ? after[anchor] : leading).push_back(object);
        }
    }
    // Leading objects come first, then each chain member (a radio item expands to its group's
    // listed items) with its followers; chain [A, B] and reading order X, A, Y, Z, B give X, A, Y,
    // Z, B.
    m_objects = leading;
    for (tcGuiObject *member : chain) {
        if (const tcGuiRadioGroup *group = groupOf(member)) {
            for (tcGuiRadioItem *item : group->items()) {
                if (isListed(*item)) {
                    m_objects.push_back(item);
                }
            }
        } else {
            m_objects.push_back(member);
        }
        const auto followers = after.find(member);
        if (followers != after.end()) {
            m_objects.insert(m_objects.end(), followers->second.begin(), followers->second.end());
        }
    }
}

int tcSkinAccess::indexOf(const tcGuiObject *object)
{
    // Asking objects() may rebuild the order first; -1 when the object is not listed.
    const std::vector<tcGuiObject *> &list = objects();
    const auto at = std::find(list.begin(), list.end(), object);
    return at == list.end() ? -1 : int(at - list.begin());
}

QAccessibleInterface *tcSkinAccess::existing(const tcGuiObject *object) const
{
    const auto at = m_ids.find(object);
    // Only looks up; never makes an interface.
    return at == m_ids.end() ? nullptr : QAccessible::accessibleInterface(at->second);
}

QAccessibleInterface *tcSkinAccess::interfaceOf(tcGuiObject *object)
{
    // Objects of another bench, or not listed, get no interface.
    if (!object || object->bench() != m_host.bench() || !isListed(*object)) {
        return nullptr;
    }
    if (QAccessibleInterface *iface = existing(object)) {
        return iface;
    }
    auto *iface = new tcSkinObjectAccessible(*this, *object);
    // The Qt id is kept so existing() can find the interface and clear() can delete it.
    m_ids[object] = QAccessible::registerAccessibleInterface(iface);
    if (iface->textInterface()) {
        // The display's current text becomes the baseline that later text-update events compare
        // against.
        m_texts[object] = valueTextOf(*object);
    }
    return iface;
}

void tcSkinAccess::clear()
{
    // After the interfaces are deleted the caches and order are reset, so the next objects()
    // rebuilds.
    for (const auto &entry : m_ids) {
        QAccessible::deleteAccessibleInterface(entry.second);
    }
    m_ids.clear();
    m_texts.clear();
    m_objects.clear();
    m_ordered = false;
}

void tcSkinAccess::objectChanged(tcGuiObject &object, tcObjectChange what)
{
    if (what == tcObjectChange::Visible) {
        // Any visibility change invalidates the order, even for objects without an interface,
        // because isListed depends on visibility.
        m_ordered = false;
    }
    QAccessibleInterface *iface = existing(&object);
    // Objects a reader was never handed get no events.
    if (!iface) {
        return;
    }
    // A lamp is read as the text of its state.
    if (what == tcObjectChange::State && object.kind() == tcGuiKind::Lamp) {
        what = tcObjectChange::Text;
    }
    switch (what) {
    case tcObjectChange::Value: {
        if (object.kind() == tcGuiKind::Meter) {
            // A meter changes ten times a second: a reader hears it only while it has the focus,
            // and then a few times a second.
            if (!m_host.bench() || m_host.bench()->focusedObject() != &object ||
                (m_meterEvent.isValid() && m_meterEvent.elapsed() < 1000 / MeterEventsPerSecond)) {
                return;
            }
            m_meterEvent.start();
        }
        if (QAccessibleValueInterface *value = iface->valueInterface()) {
            QAccessibleValueChangeEvent event(iface, value->currentValue());
            post(event);
        }
        break;
    }
    case tcObjectChange::State: {
        // Only checked and disabled are flagged as possibly changed; the reader then asks the
        // interface for the new state.
        QAccessible::State changed;
        changed.checked = true;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(iface, changed);
        post(event);
        break;
    }
    case tcObjectChange::Text: {
        if (iface->textInterface()) {
            const QString text = valueTextOf(object);
            QString &told = m_texts[&object];
            // An update goes out only when the text differs from what was last told, carrying old
            // and new text from offset 0, and the new text is stored.
            if (text != told) {
                QAccessibleTextUpdateEvent event(iface, 0, told, text);
                told = text;
                post(event);
            }
        } else {
            // Objects without a text interface announce the change as a name change.
            QAccessibleEvent event(iface, QAccessible::NameChanged);
            post(event);
        }
        break;
    }
    case tcObjectChange::Visible: {
        QAccessibleEvent event(iface, object.isVisible() ? QAccessible::ObjectShow
                                                         : QAccessible::ObjectHide);
        post(event);
        break;
    }
    }
}

void tcSkinAccess::focusChanged(tcGuiObject *previous, tcGuiObject *current)
{
    // The object losing focus gets a focused-state change event.
    if (QAccessibleInterface *iface = existing(previous)) {
        QAccessible::State changed;
        changed.focused = true;
        QAccessibleStateChangeEvent event(iface, changed);
        post(event);
    }
    QAccessibleInterface *iface = existing(current);
    // The new focus gets an interface made on the spot only while a reader is active, so none is
    // created when nobody listens.
    if (!iface && current && QAccessible::isActive()) {
        iface = interfaceOf(current);
    }
    if (iface) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        post(event);
    }
}
