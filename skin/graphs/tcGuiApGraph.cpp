/*
 * Graph object that draws an audio trace over a logarithmic frequency axis, with left and right
 * level axes picked by mode flags. The constructor and postLoad() build the axes, select them and
 * build the title; postLoad() also fills per-range lookup tables that turn each trace byte into a
 * screen row. Mouse, wheel and the under-grid, over-grid and unclipped paint hooks go to one
 * dragger picked by mode: the external one in equaliser mode, otherwise the owned spectrum
 * dragger. The mode, range, channel and scale setters reselect axes or rebuild the title and
 * repaint only when the value actually changes.
 */
#include "tcGuiApGraph.h"

#include "tcGraphAxis.h"
#include "tcGuiGraphDragger.h"
#include "tcSpectrumDragger.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
struct FrequencyMark
{
    float hz;
    const char *label;
};

// Marks without label text still get the labelled style, but they draw an empty label.
constexpr FrequencyMark frequencyMarks[tcGuiApGraph::FrequencyMarkCount] = {
    {20, "20"},    {30, ""},     {40, ""},    {50, "50"},    {60, ""},     {70, ""},
    {80, ""},      {90, ""},     {100, "100"}, {200, "200"}, {300, ""},    {400, ""},
    {500, "500"},  {600, ""},    {700, ""},   {800, ""},     {900, ""},    {1000, "1K"},
    {2000, "2K"},  {3000, ""},   {4000, ""},  {5000, "5K"},  {6000, ""},   {7000, ""},
    {8000, ""},    {9000, ""},   {10000, "10K"}, {20000, "20K"}};

constexpr int styleMajorLabelled =
    tcGraphAxis::Major | tcGraphAxis::GridLine | tcGraphAxis::LabelText; // 13
constexpr int styleMinorLabelled =
    tcGraphAxis::Minor | tcGraphAxis::GridLine | tcGraphAxis::LabelText; // 14
constexpr int styleMinorLine = tcGraphAxis::Minor | tcGraphAxis::GridLine; // 6
} // namespace

tcGuiApGraph::tcGuiApGraph(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::ApGraph),
      m_spectrumDragger(std::make_unique<tcSpectrumDragger>(this))
{
    // Default size, so the graph has a laid-out plot and usable axes before the skin's own sizes
    // reach postLoad().
    m_width = 560;
    m_height = 250;
    layoutPlot();
    buildAxes();
    selectAxes();
    buildTitle();
}

tcGuiApGraph::~tcGuiApGraph() = default;

std::unique_ptr<tcGuiObject> tcGuiApGraph::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiApGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    // Copies the audio colour only from another ApGraph, and never from itself.
    if (&from != this && from.kind() == m_kind) {
        m_audio = static_cast<const tcGuiApGraph &>(from).m_audio;
    }
}

