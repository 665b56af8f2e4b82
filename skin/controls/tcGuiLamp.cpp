/*
 * A lamp that shows its state as a frame of its strip and takes no input. setState repaints and
 * reports a State change, and paint draws the frame from shownFrame with the caption but no focus
 * mark.
 */
#include "tcGuiLamp.h"

#include "tcGuiImage.h"

tcGuiLamp::tcGuiLamp(tcBench *bench, const tcString &name)
    : tcGuiStripObject(bench, name, tcGuiKind::Lamp)
{
    m_width = 16;
    m_height = 16;
    // The caption x of 20 falls past the default width of 16.
    m_captionX = 20;
}

std::unique_ptr<tcGuiObject> tcGuiLamp::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiLamp::setState(int n)
{
    if (n != m_state) {
        m_state = n;
        repaintIfVisible();
        changed(tcObjectChange::State);
    }
}

int tcGuiLamp::shownFrame() const
{
    const int frames = m_image ? m_image->frameCount() : 0;
    // With 3 frames, state 3 or -1 shows frame 0, and so does any state when there is no image.
    return m_state < 0 || m_state >= frames ? 0 : m_state;
}

// Empty on purpose, so the lamp draws no focus mark.
void tcGuiLamp::drawFocusMark(QPainter &) {}

void tcGuiLamp::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (m_image) {
        m_image->drawFrame(painter, shownFrame(), m_x, m_y);
    }
    drawCaption(painter, m_alignment, 0, 0, 0);
}
