#pragma once

#include "tcGuiObject.h"

// A rotary control drawn from a strip of knob positions, with an optional ring of lights.
class tcGuiKnob : public tcGuiObject
{
public:
    // Ring styles in the order of their skin keywords.
    enum RingStyle : int { Simple, RingDot, RingBar, RingRebar, RingSpread, RingQ, RingPan };

    tcGuiKnob(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;

    int ringStyle() const { return m_ringStyle; }
    void setRingStyle(int style) { m_ringStyle = style; }
    tcGuiImage *knobImage() const { return m_knobImage; }
    void setKnobImage(tcGuiImage *image) { m_knobImage = image; }
    tcGuiImage *lightImage() const { return m_lightImage; }
    void setLightImage(tcGuiImage *image) { m_lightImage = image; }

    // The ring style named by a skin keyword ("SIMPLE" ... "RING_PAN"); -1 for any other text.
    static int ringStyleOf(const char *keyword);

protected:
    tcGuiKnob(tcBench *bench, const tcString &name, tcGuiKind kind);

private:
    int m_ringStyle = Simple;
    tcGuiImage *m_knobImage = nullptr;
    tcGuiImage *m_lightImage = nullptr;
};
