/*
 * Draws the dynamics graph's static curve and threshold handles, and turns drags of those handles
 * into threshold changes. setCurve and setPlotSize feed rebuildCurves, which splits the curve at
 * breakpoints() into coloured straight parts and writes them into the graph's curve list. handleOf
 * places each handle from the same curve, and both painting and hit-testing (stageAt) go through
 * it. A press picks a stage and seeds m_dragValue, drags accumulate into it, and moveThreshold
 * clamps it and sends the new position through the stage's knob, or writes the setting directly
 * when the binding has no knob.
 */
#include "tcDynamicsDragger.h"

#include "tcControlGroup.h"
#include "tcGuiDynGraph.h"
#include "tcParamContainer.h"
#include "tcSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The input at which a monotonic level function reaches a level, by halving.
template <typename Function>
double inputReaching(Function output, double level)
{
    // Bisects over -400 to 400: the output must rise with the input, and a level outside the
    // reachable outputs converges onto one end of this span.
    double low = -400.0;
    double high = 400.0;
    // 80 halvings shrink the 800-wide span far below any visible difference.
    for (int i = 0; i < 80; ++i) {
        const double middle = (low + high) / 2.0;
        (output(middle) < level ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

// Tolerance for comparing levels and reductions against zero or the axis ends.
constexpr double Tiny = 1e-9;

} // namespace

tcDynamicsDragger::tcDynamicsDragger(tcGuiDynGraph *graph, tcControlGroup *group,
                                     const tcDynamicsBinding &binding)
    : tcGuiGraphDragger(graph), m_dynGraph(graph), m_group(group), m_binding(binding)
{
    // Registers itself, so the graph routes paint and mouse calls here.
    if (m_dynGraph) {
        m_dynGraph->setDragger(this);
    }
}

tcDynamicsDragger::~tcDynamicsDragger()
{
    // Only a dragger still registered clears the graph, so a newer dragger's curves and
    // registration survive this one's destruction.
    if (m_dynGraph && m_dynGraph->dragger() == this) {
        m_dynGraph->curves().clear();
        m_dynGraph->setDragger(nullptr);
    }
}

void tcDynamicsDragger::setCurve(const tcDynamicsCurve &curve)
{
    const auto same = [](const tcDynamicsCurve &a, const tcDynamicsCurve &b) {
        return a.expanderIn == b.expanderIn && a.expanderThreshold == b.expanderThreshold &&
               a.expanderDepth == b.expanderDepth && a.deesserIn == b.deesserIn &&
               a.deesserThreshold == b.deesserThreshold &&
               a.deesserFrequency == b.deesserFrequency && a.compressorIn == b.compressorIn &&
               a.compressorThreshold == b.compressorThreshold &&
               a.compressorRatio == b.compressorRatio;
    };
    // m_built forces the first build even when the new curve equals the default one.
    if (m_built && same(curve, m_curve)) {
        return;
    }
    m_curve = curve;
    rebuildCurves();
}

void tcDynamicsDragger::setPlotSize(int width, int height)
{
    // Compared before the base call, which updates plotWidth() and plotHeight().
    const bool changed = width != plotWidth() || height != plotHeight();
    tcGuiGraphDragger::setPlotSize(width, height);
    if (changed) {
        rebuildCurves();
    }
}

std::vector<double> tcDynamicsDragger::breakpoints() const
{
    std::vector<double> points;
    const auto add = [&points](double input) {
        // Ends of the axis and anything outside it are dropped: the polyline already starts at
        // Floor and ends at Top.
        if (input > Floor + Tiny && input < Top - Tiny) {
            points.push_back(input);
        }
    };
    const tcDynamicsCurve &c = m_curve;
    // A depth of zero or above adds no bend, since the expander then never lowers the level.
    if (c.expanderIn && c.expanderDepth < 0.0) {
        add(c.expanderThreshold);
        // Where the expander's slope has used up its depth and the curve turns parallel to 1:1
        // again.
        add(c.expanderThreshold + c.expanderDepth / (tcDynamicsCurve::ExpanderSlope - 1.0));
    }
    if (c.compressorIn) {
        // The compressor acts on what the expander leaves, so its bend is the input whose expanded
        // level reaches the compressor threshold.
        add(inputReaching(
            [&c](double input) { return input - c.expander_reduction(input); },
            c.compressorThreshold));
    }
    std::sort(points.begin(), points.end());
    // Merges points within 1e-6 of each other, such as two stages whose bends coincide, so no
    // stretch of zero length is made.
    points.erase(std::unique(points.begin(), points.end(),
                             [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                 points.end());
    return points;
}

void tcDynamicsDragger::rebuildCurves()
{
    // Set before the null check, so an unchanged curve is not rebuilt again even without a graph.
    m_built = true;
    if (!m_dynGraph) {
        return;
    }
    std::vector<tcGuiDynGraph::Curve> &curves = m_dynGraph->curves();
    curves.clear();
    const auto at = [this](double input, double output) {
        return m_dynGraph->plotPoint(input, output);
    };
    // The 1:1 line: where the curve leaves it, a stage is working.
    curves.push_back({UnityColour, QPolygonF({at(Floor, Floor), at(Top, Top)}), 1.0,
                      Qt::SolidLine});
    // The de-esser does not change the static curve; it shows only as a dashed vertical line
    // across the full plot height at its threshold.
    if (m_curve.deesserIn) {
        const double x = m_curve.deesserThreshold;
        curves.push_back({DeesserColour,
                          QPolygonF({QPointF(at(x, Floor).x(), plotHeight()),
                                     QPointF(at(x, Floor).x(), 0.0)}),
                          1.0, Qt::DashLine});
    }
    // The static curve is straight between its breakpoints: one polyline per stretch where the
    // same stage works, coloured for that stage (the compressor's where both work).
    std::vector<double> inputs{Floor};
    // Only breakpoints inside the axis come back, so inputs stays strictly increasing from Floor
    // to Top.
    for (double input : breakpoints()) {
        inputs.push_back(input);
    }
    inputs.push_back(Top);
    // Tested at a point of the stretch, where one stage's reduction is clearly above Tiny; at the
    // bends themselves it is near zero.
    const auto colourOf = [this](double input) {
        const double expanded = input - m_curve.expander_reduction(input);
        if (m_curve.compressor_reduction(expanded) > Tiny) {
            return int(CompressorColour);
        }
        if (m_curve.expander_reduction(input) > Tiny) {
            return int(ExpanderColour);
        }
        return int(NeutralColour);
    };
    // Needs at least two inputs; Floor and Top always give that.
    tcGuiDynGraph::Curve part{colourOf((inputs[0] + inputs[1]) / 2.0), {}, CurveWidth,
                              Qt::SolidLine};
    part.points << at(inputs[0], m_curve.output(inputs[0]));
    // Example: inputs -80, -40, 0 with an expander working below -40 give midpoints -60 (expander)
    // and -20 (neutral), so two parts, -80 to -40 and -40 to 0.
    for (size_t i = 1; i < inputs.size(); ++i) {
        const QPointF point = at(inputs[i], m_curve.output(inputs[i]));
        part.points << point;
        if (i + 1 < inputs.size()) {
            const int next = colourOf((inputs[i] + inputs[i + 1]) / 2.0);
            if (next != part.colour) {
                curves.push_back(part);
                // The new part starts at the shared point, so adjacent parts join without a gap.
                part = {next, QPolygonF({point}), CurveWidth, Qt::SolidLine};
            }
        }
    }
    curves.push_back(part);
    m_dynGraph->markDirty();
    m_dynGraph->repaint();
}

std::optional<QPointF> tcDynamicsDragger::handleOf(int stage) const
{
    if (!m_dynGraph) {
        return std::nullopt;
    }
    switch (stage) {
    case Expander:
        if (!m_curve.expanderIn) {
            return std::nullopt;
        }
        // The expander's handle sits on the curve at its own threshold.
        return m_dynGraph->plotPoint(m_curve.expanderThreshold,
                                     m_curve.output(m_curve.expanderThreshold));
    case Compressor: {
        if (!m_curve.compressorIn) {
            return std::nullopt;
        }
        // Where the compressor starts: its threshold on the level the expander leaves.
        const tcDynamicsCurve &c = m_curve;
        // The same search as breakpoints(), so the handle lies exactly on the compressor's bend.
        const double input = inputReaching(
            [&c](double x) { return x - c.expander_reduction(x); }, c.compressorThreshold);
        return m_dynGraph->plotPoint(input, m_curve.output(input));
    }
    case Deesser:
        if (!m_curve.deesserIn) {
            return std::nullopt;
        }
        // On the marker, near the top of the plot.
        return QPointF(m_dynGraph->plotPoint(m_curve.deesserThreshold, Top).x(),
                       HandleRadius + 2.0);
    default:
        return std::nullopt;
    }
}

QRgb tcDynamicsDragger::stageColour(int stage) const
{
    const int colour = stage == Expander  ? ExpanderColour
                       : stage == Deesser ? DeesserColour
                                          : CompressorColour;
    // The stage's colour index is an offset from Curve1; with no graph, opaque white is returned.
    return m_dynGraph ? m_dynGraph->graphColour(tcGuiDynGraph::Curve1 + colour) : 0xFFFFFFFF;
}

void tcDynamicsDragger::paintUnclipped(QPainter &painter)
{
    if (!m_dynGraph) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Handles are hollow, filled with the plot background, unless dragged or hovered.
    const QColor hole = QColor::fromRgba(m_dynGraph->graphColour(tcGuiGraph::PlotBg));
    // The compressor is drawn last, so it lies on top where handles overlap.
    for (int stage : {Deesser, Expander, Compressor}) {
        const std::optional<QPointF> at = handleOf(stage);
        if (!at) {
            continue;
        }
        const QColor colour = QColor::fromRgba(stageColour(stage));
        const bool lit = stage == m_dragStage || stage == m_hoverStage;
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(lit ? colour : hole);
        painter.drawEllipse(*at, HandleRadius, HandleRadius);
    }
    painter.restore();
}

int tcDynamicsDragger::stageAt(int x, int y) const
{
    int best = NoStage;
    // The half pixel lets a press exactly HandleReach away still count.
    double nearest = HandleReach + 0.5;
    // The compressor's handle wins where handles overlap: it is the one most often moved.
    for (int stage : {Compressor, Expander, Deesser}) {
        if (const std::optional<QPointF> at = handleOf(stage)) {
            const double distance = std::hypot(at->x() - x, at->y() - y);
            // Strictly less: on a tie the stage tested earlier keeps it, the compressor first.
            if (distance < nearest) {
                nearest = distance;
                best = stage;
            }
        }
    }
    return best;
}

int tcDynamicsDragger::pressLeft(int x, int y)
{
    // The base class is told of the press even when it hits no handle.
    tcGuiGraphDragger::pressLeft(x, y);
    m_dragStage = stageAt(x, y);
    switch (m_dragStage) {
    case Expander:
        m_dragValue = m_curve.expanderThreshold;
        break;
    case Deesser:
        m_dragValue = m_curve.deesserThreshold;
        break;
    case Compressor:
        m_dragValue = m_curve.compressorThreshold;
        break;
    default:
        // No handle under the press: nothing to drag, and no repaint needed.
        return 0;
    }
    return MarkDirty | Repaint;
}

int tcDynamicsDragger::release(int, int)
{
    if (m_dragStage == NoStage) {
        return 0;
    }
    m_dragStage = NoStage;
    return MarkDirty | Repaint;
}

int tcDynamicsDragger::drag(int dx, int dy)
{
    if (m_dragStage == NoStage || plotWidth() <= 0 || plotHeight() <= 0) {
        return 0;
    }
    // A threshold lies on the 1:1 line: moving the handle along either axis moves it, the
    // larger movement of the two counts. The de-esser's marker moves sideways only.
    const double perX = (Top - Floor) / plotWidth();
    const double perY = (Top - Floor) / plotHeight();
    const bool sideways = m_dragStage == Deesser || std::abs(dx) >= std::abs(dy);
    // Accumulated in a double, so slow drags of less than one parameter step still add up.
    // Example: width 400 gives 80/400 = 0.2 dB per pixel, so dx = 5 adds 1 dB. Upward screen
    // movement (negative dy) raises the threshold.
    m_dragValue += sideways ? dx * perX : -dy * perY;
    return moveThreshold(m_dragStage, m_dragValue);
}

int tcDynamicsDragger::hover(int x, int y)
{
    // While dragging, the dragged handle stays lit even when the pointer leaves it.
    const int stage = m_dragStage != NoStage ? m_dragStage : stageAt(x, y);
    if (stage == m_hoverStage) {
        return 0;
    }
    m_hoverStage = stage;
    return MarkDirty | Repaint;
}

int tcDynamicsDragger::moveThreshold(int stage, double value)
{
    SETTINGS *settings = m_group ? m_group->viewed_settings() : nullptr;
    const uint16_t id = m_binding.threshold[stage];
    // A binding id of 0 means this stage has no setting to move.
    if (!settings || id == 0) {
        return 0;
    }
    // The value stays within the parameter's range, so that dragging back turns at once.
    const double lowest = settings->value_at(id, settings->min_pos(id));
    const double highest = settings->value_at(id, settings->max_pos(id));
    m_dragValue = std::clamp(value, std::min(lowest, highest), std::max(lowest, highest));
    const int position = int(settings->pos_of(id, float(m_dragValue)));
    // A step too small to change the position leaves the setting alone but keeps the accumulated
    // value.
    if (position == int(settings->pos(id))) {
        return 0;
    }
    // Through the knob, as a turn of it: the same gesture, the same path to the processor.
    const int knob = m_binding.thresholdKnob[stage];
    if (knob != 0) {
        tcGuiObject *control = m_group->find_object(knob);
        int current = 0, minimum = 0, maximum = 0;
        // A control that owns its value is moved itself; otherwise the group is told of the knob
        // move directly.
        if (control && control->ownValue(current, minimum, maximum)) {
            control->moveTo(position);
        } else {
            m_group->knob_moved(knob, position);
        }
        // 0 here: this path itself neither rebuilds the curve nor asks for a repaint.
        return 0;
    }
    settings->set_pos(id, uint32_t(position), tcOrigin::Panel);
    // The curve is read back from the settings, so it shows the stored, quantised threshold rather
    // than the raw drag value.
    m_curve = tcDynamicsCurve::of(*settings);
    rebuildCurves();
    return MarkDirty | Repaint;
}