void tcGuiApGraph::setGraphColour(int which, QRgb value)
{
    if (which == Audio) {
        m_audio = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiApGraph::graphColour(int which) const
{
    return which == Audio ? m_audio : tcGuiGraph::graphColour(which);
}

void tcGuiApGraph::buildAxes()
{
    const int height = plotHeight();
    std::vector<tcGraphAxis::MarkSpec> levelMarks;
    for (int db = -15; db <= 15; db += 3) {
        levelMarks.push_back({float(db), styleMinorLine, QString()});
    }
    m_defaultLeftAxis = std::make_unique<tcGraphAxis>(QString(), tcGraphAxis::LinearDown, height,
                                                      -15.0f, 15.0f, levelMarks);
    // Every range uses the same -30 .. 0 axis; only the labels move, by -3 dB per step. For k = 1
    // the mark at 0 reads "-3" and the mark at -30 reads "-33".
    for (int k = 0; k < RangeCount; ++k) {
        std::vector<tcGraphAxis::MarkSpec> marks;
        for (int db = 0; db >= -30; db -= 3) {
            marks.push_back({float(db), styleMinorLabelled, QString::number(db - 3 * k)});
        }
        m_spectrumAxes[size_t(k)] =
            std::make_unique<tcGraphAxis>(QStringLiteral("Audio Spectrum dBFS"),
                                          tcGraphAxis::LinearDown, height, -30.0f, 0.0f, marks);
    }
    std::vector<tcGraphAxis::MarkSpec> rightMarks;
    for (int db = 0; db >= -30; db -= 3) {
        rightMarks.push_back({float(db), styleMinorLine, QString()});
    }
    m_defaultRightAxis = std::make_unique<tcGraphAxis>(QString(), tcGraphAxis::LinearDown, height,
                                                       -30.0f, 0.0f, rightMarks);
    std::vector<tcGraphAxis::MarkSpec> hzMarks;
    for (const FrequencyMark &mark : frequencyMarks) {
        // The table holds whole numbers, so exact comparison is enough to single out 100, 1K and
        // 10K as the major marks.
        const bool decade = mark.hz == 100.0f || mark.hz == 1000.0f || mark.hz == 10000.0f;
        hzMarks.push_back({mark.hz, decade ? styleMajorLabelled : styleMinorLabelled,
                           QString::fromLatin1(mark.label)});
    }
    m_frequencyAxis = std::make_unique<tcGraphAxis>(QString(), tcGraphAxis::Logarithmic,
                                                    plotWidth(), 20.0f, 20000.0f, hzMarks);
}

void tcGuiApGraph::selectAxes()
{
    m_bottomAxis = m_frequencyAxis.get();
    // Equaliser mode takes priority over gain reduction for the left axis, and either one falls
    // back to the default axis while no axis has been supplied.
    if ((m_mode & ModeEqualiser) && m_equaliserAxis) {
        m_leftAxis = m_equaliserAxis;
    } else if ((m_mode & ModeGainReduction) && m_gainReductionAxis) {
        m_leftAxis = m_gainReductionAxis;
    } else {
        m_leftAxis = m_defaultLeftAxis.get();
    }
    if (m_mode & ModeAudio) {
        // m_range is kept within 0 .. RangeCount - 1 by setRange(), so this index stays in bounds.
        m_rightAxis = m_spectrumAxes[size_t(m_range)].get();
    } else if ((m_mode & ModeGainReduction) && m_gainReductionAxis) {
        m_rightAxis = m_gainReductionAxis;
    } else {
        m_rightAxis = m_defaultRightAxis.get();
    }
}

void tcGuiApGraph::buildTitle()
{
    QString title;
    QString channel;
    if (m_stereoNames) {
        channel = m_channel != 0 ? QStringLiteral("Right ") : QStringLiteral("Left ");
    } else {
        channel = m_channel != 0 ? QStringLiteral("Channel 2 ") : QStringLiteral("Channel 1 ");
    }
    if (m_mode & ModeAudio) {
        title += channel + QStringLiteral("Audio");
    }
    if (m_mode & ModeGainReduction) {
        if (!title.isEmpty()) {
            title += QStringLiteral(" & ");
        }
        // ModeNoChannelText drops the channel name only from the gain-reduction part. Example:
        // Audio | GainReduction on channel 0 with stereo names gives "Left Audio & Left Gain
        // Reduction".
        if (!(m_mode & ModeNoChannelText)) {
            title += channel;
        }
        title += QStringLiteral("Gain Reduction");
    }
    if ((m_mode & ModeEqualiser) && m_customTitle) {
        if (!title.isEmpty()) {
            title += QStringLiteral(" & ");
        }
        title += *m_customTitle;
    }
    setTitle(title);
}

void tcGuiApGraph::buildRangeTables()
{
    // The tables follow whichever right axis is selected when this runs, so they reflect the mode
    // in effect at postLoad(); setRange() and setMode() do not rebuild them.
    const tcGraphAxis *axis = m_rightAxis ? m_rightAxis : m_defaultRightAxis.get();
    const int top = plotTop();
    for (int k = 0; k < RangeCount; ++k) {
        auto &table = m_rangeTables[size_t(k)];
        // Byte 0 maps to one row below the plot bottom.
        table[0] = top + plotHeight() + 1;
        for (int b = 1; b < 256; ++b) {
            // Example: with k = 0, byte 255 gives 0 dB, which is the plot top, and byte 204 gives
            // (0.8 - 1) * 50 = -10 dB. Each higher range adds 3 dB, so at k = 1 byte 255 lands
            // above the axis maximum, at a negative offset.
            const double db = (b / 255.0 - 1.0) * 50.0 + 3.0 * k;
            table[size_t(b)] = top + axis->pixelOf(db);
        }
    }
}

int tcGuiApGraph::rangeEntry(int range, int byte) const
{
    // The range is clamped and the byte masked, so any int reads inside the tables.
    return m_rangeTables[size_t(std::clamp(range, 0, RangeCount - 1))][size_t(byte & 0xFF)];
}

void tcGuiApGraph::postLoad()
{
    const QRect before = repaintRect();
    createImage();
    layoutPlot();
    computeObjectRect();
    setLabelAnchors(plotLeft() - 3, m_width - gutter(GutterRight) + 3,
                    m_height - gutter(GutterBottom) + 3, plotLeft() + 10);
    // The order matters. The axes take their lengths from the plot laid out above; selectAxes()
    // must follow buildAxes() because the old axis objects are replaced; buildRangeTables() reads
    // the freshly selected m_rightAxis.
    buildAxes();
    selectAxes();
    buildTitle();
    buildRangeTables();
    placePlot();
    if (m_externalDragger) {
        m_externalDragger->setPlotSize(plotWidth(), plotHeight());
    }
    markDirty();
    repaintMoved(before);
    tcGuiGraph::postLoad();
}

void tcGuiApGraph::setCustomTitle(const QString &text, bool repaint)
{
    // Identical text does nothing; a first title still goes through, even an empty one.
    if (m_customTitle && *m_customTitle == text) {
        return;
    }
    m_customTitle = text;
    buildTitle();
    markDirty();
    if (repaint) {
        this->repaint();
    }
}

void tcGuiApGraph::setChannel(int index, bool stereoNames)
{
    if (index == m_channel && stereoNames == m_stereoNames) {
        return;
    }
    // A negative index keeps the current channel but still applies stereoNames and rebuilds the
    // title.
    if (index >= 0) {
        m_channel = index;
    }
    m_stereoNames = stereoNames;
    buildTitle();
    markDirty();
    repaint();
}

void tcGuiApGraph::setMode(int flags)
{
    if (flags == m_mode) {
        return;
    }
    m_mode = flags;
    // In equaliser mode the grid follows the left axis; in every other mode it follows the right
    // axis.
    m_gridSource = (flags & ModeEqualiser) ? GridFromLeft : GridFromRight;
    selectAxes();
    buildTitle();
    markDirty();
    repaint();
}

void tcGuiApGraph::setRange(int n)
{
    // Example: a stored 99 becomes RangeCount - 1 before it is compared.
    n = std::clamp(n, 0, RangeCount - 1);
    if (n == m_range) {
        return;
    }
    m_range = n;
    selectAxes();
    markDirty();
    repaint();
}

void tcGuiApGraph::setScales(const tcGraphAxis *equaliser, const tcGraphAxis *gainReduction,
                             bool repaint)
{
    // Each changed slot reselects and repaints on its own, so changing both axes repaints twice.
    const auto store = [&](const tcGraphAxis *&slot, const tcGraphAxis *axis) {
        if (slot == axis) {
            return;
        }
        slot = axis;
        selectAxes();
        markDirty();
        if (repaint) {
            this->repaint();
        }
    };
    store(m_equaliserAxis, equaliser);
    store(m_gainReductionAxis, gainReduction);
}

void tcGuiApGraph::setDragger(tcGuiGraphDragger *dragger, bool repaint)
{
    if (dragger == m_externalDragger.data()) {
        return;
    }
    m_externalDragger = dragger;
    // A dragger attached after the layout learns the plot size it draws into.
    if (dragger && m_loaded) {
        dragger->setPlotSize(plotWidth(), plotHeight());
    }
    if (repaint) {
        this->repaint();
    }
}

tcGuiGraphDragger *tcGuiApGraph::dragger() const
{
    return m_externalDragger.data();
}

void tcGuiApGraph::clearTrace()
{
    m_trace.fill(0);
    repaint();
}

void tcGuiApGraph::setTrace(const uint8_t *bytes, int count)
{
    if (!bytes || count <= 0) {
        return;
    }
    // At most TraceLength bytes are copied; a shorter input leaves the rest of the previous trace
    // in place.
    const size_t n = size_t(std::min(count, TraceLength));
    std::memcpy(m_trace.data(), bytes, n);
    repaint();
}

tcGuiGraphDragger *tcGuiApGraph::chosenDragger() const
{
    // In equaliser mode this may be null, and then the hooks do nothing apart from startDrag().
    if (m_mode & ModeEqualiser) {
        return m_externalDragger.data();
    }
    return m_spectrumDragger.get();
}

bool tcGuiApGraph::pressLeft(int x, int y)
{
    startDrag(x, y);
    tcGuiGraphDragger *dragger = chosenDragger();
    if (!dragger) {
        return true;
    }
    // Only x is tested: a press left or right of the plot goes to the spectrum dragger even in
    // equaliser mode, and m_pressOutside keeps the following drag and release on that dragger.
    const int plotX = x - m_x - plotLeft();
    m_pressOutside = plotX < 0 || plotX > plotWidth();
    if (m_pressOutside) {
        dragger = m_spectrumDragger.get();
    }
    const QPoint at = toPlot(x, y);
    applyDragger(dragger->pressLeft(at.x(), at.y()));
    return true;
}

void tcGuiApGraph::drag(int x, int y, int modifiers)
{
    const QPoint step = dragStep(x, y, modifiers);
    tcGuiGraphDragger *dragger = m_pressOutside ? m_spectrumDragger.get() : chosenDragger();
    if (dragger) {
        applyDragger(dragger->drag(step.x(), step.y()));
    }
}

void tcGuiApGraph::release(int x, int y)
{
    tcGuiGraphDragger *dragger = chosenDragger();
    if (m_pressOutside) {
        m_pressOutside = false;
        dragger = m_spectrumDragger.get();
    }
    if (dragger) {
        const QPoint at = toPlot(x, y);
        applyDragger(dragger->release(at.x(), at.y()));
    }
}

bool tcGuiApGraph::pressRight(int x, int y)
{
    startDrag(x, y);
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        const QPoint at = toPlot(x, y);
        applyDragger(dragger->pressRight(at.x(), at.y()));
    }
    return true;
}

void tcGuiApGraph::releaseRight(int x, int y)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        const QPoint at = toPlot(x, y);
        applyDragger(dragger->releaseRight(at.x(), at.y()));
    }
}

