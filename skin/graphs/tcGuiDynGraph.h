#pragma once

#include "tcGuiGraph.h"

#include <QPolygon>

#include <array>
#include <memory>
#include <vector>

class tcGraphAxis;

// The dynamics graph: input level against output level in dB, with up to five curves.
class tcGuiDynGraph : public tcGuiGraph
{
public:
    static constexpr int CurveCount = 5;
    enum : int { Curve1 = BaseColourCount };

    // One curve: points in plot coordinates, drawn in one of the five curve colours.
    struct Curve
    {
        int colour = 0; // 0 .. 4
        QPolygon points;
    };

    tcGuiDynGraph(tcBench *bench, const tcString &name);
    ~tcGuiDynGraph() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

    void postLoad() override;
    void paintOverGrid(QPainter &painter) override;

    // The curves, drawn as polylines (the last one two pixels wide); empty unless filled.
    std::vector<Curve> &curves() { return m_curves; }

    // The spare axis pairs: 0 for -60 .. +20 dB, 1 for -80 .. +20 dB.
    const tcGraphAxis *spareVerticalAxis(int which) const;
    const tcGraphAxis *spareHorizontalAxis(int which) const;

private:
    void buildAxes();

    QRgb m_curveColours[CurveCount] = {0xFFFF0000, 0xFFFF8020, 0xFFFFFF00, 0xFF40FF40,
                                       0xFF4080FF};
    std::vector<Curve> m_curves;
    std::unique_ptr<tcGraphAxis> m_levelAxis;      // left: output dBFS
    std::unique_ptr<tcGraphAxis> m_inputAxis;      // bottom: input dBFS
    std::array<std::unique_ptr<tcGraphAxis>, 2> m_spareVertical;
    std::array<std::unique_ptr<tcGraphAxis>, 2> m_spareHorizontal;
};
