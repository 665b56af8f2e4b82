/*
 * Draws the equaliser graph's curves and handles, and turns mouse input into band value changes.
 * The value setters store into m_bands, mark the dB curves dirty and move the handle rectangles.
 * curvesDb recomputes the curves and their pixel lines lazily before any paint that needs them.
 * m_order is the stacking order, and its last entry is the selected band, which decides which
 * handles answer a press and which curve is on top. A drag writes each value through a
 * control-group knob or straight into the settings; in the second case the stored value is read
 * back through the setters.
 */
#include "tcPEQDragger.h"

#include "tcBenchMaster.h"
#include "tcControlGroup.h"
#include "tcGraphAxis.h"
#include "tcGuiApGraph.h"
#include "tcSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Half the side of a handle square, so each handle is 2*4+1 = 9 pixels wide and centred on its
// pixel.
constexpr int HandleHalf = 4;
// Reach in pixels of the bandwidth arrow's strokes from its tip: vertically for all four strokes,
// and horizontally for the outer pair.
constexpr int ArrowSize = 9;
// Curves are drawn antialiased at this width, in skin pixels.
constexpr double CurveWidth = 1.5;

// Skin colour slot names in band order, then one slot for the sum's area. The array is indexed
// like m_colours, so it must keep band order and have Count+1 entries.
const char *const ColourNames[tcEqBand::Count + 1] = {"PEQ1color", "PEQ2color", "SEQ1color",
                                                       "SEQ2color", "HPFcolor",  "LPFcolor",
                                                       "EQSUMcolor"};
// Used for any slot the skin does not provide.
constexpr QRgb DefaultColours[tcEqBand::Count + 1] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                      0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                      0xFF808080};

// The curve's points without those that lie within Tolerance of the straight line through their
// neighbours that are kept: a curve has a point for every pixel column, mostly on flat or
// gently bending stretches, and stroking a wide antialiased line with round joins costs per
// point. What is left differs from the full curve by less than the tolerance, far below what
// antialiasing shows.
QPolygonF simplified(const QPolygonF &points)
{
    constexpr double Tolerance = 0.05; // skin pixels
    const int n = int(points.size());
    if (n <= 2) {
        return points;
    }
    // This is the Ramer–Douglas–Peucker reduction with an explicit stack of spans. Both end points
    // always stay, and each span is split at its farthest inner point.
    std::vector<bool> keep(size_t(n), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<int, int>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const QPointF a = points[first];
        const QPointF d = points[last] - a;
        const double length = std::hypot(d.x(), d.y());
        double farthest = -1.0;
        int at = -1;
        for (int i = first + 1; i < last; ++i) {
            const QPointF v = points[i] - a;
            // The perpendicular distance to the chord is the cross product over the chord length.
            // When both ends of the span coincide, the plain distance from the first end is used
            // instead.
            const double distance = length > 0.0 ? std::abs(d.x() * v.y() - d.y() * v.x()) / length
                                                  : std::hypot(v.x(), v.y());
            if (distance > farthest) {
                farthest = distance;
                at = i;
            }
        }
        // A span whose inner points all lie within Tolerance keeps none of them; otherwise both
        // halves are examined. For example, with (0,0), (1,0.1), (2,0) the chord is (2,0) and the
        // cross product is 0.2, giving a distance of 0.1 > 0.05, so the middle point stays.
        if (at >= 0 && farthest > Tolerance) {
            keep[size_t(at)] = true;
            spans.push_back({first, at});
            spans.push_back({at, last});
        }
    }
    QPolygonF kept;
    for (int i = 0; i < n; ++i) {
        if (keep[size_t(i)]) {
            kept.append(points[i]);
        }
    }
    return kept;
}

// The clickable rectangle of a handle centred on the given pixel.
QRect square(QPoint centre)
{
    return QRect(centre.x() - HandleHalf, centre.y() - HandleHalf, 2 * HandleHalf + 1,
                 2 * HandleHalf + 1);
}

} // namespace

const char *const tcPEQDragger::BandMenuTexts[tcEqBand::Count] = {
    "PEQ 1", "PEQ 2", "Lo Shelf", "Hi Shelf", "Highpass", "Lowpass"};