void tcGuiApGraph::doubleClick(int x, int y)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        const QPoint at = toPlot(x, y);
        applyDragger(dragger->doubleClick(at.x(), at.y()));
    }
}

void tcGuiApGraph::hover(int x, int y, int)
{
    if (!contains(x, y)) {
        return;
    }
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        const QPoint at = toPlot(x, y);
        applyDragger(dragger->hover(at.x(), at.y()));
    }
}

void tcGuiApGraph::wheel(int steps, int modifiers)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        // Shift multiplies steps by 10, otherwise by 3; two Shift steps give 20.
        applyDragger(dragger->wheel(steps * ((modifiers & ModShift) ? 10 : 3)));
    }
}

bool tcGuiApGraph::takesLeft() const
{
    return true;
}

bool tcGuiApGraph::takesRight() const
{
    return true;
}

bool tcGuiApGraph::takesWheel() const
{
    return true;
}

bool tcGuiApGraph::takesDoubleClick() const
{
    return true;
}

bool tcGuiApGraph::tracksHover() const
{
    return true;
}

void tcGuiApGraph::paintUnderGrid(QPainter &painter)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        painter.save();
        // Draggers paint in plot coordinates, with the origin at the plot's top-left corner.
        painter.translate(plotLeft(), plotTop());
        dragger->paintUnderGrid(painter);
        painter.restore();
    }
}

