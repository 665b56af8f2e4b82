/*
 * Turns vertical drags and wheel turns into one-step changes of the graph's range, but only while
 * the graph is in audio mode.
 */
#include "tcSpectrumDragger.h"

#include "tcGuiApGraph.h"

#include <algorithm>

tcSpectrumDragger::tcSpectrumDragger(tcGuiApGraph *graph, QObject *parent)
    : tcGuiGraphDragger(graph, parent), m_apGraph(graph)
{}

int tcSpectrumDragger::drag(int, int dy)
{
    stepRange(-dy);
    return 0;
}

int tcSpectrumDragger::wheel(int steps)
{
    stepRange(steps);
    return 0;
}

void tcSpectrumDragger::stepRange(int step)
{
    if (!m_apGraph || !(m_apGraph->mode() & tcGuiApGraph::ModeAudio)) {
        return;
    }
    // A drag of 7 pixels still moves the range by one step.
    step = std::clamp(step, -1, 1);
    m_apGraph->setRange(m_apGraph->range() + step);
}
