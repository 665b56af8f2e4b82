/*
 * Keeps a rolling per-block history of each dynamics stage's gain reduction and the output level,
 * and draws it as a strip whose newest column sits at the right edge of the plot. addBlock stores
 * one Sample per kept channel in a fixed ring of Capacity blocks. It maps the running block count
 * onto host-widget pixel columns through columnOf and blocksOf. When the newest column moves, it
 * scrolls the pixels already on screen and invalidates only the new columns; otherwise it falls
 * back to a full plot repaint. paintOverlay then draws each column in the clip from the kept
 * blocks. Span changes from the wheel, the menu or the value interface all go through chooseSpan
 * and setSeconds, which rebuild the axes and title and force the next paint to be a full one.
 */
#include "tcGuiGrHistory.h"

#include "tcBench.h"
#include "tcGraphAxis.h"

#include <QActionGroup>
#include <QMenu>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int styleMajorLabelled =
    tcGraphAxis::Major | tcGraphAxis::GridLine | tcGraphAxis::LabelText; // 13
constexpr int styleMinorLine = tcGraphAxis::Minor | tcGraphAxis::GridLine; // 6
// Labels without lines: the reduction scale shares the level scale's lines, and time marks
// would move with the pixels that scroll.
constexpr int styleLabelOnly = tcGraphAxis::Major | tcGraphAxis::LabelText; // 9

// Indexed by Series, so the legend text and m_seriesColours line up entry for entry.
const char *const SeriesNames[tcGuiGrHistory::SeriesCount] = {"EXP", "DE-ESS", "COMP", "OUT"};

// Division rounded towards minus infinity, and towards plus infinity, for the column mapping of
// blocks before the first (negative numbers).
long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    // C++ division truncates towards zero, so one is taken off when there is a remainder and the
    // signs differ: floorDiv(-7, 2) gives -3 - 1 = -4, while floorDiv(7, 2) stays 3.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

long long ceilDiv(long long a, long long b)
{
    // Rounds up by flooring the negated value: ceilDiv(7, 2) = -floorDiv(-7, 2) = 4.
    return -floorDiv(-a, b);
}

// The interval between time labels for a span, so that about four to six labels fit.
int labelStep(int seconds)
{
    // For a 30 s span the step is 10, giving marks at 30, 20, 10 and 0 seconds ago; for 5 min it
    // is 60, giving six marks.
    if (seconds <= 10) {
        return 2;
    }
    if (seconds <= 20) {
        return 5;
    }
    if (seconds <= 30) {
        return 10;
    }
    if (seconds <= 60) {
        return 15;
    }
    if (seconds <= 120) {
        return 30;
    }
    return 60;
}

QString timeLabel(int secondsAgo)
{
    if (secondsAgo == 0) {
        return QStringLiteral("now");
    }
    // Whole minutes read in minutes, so 120 gives "-2 min", while 45 gives "-45 s".
    if (secondsAgo % 60 == 0) {
        return QStringLiteral("-%1 min").arg(secondsAgo / 60);
    }
    return QStringLiteral("-%1 s").arg(secondsAgo);
}

} // namespace

tcGuiGrHistory::tcGuiGrHistory(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::GrHistory)
{
    m_width = 360;
    m_height = 170;
    setGutters(34, 30, 18, 20);
    // The rings are sized once to the full Capacity, whatever the span; held counts how many of
    // those slots hold real blocks.
    for (Ring &ring : m_rings) {
        ring.samples.resize(size_t(Capacity));
    }
}

tcGuiGrHistory::~tcGuiGrHistory() = default;

std::unique_ptr<tcGuiObject> tcGuiGrHistory::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiGrHistory::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    // The kind check makes the static_cast below valid; copying from itself or from another kind
    // of graph only takes the base appearance.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiGrHistory &>(from);
    // Only the look and the span settings are copied; the kept history, the block count and the
    // shown channel stay as they are.
    std::copy(std::begin(other.m_seriesColours), std::end(other.m_seriesColours),
              std::begin(m_seriesColours));
    m_defaultSeconds = other.m_defaultSeconds;
    m_seconds = other.m_seconds;
    m_perChannel = other.m_perChannel;
}

