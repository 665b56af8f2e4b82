/*
 * A push button that reports clicks through m_clicked. A press sets m_down, drag keeps m_down in
 * step with whether the pointer is still over the button, and release clicks once if it was still
 * down. With m_modeFlag set, tick counts the ticks of holding and, after RepeatDelayTicks, clicks
 * on every second tick; a release after repeats then adds no click of its own. A key press clicks
 * once without touching the press state.
 */
#include "tcGuiButton.h"

#include "tcGuiImage.h"

tcGuiButton::tcGuiButton(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Button)
{
    m_width = 50;
    m_height = 20;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
}

std::unique_ptr<tcGuiObject> tcGuiButton::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiButton::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The static_cast below rests on this kind check.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiButton &>(from);
    m_image = other.m_image;
    m_captionXGiven = other.m_captionXGiven;
    m_captionYGiven = other.m_captionYGiven;
}

void tcGuiButton::setImage(tcGuiImage *image)
{
    m_image = image;
}

void tcGuiButton::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    m_captionXGiven = true;
}

void tcGuiButton::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}

void tcGuiButton::postLoad()
{
    tcGuiObject::postLoad();
    if (m_image) {
        m_image->postLoad();
        // The image frame size replaces the 50 by 20 default before the rectangle and caption are
        // computed.
        m_width = m_image->frameWidth();
        m_height = m_image->frameHeight();
    }
    computeObjectRect();
    measureCaption(m_alignment);
}

bool tcGuiButton::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    // A second press while already pressed keeps the repeat count running.
    if (m_pressed) {
        return true;
    }
    m_repeat = 0;
    m_pressed = true;
    m_down = true;
    repaint();
    if (animating()) {
        requestAnimation();
    }
    return true;
}

void tcGuiButton::drag(int x, int y, int)
{
    const bool on = contains(x, y);
    if (m_down && !on) {
        m_down = false;
        repaint();
    } else if (!m_down && on) {
        m_down = true;
        m_repeat = 0;
        repaint();
        if (animating()) {
            requestAnimation();
        }
    }
}

void tcGuiButton::release(int x, int y)
{
    m_pressed = false;
    const bool wasHovered = m_hovered;
    if (m_hovered) {
        m_hovered = contains(x, y);
    }
    if (m_down) {
        m_down = false;
        // Held long enough to repeat: the repeats were the clicks.
        if (!(m_modeFlag && m_repeat > RepeatDelayTicks) && m_clicked) {
            m_clicked(m_owner, m_controlId);
        }
        repaint();
    } else if (wasHovered) {
        repaint();
    }
}

void tcGuiButton::tick()
{
    if (!m_down || !m_modeFlag) {
        return;
    }
    ++m_repeat;
    // Ticks 11, 13, 15 and so on each send a click.
    if (m_repeat > RepeatDelayTicks && (m_repeat % 2) == 1 && m_clicked) {
        m_clicked(m_owner, m_controlId);
    }
}

bool tcGuiButton::animating() const
{
    return m_down && m_modeFlag;
}

bool tcGuiButton::tracksHover() const
{
    return true;
}

bool tcGuiButton::keyActivate()
{
    // A key press is one click; a held key repeats it at the keyboard's own rate.
    if (inputBlocked() || !m_clicked) {
        return false;
    }
    m_clicked(m_owner, m_controlId);
    return true;
}

void tcGuiButton::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (m_image) {
        // Frame 2 while down, 1 while the pointer is over it, otherwise 0.
        m_image->drawFrame(painter, m_down ? 2 : (m_hovered ? 1 : 0), m_x, m_y);
    }
    // The caption is offset by m_dipOffset only while the button is down and m_dip is set.
    drawCaption(painter, m_alignment, m_down && m_dip ? m_dipOffset : 0, 0, 0);
    drawFocusMark(painter);
}
