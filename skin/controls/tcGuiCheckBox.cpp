/*
 * A check box that flips on a full click or a key press. A press arms it, drag tracks whether the
 * pointer is still on it, and a release while armed calls toggle, which informs m_toggled and then
 * reports a State change. setChecked changes the box without calling m_toggled.
 */
#include "tcGuiCheckBox.h"

#include "tcGuiImage.h"

tcGuiCheckBox::tcGuiCheckBox(tcBench *bench, const tcString &name)
    : tcGuiStripObject(bench, name, tcGuiKind::CheckBox)
{
    m_width = 20;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiCheckBox::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiCheckBox::setChecked(bool on)
{
    if (on != m_checked) {
        m_checked = on;
        repaintIfVisible();
        changed(tcObjectChange::State);
    }
}

bool tcGuiCheckBox::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    m_down = true;
    repaint();
    return true;
}

void tcGuiCheckBox::drag(int x, int y, int)
{
    const bool on = contains(x, y);
    if (on != m_down) {
        m_down = on;
        repaint();
    }
}

void tcGuiCheckBox::release(int x, int y)
{
    if (m_hovered) {
        m_hovered = contains(x, y);
    }
    // A release after dragging off the box does not toggle.
    if (!m_down) {
        return;
    }
    m_down = false;
    toggle();
}

void tcGuiCheckBox::toggle()
{
    m_checked = !m_checked;
    // The owner may put the box back (a question answered No): tell what it shows afterwards.
    if (m_toggled) {
        m_toggled(m_owner, m_controlId, m_checked);
    }
    repaint();
    changed(tcObjectChange::State);
}

bool tcGuiCheckBox::keyActivate()
{
    if (inputBlocked()) {
        return false;
    }
    toggle();
    return true;
}

int tcGuiCheckBox::checkState() const
{
    return m_checked ? 1 : 0;
}

bool tcGuiCheckBox::tracksHover() const
{
    return true;
}

void tcGuiCheckBox::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (m_image) {
        // Worked example: checked with the pointer over it gives 3 + 1 = 4, and unchecked and
        // pressed gives 2.
        const int frame = (m_checked ? 3 : 0) + (m_down ? 2 : (m_hovered ? 1 : 0));
        m_image->drawFrame(painter, frame, m_x, m_y);
    }
    drawCaption(painter, m_alignment, 0, 0, 0);
    drawFocusMark(painter);
}
