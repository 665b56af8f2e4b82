#pragma once

#include "tcGuiObject.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class tcGraphAxis;

// Common part of the graphs: a plot area framed by gutters, with up to three axes carrying grid
// lines and labels. Everything but the overlay is drawn into an off-screen image that is redrawn
// only when the graph is marked dirty; the drawing hooks let a kind (and through it a dragger)
// draw at fixed points of that drawing. The skin never creates a plain graph.
class tcGuiGraph : public tcGuiObject
{
public:
    // Colours in the order of the skin's "color" attributes; kinds add their own after these.
    enum Colour : int { PlotBg, GutterFg, GutterBg, AxisMajor, AxisMinor, BaseColourCount };
    enum Gutter : int { GutterLeft, GutterRight, GutterTop, GutterBottom };
    // Which vertical axis draws the horizontal grid lines.
    enum GridSource : int { GridFromLeft = 0, GridFromRight = 1 };

    ~tcGuiGraph() override;

    void postLoad() override;
    void paint(QPainter &painter) override;
    void copyAppearance(const tcGuiObject &from) override;

    // Drawing hooks; the base draws nothing. All but the overlay draw into the off-screen image
    // (image coordinates); the overlay draws with the host's painter on every paint.
    virtual void paintBackdrop(QPainter &painter);
    virtual void paintUnderGrid(QPainter &painter);
    virtual void paintOverGrid(QPainter &painter);
    virtual void paintUnclipped(QPainter &painter);
    virtual void paintOverlay(QPainter &painter);

    // Sets one colour by its index; indexes the kind does not know are ignored.
    virtual void setGraphColour(int which, QRgb value);
    virtual QRgb graphColour(int which) const;

    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int n) { m_cornerRadius = n; }

    // The image is redrawn before the next paint.
    void markDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    // How often the image has been redrawn (diagnostics and tests).
    int imageRedrawCount() const { return m_redraws; }
    const QImage &image() const { return m_image; }

    const QString &title() const { return m_title; }
    bool titleShown() const { return m_titleShown; }
    void setTitleShown(bool on) { m_titleShown = on; }

    int gutter(Gutter which) const { return m_gutters[which]; }
    // A skin's own gutter (its "gutters" element); laid out at post-load.
    void setGutter(Gutter which, int n) { m_gutters[which] = n; }
    // Plot origin relative to the object, plot size, and the plot and frame rectangles in
    // widget (skin) coordinates.
    int plotLeft() const { return m_gutters[GutterLeft]; }
    int plotTop() const { return m_gutters[GutterTop]; }
    int plotWidth() const { return m_plotWidth; }
    int plotHeight() const { return m_plotHeight; }
    const QRect &plotRect() const { return m_plotRect; }
    const QRect &frameRect() const { return m_frameRect; }

    // One axis label as it is drawn, in image (object) coordinates.
    struct AxisLabel
    {
        QRectF rect;
        QString text;
        const tcGraphAxis *axis = nullptr;
        bool axisTitle = false; // the bottom axis's title, placed with its labels
    };
    // The axis labels that are drawn: each beside its mark, the marks at the ends of an axis
    // aligned inside the plot's span so that labels of two axes never meet at a corner, and a
    // label left out where it would overlap one already placed (the bottom axis's title, then
    // major marks, then minor), the graph's title, or leave the graph.
    std::vector<AxisLabel> axisLabels() const;

    const tcGraphAxis *leftAxis() const { return m_leftAxis; }
    const tcGraphAxis *rightAxis() const { return m_rightAxis; }
    const tcGraphAxis *bottomAxis() const { return m_bottomAxis; }
    int gridSource() const { return m_gridSource; }

protected:
    tcGuiGraph(tcBench *bench, const tcString &name, tcGuiKind kind);

    // Plot origin and size from the gutters and the object's size.
    void layoutPlot();
    // Creates the image at the object's size.
    void createImage();
    // Plot and frame rectangles from the object's position.
    void placePlot();
    // Repaints the union of the object's previous and present rectangles.
    void repaintMoved(const QRect &before);
    // A pointer position in skin coordinates as a point of the plot, and what a dragger's
    // answer (its tcGuiGraphDragger flags) asks of the graph.
    QPoint toPlot(int x, int y) const;
    void applyDragger(int flags);
    // A press starts a drag at the pointer; each move then gives the pointer's step since the
    // last one, five times as far with Shift, as on a knob.
    void startDrag(int x, int y) { m_lastPointer = QPoint(x, y); }
    QPoint dragStep(int x, int y, int modifiers);

    void setTitle(const QString &text) { m_title = text; }
    void setGutters(int left, int right, int top, int bottom);
    void setLabelAnchors(int leftRight, int rightLeft, int bottomTop, int titleX);

    QPoint m_lastPointer;
    const tcGraphAxis *m_leftAxis = nullptr;
    const tcGraphAxis *m_rightAxis = nullptr;
    const tcGraphAxis *m_bottomAxis = nullptr;
    int m_gridSource = GridFromLeft;

private:
    void redrawImage();
    void drawGrid(QPainter &painter);
    void drawAxisTitles(QPainter &painter);
    QFont headingFont() const;
    QRectF titleRect() const;
    // Resolution of the image: the skin's scale times the screen's device pixel ratio, so that
    // it is shown pixel for pixel.
    double imageScale() const;

    QRgb m_colours[BaseColourCount] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFC0C0C0, 0xFF606060};
    int m_cornerRadius = 0;
    bool m_dirty = true;
    int m_redraws = 0;
    QString m_title;
    bool m_titleShown = true;
    QImage m_image;
    int m_gutters[4] = {30, 30, 15, 20};
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    QRect m_plotRect;
    QRect m_frameRect;
    int m_leftLabelRight = 0;
    int m_rightLabelLeft = 0;
    int m_bottomLabelTop = 0;
    int m_titleX = 0;
};
