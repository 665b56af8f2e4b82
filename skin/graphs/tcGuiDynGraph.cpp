#include "tcGuiDynGraph.h"

tcGuiDynGraph::tcGuiDynGraph(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::DynGraph)
{
    m_width = 180;
    m_height = 170;
}

std::unique_ptr<tcGuiObject> tcGuiDynGraph::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiDynGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiDynGraph &>(from);
    for (int i = 0; i < CurveCount; ++i) {
        m_curves[i] = other.m_curves[i];
    }
}

void tcGuiDynGraph::setGraphColour(int which, QRgb value)
{
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        m_curves[which - Curve1] = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiDynGraph::graphColour(int which) const
{
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        return m_curves[which - Curve1];
    }
    return tcGuiGraph::graphColour(which);
}
