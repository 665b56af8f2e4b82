#pragma once

#include <QObject>
#include <QPoint>

class QPainter;
class tcGuiGraph;

// Companion of a graph that draws curves and handles into its plot and takes its mouse input.
// Coordinates are relative to the plot origin; the painters handed to the drawing hooks are
// already moved there. Mouse operations answer result flags for the graph.
class tcGuiGraphDragger : public QObject
{
    Q_OBJECT

public:
    // Result flags of the mouse operations.
    enum Result : int {
        Repaint = 1,   // the graph repaints itself
        MarkDirty = 2, // the graph redraws its image first
    };

    explicit tcGuiGraphDragger(tcGuiGraph *graph, QObject *parent = nullptr);
    ~tcGuiGraphDragger() override;

    virtual void setPlotSize(int width, int height);

    virtual void paintUnderGrid(QPainter &painter);
    virtual void paintOverGrid(QPainter &painter);
    virtual void paintUnclipped(QPainter &painter);
    virtual void paintOverlay(QPainter &painter);

    virtual int pressLeft(int x, int y);
    virtual int release(int x, int y);
    virtual int pressRight(int x, int y);
    virtual int releaseRight(int x, int y);
    virtual int doubleClick(int x, int y);
    virtual int hover(int x, int y);
    virtual int drag(int dx, int dy);
    virtual int wheel(int steps);

    tcGuiGraph *graph() const { return m_graph; }
    int plotWidth() const { return m_plotWidth; }
    int plotHeight() const { return m_plotHeight; }
    QPoint lastLeftPress() const { return m_lastLeftPress; }
    QPoint lastRightPress() const { return m_lastRightPress; }

private:
    tcGuiGraph *m_graph;
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    QPoint m_lastLeftPress;
    QPoint m_lastRightPress;
};
