/*
 * Declares the push button that overrides tcGuiObject's loading, painting, pointer, tick and key
 * hooks. m_down and m_repeat are shared by the input handlers, tick and paint, and the accessors
 * expose them read-only.
 */
#pragma once

#include "tcGuiObject.h"

// A push button drawn from an image strip (normal, pointer over, down).
class tcGuiButton : public tcGuiObject
{
public:
    tcGuiButton(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    void tick() override;
    bool animating() const override;
    bool tracksHover() const override;
    bool keyActivate() override;

    // Ticks of holding before the first repeated click; then a click every second tick.
    static constexpr int RepeatDelayTicks = 10;

    bool isDown() const { return m_down; }
    int repeatCounter() const { return m_repeat; }
    void setClicked(tcClickedFn fn) { m_clicked = fn; }

    tcGuiImage *image() const { return m_image; }
    bool captionXGiven() const { return m_captionXGiven; }
    bool captionYGiven() const { return m_captionYGiven; }
    int dipOffset() const { return m_dipOffset; }

private:
    // Null draws no frame, and the size stays the constructor default.
    tcGuiImage *m_image = nullptr;
    bool m_captionXGiven = false;
    bool m_captionYGiven = false;
    int m_dipOffset = 2;
    bool m_down = false;
    // Ticks counted while held in repeat mode, reset to 0 by each fresh press or re-entry by drag.
    int m_repeat = 0;
    // Null leaves clicks unreported, and keyActivate then returns false.
    tcClickedFn m_clicked = nullptr;
};
