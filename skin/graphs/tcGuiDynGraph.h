#pragma once

#include "tcGuiGraph.h"

// The dynamics graph: input level against output level in dB, with up to five curves.
class tcGuiDynGraph : public tcGuiGraph
{
public:
    static constexpr int CurveCount = 5;
    enum : int { Curve1 = BaseColourCount };

    tcGuiDynGraph(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

private:
    QRgb m_curves[CurveCount] = {0xFFFF0000, 0xFFFF8020, 0xFFFFFF00, 0xFF40FF40, 0xFF4080FF};
};
