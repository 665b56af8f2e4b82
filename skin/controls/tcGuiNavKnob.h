/*
 * Declares a knob driven by navigation and key steps rather than the mouse, adding a coarse flag
 * that scales steps by ten.
 */
#pragma once

#include "tcGuiKnob.h"

// A knob stepped through the keyboard-style navigation of its control group instead of the mouse.
class tcGuiNavKnob : public tcGuiKnob
{
public:
    tcGuiNavKnob(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    bool pressLeft(int x, int y) override;
    void release(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void wheel(int steps, int modifiers) override;
    bool takesWheel() const override;
    bool tracksHover() const override;
    bool isNavigable() const override;
    void navStep(int steps) override;
    void setCoarse(bool on) override;
    void setMarked(bool on) override;
    bool takesKeySteps() const override;
    void keyStep(int steps, int modifiers) override;

    bool isCoarse() const { return m_coarse; }

private:
    // Set by setCoarse and cleared when the knob is unmarked.
    bool m_coarse = false;
};
