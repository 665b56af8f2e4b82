/*
 * Draws the dynamics graph: after loading it builds the dB axes, paints the curves, and passes
 * painting and mouse events to an optional dragger, always translated to plot coordinates. It also
 * shows the live operating point as a cached dot sprite. The point moves between None, Live and
 * Held: setOperatingPoint makes it Live, holdOperatingPoint makes it Held, and each tick while
 * Held counts toward the fade until the dot is cleared. Each change invalidates only the dot's
 * small rectangle, first at the old place and then at the new one. Before postLoad builds the
 * axes, plotPoint and levelsAt give 0 for both coordinates.
 */
#include "tcGuiDynGraph.h"

#include "tcBench.h"
#include "tcGraphAxis.h"
#include "tcGuiGraphDragger.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Style bits for a labelled major mark with a grid line, and for a minor grid line without a
// label.
constexpr int styleMajorLabelled =
    tcGraphAxis::Major | tcGraphAxis::GridLine | tcGraphAxis::LabelText; // 13
constexpr int styleMinorLine = tcGraphAxis::Minor | tcGraphAxis::GridLine; // 6

// The unrounded place of a value on an axis.
double placeOn(const tcGraphAxis *axis, double value)
{
    // A missing axis (before buildAxes) puts every value at place 0.
    return axis ? axis->positionOf(value) : 0.0;
}

// Maps a place back to a value linearly, with place 0 at the maximum end. On a level axis of
// length 160 from -80 to 0, place 40 gives -80 + 120/160 × 80 = -20 dB. A missing axis, or one
// with zero length, gives 0.
double valueOn(const tcGraphAxis *axis, double place)
{
    if (!axis || axis->length() <= 0) {
        return 0.0;
    }
    const double length = axis->length();
    return axis->minimum() + (length - place) / length * (axis->maximum() - axis->minimum());
}

// Marks every 10 dB from top down to bottom: labelled major marks at multiples of 20 (of 40 on
// an axis too short for labels that close), minor lines between.
std::vector<tcGraphAxis::MarkSpec> decibelMarks(int top, int bottom, int length = 0)
{
    constexpr int ShortAxis = 120;
    // Length 0, the default, counts as long. For top 0 and bottom -80 on a 136-pixel axis, 0, -20,
    // -40, -60 and -80 are labelled; on a 100-pixel axis only 0, -40 and -80 are.
    const int labelled = length > 0 && length < ShortAxis ? 40 : 20;
    std::vector<tcGraphAxis::MarkSpec> marks;
    for (int db = top; db >= bottom; db -= 10) {
        if (db % labelled == 0) {
            // Positive values get an explicit plus; zero and negative values come out of
            // QString::number as they are.
            const QString label = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
            marks.push_back({float(db), styleMajorLabelled, label});
        } else {
            marks.push_back({float(db), styleMinorLine, QString()});
        }
    }
    return marks;
}
// The operating point's dot with its halo, drawn once per colour and device scale (the
// graphs share it): the point moves with every meter block, and copying a small image costs far
// less than smoothing two circles each time. User-interface thread only.
const QImage &pointSprite(QRgb colour, double scale)
{
    // One sprite is shared by every graph, and a new colour or scale rebuilds it. Two graphs with
    // different point colours therefore rebuild it on each alternating paint.
    static QImage sprite;
    static QRgb spriteColour = 0;
    if (!sprite.isNull() && sprite.devicePixelRatio() == scale && spriteColour == colour) {
        return sprite;
    }
    // An even number of device pixels, so that the centre lies on a pixel corner.
    const int side = 2 * (int(std::ceil(tcGuiDynGraph::HaloRadius * scale)) + 1);
    sprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, so it is cleared before the circles are drawn.
    sprite.fill(Qt::transparent);
    spriteColour = colour;
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With the device pixel ratio set, the painter works in skin pixels, so the centre is half the
    // side in skin units: 8 in the example above.
    const QPointF centre(side / (2.0 * scale), side / (2.0 * scale));
    QColor halo = QColor::fromRgba(colour);
    // The halo is the colour at 28% alpha, and the opaque dot is drawn over it.
    halo.setAlphaF(0.28f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, tcGuiDynGraph::HaloRadius, tcGuiDynGraph::HaloRadius);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(centre, tcGuiDynGraph::DotRadius, tcGuiDynGraph::DotRadius);
    return sprite;
}
} // namespace

