/*
 * Implements a radio group that keeps a list of item pointers and tracks the selection by the
 * selected item's name, looking the item up in the list when needed. postLoad sizes the group from
 * its frame, places each item at the group's position plus the item's relative offset, and hands
 * out the default image. It also makes sure one item is flagged whenever any exist. Show and hide
 * pass on to every item.
 */
#include "tcGuiRadioGroup.h"

#include "tcBench.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiRadioItem.h"

#include <algorithm>

tcGuiRadioGroup::tcGuiRadioGroup(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::RadioGroup)
{
    m_width = 0;
    m_height = 0;
}

tcGuiRadioGroup::~tcGuiRadioGroup() = default;

std::unique_ptr<tcGuiObject> tcGuiRadioGroup::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiRadioGroup::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_defaultItemImage = static_cast<const tcGuiRadioGroup &>(from).m_defaultItemImage;
    }
}

void tcGuiRadioGroup::addItem(tcGuiRadioItem *item)
{
    // Adding an item that already belongs to this group is ignored; an item from another group is
    // moved, so an item is listed in only one group.
    if (!item || item->group() == this) {
        return;
    }
    if (item->group()) {
        item->group()->removeItem(item);
    }
    m_items.push_back(item);
    item->setGroup(this);
}

void tcGuiRadioGroup::removeItem(tcGuiRadioItem *item)
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end()) {
        m_items.erase(it);
        item->setGroup(nullptr);
    }
}

void tcGuiRadioGroup::postLoad()
{
    tcGuiObject::postLoad();
    if (m_frame) {
        m_frame->postLoad();
        m_width = m_frame->width();
        m_height = m_frame->height();
        computeObjectRect();
        measureCaption(m_alignment);
    }
    if (m_defaultItemImage) {
        m_defaultItemImage->postLoad();
    }
    for (tcGuiRadioItem *item : m_items) {
        // Items are placed before their own postLoad, which computes their area at this position.
        item->setX(m_x + item->relativeX());
        item->setY(m_y + item->relativeY());
        if (!item->image()) {
            item->setImage(m_defaultItemImage);
        }
        item->postLoad();
    }
    // A saved name that matches an item keeps that item; otherwise the first item becomes
    // selected, with no notification.
    if (tcGuiRadioItem *selected = selectedItem()) {
        selected->setSelectedFlag(true);
        selected->repaint();
    } else if (!m_items.empty()) {
        m_selectedName = m_items.front()->name();
        m_items.front()->setSelectedFlag(true);
    } else {
        if (m_bench) {
            m_bench->message("WARNING: Radio group \"%s\" has no defined radio items.\n",
                             m_name.text());
        }
        m_selectedName.clear();
    }
}

tcGuiRadioItem *tcGuiRadioGroup::selectedItem() const
{
    if (m_selectedName.isEmpty()) {
        return nullptr;
    }
    for (tcGuiRadioItem *item : m_items) {
        // When names repeat, the first matching item counts as the selected one.
        if (item->name() == m_selectedName) {
            return item;
        }
    }
    return nullptr;
}

void tcGuiRadioGroup::setSelected(tcGuiRadioItem *item)
{
    // Does nothing while the group is hidden.
    if (!m_visible || !item || item->group() != this) {
        return;
    }
    // The name first: those who hear of the flags ask which item is chosen.
    m_selectedName = item->name();
    for (tcGuiRadioItem *other : m_items) {
        if (other != item) {
            other->setSelectedFlag(false);
        }
    }
    item->setSelectedFlag(true);
    item->repaint();
}

void tcGuiRadioGroup::selectItem(tcGuiRadioItem *item)
{
    // Clicks before loading, clicks on items from another group, and clicks on the item already
    // selected are ignored, so the owner hears only real changes.
    if (!m_loaded || !item || item->group() != this || item->name() == m_selectedName) {
        return;
    }
    tcGuiRadioItem *previous = selectedItem();
    m_selectedName = item->name();
    if (previous) {
        previous->setSelectedFlag(false);
    }
    item->setSelectedFlag(true);
    if (m_selectionChanged) {
        // Reports the chosen item's control id, not its index in the list.
        m_selectionChanged(m_owner, m_controlId, item->controlId());
    }
}

void tcGuiRadioGroup::show(bool on)
{
    tcGuiObject::show(on);
    for (tcGuiRadioItem *item : m_items) {
        item->show(on);
    }
}

void tcGuiRadioGroup::hide()
{
    tcGuiObject::hide();
    for (tcGuiRadioItem *item : m_items) {
        item->hide();
    }
}

bool tcGuiRadioGroup::takesLeft() const
{
    return false;
}

void tcGuiRadioGroup::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    drawDecorations(painter, 0, 0);
    drawCaption(painter, AlignLeftFlag | AlignTopFlag, 0, 0, 0);
    drawFocusMark(painter);
}
