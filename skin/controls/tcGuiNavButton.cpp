#include "tcGuiNavButton.h"

tcGuiNavButton::tcGuiNavButton(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::NavButton)
{
    m_width = 50;
    m_height = 20;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
}

std::unique_ptr<tcGuiObject> tcGuiNavButton::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiNavButton::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiNavButton &>(from);
    for (int i = 0; i < StateCount; ++i) {
        m_images[i] = other.m_images[i];
    }
    m_captionXGiven = other.m_captionXGiven;
    m_captionYGiven = other.m_captionYGiven;
}

void tcGuiNavButton::setImageIndex(int n)
{
    // Slots outside the four states are refused; the next image then fills the last chosen one.
    if (n >= 0 && n < StateCount) {
        m_imageIndex = n;
    }
}

void tcGuiNavButton::setImage(tcGuiImage *image)
{
    m_images[m_imageIndex] = image;
}

tcGuiImage *tcGuiNavButton::image(int state) const
{
    return state >= 0 && state < StateCount ? m_images[state] : nullptr;
}

void tcGuiNavButton::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    m_captionXGiven = true;
}

void tcGuiNavButton::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}