tcGuiDynGraph::tcGuiDynGraph(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::DynGraph)
{
    m_width = 180;
    m_height = 170;
    setGutters(30, 9, 9, 25);
}

tcGuiDynGraph::~tcGuiDynGraph() = default;

std::unique_ptr<tcGuiObject> tcGuiDynGraph::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiDynGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    // The base appearance is always copied. A self-copy or an object of another kind stops there,
    // because the static_cast below holds only for the same kind.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiDynGraph &>(from);
    for (int i = 0; i < CurveCount; ++i) {
        m_curveColours[i] = other.m_curveColours[i];
    }
    m_pointColour = other.m_pointColour;
}

void tcGuiDynGraph::setGraphColour(int which, QRgb value)
{
    // Curve1 to Curve1 + 4 select a curve colour (Curve1 + 2 sets m_curveColours[2]) and Point
    // selects the dot colour. Any other index goes to the base graph.
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        m_curveColours[which - Curve1] = value;
    } else if (which == Point) {
        m_pointColour = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiDynGraph::graphColour(int which) const
{
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        return m_curveColours[which - Curve1];
    }
    if (which == Point) {
        return m_pointColour;
    }
    return tcGuiGraph::graphColour(which);
}

void tcGuiDynGraph::buildAxes()
{
    const QString dbfs = QStringLiteral("dBFS");
    const QString db = QStringLiteral("dB");
    // The label spacing of both shown axes follows the plot's height or width.
    m_levelAxis = std::make_unique<tcGraphAxis>(dbfs, tcGraphAxis::LinearDown, plotHeight(),
                                                -80.0f, 0.0f, decibelMarks(0, -80, plotHeight()));
    // Minimum and maximum swapped so that -80 dB lies at the left end.
    m_inputAxis = std::make_unique<tcGraphAxis>(dbfs, tcGraphAxis::LinearDown, plotWidth(), 0.0f,
                                                -80.0f, decibelMarks(0, -80, plotWidth()));
    // The spare pairs run from -60 or -80 up to +20 dB. Their marks get no length, so labels
    // always fall every 20 dB. The horizontal ones swap minimum and maximum so that the low end
    // lies at the left.
    const int bottoms[2] = {-60, -80};
    for (size_t i = 0; i < 2; ++i) {
        const float low = float(bottoms[i]);
        m_spareVertical[i] = std::make_unique<tcGraphAxis>(
            db, tcGraphAxis::LinearDown, plotHeight(), low, 20.0f, decibelMarks(20, bottoms[i]));
        m_spareHorizontal[i] = std::make_unique<tcGraphAxis>(
            db, tcGraphAxis::LinearDown, plotWidth(), 20.0f, low, decibelMarks(20, bottoms[i]));
    }
    // Only the level and input axes are shown, and there is no right axis. The spare axes are
    // reached only through their getters.
    m_leftAxis = m_levelAxis.get();
    m_bottomAxis = m_inputAxis.get();
    m_rightAxis = nullptr;
}

const tcGraphAxis *tcGuiDynGraph::spareVerticalAxis(int which) const
{
    // Indices other than 0 and 1 give null.
    return which == 0 || which == 1 ? m_spareVertical[size_t(which)].get() : nullptr;
}

const tcGraphAxis *tcGuiDynGraph::spareHorizontalAxis(int which) const
{
    return which == 0 || which == 1 ? m_spareHorizontal[size_t(which)].get() : nullptr;
}

void tcGuiDynGraph::postLoad()
{
    tcGuiObject::postLoad();
    // Layout comes first, because the label anchors and the axes take plotLeft, plotWidth and
    // plotHeight. The base postLoad runs only after buildAxes has set m_leftAxis and m_bottomAxis.
    layoutPlot();
    setLabelAnchors(plotLeft() - 2, m_width - gutter(GutterRight) + 2,
                    m_height - gutter(GutterBottom) + 2, plotLeft() + 10);
    computeObjectRect();
    measureCaption(AlignLeftFlag | AlignTopFlag);
    buildAxes();
    tcGuiGraph::postLoad();
    // The dragger learns the plot size here if it was set before loading.
    if (m_dragger) {
        m_dragger->setPlotSize(plotWidth(), plotHeight());
    }
}