std::unique_ptr<tcGraphAxis> tcPEQDragger::makeLevelAxis(int length)
{
    std::vector<tcGraphAxis::MarkSpec> marks;
    static const char *const labels[] = {"-15", "-12", "-9", "-6", "-3", "0",
                                         "+3",  "+6",  "+9", "+12", "+15"};
    // Builds eleven marks 3 dB apart: i = 0..10 gives -15, -12 … +15, each with the label at the
    // same index. The 0 dB mark alone gets 13 in the second field.
    for (int i = 0; i < 11; ++i) {
        const float value = float(-15 + 3 * i);
        marks.push_back({value, value == 0.0f ? 13 : 14, QString::fromLatin1(labels[i])});
    }
    return std::make_unique<tcGraphAxis>(QStringLiteral("Filter Boost / Cut dB"),
                                         tcGraphAxis::LinearDown, length, -15.0f, 15.0f, marks);
}

tcPEQDragger::tcPEQDragger(tcGuiApGraph *graph, tcControlGroup *group,
                           const tcGraphAxis *levelAxis, const tcPEQBinding &binding)
    : tcGuiGraphDragger(graph), m_graph(graph), m_group(group), m_levelAxis(levelAxis),
      m_binding(binding)
{
    // Colours come from the skin only when the graph's bench is a tcBenchMaster. Any other bench,
    // or no graph, leaves every slot on its default colour.
    auto *master = graph ? dynamic_cast<tcBenchMaster *>(graph->bench()) : nullptr;
    for (size_t i = 0; i < m_colours.size(); ++i) {
        const tcSkinColour *slot = master ? master->findColourSlot(std::string_view(ColourNames[i])) : nullptr;
        m_colours[i] = slot ? slot->value : DefaultColours[i];
    }

    m_menu = std::make_unique<QMenu>();
    // The group lives under the menu, and being exclusive it leaves at most one band entry
    // checked.
    auto *exclusive = new QActionGroup(m_menu.get());
    exclusive->setExclusive(true);
    // The slot for each band is indexed in band order, matching BandMenuTexts and the colour
    // slots.
    void (tcPEQDragger::*const pickers[tcEqBand::Count])() = {
        &tcPEQDragger::slot_select_eq1, &tcPEQDragger::slot_select_eq2,
        &tcPEQDragger::slot_select_eq3, &tcPEQDragger::slot_select_eq4,
        &tcPEQDragger::slot_select_hpf, &tcPEQDragger::slot_select_lpf};
    for (int band = 0; band < tcEqBand::Count; ++band) {
        QPixmap swatch(10, 10);
        swatch.fill(QColor::fromRgba(m_colours[size_t(band)]));
        QAction *action = m_menu->addAction(QIcon(swatch), QString::fromLatin1(BandMenuTexts[band]));
        action->setCheckable(true);
        exclusive->addAction(action);
        connect(action, &QAction::triggered, this, pickers[band]);
        // Kept so that selectBand can check the entry when a band is chosen by a press rather than
        // from the menu.
        m_actions[size_t(band)] = action;
    }
    if (graph) {
        // Sizing builds the frequency grid for the plot width before any curve is asked for.
        setPlotSize(graph->plotWidth(), graph->plotHeight());
    }
    updateBandHandles();
    updateFilterHandles();
}

tcPEQDragger::~tcPEQDragger() = default;

bool tcPEQDragger::equaliserMode() const
{
    // All drawing and mouse handling below does nothing unless the graph is in equaliser mode.
    return m_graph && (m_graph->mode() & tcGuiApGraph::ModeEqualiser) != 0;
}

SETTINGS *tcPEQDragger::settings() const
{
    // Without a group there are no settings, and then changeValue and changeBandwidth write
    // nothing.
    return m_group ? m_group->viewed_settings() : nullptr;
}

void tcPEQDragger::redrawGraph()
{
    if (m_graph) {
        m_graph->markDirty();
        m_graph->repaint();
    }
}

// ---------------------------------------------------------------------------------------------
// Values

