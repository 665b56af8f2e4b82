#include "tcGuiSlider.h"

tcGuiSlider::tcGuiSlider(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Slider)
{
    m_width = 40;
    m_height = 100;
    m_minimum = 0;
    m_maximum = 255;
}

std::unique_ptr<tcGuiObject> tcGuiSlider::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiSlider::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiSlider &>(from);
    m_horizontal = other.m_horizontal;
    m_railImage = other.m_railImage;
    m_thumbImage = other.m_thumbImage;
}