void tcGuiDynGraph::paintUnderGrid(QPainter &painter)
{
    if (m_dragger) {
        painter.save();
        // The dragger paints in plot coordinates, with its origin at the plot's top-left corner.
        painter.translate(plotLeft(), plotTop());
        m_dragger->paintUnderGrid(painter);
        painter.restore();
    }
}

void tcGuiDynGraph::paintOverGrid(QPainter &painter)
{
    painter.save();
    painter.translate(plotLeft(), plotTop());
    // The image is made at the effective scale: unrounded, smoothed curves are as sharp on a
    // scaled or high-density panel as on a plain one.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (size_t i = 0; i < m_curves.size(); ++i) {
        const Curve &curve = m_curves[i];
        // A curve colour index outside 0 to 4 falls back to the first colour.
        const QRgb colour = m_curveColours[curve.colour >= 0 && curve.colour < CurveCount
                                               ? curve.colour
                                               : 0];
        const double width = curve.width > 0.0 ? curve.width : (i + 1 == m_curves.size() ? 2 : 1);
        painter.setPen(QPen(QColor::fromRgba(colour), width, curve.style, Qt::FlatCap,
                            Qt::RoundJoin));
        painter.drawPolyline(curve.points);
    }
    // The dragger draws after the curves, so it lies on top of them with the same antialiasing.
    if (m_dragger) {
        m_dragger->paintOverGrid(painter);
    }
    painter.restore();
}

void tcGuiDynGraph::paintUnclipped(QPainter &painter)
{
    if (m_dragger) {
        painter.save();
        painter.translate(plotLeft(), plotTop());
        m_dragger->paintUnclipped(painter);
        painter.restore();
    }
}

