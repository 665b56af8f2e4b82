#include "tcGuiRadioGroup.h"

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
