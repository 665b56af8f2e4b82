#include "tcGuiNavKnombo.h"

tcGuiNavKnombo::tcGuiNavKnombo(tcBench *bench, const tcString &name)
    : tcGuiKnob(bench, name, tcGuiKind::NavKnombo)
{
    // No items yet: the highest index is -1.
    m_minimum = 0;
    m_maximum = -1;
}

std::unique_ptr<tcGuiObject> tcGuiNavKnombo::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiNavKnombo::copyAppearance(const tcGuiObject &from)
{
    tcGuiKnob::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_wrap = static_cast<const tcGuiNavKnombo &>(from).m_wrap;
    }
}
