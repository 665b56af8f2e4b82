/*
 * Default behaviour for a graph's dragger: it keeps the plot size and the last left and right
 * press positions, draws nothing, and answers every mouse operation with 0, so the graph neither
 * repaints nor redraws its image.
 */
#include "tcGuiGraphDragger.h"

tcGuiGraphDragger::tcGuiGraphDragger(tcGuiGraph *graph, QObject *parent)
    : QObject(parent), m_graph(graph)
{}

tcGuiGraphDragger::~tcGuiGraphDragger() = default;

void tcGuiGraphDragger::setPlotSize(int width, int height)
{
    m_plotWidth = width;
    m_plotHeight = height;
}

void tcGuiGraphDragger::paintUnderGrid(QPainter &) {}

void tcGuiGraphDragger::paintOverGrid(QPainter &) {}

void tcGuiGraphDragger::paintUnclipped(QPainter &) {}

void tcGuiGraphDragger::paintOverlay(QPainter &) {}

// Kept for subclasses through lastLeftPress(); the zero answer asks nothing of the graph.
int tcGuiGraphDragger::pressLeft(int x, int y)
{
    m_lastLeftPress = QPoint(x, y);
    return 0;
}

int tcGuiGraphDragger::release(int, int)
{
    return 0;
}

int tcGuiGraphDragger::pressRight(int x, int y)
{
    m_lastRightPress = QPoint(x, y);
    return 0;
}

int tcGuiGraphDragger::releaseRight(int, int)
{
    return 0;
}

int tcGuiGraphDragger::doubleClick(int, int)
{
    return 0;
}

int tcGuiGraphDragger::hover(int, int)
{
    return 0;
}

int tcGuiGraphDragger::drag(int, int)
{
    return 0;
}

int tcGuiGraphDragger::wheel(int)
{
    return 0;
}
