/*
 * Declares the NavKnombo object: a tcGuiObject of kind NavKnombo with a ring style, a knob image,
 * a light image and a wrap flag. Plain accessors read and set these fields, and copyAppearance
 * copies all four together between objects of this kind.
 */
#pragma once

#include "tcGuiObject.h"

// A navigation knob that steps through a list of item texts.
class tcGuiNavKnombo : public tcGuiObject
{
public:
    tcGuiNavKnombo(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;

    int ringStyle() const { return m_ringStyle; }
    void setRingStyle(int style) { m_ringStyle = style; }
    tcGuiImage *knobImage() const { return m_knobImage; }
    void setKnobImage(tcGuiImage *image) { m_knobImage = image; }
    tcGuiImage *lightImage() const { return m_lightImage; }
    void setLightImage(tcGuiImage *image) { m_lightImage = image; }
    bool wraps() const { return m_wrap; }
    void setWrap(bool on) { m_wrap = on; }

private:
    // No range is checked here; whatever is set is kept as given.
    int m_ringStyle = 0;
    // Both image pointers are stored as handed in, and they stay null until set.
    tcGuiImage *m_knobImage = nullptr;
    tcGuiImage *m_lightImage = nullptr;
    bool m_wrap = false;
};