void tcPEQDragger::setPeqFrequency(int band, float hz)
{
    // Only bands 0 and 1 are accepted. An equal value returns early, so a value read back after a
    // drag does not dirty the curves again.
    if (band < 0 || band > 1 || m_bands.peqFrequency[band] == hz) {
        return;
    }
    m_bands.peqFrequency[band] = hz;
    m_curvesDirty = true;
    updateBandHandle(band);
}

void tcPEQDragger::setPeqBandwidth(int band, float octaves)
{
    if (band < 0 || band > 1 || m_bands.peqBandwidth[band] == octaves) {
        return;
    }
    m_bands.peqBandwidth[band] = octaves;
    m_curvesDirty = true;
    updateBandHandle(band);
}

void tcPEQDragger::setPeqLift(int band, float db)
{
    if (band < 0 || band > 1 || m_bands.peqLift[band] == db) {
        return;
    }
    m_bands.peqLift[band] = db;
    m_curvesDirty = true;
    updateBandHandle(band);
}

void tcPEQDragger::setShelfFrequency(int shelf, float hz)
{
    if (shelf < 0 || shelf > 1 || m_bands.shelfFrequency[shelf] == hz) {
        return;
    }
    m_bands.shelfFrequency[shelf] = hz;
    m_curvesDirty = true;
    // Shelves 0 and 1 are band indices 2 and 3 for their handles.
    updateBandHandle(tcEqBand::LowShelf + shelf);
}

void tcPEQDragger::setShelfLift(int shelf, float db)
{
    if (shelf < 0 || shelf > 1 || m_bands.shelfLift[shelf] == db) {
        return;
    }
    m_bands.shelfLift[shelf] = db;
    m_curvesDirty = true;
    updateBandHandle(tcEqBand::LowShelf + shelf);
}

void tcPEQDragger::setHighpassIn(bool on)
{
    // The filter switches only affect the sum, so no handle moves.
    if (m_bands.highpassIn != on) {
        m_bands.highpassIn = on;
        m_curvesDirty = true;
    }
}

void tcPEQDragger::setLowpassIn(bool on)
{
    if (m_bands.lowpassIn != on) {
        m_bands.lowpassIn = on;
        m_curvesDirty = true;
    }
}

void tcPEQDragger::setHighpassFrequency(float hz)
{
    if (m_bands.highpassFrequency != hz) {
        m_bands.highpassFrequency = hz;
        m_curvesDirty = true;
        // Both filter handles are placed again together.
        updateFilterHandles();
    }
}

void tcPEQDragger::setLowpassFrequency(float hz)
{
    if (m_bands.lowpassFrequency != hz) {
        m_bands.lowpassFrequency = hz;
        m_curvesDirty = true;
        updateFilterHandles();
    }
}

