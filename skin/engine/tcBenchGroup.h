#pragma once

#include <QRect>

#include <cstdint>

class QPainter;
class tcGuiObject;

// What the bench needs of a control group: the group paints the objects it shows, in its own
// order, and receives the bench's forwarded notifications. Control groups derive from this.
class tcBenchGroup
{
public:
    virtual ~tcBenchGroup();

    // Paints those of the group's visible objects that meet rect (skin coordinates).
    virtual void paintObjects(QPainter &painter, const QRect &rect) = 0;
    // Whether the object is one of the group's objects.
    virtual bool holdsObject(const tcGuiObject *object) const = 0;

    virtual void activate(bool on);
    virtual void refresh_all();
    virtual void setting_changed(int id, int channel);
    virtual void global_changed(int id);
    virtual void reset_meters();
    virtual void show_meters(const uint8_t *block);
    virtual void step_focused(int steps);
    // 0 when the group had a marked navigation control to take the flag, else -1.
    virtual int coarse_focused(bool on);
};
