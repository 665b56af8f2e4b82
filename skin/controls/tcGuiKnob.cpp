#include "tcGuiKnob.h"

#include <cstring>

tcGuiKnob::tcGuiKnob(tcBench *bench, const tcString &name) : tcGuiKnob(bench, name, tcGuiKind::Knob)
{}

tcGuiKnob::tcGuiKnob(tcBench *bench, const tcString &name, tcGuiKind kind)
    : tcGuiObject(bench, name, kind)
{
    m_width = 20;
    m_height = 20;
    m_minimum = 0;
    m_maximum = 255;
}

std::unique_ptr<tcGuiObject> tcGuiKnob::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiKnob::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiKnob &>(from);
    m_ringStyle = other.m_ringStyle;
    m_knobImage = other.m_knobImage;
    m_lightImage = other.m_lightImage;
}

int tcGuiKnob::ringStyleOf(const char *keyword)
{
    static const char *const names[] = {"SIMPLE",      "RING_DOT", "RING_BAR", "RING_REBAR",
                                        "RING_SPREAD", "RING_Q",   "RING_PAN"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (std::strcmp(keyword, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}
