#pragma once

#include "tcAccessSource.h"
#include "tcControlCatalogue.h"
#include "tcString.h"

class tcControlGroupMain;

// The front panel in words: what a screen reader, a tooltip and the keyboard are told about the
// main group's objects. Names come from the control catalogue (a skin's "label" wins), values
// with their units as the displays show them, ranges from the parameters; a value set from
// outside moves the control as the user would, so that it reaches the processor.
class tcPanelAccess : public tcAccessSource
{
public:
    explicit tcPanelAccess(tcControlGroupMain &group);

    QString accessName(const tcGuiObject &object) const override;
    QString accessValueText(const tcGuiObject &object) const override;
    QString accessDescription(const tcGuiObject &object) const override;
    bool accessValue(const tcGuiObject &object, tcAccessValue &value) const override;
    bool setAccessValue(tcGuiObject &object, double value) override;
    int tabStop(const tcGuiObject &object) const override;
    tcGuiObject *editorOf(const tcGuiObject &object) const override;
    bool isAvailable(const tcGuiObject &object) const override;

    // Meter bytes in decibels: levels below full scale, gain reductions below unity.
    static double meterDecibels(int byte);
    static bool isLevelMeter(int number);

private:
    // The value binding of a control or of its display; the input gain has its own row with its
    // display.
    const tcValueBinding *bindingOf(int number) const;
    // The value shown for a position: the parameter's value, the input gain with its offset.
    double shownValue(const tcValueBinding &binding, uint32_t pos) const;
    QString shownText(const tcValueBinding &binding, uint32_t pos) const;

    tcControlGroupMain &m_group;
};
