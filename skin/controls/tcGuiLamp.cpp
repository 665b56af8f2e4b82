#include "tcGuiLamp.h"

tcGuiLamp::tcGuiLamp(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Lamp)
{
    m_width = 16;
    m_height = 16;
    m_captionX = 20;
}

std::unique_ptr<tcGuiObject> tcGuiLamp::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiLamp::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_image = static_cast<const tcGuiLamp &>(from).m_image;
    }
}

void tcGuiLamp::setImage(tcGuiImage *image)
{
    m_image = image;
}
