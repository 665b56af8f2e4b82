#include "tcGuiRadioItem.h"

#include "tcGuiRadioGroup.h"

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
        m_groupName = group->name();
    }
}
