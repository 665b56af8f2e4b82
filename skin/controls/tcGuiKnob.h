#pragma once

#include "tcGuiObject.h"
#include "tcValueControl.h"

#include <cstdint>

// A rotary control drawn from a strip of knob positions, with an optional ring of lights.
class tcGuiKnob : public tcGuiObject, public tcValueControl
{
public:
    // Ring styles in the order of their skin keywords.
    enum RingStyle : int { Simple, RingDot, RingBar, RingRebar, RingSpread, RingQ, RingPan };
    // The ring has 21 lights, light 10 in the centre; light i is bit i + 2 of the ring mask and
    // frame i + 2 of the light strip.
    static constexpr int LightCount = 21;
    static constexpr int LightFrameOffset = 2;

    tcGuiKnob(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void release(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void wheel(int steps, int modifiers) override;
    bool takesWheel() const override;
    bool tracksHover() const override;
    bool ownValue(int &value, int &minimum, int &maximum) const override;
    void moveTo(int position) override;
    tcValueControl *valueControl() override { return this; }

    int ringStyle() const { return m_ringStyle; }
    void setRingStyle(int style) { m_ringStyle = style; }
    tcGuiImage *knobImage() const { return m_knobImage; }
    void setKnobImage(tcGuiImage *image) { m_knobImage = image; }
    tcGuiImage *lightImage() const { return m_lightImage; }
    void setLightImage(tcGuiImage *image) { m_lightImage = image; }

    // Owner operations. The range is stored as given; the value is clamped when it next changes.
    void setMinimum(int n) { m_minimum = n; }
    void setMaximum(int n) { m_maximum = n; }
    void setRange(int minimum, int maximum) override
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    // Clamped to the range; no notification.
    void setValue(int n) override;
    int value() const override { return m_value; }
    uint32_t ringMask() const { return m_ringMask; }
    void setValueChanged(tcValueFn fn) override { m_valueChanged = fn; }

    // The ring style named by a skin keyword ("SIMPLE" ... "RING_PAN"); -1 for any other text.
    static int ringStyleOf(const char *keyword);
    // Lit lights of a ring style for value within minimum ... maximum: bit i + 2 for light i.
    static uint32_t ringMaskOf(int style, int value, int minimum, int maximum);
    // Strip frame showing value within minimum ... maximum on a strip of frames frames.
    static int knobFrameOf(int value, int minimum, int maximum, int frames);

protected:
    tcGuiKnob(tcBench *bench, const tcString &name, tcGuiKind kind);

    // Adds a step: clamps, recomputes the ring and notifies when the value changed.
    void addStep(int step);
    void recomputeRing();
    // The knob frame, the lit lights, the caption and the focus mark for the given value.
    void paintKnob(QPainter &painter, int value, int minimum, int maximum);
    int clamped(int n) const;

    int m_value = 0;
    uint32_t m_ringMask = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    tcValueFn m_valueChanged = nullptr;

private:
    int m_ringStyle = Simple;
    tcGuiImage *m_knobImage = nullptr;
    tcGuiImage *m_lightImage = nullptr;
};
