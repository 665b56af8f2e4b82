#include "tcGuiListbox.h"

#include <cstring>

tcGuiListbox::tcGuiListbox(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Listbox)
{
    m_width = 50;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiListbox::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiListbox::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiListbox &>(from);
    m_mode = other.m_mode;
    m_singleClick = other.m_singleClick;
    m_itemFont = other.m_itemFont;
    // The inherited look covers the eight text and row colours; the scroll rail keeps its own.
    for (int i = 0; i < tcListColours::BgRail; ++i) {
        m_colours.value[i] = other.m_colours.value[i];
    }
    m_railImage = other.m_railImage;
}

void tcGuiListbox::setImage(tcGuiImage *image)
{
    m_railImage = image;
}

int tcGuiListbox::modeOf(const char *keyword)
{
    if (std::strcmp(keyword, "SINGLE") == 0) {
        return Single;
    }
    if (std::strcmp(keyword, "MULTI") == 0) {
        return Multi;
    }
    return -1;
}
