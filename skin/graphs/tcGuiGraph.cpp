/*
 * Provides the common base of the skin's graphs: a plot framed by gutters that hold the title, the
 * axis labels and the axis titles. The static parts are drawn into a cached image at the final
 * screen resolution. paint redraws that image only when it is marked dirty or its scale no longer
 * matches, blits it at the object's position, and then calls paintOverlay for content that changes
 * every frame. Subclasses set the gutters, lay out the plot, and assign the left, right and bottom
 * axes. They hook in at fixed points of redrawImage's drawing order. Label placement drops any
 * label that would leave the graph or crowd one placed before it.
 */
#include "tcGuiGraph.h"

#include "tcBench.h"
#include "tcGraphAxis.h"
#include "tcGuiGraphDragger.h"
#include "tcSkinTables.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

tcGuiGraph::tcGuiGraph(tcBench *bench, const tcString &name, tcGuiKind kind)
    : tcGuiObject(bench, name, kind)
{}

tcGuiGraph::~tcGuiGraph() = default;

void tcGuiGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The kind check makes the static_cast below valid; for another kind of graph only the
    // tcGuiObject appearance is taken.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiGraph &>(from);
    for (int i = 0; i < BaseColourCount; ++i) {
        m_colours[i] = other.m_colours[i];
    }
    m_cornerRadius = other.m_cornerRadius;
    std::copy(std::begin(other.m_gutters), std::end(other.m_gutters), std::begin(m_gutters));
}

void tcGuiGraph::setGraphColour(int which, QRgb value)
{
    // Indexes outside the base range are ignored here, and graphColour returns 0 for them.
    if (which >= 0 && which < BaseColourCount) {
        m_colours[which] = value;
    }
}

QRgb tcGuiGraph::graphColour(int which) const
{
    return which >= 0 && which < BaseColourCount ? m_colours[which] : 0;
}

// Empty hooks: a subclass overrides only the stages it draws.
void tcGuiGraph::paintBackdrop(QPainter &) {}

void tcGuiGraph::paintUnderGrid(QPainter &) {}

void tcGuiGraph::paintOverGrid(QPainter &) {}

void tcGuiGraph::paintUnclipped(QPainter &) {}

void tcGuiGraph::paintOverlay(QPainter &) {}

void tcGuiGraph::setGutters(int left, int right, int top, int bottom)
{
    m_gutters[GutterLeft] = left;
    m_gutters[GutterRight] = right;
    m_gutters[GutterTop] = top;
    m_gutters[GutterBottom] = bottom;
}

void tcGuiGraph::setLabelAnchors(int leftRight, int rightLeft, int bottomTop, int titleX)
{
    m_leftLabelRight = leftRight;
    m_rightLabelLeft = rightLeft;
    m_bottomLabelTop = bottomTop;
    m_titleX = titleX;
}

void tcGuiGraph::layoutPlot()
{
    // The plot size is the object size minus the gutters; with 360 x 170 and gutters of 34, 30, 18
    // and 20 it is 296 x 132.
    m_plotWidth = m_width - m_gutters[GutterLeft] - m_gutters[GutterRight];
    m_plotHeight = m_height - m_gutters[GutterBottom] - m_gutters[GutterTop];
}

void tcGuiGraph::createImage()
{
    // The image is kept at the resolution it is finally shown at, so that a scaled skin shows
    // crisp lines and text instead of a stretched picture.
    const double scale = imageScale();
    // At scale 1.5 an object of 360 x 170 gives a 540 x 255 image; the size is never less than 1 x
    // 1.
    const int w = std::max(1, int(std::ceil(m_width * scale)));
    const int h = std::max(1, int(std::ceil(m_height * scale)));
    m_image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    // With the device pixel ratio set, drawing into the image stays in skin units while landing on
    // the finer pixels.
    m_image.setDevicePixelRatio(scale);
    m_dirty = true;
}