void tcGuiDynGraph::paintOverlay(QPainter &painter)
{
    const double opacity = pointOpacity();
    // Nothing is drawn without a point or once it has fully faded.
    if (opacity <= 0.0) {
        return;
    }
    const QPointF at =
        QPointF(m_x + plotLeft(), m_y + plotTop()) + plotPoint(m_point.x(), m_point.y());
    // Device pixels per skin pixel: the skin's scale and the screen's.
    const QTransform &device = painter.deviceTransform();
    // The length of the transform's x column gives device pixels per skin pixel, even under
    // rotation. A 1× skin on a 2× screen gives 2. The 0.25 floor keeps the sprite from shrinking
    // toward zero.
    const double scale = std::max(0.25, std::hypot(device.m11(), device.m12()));
    const QImage &sprite = pointSprite(m_pointColour, scale);
    // Half the sprite's side in skin units, so that the image's centre lands on the point.
    const double half = sprite.width() / (2.0 * sprite.devicePixelRatio());
    painter.save();
    // Any part of the halo beyond a one-pixel border around the plot is cut off.
    painter.setClipRect(plotRect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter.setOpacity(opacity);
    painter.drawImage(at - QPointF(half, half), sprite);
    painter.restore();
}

QPointF tcGuiDynGraph::plotPoint(double input, double output) const
{
    const double x = placeOn(m_inputAxis.get(), input);
    const double y = placeOn(m_levelAxis.get(), output);
    // Levels beyond an axis's range pin the dot to the plot's edge.
    return {std::clamp(x, 0.0, double(plotWidth())), std::clamp(y, 0.0, double(plotHeight()))};
}

QPointF tcGuiDynGraph::levelsAt(const QPointF &plot) const
{
    return {valueOn(m_inputAxis.get(), plot.x()), valueOn(m_levelAxis.get(), plot.y())};
}

double tcGuiDynGraph::pointOpacity() const
{
    switch (m_pointState) {
    case PointState::Live:
        return 1.0;
    case PointState::Held:
        // With HoldTicks 5 and FadeTicks 10: ticks 0 to 4 give 1, tick 5 gives 0.9, and tick 14
        // gives 0. Tick 15 clears the point.
        if (m_heldTicks < HoldTicks) {
            return 1.0;
        }
        return std::max(0.0, 1.0 - double(m_heldTicks - HoldTicks + 1) / FadeTicks);
    case PointState::None:
        break;
    }
    return 0.0;
}

QRect tcGuiDynGraph::pointRect() const
{
    if (m_pointState == PointState::None) {
        return {};
    }
    const QPointF at = QPointF(m_x + plotLeft(), m_y + plotTop()) + plotPoint(m_point.x(), m_point.y());
    // The reach is ceil(7) + 1 = 8. QRect's corners are inclusive, so the rectangle is 17 × 17
    // pixels around the floored centre, covering the halo and its antialiased edge.
    const int reach = int(std::ceil(HaloRadius)) + 1;
    const QPoint centre(int(std::floor(at.x())), int(std::floor(at.y())));
    return QRect(centre - QPoint(reach, reach), centre + QPoint(reach, reach));
}

void tcGuiDynGraph::repaintPoint()
{
    // Without a bench, or while the graph is hidden, nothing is invalidated.
    if (m_bench && m_visible) {
        const QRect area = pointRect();
        if (!area.isEmpty()) {
            m_bench->invalidate(area);
        }
    }
}

void tcGuiDynGraph::setOperatingPoint(double input, double output)
{
    // Non-finite levels are ignored and leave the point as it was.
    if (!std::isfinite(input) || !std::isfinite(output)) {
        return;
    }
    const QPointF point(input, output);
    // Setting the same live point again causes no repaint.
    if (m_pointState == PointState::Live && point == m_point) {
        return;
    }
    // The old place is invalidated before the point moves, and the new place after.
    repaintPoint();
    m_point = point;
    m_pointState = PointState::Live;
    m_heldTicks = 0;
    repaintPoint();
}

void tcGuiDynGraph::holdOperatingPoint()
{
    // Only a live point can be held, so holding again does not restart the count. requestAnimation
    // starts the ticks that drive the fade.
    if (m_pointState != PointState::Live) {
        return;
    }
    m_pointState = PointState::Held;
    m_heldTicks = 0;
    requestAnimation();
}

void tcGuiDynGraph::clearOperatingPoint()
{
    if (m_pointState == PointState::None) {
        return;
    }
    // The point is invalidated before the state changes, because pointRect is empty once the state
    // is None.
    repaintPoint();
    m_pointState = PointState::None;
}

void tcGuiDynGraph::tick()
{
    if (m_pointState != PointState::Held) {
        return;
    }
    ++m_heldTicks;
    // During the hold nothing is repainted, since the opacity stays 1. Each tick of the fade
    // repaints the dot.
    if (m_heldTicks >= HoldTicks + FadeTicks) {
        clearOperatingPoint();
    } else if (m_heldTicks >= HoldTicks) {
        repaintPoint();
    }
}

bool tcGuiDynGraph::animating() const
{
    // Ticks matter only while the point is held.
    return m_pointState == PointState::Held;
}

void tcGuiDynGraph::setDragger(tcGuiGraphDragger *dragger)
{
    // The QPointer becomes null if the dragger is destroyed, and the graph then takes no mouse.
    if (dragger == m_dragger.data()) {
        return;
    }
    m_dragger = dragger;
    // The plot size is known only after loading; before that, postLoad passes it on.
    if (dragger && m_loaded) {
        dragger->setPlotSize(plotWidth(), plotHeight());
    }
    markDirty();
    repaint();
}

tcGuiGraphDragger *tcGuiDynGraph::dragger() const
{
    return m_dragger.data();
}

bool tcGuiDynGraph::pressLeft(int x, int y)
{
    if (!m_dragger) {
        return false;
    }
    // The press is recorded for later drag steps, and the dragger sees plot coordinates. Whatever
    // it returns goes through applyDragger.
    startDrag(x, y);
    const QPoint at = toPlot(x, y);
    applyDragger(m_dragger->pressLeft(at.x(), at.y()));
    return true;
}

void tcGuiDynGraph::drag(int x, int y, int modifiers)
{
    if (!m_dragger) {
        return;
    }
    // Drags pass a step from dragStep rather than a position.
    const QPoint step = dragStep(x, y, modifiers);
    applyDragger(m_dragger->drag(step.x(), step.y()));
}

void tcGuiDynGraph::release(int x, int y)
{
    if (m_dragger) {
        const QPoint at = toPlot(x, y);
        applyDragger(m_dragger->release(at.x(), at.y()));
    }
}

void tcGuiDynGraph::hover(int x, int y, int)
{
    // Hovering outside the graph is not forwarded.
    if (m_dragger && contains(x, y)) {
        const QPoint at = toPlot(x, y);
        applyDragger(m_dragger->hover(at.x(), at.y()));
    }
}

bool tcGuiDynGraph::takesLeft() const
{
    return m_dragger != nullptr;
}

bool tcGuiDynGraph::tracksHover() const
{
    return m_dragger != nullptr;
}
