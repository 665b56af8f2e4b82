#include "tcGuiButton.h"

tcGuiButton::tcGuiButton(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Button)
{
    m_width = 50;
    m_height = 20;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
}

std::unique_ptr<tcGuiObject> tcGuiButton::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiButton::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiButton &>(from);
    m_image = other.m_image;
    m_captionXGiven = other.m_captionXGiven;
    m_captionYGiven = other.m_captionYGiven;
}

void tcGuiButton::setImage(tcGuiImage *image)
{
    m_image = image;
}

void tcGuiButton::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    m_captionXGiven = true;
}

void tcGuiButton::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}