double tcGuiGraph::imageScale() const
{
    // The effective scale: the skin's own times the screen's, so that the image lands on the
    // screen pixel for pixel (Qt scales the window of a high-density screen by itself).
    const double skin = m_bench && m_bench->isScaled()
                            ? std::max(m_bench->scaleFactorX(), m_bench->scaleFactorY())
                            : 1.0;
    const QWidget *host = hostWidget();
    const double screen =
        host ? host->devicePixelRatioF() : (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    // A skin scaled 1.25 on a screen with ratio 2 gives 2.5. The larger of the two skin factors is
    // used so that neither direction is stretched.
    return skin * screen;
}

void tcGuiGraph::placePlot()
{
    // The plot rectangle is in skin coordinates, including the object's position; the frame lies
    // one pixel outside it on every side.
    m_plotRect =
        QRect(m_x + m_gutters[GutterLeft], m_y + m_gutters[GutterTop], m_plotWidth, m_plotHeight);
    m_frameRect = m_plotRect.adjusted(-1, -1, 1, 1);
}

void tcGuiGraph::repaintMoved(const QRect &before)
{
    if (m_bench) {
        // Both the old area and the new one are repainted, so a move leaves no trace behind.
        m_bench->invalidate(before | repaintRect());
    }
}

QPoint tcGuiGraph::toPlot(int x, int y) const
{
    // Converts skin coordinates to offsets from the plot's top-left corner.
    return QPoint(x - m_x - plotLeft(), y - m_y - plotTop());
}

QPoint tcGuiGraph::dragStep(int x, int y, int modifiers)
{
    // The last pointer is updated on every call, so each step is measured from the previous event;
    // Shift multiplies the step by five.
    QPoint step = QPoint(x, y) - m_lastPointer;
    m_lastPointer = QPoint(x, y);
    return modifiers & ModShift ? step * 5 : step;
}

void tcGuiGraph::applyDragger(int flags)
{
    if (flags & tcGuiGraphDragger::MarkDirty) {
        markDirty();
    }
    if (flags & tcGuiGraphDragger::Repaint) {
        repaint();
    }
}

void tcGuiGraph::postLoad()
{
    tcGuiObject::postLoad();
    // The image is created only if none exists; paint replaces it later when the scale changes.
    if (m_image.isNull()) {
        createImage();
    }
    placePlot();
}

QFont tcGuiGraph::headingFont() const
{
    // Falls back to a default QFont when there is no bench or the skin lacks the font.
    const tcSkinFont *font = m_bench ? m_bench->findFont("KWGUI_HFONT") : nullptr;
    return font ? font->font : QFont();
}

void tcGuiGraph::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    // A change of skin scale or screen ratio gives a new image at the new resolution, which is
    // then marked dirty.
    if (!m_image.isNull() && m_image.devicePixelRatio() != imageScale()) {
        createImage();
    }
    if (m_dirty && !m_image.isNull()) {
        redrawImage();
    }
    if (!m_image.isNull()) {
        painter.drawImage(QPoint(m_x, m_y), m_image);
    }
    // The overlay is drawn on every paint on top of the cached image, so it never needs a redraw
    // of the image.
    paintOverlay(painter);
}

void tcGuiGraph::redrawImage()
{
    // The flag is cleared first, so the image is redrawn once per dirty mark.
    m_dirty = false;
    ++m_redraws;
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    // Image coordinates start at the object's corner, so the plot sits at the gutters without m_x
    // and m_y.
    const int left = m_gutters[GutterLeft];
    const int top = m_gutters[GutterTop];
    const QRect plot(left, top, m_plotWidth, m_plotHeight);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_colours[GutterBg]));
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(QRect(0, 0, m_width, m_height), m_cornerRadius, m_cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.drawRect(QRect(0, 0, m_width, m_height));
    }
    painter.fillRect(plot, QColor::fromRgba(m_colours[PlotBg]));
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QColor::fromRgba(m_colours[GutterFg]));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(headingFont());
    if (m_titleShown && !m_title.isEmpty()) {
        painter.drawText(QRectF(m_titleX, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         m_title);
    }
    // Drawing order: background, title, backdrop, clipped content under the grid, grid and labels,
    // clipped content over the grid, then unclipped content; each stage covers the ones before it.
    paintBackdrop(painter);

    painter.save();
    painter.setClipRect(plot);
    paintUnderGrid(painter);
    painter.restore();

    drawGrid(painter);

    painter.save();
    painter.setClipRect(plot);
    paintOverGrid(painter);
    painter.restore();

    paintUnclipped(painter);
}

