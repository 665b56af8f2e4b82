#pragma once

#include "tcGuiKnob.h"

// A navigation knob that steps through a list of item texts. It looks like a knob (ring style,
// knob and light strips); its value range is the list's indexes.
class tcGuiNavKnombo : public tcGuiKnob
{
public:
    tcGuiNavKnombo(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;

    bool wraps() const { return m_wrap; }
    void setWrap(bool on) { m_wrap = on; }

private:
    bool m_wrap = false;
};
