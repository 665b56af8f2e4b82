/*
 * Gives the NavKnombo a default size of 20 by 20, cloning through tcCloneObject, and appearance
 * copying layered over tcGuiObject's own.
 */
#include "tcGuiNavKnombo.h"

tcGuiNavKnombo::tcGuiNavKnombo(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::NavKnombo)
{
    m_width = 20;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiNavKnombo::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiNavKnombo::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The base appearance is always copied first. The own fields are copied only from a different
    // object of the same kind, which is what makes the static_cast below valid. The image pointers
    // are copied, not the images.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiNavKnombo &>(from);
    m_ringStyle = other.m_ringStyle;
    m_knobImage = other.m_knobImage;
    m_lightImage = other.m_lightImage;
    m_wrap = other.m_wrap;
}