void tcGuiGraph::drawGrid(QPainter &painter)
{
    const int left = m_gutters[GutterLeft];
    const int top = m_gutters[GutterTop];
    const QColor text = QColor::fromRgba(m_colours[GutterFg]);
    // Horizontal grid lines come from one side only, so that two vertical scales do not draw two
    // sets of lines.
    const tcGraphAxis *gridAxis = m_gridSource == GridFromLeft ? m_leftAxis : m_rightAxis;
    constexpr int passBits[2] = {tcGraphAxis::Minor, tcGraphAxis::Major};
    const QColor passColours[2] = {QColor::fromRgba(m_colours[AxisMinor]),
                                   QColor::fromRgba(m_colours[AxisMajor])};
    constexpr int labelFlags = Qt::TextDontClip | Qt::TextSingleLine;

    painter.save();
    // Minor lines are drawn first and major ones second, so major lines lie on top where they
    // cross.
    for (int pass = 0; pass < 2; ++pass) {
        const int bit = passBits[pass];
        painter.setPen(QPen(passColours[pass], 0));
        if (m_bottomAxis) {
            for (const tcGraphAxis::Mark &mark : m_bottomAxis->marks()) {
                if ((mark.style & bit) && (mark.style & tcGraphAxis::GridLine)) {
                    const int x = left + mark.offset;
                    painter.drawLine(x, top, x, top + m_plotHeight + 1);
                }
            }
        }
        if (gridAxis) {
            for (const tcGraphAxis::Mark &mark : gridAxis->marks()) {
                if ((mark.style & bit) && (mark.style & tcGraphAxis::GridLine)) {
                    const int y = top + mark.offset;
                    painter.drawLine(left, y, left + m_plotWidth + 1, y);
                }
            }
        }
    }
    painter.setPen(text);
    // The bottom axis's title is among them: it is placed with its labels.
    for (const AxisLabel &label : axisLabels()) {
        // Labels come already placed and filtered by axisLabels; here they are only centred in
        // their rectangles.
        painter.drawText(label.rect, Qt::AlignCenter | labelFlags, label.text);
    }
    painter.restore();
    // Axis titles are drawn after the painter state is restored, with their own saved state for
    // rotation.
    drawAxisTitles(painter);
}

QRectF tcGuiGraph::titleRect() const
{
    if (!m_titleShown || m_title.isEmpty()) {
        return QRectF();
    }
    // Measured against the image when one exists, so widths match the resolution the text is drawn
    // at.
    const QFontMetricsF metrics(headingFont(), m_image.isNull() ? nullptr : &m_image);
    return QRectF(m_titleX, 1, metrics.horizontalAdvance(m_title), metrics.height());
}

