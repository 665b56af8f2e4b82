#pragma once

class tcGuiObject;

// What changed in an object, for those who follow it (a screen reader through the host).
enum class tcObjectChange : int {
    Value,   // the value or the position it shows
    State,   // checked, selected, lit, available
    Text,    // the caption
    Visible, // shown or hidden
};

// Who follows the objects of a bench besides the painter: the host tells a screen reader what
// changed and where the keyboard focus went.
class tcBenchObserver
{
public:
    virtual ~tcBenchObserver();
    virtual void objectChanged(tcGuiObject &object, tcObjectChange what) = 0;
    virtual void focusChanged(tcGuiObject *previous, tcGuiObject *current) = 0;
    // Every object is about to go (the bench is cleared or destroyed).
    virtual void objectsCleared() = 0;
};
