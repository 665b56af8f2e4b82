#pragma once

#include "tcGuiKnob.h"

// A knob stepped through the keyboard-style navigation of its control group instead of the mouse.
class tcGuiNavKnob : public tcGuiKnob
{
public:
    tcGuiNavKnob(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
};
