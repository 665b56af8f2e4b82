/*
 * Implements one radio choice that draws a frame of its image strip chosen from its selected,
 * pressed and hovered state. Every choice, whether made by click, by Space or Enter, or by the
 * arrow keys, goes to its group's selectItem, which updates the flags. The group sets the item's
 * position and default image before calling its postLoad. Without a group the item cannot be
 * shown, chosen or stepped.
 */
#include "tcGuiRadioItem.h"

#include "tcGuiImage.h"
#include "tcGuiRadioGroup.h"

#include <algorithm>

tcGuiRadioItem::tcGuiRadioItem(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::RadioItem)
{}

std::unique_ptr<tcGuiObject> tcGuiRadioItem::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiRadioItem::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiRadioItem &>(from);
    m_groupName = other.m_groupName;
    m_image = other.m_image;
    m_relativeX = other.m_relativeX;
    m_relativeY = other.m_relativeY;
    m_relativeXGiven = other.m_relativeXGiven;
    m_relativeYGiven = other.m_relativeYGiven;
    m_textX = other.m_textX;
    m_textY = other.m_textY;
    m_textXGiven = other.m_textXGiven;
    m_textYGiven = other.m_textYGiven;
}

tcGuiObject *tcGuiRadioItem::parentObject() const
{
    return m_group;
}

int tcGuiRadioItem::parentKind() const
{
    return int(tcGuiKind::RadioGroup);
}

void tcGuiRadioItem::setImage(tcGuiImage *image)
{
    m_image = image;
}

void tcGuiRadioItem::setGroup(tcGuiRadioGroup *group)
{
    m_group = group;
    if (group) {
        // Clearing the group keeps the last group name.
        m_groupName = group->name();
    }
}

void tcGuiRadioItem::postLoad()
{
    // The group places its items and gives them its default image first.
    tcGuiObject::postLoad();
    if (m_image) {
        m_image->postLoad();
        m_width = m_image->frameWidth();
        m_height = m_image->frameHeight();
    }
    // Without an explicit text offset, the caption starts one and a half image widths to the
    // right; a 16-pixel-wide image puts it at 24.
    m_captionX = m_textXGiven ? m_textX : m_width * 3 / 2;
    m_captionY = m_textYGiven ? m_textY : 0;
    computeObjectRect();
    measureCaption(m_alignment);
}

void tcGuiRadioItem::show(bool on)
{
    // An item outside any group stays hidden even when asked to show.
    tcGuiObject::show(on && m_group);
}

void tcGuiRadioItem::setSelectedFlag(bool on)
{
    if (on != m_selected) {
        m_selected = on;
        repaintIfVisible();
        changed(tcObjectChange::State);
    }
}

bool tcGuiRadioItem::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    m_down = true;
    repaint();
    return true;
}

void tcGuiRadioItem::drag(int x, int y, int)
{
    const bool on = contains(x, y);
    if (on != m_down) {
        m_down = on;
        repaint();
    }
}

void tcGuiRadioItem::release(int x, int y)
{
    if (m_down) {
        m_down = false;
        repaint();
        // Selection happens only when the press is released with the pointer still over the item.
        if (m_group) {
            m_group->selectItem(this);
        }
    }
    tcGuiObject::release(x, y);
}

bool tcGuiRadioItem::tracksHover() const
{
    return true;
}

bool tcGuiRadioItem::keyActivate()
{
    if (inputBlocked() || !m_group) {
        return false;
    }
    m_group->selectItem(this);
    return true;
}

bool tcGuiRadioItem::takesKeySteps() const
{
    return m_group != nullptr;
}

void tcGuiRadioItem::keyStep(int steps, int)
{
    if (inputBlocked() || !m_group || steps == 0) {
        return;
    }
    // Up and Right choose the next item, Down and Left the one before, wrapping round; hidden
    // items are passed over.
    const auto &items = m_group->items();
    const int count = int(items.size());
    int index = int(std::find(items.begin(), items.end(), this) - items.begin());
    if (index >= count) {
        return;
    }
    const int direction = steps > 0 ? 1 : -1;
    // The search makes at most count - 1 moves, so it never returns to this item; if every other
    // item is hidden, nothing changes. Example: with four items and this one first, steps -1
    // checks index 3, then 2, then 1.
    for (int moved = 0; moved < count - 1; ++moved) {
        index = ((index + direction) % count + count) % count;
        if (items[size_t(index)]->isVisible()) {
            m_group->selectItem(items[size_t(index)]);
            return;
        }
    }
}

int tcGuiRadioItem::checkState() const
{
    return m_selected ? 1 : 0;
}

int tcGuiRadioItem::shownFrame() const
{
    const int frames = m_image ? m_image->frameCount() : 0;
    // With two or three frames, frame 0 means unselected and frame 1 selected.
    if (frames == 2 || frames == 3) {
        return m_selected ? 1 : 0;
    }
    if (frames == 6) {
        // With six frames, the order is unselected normal, hover, down, then the same three
        // selected; a selected item under a hovering pointer shows frame 4.
        return (m_selected ? 3 : 0) + (m_down ? 2 : (m_hovered ? 1 : 0));
    }
    // Any other frame count, including no image, shows frame 0.
    return 0;
}

void tcGuiRadioItem::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (m_image) {
        m_image->drawFrame(painter, shownFrame(), m_x, m_y);
    }
    drawCaption(painter, m_alignment, 0, 0, 0);
    drawFocusMark(painter);
}
