/*
 * Declares the navigation button: four image slots, a slot chosen for loading, a painted state,
 * flags recording whether caption offsets were set explicitly, and a dip offset applied while the
 * button is held.
 */
#pragma once

#include "tcGuiObject.h"

// A navigation button: four images for its states; "bitmap" "state" chooses which one the
// image of the same element fills.
class tcGuiNavButton : public tcGuiObject
{
public:
    static constexpr int StateCount = 4;

    tcGuiNavButton(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImageIndex(int n) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    bool tracksHover() const override;
    bool keyActivate() override;
    bool isNavigable() const override;
    void setCoarse(bool on) override;
    void drawFocusMark(QPainter &painter) override;

    bool isDown() const { return m_down; }
    void setClicked(tcClickedFn fn) { m_clicked = fn; }

    tcGuiImage *image(int state) const;
    int imageIndex() const { return m_imageIndex; }
    int state() const { return m_state; }
    bool captionXGiven() const { return m_captionXGiven; }
    bool captionYGiven() const { return m_captionYGiven; }
    int dipOffset() const { return m_dipOffset; }

private:
    // One image per state, all null until loaded; a null slot paints nothing.
    tcGuiImage *m_images[StateCount] = {};
    int m_imageIndex = 0;
    int m_state = 0;
    bool m_captionXGiven = false;
    bool m_captionYGiven = false;
    // Pixels by which the image and focus mark move right and down while the button is down.
    int m_dipOffset = 2;
    // True while a press is held with the pointer over the button.
    bool m_down = false;
    tcClickedFn m_clicked = nullptr;
};
