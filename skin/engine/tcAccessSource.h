#pragma once

#include <QString>

class tcGuiObject;

// A value as a screen reader or a tooltip reads it: in the unit the panel shows.
struct tcAccessValue
{
    double current = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
};

// What only the binder of a skin object knows about it: the words that name it, its value as the
// panel shows it and the range it takes, whether the keyboard stops on it, which display types
// its values, and whether it can act now. The skin engine asks this for everything it tells a
// screen reader, a tooltip or the keyboard; an object without a source is described from its own
// kind, caption and position.
class tcAccessSource
{
public:
    virtual ~tcAccessSource();

    virtual QString accessName(const tcGuiObject &object) const = 0;
    // The value with its unit as shown ("56.0 dB"); empty for objects that show none.
    virtual QString accessValueText(const tcGuiObject &object) const = 0;
    // What the object is for, and the range of a value ("Range 0.0 dB to 80.0 dB").
    virtual QString accessDescription(const tcGuiObject &object) const = 0;
    // The value as a number in the unit shown; false for objects that show no number.
    virtual bool accessValue(const tcGuiObject &object, tcAccessValue &value) const = 0;
    // Sets a value given in the unit shown as the user's own move would (so that it reaches the
    // processor); false when the object takes no value.
    virtual bool setAccessValue(tcGuiObject &object, double value) = 0;
    // 1: the keyboard stops on the object; 0: never; -1: as its kind decides.
    virtual int tabStop(const tcGuiObject &object) const = 0;
    // The display that types the object's value (Enter, F2, a digit), or none.
    virtual tcGuiObject *editorOf(const tcGuiObject &object) const = 0;
    // False while the object cannot do what it is for (its processor is off line).
    virtual bool isAvailable(const tcGuiObject &object) const = 0;

    // The tooltip: the name with the value, then the description.
    virtual QString accessToolTip(const tcGuiObject &object) const;
};
