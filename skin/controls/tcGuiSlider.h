/*
 * Declares a slider control that is both a GUI object and a value control. Owners reach it through
 * valueControl(), which returns this object, and set its range, shown value and change callback
 * through the tcValueControl overrides. The bench drives it through the press, drag, release and
 * wheel overrides. The rail and thumb images are held as plain pointers and set by the owner, and
 * m_thumbPosition keeps the thumb's pixel offset along the rail.
 */
#pragma once

#include "tcGuiObject.h"
#include "tcValueControl.h"

// A linear control: a thumb moving along a rail, vertical unless "direction" is "horz".
class tcGuiSlider : public tcGuiObject, public tcValueControl
{
public:
    tcGuiSlider(tcBench *bench, const tcString &name);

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

    // Owner operations. The range is stored as given; the value is clamped when it next changes.
    void setMinimum(int n) { m_minimum = n; }
    void setMaximum(int n) { m_maximum = n; }
    // Neither bound is checked against the other, so a minimum above the maximum is stored as
    // given.
    void setRange(int minimum, int maximum) override
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void setValue(int n) override;
    int value() const override { return m_value; }
    void setValueChanged(tcValueFn fn) override { m_valueChanged = fn; }

    int thumbWidth() const { return m_thumbWidth; }
    int thumbHeight() const { return m_thumbHeight; }
    bool thumbHasHoverFrames() const { return m_thumbHover; }
    // Offset of the thumb centre from the left (horizontal) or top (vertical) edge.
    int thumbPosition() const { return m_thumbPosition; }
    int positionOfValue(int value) const;
    int valueOfPosition(int position) const;

    bool isHorizontal() const { return m_horizontal; }
    void setHorizontal(bool on) { m_horizontal = on; }
    tcGuiImage *railImage() const { return m_railImage; }
    void setRailImage(tcGuiImage *image) { m_railImage = image; }
    tcGuiImage *thumbImage() const { return m_thumbImage; }
    void setThumbImage(tcGuiImage *image) { m_thumbImage = image; }

private:
    // False by default, so a slider is vertical until setHorizontal(true) is called.
    bool m_horizontal = false;
    tcGuiImage *m_railImage = nullptr;
    tcGuiImage *m_thumbImage = nullptr;
    // Starts at 0 even when a range set later does not include 0.
    int m_value = 0;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    bool m_thumbHover = false;
    int m_thumbPosition = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    // Null by default, so a move by the user is reported nowhere until an owner sets a function.
    tcValueFn m_valueChanged = nullptr;

    void moveBy(int amount, int modifiers);
    int clamped(int n) const;
};
