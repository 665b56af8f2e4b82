/*
 * A knob that ignores dragging and the wheel. A click only selects it for navigation through the
 * bench. Its value moves by navigation or key steps, which are ten times larger in coarse mode.
 */
#include "tcGuiNavKnob.h"

#include "tcBench.h"

tcGuiNavKnob::tcGuiNavKnob(tcBench *bench, const tcString &name)
    : tcGuiKnob(bench, name, tcGuiKind::NavKnob)
{}

std::unique_ptr<tcGuiObject> tcGuiNavKnob::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

bool tcGuiNavKnob::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    m_pressed = true;
    return true;
}

void tcGuiNavKnob::release(int, int)
{
    m_pressed = false;
    if (m_bench) {
        m_bench->selectNavigation(m_name);
    }
}

void tcGuiNavKnob::drag(int, int, int) {}

void tcGuiNavKnob::wheel(int, int) {}

bool tcGuiNavKnob::takesWheel() const
{
    return false;
}

bool tcGuiNavKnob::tracksHover() const
{
    return false;
}

bool tcGuiNavKnob::isNavigable() const
{
    return true;
}

void tcGuiNavKnob::navStep(int steps)
{
    // In coarse mode one step moves ten units, so navStep(-2) adds -20.
    addStep(m_coarse ? steps * 10 : steps);
}

void tcGuiNavKnob::setCoarse(bool on)
{
    m_coarse = on;
}

void tcGuiNavKnob::setMarked(bool on)
{
    if (!on) {
        // Unmarking the knob always drops coarse mode, so it starts in fine mode when marked
        // again.
        m_coarse = false;
    }
    tcGuiKnob::setMarked(on);
}

bool tcGuiNavKnob::takesKeySteps() const
{
    return true;
}

void tcGuiNavKnob::keyStep(int steps, int modifiers)
{
    // Shift gives the coarse step of ten, as the coarse flag does.
    if (inputBlocked()) {
        return;
    }
    // In coarse mode navStep already multiplies by ten, so Shift is ignored there; this keeps a
    // step from reaching one hundred.
    navStep((modifiers & ModShift) && !m_coarse ? steps * 10 : steps);
}