void tcPEQDragger::setEqualiserIn(bool on)
{
    // No handle depends on this switch, so only the curves are affected.
    m_bands.equaliserIn = on;
    m_curvesDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Handles

QPoint tcPEQDragger::handleCentre(int band) const
{
    // Without a frequency axis or a level axis the centre is (0,0).
    const tcGraphAxis *f = m_graph ? m_graph->frequencyAxis() : nullptr;
    if (!f || !m_levelAxis) {
        return {};
    }
    // Bands 0 and 1 read the parametric arrays. Bands 2 and 3 read the shelf arrays at indices 0
    // and 1. Filter bands must not be passed.
    const bool parametric = band < tcEqBand::LowShelf;
    const int i = parametric ? band : band - tcEqBand::LowShelf;
    const float hz = parametric ? m_bands.peqFrequency[i] : m_bands.shelfFrequency[i];
    const float db = parametric ? m_bands.peqLift[i] : m_bands.shelfLift[i];
    return {f->pixelOf(hz), m_levelAxis->pixelOf(db)};
}

void tcPEQDragger::updateBandHandle(int band)
{
    const QPoint c = handleCentre(band);
    m_bandHandles[size_t(band)] = square(c);
    // Only the selected band also fills the selected handle and, if it is parametric, the
    // bandwidth handle.
    if (band != selectedBand()) {
        return;
    }
    m_selectedHandle = m_bandHandles[size_t(band)];
    if (band > tcEqBand::Peq2 || !m_levelAxis) {
        m_bandwidthHandle = QRect();
        return;
    }
    // The bandwidth handle starts at the pixel of lift − 2 dB and spans 8 more pixels for a lift.
    // For a cut it ends one pixel before the pixel of lift + 2 dB. QRect built from two corner
    // points includes both, so either handle is 9 pixels tall.
    const float lift = m_bands.peqLift[band];
    if (lift >= 0.0f) {
        const int h = m_levelAxis->pixelOf(lift - 2.0f);
        m_bandwidthHandle = QRect(QPoint(c.x() - HandleHalf, h), QPoint(c.x() + HandleHalf, h + 8));
    } else {
        const int h = m_levelAxis->pixelOf(lift + 2.0f);
        m_bandwidthHandle = QRect(QPoint(c.x() - HandleHalf, h - 9), QPoint(c.x() + HandleHalf, h - 1));
    }
}

void tcPEQDragger::updateBandHandles()
{
    if (selectedBand() >= tcEqBand::Highpass) {
        // With a filter selected no band handle is the selected one: a press on a band's cross
        // selects that band again.
        m_selectedHandle = QRect();
        m_bandwidthHandle = QRect();
    }
    // Only the four bands with crosses have band handles; the filters are placed by
    // updateFilterHandles.
    for (int band = 0; band < 4; ++band) {
        updateBandHandle(band);
    }
}

void tcPEQDragger::updateFilterHandles()
{
    const tcGraphAxis *f = m_graph ? m_graph->frequencyAxis() : nullptr;
    if (!f || !m_levelAxis) {
        return;
    }
    // The filter handles sit at fixed levels, +3 dB for the high-pass and +2 dB for the low-pass;
    // only their x follows the frequency.
    m_highpassHandle =
        square({f->pixelOf(m_bands.highpassFrequency), m_levelAxis->pixelOf(3.0f)});
    m_lowpassHandle = square({f->pixelOf(m_bands.lowpassFrequency), m_levelAxis->pixelOf(2.0f)});
}

void tcPEQDragger::selectBand(int band)
{
    // An out-of-range band or the band already selected does nothing, so the rebuild, redraw and
    // menu check run once per change.
    if (band < 0 || band >= tcEqBand::Count || selectedBand() == band) {
        return;
    }
    auto place = std::find(m_order.begin(), m_order.end(), band);
    // Moves the band to the end and keeps the others in their relative order: selecting 2 in
    // {0,1,2,3,4,5} gives {0,1,3,4,5,2}.
    std::rotate(place, place + 1, m_order.end());
    // The handles are rebuilt because the selected and bandwidth handles follow the new selection.
    updateBandHandles();
    updateFilterHandles();
    redrawGraph();
    // setChecked does not emit QAction::triggered, so this does not call back into selectBand.
    m_actions[size_t(band)]->setChecked(true);
}

void tcPEQDragger::slot_select_eq1() { selectBand(tcEqBand::Peq1); }
void tcPEQDragger::slot_select_eq2() { selectBand(tcEqBand::Peq2); }
void tcPEQDragger::slot_select_eq3() { selectBand(tcEqBand::LowShelf); }
void tcPEQDragger::slot_select_eq4() { selectBand(tcEqBand::HighShelf); }
void tcPEQDragger::slot_select_hpf() { selectBand(tcEqBand::Highpass); }
void tcPEQDragger::slot_select_lpf() { selectBand(tcEqBand::Lowpass); }

// ---------------------------------------------------------------------------------------------
// Curves and drawing

void tcPEQDragger::setPlotSize(int width, int height)
{
    // Compared before the base class stores the new size. Only a width change rebuilds the grid,
    // which has one frequency per column.
    const bool widthChanged = width != plotWidth();
    tcGuiGraphDragger::setPlotSize(width, height);
    if (widthChanged) {
        m_grid = tcEqResponse::frequency_grid(width);
        m_curvesDirty = true;
    }
}

const tcEqCurvesDb &tcPEQDragger::curvesDb()
{
    if (m_curvesDirty) {
        computeCurves();
    }
    return m_db;
}

void tcPEQDragger::computeCurves()
{
    // Cleared first. The dB curves are computed, then each is converted to unrounded plot
    // positions through the level axis, or to zeros without one.
    m_curvesDirty = false;
    m_db.compute(m_bands, m_grid);
    const auto toPositions = [this](const std::vector<double> &db, std::vector<double> &positions) {
        positions.resize(db.size());
        for (size_t i = 0; i < db.size(); ++i) {
            positions[i] = m_levelAxis ? m_levelAxis->positionOf(float(db[i])) : 0.0;
        }
    };
    for (size_t band = 0; band < m_curveLines.size(); ++band) {
        toPositions(m_db.band[band], m_curveLines[band]);
    }
    toPositions(m_db.sum, m_sumLine);
}

void tcPEQDragger::paintUnderGrid(QPainter &painter)
{
    if (!equaliserMode() || !m_levelAxis) {
        return;
    }
    // Called only to refresh m_sumLine when the curves are dirty.
    curvesDb();
    if (m_sumLine.empty()) {
        return;
    }
    // The area between the zero line and the sum, drawn unrounded and smoothed: the graph's
    // image is made at the effective scale, so a 2x panel shows it as sharp as a native one.
    const double zero = m_levelAxis->positionOf(0.0);
    // Column i sits at x = i + 1. For a 3-column grid the polygon is (1,zero), (1,s0), (2,s1),
    // (3,s2), (3,zero), closing back along the zero line.
    QPolygonF area;
    area.reserve(int(m_sumLine.size()) + 2);
    area << QPointF(1.0, zero);
    for (size_t i = 0; i < m_sumLine.size(); ++i) {
        area << QPointF(double(i) + 1.0, m_sumLine[i]);
    }
    area << QPointF(double(m_sumLine.size()), zero);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // The last colour slot belongs to the sum.
    painter.setBrush(QColor::fromRgba(m_colours[tcEqBand::Count]));
    painter.drawPolygon(area);
    painter.restore();
}

void tcPEQDragger::paintOverGrid(QPainter &painter)
{
    if (!equaliserMode()) {
        return;
    }
    curvesDb();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each curve becomes one point per column at x = i + 1, thinned by simplified before it is
    // stroked.
    const auto polyline = [&painter, this](int band) {
        const std::vector<double> &line = m_curveLines[size_t(band)];
        QPolygonF points(int(line.size()));
        for (int i = 0; i < points.size(); ++i) {
            points[i] = QPointF(i + 1, line[size_t(i)]);
        }
        painter.setPen(QPen(QColor::fromRgba(m_colours[size_t(band)]), CurveWidth, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(simplified(points));
    };
    // Bands are drawn in stacking order, so the selected one is on top. Each filter entry draws
    // both filter curves, low-pass then high-pass, so both are drawn twice. The pair ends up at
    // the layer of the later filter entry, with the high-pass above the low-pass.
    for (int band : m_order) {
        if (band < tcEqBand::Highpass) {
            polyline(band);
        } else {
            polyline(tcEqBand::Lowpass);
            polyline(tcEqBand::Highpass);
        }
    }
    painter.restore();
}

void tcPEQDragger::paintUnclipped(QPainter &painter)
{
    if (!equaliserMode() || !m_levelAxis) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Every band's cross is drawn, selected or not; only the selected parametric band adds the
    // bandwidth arrow.
    for (int band = 0; band < 4; ++band) {
        // Centred on the pixel, so that the cross is as sharp as the curves.
        const QPointF c = QPointF(handleCentre(band)) + QPointF(0.5, 0.5);
        painter.setPen(QPen(QColor::fromRgba(m_colours[size_t(band)]), 1.0));
        painter.drawLine(QPointF(c.x(), c.y() - HandleHalf), QPointF(c.x(), c.y() + HandleHalf));
        painter.drawLine(QPointF(c.x() - HandleHalf, c.y()), QPointF(c.x() + HandleHalf, c.y()));
        if (band != selectedBand() || band > tcEqBand::Peq2) {
            continue;
        }
        const float lift = m_bands.peqLift[band];
        // The arrow tip is at the same pixel as the bandwidth handle's near edge, offset half a
        // pixel. Its four strokes run to ±9 and ±4 pixels across and ArrowSize pixels along.
        const double h = m_levelAxis->pixelOf(lift >= 0.0f ? lift - 2.0f : lift + 2.0f) + 0.5;
        const double tail = lift >= 0.0f ? h + ArrowSize : h - ArrowSize;
        for (int dx : {ArrowSize, -ArrowSize, HandleHalf, -HandleHalf}) {
            painter.drawLine(QPointF(c.x(), h), QPointF(c.x() + dx, tail));
        }
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Mouse

int tcPEQDragger::pressLeft(int x, int y)
{
    // The base class sees every press first.
    tcGuiGraphDragger::pressLeft(x, y);
    if (!equaliserMode()) {
        return 0;
    }
    const QPoint p(x, y);
    // The selected handle wins over the bandwidth and filter handles. Other bands' crosses are
    // tried only when none of these is hit.
    if (m_selectedHandle.contains(p)) {
        m_dragMode = DragPoint;
    } else if (m_bandwidthHandle.contains(p)) {
        m_dragMode = DragBandwidth;
    } else if (m_highpassHandle.contains(p)) {
        m_dragMode = DragHighpass;
    } else if (m_lowpassHandle.contains(p)) {
        m_dragMode = DragLowpass;
    } else {
        // A press on an unselected band's cross selects it and starts dragging it at once. A miss
        // leaves DragNone, so the following drags change nothing.
        m_dragMode = DragNone;
        for (int band = 0; band < 4; ++band) {
            if (m_bandHandles[size_t(band)].contains(p)) {
                selectBand(band);
                m_dragMode = DragPoint;
                break;
            }
        }
    }
    // Drag deltas are added to this press position, and the values are read at the resulting
    // point.
    m_pointer = p;
    return 0;
}

int tcPEQDragger::release(int, int)
{
    // Ends any drag; the selection stays.
    m_dragMode = DragNone;
    return 0;
}

int tcPEQDragger::pressRight(int x, int y)
{
    tcGuiGraphDragger::pressRight(x, y);
    if (!equaliserMode()) {
        return 0;
    }
    // equaliserMode guarantees m_graph here. The plot point is shifted into bench coordinates,
    // scaled by the bench to widget pixels, then mapped to the screen; without a bench the
    // unscaled sum is used.
    QWidget *host = m_graph->hostWidget();
    if (host) {
        const tcBench *bench = m_graph->bench();
        const int sx = m_graph->x() + m_graph->plotLeft() + x;
        const int sy = m_graph->y() + m_graph->plotTop() + y;
        const QPoint widget(bench ? bench->scaleX(sx) : sx, bench ? bench->scaleY(sy) : sy);
        m_menu->popup(host->mapToGlobal(widget));
    }
    return 0;
}

bool tcPEQDragger::changeValue(int knob, uint16_t id, float value)
{
    SETTINGS *s = settings();
    // With no settings or no setting id nothing is written, and the result is just whether a knob
    // is bound.
    if (!s || id == 0) {
        return knob != 0;
    }
    // The value becomes a table position first. A knob gets that position as if turned; otherwise
    // the position is stored with the panel as its origin.
    const uint32_t pos = s->pos_of(id, value);
    if (knob != 0) {
        m_group->value_control_changed(knob, int(pos));
        return true;
    }
    s->set_pos(id, pos, tcOrigin::Panel);
    return false;
}

bool tcPEQDragger::changeBandwidth(int band, int delta)
{
    SETTINGS *s = settings();
    // Bandwidth moves in table positions by the drag delta instead of being read from the pointer:
    // a 3-pixel drag moves three positions.
    const uint16_t id = m_binding.peqBandwidth[band];
    const int knob = m_binding.peqBandwidthKnob[band];
    if (!s || id == 0) {
        return knob != 0;
    }
    const int pos = int(s->pos(id)) + delta;
    if (knob != 0) {
        m_group->value_control_changed(knob, pos);
        return true;
    }
    // Clamped only on the direct path; the knob path passes the raw position to the group.
    const int clamped = std::clamp(pos, int(s->min_pos(id)), int(s->max_pos(id)));
    s->set_pos(id, uint32_t(clamped), tcOrigin::Panel);
    // Read back so the graph shows the value the setting keeps after clamping.
    setPeqBandwidth(band, s->value(id));
    return false;
}

int tcPEQDragger::drag(int dx, int dy)
{
    if (!equaliserMode() || !m_levelAxis || !m_graph->frequencyAxis()) {
        return 0;
    }
    m_pointer += QPoint(dx, dy);
    const tcGraphAxis &f = *m_graph->frequencyAxis();
    // Frequency comes from the accumulated x on the frequency axis, lift from the accumulated y on
    // the level axis.
    const float hz = f.valueAt(m_pointer.x());
    const float db = m_levelAxis->valueAt(m_pointer.y());
    const int band = selectedBand();
    SETTINGS *s = settings();
    // Returned when a value was stored directly here; 0 is returned only when every change went
    // through knobs.
    constexpr int Redraw = 3;

    if (band <= tcEqBand::Peq2 && m_dragMode == DragPoint) {
        // A point drag changes both values at once: x sets the frequency and y sets the lift.
        const bool a = changeValue(m_binding.peqFrequencyKnob[band], m_binding.peqFrequency[band], hz);
        const bool b = changeValue(m_binding.peqLiftKnob[band], m_binding.peqLift[band], db);
        // Directly stored values are read back, so the band takes the value the settings hold
        // rather than the raw pointer value.
        if (s && !a && m_binding.peqFrequency[band]) {
            setPeqFrequency(band, s->value(m_binding.peqFrequency[band]));
        }
        if (s && !b && m_binding.peqLift[band]) {
            setPeqLift(band, s->value(m_binding.peqLift[band]));
        }
        return a && b ? 0 : Redraw;
    }
    if (band <= tcEqBand::Peq2 && m_dragMode == DragBandwidth) {
        // The axis with the larger movement decides. An upward drag (negative dy) counts as
        // positive, like a rightward one.
        const int delta = std::abs(dx) > std::abs(dy) ? dx : -dy;
        return changeBandwidth(band, delta) ? 0 : Redraw;
    }
    if ((band == tcEqBand::LowShelf || band == tcEqBand::HighShelf) && m_dragMode == DragPoint) {
        const int shelf = band - tcEqBand::LowShelf;
        const bool a = changeValue(m_binding.shelfFrequencyKnob[shelf],
                                   m_binding.shelfFrequency[shelf], hz);
        const bool b = changeValue(m_binding.shelfLiftKnob[shelf], m_binding.shelfLift[shelf], db);
        if (s && !a && m_binding.shelfFrequency[shelf]) {
            setShelfFrequency(shelf, s->value(m_binding.shelfFrequency[shelf]));
        }
        if (s && !b && m_binding.shelfLift[shelf]) {
            setShelfLift(shelf, s->value(m_binding.shelfLift[shelf]));
        }
        return a && b ? 0 : Redraw;
    }
    // Filter drags act only while a filter is the selected band. The handle that was pressed, not
    // which filter is selected, decides which frequency changes.
    if ((band == tcEqBand::Highpass || band == tcEqBand::Lowpass) &&
        (m_dragMode == DragHighpass || m_dragMode == DragLowpass)) {
        const int which = m_dragMode == DragHighpass ? 0 : 1;
        const bool viaKnob =
            changeValue(m_binding.filterKnob[which], m_binding.filterFrequency[which], hz);
        if (s && !viaKnob && m_binding.filterFrequency[which]) {
            const float value = s->value(m_binding.filterFrequency[which]);
            which == 0 ? setHighpassFrequency(value) : setLowpassFrequency(value);
        }
        return viaKnob ? 0 : Redraw;
    }
    // Any other combination, such as a bandwidth drag while a shelf is selected, changes nothing.
    return 0;
}
