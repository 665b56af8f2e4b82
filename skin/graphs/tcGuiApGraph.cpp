#include "tcGuiApGraph.h"

tcGuiApGraph::tcGuiApGraph(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::ApGraph)
{
    m_width = 560;
    m_height = 250;
}

std::unique_ptr<tcGuiObject> tcGuiApGraph::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiApGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_audio = static_cast<const tcGuiApGraph &>(from).m_audio;
    }
}

void tcGuiApGraph::setGraphColour(int which, QRgb value)
{
    if (which == Audio) {
        m_audio = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiApGraph::graphColour(int which) const
{
    return which == Audio ? m_audio : tcGuiGraph::graphColour(which);
}