void tcGuiGrHistory::setGraphColour(int which, QRgb value)
{
    // Indexes from ExpanderColour up to SeriesColourEnd map onto m_seriesColours in Series order;
    // all others go to the base graph's colours.
    if (which >= ExpanderColour && which < SeriesColourEnd) {
        m_seriesColours[which - ExpanderColour] = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiGrHistory::graphColour(int which) const
{
    if (which >= ExpanderColour && which < SeriesColourEnd) {
        return m_seriesColours[which - ExpanderColour];
    }
    return tcGuiGraph::graphColour(which);
}

const char *tcGuiGrHistory::SpanText(int seconds)
{
    switch (seconds) {
    case 10:
        return "10 s";
    case 20:
        return "20 s";
    case 30:
        return "30 s";
    case 60:
        return "1 min";
    case 120:
        return "2 min";
    case 300:
        return "5 min";
    // setSeconds clamps to any value from 10 to 300, so spans outside this list are possible and
    // give no text here.
    default:
        return "";
    }
}

void tcGuiGrHistory::buildAxes()
{
    std::vector<tcGraphAxis::MarkSpec> levelMarks;
    // Marks every 10 dB from 0 down to -60; only multiples of 20 (0, -20, -40, -60) get a major
    // labelled line, and the rest get minor lines.
    for (int db = 0; db >= -int(LevelRange); db -= 10) {
        levelMarks.push_back({float(db), db % 20 == 0 ? styleMajorLabelled : styleMinorLine,
                              db % 20 == 0 ? QString::number(db) : QString()});
    }
    m_levelAxis = std::make_unique<tcGraphAxis>(QStringLiteral("dBFS"), tcGraphAxis::LinearDown,
                                                plotHeight(), float(-LevelRange), 0.0f,
                                                levelMarks);
    std::vector<tcGraphAxis::MarkSpec> reductionMarks;
    // Marks at 0, 6, 12, 18 and 24 dB of reduction, placed at the negated value so that they share
    // the level scale's downward direction.
    for (int db = 0; db <= int(ReductionRange); db += 6) {
        reductionMarks.push_back({float(-db), styleLabelOnly, QString::number(db)});
    }
    m_reductionAxis = std::make_unique<tcGraphAxis>(QStringLiteral("GR dB"),
                                                    tcGraphAxis::LinearDown, plotHeight(),
                                                    float(-ReductionRange), 0.0f, reductionMarks);
    std::vector<tcGraphAxis::MarkSpec> timeMarks;
    const int step = labelStep(m_seconds);
    // Starts at the largest multiple of the step within the span: for 25 s the step is 10, so the
    // marks are at 20, 10 and 0, and a partial interval is left at the old end.
    for (int ago = m_seconds - m_seconds % step; ago >= 0; ago -= step) {
        timeMarks.push_back({float(-ago), styleLabelOnly, timeLabel(ago)});
    }
    m_timeAxis = std::make_unique<tcGraphAxis>(QString(), tcGraphAxis::Linear, plotWidth(),
                                               float(-m_seconds), 0.0f, timeMarks);
    // The axes are owned here; the base graph only gets raw pointers for drawing. Grid lines come
    // from the level axis on the left.
    m_leftAxis = m_levelAxis.get();
    m_rightAxis = m_reductionAxis.get();
    m_bottomAxis = m_timeAxis.get();
    m_gridSource = GridFromLeft;
}

void tcGuiGrHistory::buildTitle()
{
    setTitle(QStringLiteral("GAIN REDUCTION  %1").arg(QString::fromLatin1(SpanText(m_seconds))));
}

void tcGuiGrHistory::postLoad()
{
    tcGuiObject::postLoad();
    // The plot size must be laid out first, because the axes take plotHeight() and plotWidth();
    // the base postLoad then creates the image and places the plot.
    layoutPlot();
    setLabelAnchors(plotLeft() - 3, m_width - gutter(GutterRight) + 3,
                    m_height - gutter(GutterBottom) + 3, plotLeft());
    computeObjectRect();
    buildAxes();
    buildTitle();
    tcGuiGraph::postLoad();
}

void tcGuiGrHistory::paintBackdrop(QPainter &painter)
{
    // The legend, each name in its series' colour: down the right gutter when the skin gives it
    // room there, else right-aligned in the title's row.
    painter.save();
    const QFontMetrics metrics(painter.font());
    const int plotRight = plotLeft() + plotWidth();
    // A right gutter at least LegendGutter wide gives one legend row per series; a narrower gutter
    // puts the legend in the title's row instead.
    const bool column = gutter(GutterRight) >= LegendGutter;
    int right = plotRight;
    // A column runs forward from EXP; a row runs backwards from OUT while moving leftwards from
    // the plot's right edge, so it still reads EXP..OUT from left to right.
    for (int series = column ? 0 : SeriesCount - 1; series >= 0 && series < SeriesCount;
         series += column ? 1 : -1) {
        const QString name = QString::fromLatin1(SeriesNames[series]);
        const int width = metrics.horizontalAdvance(name);
        QColor colour = QColor::fromRgba(m_seriesColours[series]);
        // Text is drawn opaque whatever alpha the series colour carries, since that colour may be
        // meant for a translucent area.
        colour.setAlpha(255);
        painter.setPen(colour);
        if (column) {
            const int x = plotRight + 26; // beyond the reduction scale's labels
            const int y = plotTop() + series * (metrics.height() + 2);
            painter.fillRect(QRect(x, y + metrics.height() / 2 - 1, 8, 2), colour);
            painter.drawText(QRectF(x + 12, y, width, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, name);
        } else {
            painter.drawText(QRectF(right - width, 1, width, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, name);
            // The next name ends 10 pixels to the left of this one.
            right -= width + 10;
        }
    }
    painter.restore();
}

void tcGuiGrHistory::setDefaultSeconds(int seconds)
{
    // The default span is clamped and also becomes the current one, so the strip starts at it.
    m_defaultSeconds = std::clamp(seconds, MinSeconds, MaxSeconds);
    m_seconds = m_defaultSeconds;
}

void tcGuiGrHistory::setSeconds(int seconds)
{
    seconds = std::clamp(seconds, MinSeconds, MaxSeconds);
    if (seconds == m_seconds) {
        return;
    }
    m_seconds = seconds;
    // Before postLoad the plot size is not laid out yet, so the axes and title are built there
    // instead.
    if (m_loaded) {
        buildAxes();
        buildTitle();
    }
    markDirty();
    repaint();
    // The columns hold other blocks now: nothing on the screen may be moved along.
    m_paintPending = m_visible && m_bench;
    changed(tcObjectChange::Value);
}

void tcGuiGrHistory::chooseSpan(int seconds)
{
    const int before = m_seconds;
    setSeconds(seconds);
    // The owner's callback is told only when the clamped span really changed.
    if (m_seconds != before && m_spanChanged) {
        m_spanChanged(m_owner, m_controlId, m_seconds);
    }
}

void tcGuiGrHistory::stepSpan(int steps)
{
    if (steps == 0) {
        return;
    }
    // The nearest listed span at or beyond the present one in the direction of the step.
    int index = 0;
    // Finds the first listed span at or above the present one, or the last entry if all are below
    // it.
    while (index + 1 < int(Spans.size()) && Spans[size_t(index)] < m_seconds) {
        ++index;
    }
    // When the span is 45 s, the search lands on 60; a step up then selects 60 itself, and a step
    // down selects 30.
    if (Spans[size_t(index)] != m_seconds && steps > 0) {
        --steps; // from an unlisted span the first step up is the listed one above it
    }
    // Steps past either end stay on 10 s or 300 s, and chooseSpan then sees no change.
    index = std::clamp(index + steps, 0, int(Spans.size()) - 1);
    chooseSpan(Spans[size_t(index)]);
}

bool tcGuiGrHistory::takesWheel() const
{
    return true;
}

void tcGuiGrHistory::wheel(int steps, int)
{
    if (!inputBlocked()) {
        // Only the wheel's direction counts: each wheel event moves one listed span at most.
        stepSpan(steps > 0 ? 1 : steps < 0 ? -1 : 0);
    }
}

bool tcGuiGrHistory::takesRight() const
{
    return true;
}

bool tcGuiGrHistory::pressRight(int x, int y)
{
    QWidget *host = hostWidget();
    if (!host) {
        return true;
    }
    // The menu is built on first use and kept. The action group makes the span entries exclusive,
    // and connecting with the menu as context ties each lambda's lifetime to the menu.
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        auto *group = new QActionGroup(m_menu.get());
        for (int seconds : Spans) {
            QAction *action = m_menu->addAction(
                QStringLiteral("Show %1").arg(QString::fromLatin1(SpanText(seconds))));
            action->setCheckable(true);
            action->setData(seconds);
            group->addAction(action);
            QObject::connect(action, &QAction::triggered, m_menu.get(),
                             [this, seconds] { chooseSpan(seconds); });
        }
        m_menu->addSeparator();
        QObject::connect(m_menu->addAction(QStringLiteral("Clear History")),
                         &QAction::triggered, m_menu.get(), [this] { clear(); });
    }
    // Checks are refreshed on every opening, because the span may have changed by other means
    // since the last one.
    for (QAction *action : m_menu->actions()) {
        if (action->isCheckable()) {
            action->setChecked(action->data().toInt() == m_seconds);
        }
    }
    // x and y are in skin units; the bench scales them to host-widget pixels before mapping to
    // screen coordinates.
    const QPoint widget(m_bench ? m_bench->scaleX(x) : x, m_bench ? m_bench->scaleY(y) : y);
    m_menu->popup(host->mapToGlobal(widget));
    return true;
}

bool tcGuiGrHistory::takesFocus() const
{
    return true;
}

QAccessible::Role tcGuiGrHistory::accessRole() const
{
    return QAccessible::Chart;
}

bool tcGuiGrHistory::ownValue(int &value, int &minimum, int &maximum) const
{
    value = m_seconds;
    minimum = MinSeconds;
    maximum = MaxSeconds;
    return true;
}

void tcGuiGrHistory::moveTo(int position)
{
    if (!inputBlocked()) {
        // The position is clamped in setSeconds, so a value from a screen reader may land between
        // the listed spans.
        chooseSpan(position);
    }
}

// ---------------------------------------------------------------------------------------------
// The kept blocks

void tcGuiGrHistory::setShownChannel(int channel)
{
    channel = std::clamp(channel, 0, MaxChannels - 1);
    if (channel == m_shown) {
        return;
    }
    m_shown = channel;
    // Without per-channel history the newly shown channel has no kept blocks, and the old
    // channel's blocks must not be shown as its history.
    if (!m_perChannel) {
        clear();
        return;
    }
    invalidatePlot();
}

void tcGuiGrHistory::clear()
{
    // Ring storage stays allocated; resetting held and m_blocks makes every stored sample
    // unreachable through sample().
    for (Ring &ring : m_rings) {
        ring.held = 0;
    }
    m_blocks = 0;
    m_scrolls = 0;
    m_paintedColumns = 0;
    invalidatePlot();
}

int tcGuiGrHistory::heldBlocks(int channel) const
{
    return channel >= 0 && channel < MaxChannels ? m_rings[size_t(channel)].held : 0;
}

int tcGuiGrHistory::shownBlocks() const
{
    // Blocks older than the span are kept but not shown: with 3000 held and a 30 s span this gives
    // 300.
    return std::min(heldBlocks(m_shown), spanBlocks());
}

const tcGuiGrHistory::Sample *tcGuiGrHistory::sample(int channel, long long block) const
{
    const Ring &ring = m_rings[size_t(channel)];
    // A block is readable only if it is among the newest held: with m_blocks 5000 and held 3000,
    // blocks 2000..4999 are, at slot block % 3000.
    if (block < 0 || block >= m_blocks || block < m_blocks - ring.held) {
        return nullptr;
    }
    return &ring.samples[size_t(block % Capacity)];
}

const tcGuiGrHistory::Sample *tcGuiGrHistory::sampleAt(int age) const
{
    return sample(m_shown, m_blocks - 1 - age);
}

void tcGuiGrHistory::addBlock(const Sample *samples, int count)
{
    if (!samples || count <= 0) {
        return;
    }
    const long long block = m_blocks;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        // Without per-channel history only the shown channel's ring advances; the others keep
        // their held counts as they are.
        if (!m_perChannel && channel != m_shown) {
            continue;
        }
        Ring &ring = m_rings[size_t(channel)];
        // Channels at or beyond count are stored as a default Sample: no reduction and -120 dBFS.
        ring.samples[size_t(block % Capacity)] = channel < count ? samples[channel] : Sample();
        ring.held = std::min(ring.held + 1, Capacity);
    }
    // Comparing the columns of the previous and new block tells how far the strip moves: for the
    // first block, columnOf(-1) is -1 and columnOf(0) is 0, so it moves one column.
    const long long before = columnOf(block - 1);
    ++m_blocks;
    const long long after = columnOf(block);
    if (!m_visible || !m_bench || !m_loaded) {
        return;
    }
    const long long moved = after - before;
    const int columns = columnCount();
    if (moved == 0) {
        // Another block in the newest column: only that column changes.
        invalidateColumns(after, after);
        return;
    }
    // Pixels not yet painted, or painted for another column width, must not be carried along:
    // then everything is painted anew.
    if (moved >= columns || m_paintPending || columns != m_paintedWidth ||
        !m_bench->scrollWidgetArea(plotWidgetRect(), -int(moved))) {
        invalidatePlot();
        return;
    }
    // After a successful scroll left by moved widget pixels, only the columns that came in are
    // invalidated: with moved 2 and after 500, columns 499 and 500.
    ++m_scrolls;
    invalidateColumns(after - moved + 1, after);
}

// ---------------------------------------------------------------------------------------------
// Columns

int tcGuiGrHistory::columnCount() const
{
    return std::max(0, plotWidgetRect().width());
}

QRect tcGuiGrHistory::plotWidgetRect() const
{
    const QRect plot = plotRect();
    const double sx = m_bench && m_bench->isScaled() ? m_bench->scaleFactorX() : 1.0;
    const double sy = m_bench && m_bench->isScaled() ? m_bench->scaleFactorY() : 1.0;
    // Whole widget pixels inside the plot, so that the pixels moved never hold a gutter's.
    const int left = int(std::ceil(plot.left() * sx - 1e-9));
    const int right = int(std::floor((plot.left() + plot.width()) * sx + 1e-9));
    const int top = int(std::ceil(plot.top() * sy - 1e-9));
    const int bottom = int(std::floor((plot.top() + plot.height()) * sy + 1e-9));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

long long tcGuiGrHistory::columnOf(long long block) const
{
    // Column of a block at the current width and span: with 296 columns and 300 blocks, block 299
    // lands in column floor(299 * 296 / 300) = 295.
    return floorDiv(block * columnCount(), spanBlocks());
}

bool tcGuiGrHistory::blocksOf(long long column, long long &first, long long &last) const
{
    const long long columns = columnCount();
    const long long span = spanBlocks();
    if (columns <= 0) {
        return false;
    }
    // With a span of 100 blocks and 296 columns, column 0 holds block 0, column 1 gets first 1 but
    // last 0 and so continues block 0, and column 2 starts block 1.
    first = ceilDiv(column * span, columns);
    last = ceilDiv((column + 1) * span, columns) - 1;
    // Wider than a block: the column continues the block that started before it.
    const bool starts = first <= last;
    if (!starts) {
        first = last;
    }
    return starts;
}

void tcGuiGrHistory::invalidateColumns(long long firstColumn, long long lastColumn)
{
    const QRect widget = plotWidgetRect();
    const long long newest = columnOf(m_blocks - 1);
    const int columns = widget.width();
    // Only columns from newest - width + 1 to newest are on screen; older ones are skipped, and
    // nothing is done when the whole range is older.
    const long long from = std::max(firstColumn, newest - columns + 1);
    if (lastColumn < from || !m_bench) {
        return;
    }
    // The newest column is at the strip's right-most pixel: with left 34, width 296 and newest
    // 295, column 295 maps to x 329.
    const int x0 = widget.left() + columns - 1 - int(newest - from);
    const int x1 = widget.left() + columns - 1 - int(newest - lastColumn);
    const QRect columnsRect(QPoint(x0, widget.top()), QPoint(x1, widget.bottom()));
    // The invalidated area stays pending until a paint covers the strip's right edge, so addBlock
    // will not scroll pixels that are not on screen yet.
    m_paintedColumns += int(lastColumn - from + 1);
    m_paintPending = true;
    m_bench->invalidate(m_bench->toSkinRect(columnsRect));
}

void tcGuiGrHistory::invalidatePlot()
{
    if (m_bench && m_visible) {
        m_paintPending = true;
        m_bench->invalidate(plotRect());
    }
}

void tcGuiGrHistory::paintOverlay(QPainter &painter)
{
    const QRect widget = plotWidgetRect();
    const int columns = widget.width();
    if (columns <= 0 || m_blocks == 0) {
        m_paintPending = false;
        m_paintedWidth = columns;
        return;
    }
    const double sx = m_bench && m_bench->isScaled() ? m_bench->scaleFactorX() : 1.0;
    // The clip is in skin units and is widened outwards to whole widget pixels, then limited to
    // the strip.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(plotRect());
    const int from = std::max(widget.left(), int(std::floor(clip.left() * sx)));
    const int to = std::min(widget.left() + columns - 1, int(std::ceil(clip.right() * sx)));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const long long newest = columnOf(m_blocks - 1);
    bool rest = false;
    // When the width changed, pixels outside this clip still belong to the old mapping, so the
    // whole plot is invalidated again.
    if (columns != m_paintedWidth) {
        m_paintedWidth = columns;
        // Painted at another width so far: the rest of the strip waits for its own paint.
        rest = from > widget.left() || to < widget.left() + columns - 1;
        if (rest) {
            invalidatePlot();
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (int x = from; x <= to; ++x) {
        // Widget pixel x shows the column that lies (right edge - x) columns before the newest.
        paintColumn(painter, newest - (widget.left() + columns - 1 - x), x, dpr);
    }
    painter.restore();
    // Only a paint that reached the right-most column at the current width clears the pending
    // state that blocks scrolling.
    if (!rest && to >= widget.left() + columns - 1) {
        m_paintPending = false;
    }
}

void tcGuiGrHistory::paintColumn(QPainter &painter, long long column, int x, double dpr)
{
    long long first = 0;
    long long last = 0;
    const bool starts = blocksOf(column, first, last);
    // The block before the column, where the lines come from.
    const Sample *previous = sample(m_shown, starts ? first - 1 : last);
    float most[SeriesCount];
    float least[Stages];
    bool any = false;
    for (long long block = first; block <= last; ++block) {
        const Sample *s = sample(m_shown, block);
        if (!s) {
            continue;
        }
        for (int stage = 0; stage < Stages; ++stage) {
            // The first readable block sets the range, and later ones widen it; most[Level] keeps
            // the loudest level in the column.
            most[stage] = any ? std::max(most[stage], s->reduction[stage]) : s->reduction[stage];
            least[stage] = any ? std::min(least[stage], s->reduction[stage]) : s->reduction[stage];
        }
        most[Level] = any ? std::max(most[Level], s->level) : s->level;
        any = true;
    }
    if (!any) {
        return;
    }
    const double sx = m_bench && m_bench->isScaled() ? m_bench->scaleFactorX() : 1.0;
    const double sy = m_bench && m_bench->isScaled() ? m_bench->scaleFactorY() : 1.0;
    // Rows in device pixels: lines are as fine as the screen; columns in widget pixels, as the
    // pixels that scroll.
    const double rowScale = sy * dpr;
    // Rows are computed in device pixels and divided back by rowScale when filling, so edges fall
    // on whole screen pixels at any scale and ratio.
    const double top = (m_y + plotTop()) * rowScale;
    const double height = plotHeight() * rowScale;
    const auto row = [&](double fraction) {
        return std::lround(top + std::clamp(fraction, 0.0, 1.0) * height);
    };
    // A column is one widget pixel, which is 1 / sx in the painter's skin units.
    const double left = x / sx;
    const double width = 1.0 / sx;
    const auto fill = [&](long upper, long lower, QColor colour) {
        // Every fill is at least one device row tall, so a range that rounds to a single row still
        // shows.
        if (lower <= upper) {
            lower = upper + 1;
        }
        painter.fillRect(QRectF(left, upper / rowScale, width, (lower - upper) / rowScale), colour);
    };

    // The output level: an area from the bottom, its top edge drawn solid.
    if (most[Level] > -LevelRange) {
        // The level maps linearly from 0 dBFS at the top to -60 at the bottom: -30 dBFS puts the
        // edge halfway down. A level of -60 or lower draws nothing.
        const long edge = row(-most[Level] / LevelRange);
        const long bottom = row(1.0);
        const QColor area = QColor::fromRgba(m_seriesColours[Level]);
        QColor line = area;
        line.setAlpha(255);
        fill(edge, bottom, area);
        fill(edge, edge + long(std::max(1.0, dpr)), line);
    }
    // Each stage's reduction: a line from the top, joined to the column before.
    for (int stage = 0; stage < Stages; ++stage) {
        // Widening the range to the previous block's value draws the vertical join: previous 3 dB
        // and this column 4..6 dB give a line from 3/24 to 6/24 of the plot height.
        const float from = previous ? previous->reduction[stage] : least[stage];
        const double high = std::max<double>(most[stage], from);
        const double low = std::min<double>(least[stage], from);
        // Compared against the top of the range, so a stage whose range never reaches 0.125 dB
        // draws nothing in this column.
        if (high < NoReduction) {
            continue;
        }
        const long upper = row(low / ReductionRange);
        const long lower = row(high / ReductionRange) + long(std::max(1.0, dpr));
        fill(upper, lower, QColor::fromRgba(m_seriesColours[stage]));
    }
}
