#include "tcGuiCombo.h"

#include <cstring>

tcGuiCombo::tcGuiCombo(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Combo)
{
    m_width = 50;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiCombo::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiCombo::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiCombo &>(from);
    m_type = other.m_type;
    m_listFont = other.m_listFont;
    m_colours = other.m_colours;
    m_rows = other.m_rows;
    m_reverse = other.m_reverse;
    m_edit = other.m_edit;
    m_buttonImage = other.m_buttonImage;
}

void tcGuiCombo::setImage(tcGuiImage *image)
{
    m_buttonImage = image;
}

void tcGuiCombo::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    m_captionXGiven = true;
}

void tcGuiCombo::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}

int tcGuiCombo::typeOf(const char *keyword)
{
    static const char *const names[] = {"DROP", "ROLL", "USER"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (std::strcmp(keyword, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}
