#include "tcGuiGraph.h"

tcGuiGraph::tcGuiGraph(tcBench *bench, const tcString &name, tcGuiKind kind)
    : tcGuiObject(bench, name, kind)
{}

void tcGuiGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiGraph &>(from);
    for (int i = 0; i < BaseColourCount; ++i) {
        m_colours[i] = other.m_colours[i];
    }
    m_cornerRadius = other.m_cornerRadius;
}

void tcGuiGraph::setGraphColour(int which, QRgb value)
{
    if (which >= 0 && which < BaseColourCount) {
        m_colours[which] = value;
    }
}

QRgb tcGuiGraph::graphColour(int which) const
{
    return which >= 0 && which < BaseColourCount ? m_colours[which] : 0;
}
