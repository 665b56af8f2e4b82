/*
 * Implements a navigation button that paints one of four state images, dips by a fixed offset
 * while held, and reacts to a completed click or key activation. On such an action it asks the
 * bench to select navigation by the button's name and then calls the clicked callback. Press, drag
 * and release share m_down: a press sets it, a drag keeps it only while the pointer stays inside,
 * and release acts only when it is still set. Image slots are filled by setImageIndex followed by
 * setImage, and postLoad prepares the images and the object area.
 */
#include "tcGuiNavButton.h"

#include "tcBench.h"
#include "tcGuiImage.h"

tcGuiNavButton::tcGuiNavButton(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::NavButton)
{
    // Default size of 50 by 20 with a centred caption, used when the skin gives no other size.
    m_width = 50;
    m_height = 20;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
}

std::unique_ptr<tcGuiObject> tcGuiNavButton::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiNavButton::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiNavButton &>(from);
    for (int i = 0; i < StateCount; ++i) {
        // Only the pointers are copied, so both buttons draw the same image objects.
        m_images[i] = other.m_images[i];
    }
    m_captionXGiven = other.m_captionXGiven;
    m_captionYGiven = other.m_captionYGiven;
}

void tcGuiNavButton::setImageIndex(int n)
{
    // Slots outside the four states are refused; the next image then fills the last chosen one.
    if (n >= 0 && n < StateCount) {
        m_imageIndex = n;
    }
}

void tcGuiNavButton::setImage(tcGuiImage *image)
{
    // Fills the slot chosen by the last accepted setImageIndex, or slot 0 when none was given.
    m_images[m_imageIndex] = image;
}

tcGuiImage *tcGuiNavButton::image(int state) const
{
    return state >= 0 && state < StateCount ? m_images[state] : nullptr;
}

void tcGuiNavButton::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    m_captionXGiven = true;
}

void tcGuiNavButton::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}

void tcGuiNavButton::postLoad()
{
    tcGuiObject::postLoad();
    for (tcGuiImage *image : m_images) {
        if (image) {
            image->postLoad();
        }
    }
    // The button moves by the dip offset while down; its area covers both places.
    m_objectRect = QRect(m_x, m_y, m_width + m_dipOffset, m_height + m_dipOffset);
    measureCaption(m_alignment);
}

bool tcGuiNavButton::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    m_pressed = true;
    m_down = true;
    repaint();
    return true;
}

void tcGuiNavButton::drag(int x, int y, int)
{
    // Sliding off the button cancels the click if the release happens there; sliding back on
    // restores it.
    m_down = contains(x, y);
}

void tcGuiNavButton::release(int, int)
{
    m_pressed = false;
    if (!m_down) {
        return;
    }
    m_down = false;
    repaint();
    if (m_bench) {
        m_bench->selectNavigation(m_name);
    }
    if (m_clicked) {
        m_clicked(m_owner, m_controlId);
    }
}

bool tcGuiNavButton::tracksHover() const
{
    return true;
}

bool tcGuiNavButton::keyActivate()
{
    if (inputBlocked()) {
        return false;
    }
    if (m_bench) {
        m_bench->selectNavigation(m_name);
    }
    if (m_clicked) {
        m_clicked(m_owner, m_controlId);
    }
    return true;
}

bool tcGuiNavButton::isNavigable() const
{
    return true;
}

void tcGuiNavButton::setCoarse(bool on)
{
    // Leaving coarse mode reports a click to the owner; entering it does nothing.
    if (!on && m_clicked) {
        m_clicked(m_owner, m_controlId);
    }
}

void tcGuiNavButton::drawFocusMark(QPainter &painter)
{
    if (!m_focus.marked || !m_focus.enabled || !m_focus.image) {
        return;
    }
    const int shift = m_down ? m_dipOffset : 0;
    m_focus.image->drawScaled(
        painter, QRect(m_x + m_focus.x + shift, m_y + m_focus.y + shift, m_width, m_height));
}

void tcGuiNavButton::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    const int shift = m_down ? m_dipOffset : 0;
    if (tcGuiImage *picture = image(m_state)) {
        picture->drawScaled(painter, QRect(m_x + shift, m_y + shift, m_width, m_height));
    }
    drawCaption(painter, m_alignment, shift, 0, 0);
    drawFocusMark(painter);
}
