#include "tcGuiCheckBox.h"

tcGuiCheckBox::tcGuiCheckBox(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::CheckBox)
{
    m_width = 20;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiCheckBox::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiCheckBox::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_image = static_cast<const tcGuiCheckBox &>(from).m_image;
    }
}

void tcGuiCheckBox::setImage(tcGuiImage *image)
{
    m_image = image;
}