void tcGuiApGraph::paintOverGrid(QPainter &painter)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        painter.save();
        painter.translate(plotLeft(), plotTop());
        dragger->paintOverGrid(painter);
        painter.restore();
    }
}

void tcGuiApGraph::paintUnclipped(QPainter &painter)
{
    if (tcGuiGraphDragger *dragger = chosenDragger()) {
        painter.save();
        painter.translate(plotLeft(), plotTop());
        dragger->paintUnclipped(painter);
        painter.restore();
    }
}

void tcGuiApGraph::paintOverlay(QPainter &painter)
{
    if (m_mode & ModeAudio) {
        drawTrace(painter);
    }
    if ((m_mode & ModeGainReduction) && m_externalDragger) {
        painter.save();
        // Unlike the dragger hooks, the overlay is offset by the object position m_x, m_y as well,
        // and it is clipped to the plot.
        painter.translate(m_x + plotLeft(), m_y + plotTop());
        painter.setClipRect(QRect(0, 0, plotWidth(), plotHeight()), Qt::IntersectClip);
        m_externalDragger->paintOverlay(painter);
        painter.restore();
    }
}

void tcGuiApGraph::drawTrace(QPainter &painter)
{
    // x advances before the first point, so the first point sits one step to the right of the
    // plot's left edge.
    const int step = int(std::lround(plotWidth() / double(TraceLength)));
    const int lastRow = m_y + plotTop() + plotHeight() - 1;
    // The low bit of the first byte picks the decoding. Example in sample mode: with plotHeight
    // 200, sample 64 lands at plotTop + int(0.5 + 0.5 * 100) = plotTop + 50, and sample 0 lands at
    // the middle.
    const bool samples = (m_trace[0] & 1) != 0;
    const double half = plotHeight() * 0.5;
    QPolygon points(TraceLength);
    int x = m_x + plotLeft();
    for (int e = 0; e < TraceLength; ++e) {
        x += step;
        int y;
        if (samples) {
            const int sample = int(int8_t(m_trace[size_t(e)]));
            y = m_y + plotTop() + int(0.5 + (1.0 - sample / 128.0) * half);
        } else {
            // The table rows already include plotTop, so only m_y is added.
            y = m_y + m_rangeTables[size_t(m_range)][m_trace[size_t(e)]];
        }
        // Rows below the plot are pinned two rows past its last row; byte 0 from the range tables
        // lands exactly there.
        if (y > lastRow) {
            y = lastRow + 2;
        }
        points.setPoint(e, x, y);
    }
    painter.save();
    painter.setClipRect(frameRect(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgba(m_audio), 1, Qt::SolidLine));
    painter.drawPolyline(points);
    painter.restore();
}