std::vector<tcGuiGraph::AxisLabel> tcGuiGraph::axisLabels() const
{
    const QFontMetricsF metrics(headingFont(), m_image.isNull() ? nullptr : &m_image);
    const double height = metrics.height();
    const QRectF bounds(0, 0, m_width, m_height);
    const double left = m_gutters[GutterLeft];
    const double top = m_gutters[GutterTop];
    const double right = left + m_plotWidth;
    const double bottom = top + m_plotHeight;
    // Keeps a start within low .. high - size, or within the graph where the span is too short.
    const auto within = [](double start, double size, double low, double high, double limit) {
        // When the range is wide enough, the start is kept inside it: start 10, size 20 in 34..330
        // gives 34. Otherwise the start is kept inside 0..limit.
        if (size <= high - low) {
            return std::clamp(start, low, high - size);
        }
        return std::clamp(start, 0.0, std::max(0.0, limit - size));
    };
    // Labels closer than this side by side are hard to tell apart.
    constexpr double Gap = 3.0;

    std::vector<AxisLabel> placed;
    std::vector<QRectF> taken;
    // The title is reserved first, so no label may overlap it.
    const QRectF title = titleRect();
    if (!title.isEmpty()) {
        taken.push_back(title);
    }
    const auto place = [&](const QRectF &rect, const QString &text, const tcGraphAxis *axis,
                           bool axisTitle) {
        // A label is dropped, not clipped, if it would leave the graph or come within Gap of a
        // label placed earlier; earlier labels therefore win.
        if (!bounds.contains(rect)) {
            return;
        }
        const QRectF spaced = rect.adjusted(-Gap / 2, 0, Gap / 2, 0);
        for (const QRectF &other : taken) {
            if (spaced.intersects(other)) {
                return;
            }
        }
        taken.push_back(spaced);
        placed.push_back({rect, text, axis, axisTitle});
    };
    // The labels' row is kept inside the graph's height, whatever anchor the subclass gives.
    const double labelTop =
        std::clamp<double>(m_bottomLabelTop, 0.0, std::max(0.0, m_height - height));
    if (m_bottomAxis && !m_bottomAxis->title().isEmpty()) {
        // Under the labels where the gutter has room for both rows, else in the labels' row
        // with the labels that would touch it left out.
        const QString &text = m_bottomAxis->title();
        const double width = metrics.horizontalAdvance(text);
        const double below = labelTop + height;
        // With labels at 153 and a line height of 12, the next row would end at 177, beyond a
        // height of 170, so the title goes in the labels' row.
        const double y = below + height <= m_height ? below : labelTop;
        place(QRectF(within((left + right - width) / 2, width, 0.0, m_width, m_width), y, width,
                     height),
              text, m_bottomAxis, true);
    }
    const tcGraphAxis *const sides[2] = {m_leftAxis, m_rightAxis};
    // All major labels are placed before any minor one, so a crowded minor label cannot push out a
    // major label.
    for (int bit : {int(tcGraphAxis::Major), int(tcGraphAxis::Minor)}) {
        const auto labelled = [bit](const tcGraphAxis::Mark &mark) {
            return (mark.style & bit) && (mark.style & tcGraphAxis::LabelText) &&
                   !mark.label.isEmpty();
        };
        if (m_bottomAxis && m_bottomAxis->labelsShown()) {
            for (const tcGraphAxis::Mark &mark : m_bottomAxis->marks()) {
                if (labelled(mark)) {
                    const double width = metrics.horizontalAdvance(mark.label);
                    const double x =
                        within(left + mark.offset - width / 2, width, left, right, m_width);
                    place(QRectF(x, labelTop, width, height), mark.label, m_bottomAxis, false);
                }
            }
        }
        for (int side = 0; side < 2; ++side) {
            const tcGraphAxis *axis = sides[side];
            if (!axis || !axis->labelsShown()) {
                continue;
            }
            for (const tcGraphAxis::Mark &mark : axis->marks()) {
                if (labelled(mark)) {
                    const double width = metrics.horizontalAdvance(mark.label);
                    // Left labels end at the left anchor; right labels start at the right anchor
                    // but are pulled in so they fit in the graph's width.
                    const double x = side == 0 ? std::max(0.0, m_leftLabelRight - width)
                                               : std::min<double>(m_rightLabelLeft,
                                                                  std::max(0.0, m_width - width));
                    const double y =
                        within(top + mark.offset - height / 2, height, top, bottom, m_height);
                    place(QRectF(x, y, width, height), mark.label, axis, false);
                }
            }
        }
    }
    return placed;
}

void tcGuiGraph::drawAxisTitles(QPainter &painter)
{
    const int top = m_gutters[GutterTop];
    constexpr int flags = Qt::TextDontClip | Qt::TextSingleLine;
    painter.save();
    painter.setPen(QColor::fromRgba(m_colours[GutterFg]));
    const double middle = top + m_plotHeight / 2.0;
    // Vertical titles read upwards: after turning by 270 degrees the text's top faces the
    // graph's left edge.
    if (m_leftAxis && !m_leftAxis->title().isEmpty()) {
        painter.save();
        // After rotate(270) the local x axis points up the screen and local y points right, so
        // AlignTop at x 0 puts the text just inside the left edge, centred on the plot's middle.
        painter.translate(0, middle);
        painter.rotate(270);
        painter.drawText(QRectF(0, 0, 0, 0), Qt::AlignHCenter | Qt::AlignTop | flags,
                         m_leftAxis->title());
        painter.restore();
    }
    if (m_rightAxis && !m_rightAxis->title().isEmpty()) {
        painter.save();
        // At the right edge AlignBottom puts the text's far side on the graph's edge, so the title
        // lies just inside it.
        painter.translate(m_width, middle);
        painter.rotate(270);
        painter.drawText(QRectF(0, 0, 0, 0), Qt::AlignHCenter | Qt::AlignBottom | flags,
                         m_rightAxis->title());
        painter.restore();
    }
    painter.restore();
}
