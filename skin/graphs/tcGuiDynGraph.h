#pragma once

#include "tcGuiGraph.h"

#include <QPointF>
#include <QPointer>
#include <QPolygonF>

#include <array>
#include <memory>
#include <vector>

class tcGraphAxis;
class tcGuiGraphDragger;

// The dynamics graph: input level against output level in dB, with up to five curve colours, a
// dragger that draws into the plot and takes the mouse, and the live operating point: a dot at
// the level going in and the level coming out, held and faded when the signal stops.
class tcGuiDynGraph : public tcGuiGraph
{
public:
    static constexpr int CurveCount = 5;
    enum : int { Curve1 = BaseColourCount, Point = Curve1 + CurveCount };
    // The operating point stays this many ticks after the signal stops, then fades out over the
    // next FadeTicks (ticks of the animation timer, 100 ms).
    static constexpr int HoldTicks = 5;
    static constexpr int FadeTicks = 10;
    // Radius of the operating point's dot and of its halo, in skin pixels.
    static constexpr double DotRadius = 3.5;
    static constexpr double HaloRadius = 7.0;

    // One curve: points in plot coordinates (unrounded: curves are drawn antialiased at the
    // effective scale), drawn in one of the five curve colours. A width of 0 follows the list's
    // rule: the last curve two pixels wide, the others one.
    struct Curve
    {
        int colour = 0; // 0 .. 4
        QPolygonF points;
        double width = 0.0;
        Qt::PenStyle style = Qt::SolidLine;
    };

    enum class PointState : int { None, Live, Held };

    tcGuiDynGraph(tcBench *bench, const tcString &name);
    ~tcGuiDynGraph() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

    void postLoad() override;
    void paintUnderGrid(QPainter &painter) override;
    void paintOverGrid(QPainter &painter) override;
    void paintUnclipped(QPainter &painter) override;
    void paintOverlay(QPainter &painter) override;

    // The mouse goes to the dragger; without one the graph takes none.
    bool pressLeft(int x, int y) override;
    void release(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void hover(int x, int y, int modifiers) override;
    bool takesLeft() const override;
    bool tracksHover() const override;

    void tick() override;
    bool animating() const override;

    // The curves, drawn as polylines; empty unless filled. Whoever changes them marks the graph
    // dirty.
    std::vector<Curve> &curves() { return m_curves; }

    // The dragger that draws under and over the grid and takes the mouse; not owned.
    void setDragger(tcGuiGraphDragger *dragger);
    tcGuiGraphDragger *dragger() const;

    // The live operating point, in dB: the level going in and the level coming out. Only the
    // dot's old and new places are repainted.
    void setOperatingPoint(double input, double output);
    // The signal stopped: the dot stays where it is, then fades out.
    void holdOperatingPoint();
    // No dot at all (off line, another channel).
    void clearOperatingPoint();
    PointState pointState() const { return m_pointState; }
    QPointF operatingPoint() const { return m_point; }
    // How strongly the dot is drawn: 1 while live, falling to 0 as it fades.
    double pointOpacity() const;
    // Where a level pair lies, in plot coordinates (unrounded).
    QPointF plotPoint(double input, double output) const;
    // The pair of levels at a place of the plot.
    QPointF levelsAt(const QPointF &plot) const;
    // The area the dot covers in skin coordinates, halo included; empty without a dot.
    QRect pointRect() const;

    // The spare axis pairs: 0 for -60 .. +20 dB, 1 for -80 .. +20 dB.
    const tcGraphAxis *spareVerticalAxis(int which) const;
    const tcGraphAxis *spareHorizontalAxis(int which) const;

private:
    void buildAxes();
    void repaintPoint();

    QRgb m_curveColours[CurveCount] = {0xFFFF0000, 0xFFFF8020, 0xFFFFFF00, 0xFF40FF40,
                                       0xFF4080FF};
    QRgb m_pointColour = 0xFFFFFFFF;
    std::vector<Curve> m_curves;
    std::unique_ptr<tcGraphAxis> m_levelAxis;      // left: output dBFS
    std::unique_ptr<tcGraphAxis> m_inputAxis;      // bottom: input dBFS
    std::array<std::unique_ptr<tcGraphAxis>, 2> m_spareVertical;
    std::array<std::unique_ptr<tcGraphAxis>, 2> m_spareHorizontal;
    QPointer<tcGuiGraphDragger> m_dragger;
    PointState m_pointState = PointState::None;
    QPointF m_point; // input, output in dB
    int m_heldTicks = 0;
};
