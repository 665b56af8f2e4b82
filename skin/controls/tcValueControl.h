#pragma once

#include "tcGuiObject.h"

// What the knob, the slider and the knob-combo offer their owner: a range of positions, the
// position shown and the report of a move by the user. An owner reaches it through
// tcGuiObject::valueControl(), whatever the kind.
class tcValueControl
{
public:
    virtual ~tcValueControl() = default;

    // The range is stored as given; the value is clamped when it next changes.
    virtual void setRange(int minimum, int maximum) = 0;
    // Shows a position; the owner is not told.
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    // Where a move by the user is reported; none: nowhere.
    virtual void setValueChanged(tcValueFn fn) = 0;
};
