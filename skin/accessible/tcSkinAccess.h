#pragma once

#include "tcAccessSource.h"
#include "tcGuiObject.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QElapsedTimer>
#include <QString>

#include <unordered_map>
#include <vector>

class tcKWGuiWidget;

// The skin objects of a host widget as a screen reader meets them: which objects it lists and in
// what order, one accessible interface per object (made when first asked for, kept until the
// objects go), and the events that tell it what changed. Events are sent only for objects a
// reader has already been shown, and a meter's only while it has the focus, a few a second.
class tcSkinAccess
{
public:
    // At most this many value events a second from the focused meter.
    static constexpr int MeterEventsPerSecond = 4;

    explicit tcSkinAccess(tcKWGuiWidget &host);
    tcSkinAccess(const tcSkinAccess &) = delete;
    tcSkinAccess &operator=(const tcSkinAccess &) = delete;
    ~tcSkinAccess();

    tcKWGuiWidget &host() const { return m_host; }

    // Objects a reader can read or operate, in the order it is given them: the keyboard's order,
    // each control followed by the display that types its value and the other objects that read
    // after it.
    const std::vector<tcGuiObject *> &objects();
    int indexOf(const tcGuiObject *object);
    // The object's interface, made and registered on first use; none for an object not listed.
    QAccessibleInterface *interfaceOf(tcGuiObject *object);
    // The objects are going: every interface is deleted.
    void clear();

    void objectChanged(tcGuiObject &object, tcObjectChange what);
    void focusChanged(tcGuiObject *previous, tcGuiObject *current);

    // Which objects a reader is shown: controls, displays, meters, graphs and lamps that a binder
    // took on or that are on show; never decorations, labels, frames or pictures.
    static bool isListed(const tcGuiObject &object);

    // The words a reader and a tooltip use, from the object's source, else from the object itself.
    static QString nameOf(const tcGuiObject &object);
    static QString valueTextOf(const tcGuiObject &object);
    static QString descriptionOf(const tcGuiObject &object);
    static bool valueOf(const tcGuiObject &object, tcAccessValue &value);
    static bool isAvailable(const tcGuiObject &object);
    static QString toolTipOf(const tcGuiObject &object);

    // Sees every event sent to readers, also while none is running (Qt hands events on only
    // then): for tests and diagnostics.
    using EventTap = void (*)(QAccessibleEvent *event);
    static void setEventTap(EventTap tap);

private:
    static void post(QAccessibleEvent &event);
    static EventTap s_tap;

    QAccessibleInterface *existing(const tcGuiObject *object) const;
    void buildOrder();

    tcKWGuiWidget &m_host;
    std::vector<tcGuiObject *> m_objects;
    bool m_ordered = false;
    std::unordered_map<const tcGuiObject *, QAccessible::Id> m_ids;
    // The text each display showed when last told, for the reader's text events.
    std::unordered_map<const tcGuiObject *, QString> m_texts;
    QElapsedTimer m_meterEvent;
};
