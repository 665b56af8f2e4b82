#pragma once

#include "tcDynamicsCurve.h"
#include "tcGuiGraphDragger.h"

#include <QPointF>
#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>

class tcControlGroup;
class tcGuiDynGraph;

// What a threshold handle changes: the stage's threshold knob of the control group (turned as a
// hand turns it) and the setting behind it. A threshold whose knob the skin lacks is written
// directly.
struct tcDynamicsBinding
{
    int thresholdKnob[3]; // expander, de-esser, compressor
    uint16_t threshold[3];
};

// The dynamics graph's dragger: draws the viewed channel's static curve (one part per stage
// that is in, in the stage's colour, over the 1:1 line), the de-esser's threshold marker and a
// handle at each threshold, and moves a threshold when its handle is dragged.
class tcDynamicsDragger : public tcGuiGraphDragger
{
    Q_OBJECT

public:
    enum Stage : int { Expander = 0, Deesser = 1, Compressor = 2, StageCount = 3, NoStage = -1 };
    // Curve colours of the graph ("curve_1" .. "curve_5") by part.
    enum CurveColour : int {
        ExpanderColour = 0,
        DeesserColour = 1,
        CompressorColour = 2,
        UnityColour = 3,
        NeutralColour = 4,
    };
    // A press this close to a handle (plot pixels) takes it.
    static constexpr int HandleReach = 7;
    static constexpr double HandleRadius = 4.0;
    static constexpr double CurveWidth = 2.0;

    tcDynamicsDragger(tcGuiDynGraph *graph, tcControlGroup *group,
                      const tcDynamicsBinding &binding);
    ~tcDynamicsDragger() override;

    // The stages to draw; nothing when unchanged, otherwise the curves are built again and the
    // graph repainted.
    void setCurve(const tcDynamicsCurve &curve);
    const tcDynamicsCurve &curve() const { return m_curve; }
    // The input levels at which the curve bends (thresholds, the end of the expander's range,
    // where the compressor starts), in order, within the graph's input range.
    std::vector<double> breakpoints() const;
    // Where a stage's handle lies in plot coordinates; none for a stage that is out.
    std::optional<QPointF> handleOf(int stage) const;
    // The stage whose handle is dragged, or NoStage.
    int dragStage() const { return m_dragStage; }
    int hoverStage() const { return m_hoverStage; }

    // tcGuiGraphDragger
    void setPlotSize(int width, int height) override;
    void paintUnclipped(QPainter &painter) override;
    int pressLeft(int x, int y) override;
    int release(int x, int y) override;
    int drag(int dx, int dy) override;
    int hover(int x, int y) override;

    // The input range of the graph's input axis.
    static constexpr double Floor = -80.0;
    static constexpr double Top = 0.0;

private:
    void rebuildCurves();
    int stageAt(int x, int y) const;
    // Moves a threshold through its knob (0), or directly (flags for the graph).
    int moveThreshold(int stage, double value);
    QRgb stageColour(int stage) const;

    tcGuiDynGraph *m_dynGraph;
    tcControlGroup *m_group;
    tcDynamicsBinding m_binding;
    tcDynamicsCurve m_curve;
    bool m_built = false;
    int m_dragStage = NoStage;
    int m_hoverStage = NoStage;
    double m_dragValue = 0.0;
};
