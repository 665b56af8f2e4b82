/*
 * Draws a level meter of bars, each lit from a byte level through the scale law of the meter's
 * style, with a peak marker, an overload lamp and printed scale texts. postLoad must run first: it
 * takes bar and lamp sizes from their images, sizes the meter, places the scale marks and builds
 * the per-law tables that turn a byte into a boundary along a bar. set_levels then stores new
 * values and invalidates only the areas that moved, and paint draws just the bars when its clip
 * lies within them.
 */
#include "tcGuiMeter.h"

#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcSkinTables.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// Channel capacity given to each meter when it is built; a later change affects only meters
// created after it.
std::atomic<int> g_maxChans{2};

// One meter style: its keyword, scale law, bar-image frames and the text at each of the ScaleMarks
// marks, an empty text leaving that mark unlabelled.
struct StyleInfo
{
    const char *keyword;
    int law;
    tcGuiMeter::Frames frames;
    const char *texts[tcGuiMeter::ScaleMarks];
};

// The styles in code order: keyword, law, frames (unlit, lit, peak) and the scale texts from the
// top (or right) end.
constexpr StyleInfo styles[tcGuiMeter::StyleCount] = {
    {"VU30", tcGuiMeter::Law30, {1, 0, 0},
     {"+20", "+17", "+14", "+11", "+8", "+5", "+2", "-1", "-4", "-7", "-10"}},
    {"VU40", tcGuiMeter::Law40, {1, 0, 0},
     {"+20", "+16", "+12", "+8", "+4", "0", "-4", "-8", "-12", "-16", "-20"}},
    {"VU60", tcGuiMeter::Law60, {3, 2, 2},
     {"+20", "+14", "+8", "+2", "-4", "-10", "-16", "-22", "-28", "-34", "-40"}},
    {"VUFS30", tcGuiMeter::Law30, {1, 0, 0},
     {"0", "-3", "-6", "-9", "-12", "-15", "-18", "-21", "-24", "-27", "-30"}},
    {"VUFS40", tcGuiMeter::Law40, {1, 0, 0},
     {"0", "-4", "-8", "-12", "-16", "-20", "-24", "-28", "-32", "-36", "-40"}},
    {"VUFS60", tcGuiMeter::Law60, {3, 2, 2},
     {"0", "-6", "-12", "-18", "-24", "-30", "-36", "-42", "-48", "-54", "-60"}},
    {"GR15", tcGuiMeter::LawGr15, {5, 4, 4},
     {"0", "", "-3", "", "-6", "", "-9", "", "-12", "", "-15"}},
    {"GR20", tcGuiMeter::LawGr20, {5, 4, 4},
     {"0", "-2", "-4", "-6", "-8", "-10", "-12", "-14", "-16", "-18", "-20"}},
    {"GR30", tcGuiMeter::LawGr30, {5, 4, 4},
     {"0", "-3", "-6", "-9", "-12", "-15", "-18", "-21", "-24", "-27", "-30"}},
    {"MOD150", tcGuiMeter::LawMod150, {1, 0, 0},
     {"150", "135", "120", "105", "90", "75", "60", "45", "30", "15", "0"}},
    {"VU30D4", tcGuiMeter::Law30, {1, 0, 0}, {"6", "", "4.5", "", "3", "", "1.5", "", "0", "", ""}},
};

// Ranges of the decibel laws (the modulation law has none).
constexpr double lawRanges[tcGuiMeter::LawCount] = {30, 40, 60, 15, 20, 30, 0};

// Any style outside the table falls back to the first entry, so the lookups stay inside it.
const StyleInfo &styleInfo(int style)
{
    return styles[style >= 0 && style < tcGuiMeter::StyleCount ? style : 0];
}
} // namespace

// The capacity is read once here and fixes the length of every per-bar vector; the meter starts
// with one channel (none at capacity 0), its bars and lamps 10 pixels apart.
tcGuiMeter::tcGuiMeter(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Meter), m_capacity(g_maxChans.load()),
      m_channels(std::min(1, m_capacity))
{
    m_width = 15;
    m_height = 250;
    for (int i = 0; i < m_capacity; ++i) {
        m_barX.push_back(10 * i);
        m_barY.push_back(0);
        m_lampX.push_back(10 * i);
        m_lampY.push_back(0);
    }
    m_active.assign(size_t(m_capacity), true);
    m_levels.assign(size_t(m_capacity), 0);
    m_peaks.assign(size_t(m_capacity), 0);
    m_overloads.assign(size_t(m_capacity), false);
}

tcGuiMeter::~tcGuiMeter() = default;

std::unique_ptr<tcGuiObject> tcGuiMeter::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

// Copies only from another meter of the same kind; the channel count is cut to this meter's
// capacity and positions are copied only for the bars both meters have.
void tcGuiMeter::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiMeter &>(from);
    m_style = other.m_style;
    m_clip = other.m_clip;
    m_vertical = other.m_vertical;
    m_ticks = other.m_ticks;
    m_channels = std::min(other.m_channels, m_capacity);
    const int bars = std::min(m_capacity, other.m_capacity);
    for (int i = 0; i < bars; ++i) {
        m_barX[size_t(i)] = other.m_barX[size_t(i)];
        m_barY[size_t(i)] = other.m_barY[size_t(i)];
        m_lampX[size_t(i)] = other.m_lampX[size_t(i)];
        m_lampY[size_t(i)] = other.m_lampY[size_t(i)];
    }
    m_textEnabled = other.m_textEnabled;
    m_textX = other.m_textX;
    m_textY = other.m_textY;
    m_textColour = other.m_textColour;
    m_backgroundImage = other.m_backgroundImage;
    m_barImage = other.m_barImage;
    m_overloadImage = other.m_overloadImage;
    m_grPeak = other.m_grPeak;
}

void tcGuiMeter::set_max_chans(int n)
{
    g_maxChans.store(std::max(0, n));
}

int tcGuiMeter::maxChans()
{
    return g_maxChans.load();
}

int tcGuiMeter::styleOf(const char *keyword)
{
    for (int i = 0; i < StyleCount; ++i) {
        if (std::strcmp(keyword, styles[i].keyword) == 0) {
            return i;
        }
    }
    return -1;
}

// A count above the capacity is cut to the capacity and reported with -1; a negative count becomes
// 0 channels.
int tcGuiMeter::setChannels(int n)
{
    if (n > m_capacity) {
        m_channels = m_capacity;
        return -1;
    }
    m_channels = std::max(0, n);
    return 0;
}

void tcGuiMeter::setBarPosition(int bar, int x, int y)
{
    if (bar >= 0 && bar < m_capacity) {
        m_barX[size_t(bar)] = x;
        m_barY[size_t(bar)] = y;
    }
}

void tcGuiMeter::setLampPosition(int bar, int x, int y)
{
    if (bar >= 0 && bar < m_capacity) {
        m_lampX[size_t(bar)] = x;
        m_lampY[size_t(bar)] = y;
    }
}

void tcGuiMeter::setActive(int bar, bool on)
{
    if (bar >= 0 && bar < m_capacity) {
        m_active[size_t(bar)] = on;
    }
}

int tcGuiMeter::lawOf(int style)
{
    return styleInfo(style).law;
}

tcGuiMeter::Frames tcGuiMeter::framesOf(int style)
{
    return styleInfo(style).frames;
}

const char *tcGuiMeter::scaleText(int style, int mark)
{
    return mark >= 0 && mark < ScaleMarks ? styleInfo(style).texts[mark] : "";
}

bool tcGuiMeter::isGainReduction(int style)
{
    const int law = lawOf(style);
    return law == LawGr15 || law == LawGr20 || law == LawGr30;
}

// The byte is masked into the table's 0..255 range and an unknown law answers 0.
int tcGuiMeter::lawBoundary(int law, int byte) const
{
    if (law < 0 || law >= LawCount) {
        return 0;
    }
    return m_laws[size_t(law)][size_t(byte & 0xFF)];
}

bool tcGuiMeter::pressLeft(int, int)
{
    return false;
}

void tcGuiMeter::release(int, int) {}

bool tcGuiMeter::takesLeft() const
{
    return false;
}

// In skin coordinates; the bar index is not checked and must be below the capacity.
QRect tcGuiMeter::barRect(int bar) const
{
    return QRect(m_x + m_barX[size_t(bar)], m_y + m_barY[size_t(bar)], m_barWidth, m_barLength);
}

QRect tcGuiMeter::lampRect(int bar) const
{
    return QRect(m_x + m_lampX[size_t(bar)], m_y + m_lampY[size_t(bar)], m_lampWidth,
                 m_lampHeight);
}

// For every law and byte, the offset from the bar's top (vertical) or left where lit and unlit
// parts meet. A decibel law reads each byte step below 255 as a quarter unit: with range 40 and
// growth length 250 (span 249), byte 215 is 10 below, d = int(0.5 + 10/40 × 249) = 62, giving 62
// vertically and 188 horizontally; byte 255 gives 0 or the full length. Must be rebuilt whenever
// orientation or growth length change.
void tcGuiMeter::buildLawTables()
{
    const int length = growthLength();
    const double span = length - 1;
    for (int law = 0; law < LawCount; ++law) {
        auto &table = m_laws[size_t(law)];
        for (int b = 0; b < 256; ++b) {
            int boundary;
            // Byte 127 is 100 percent of a 150 percent scale: with length 250, d = int(0.5 +
            // 100/150 × 249) = 166, boundary 84 vertically and 166 horizontally, clamped to the
            // bar.
            if (law == LawMod150) {
                const double percent = b * 100.0 / 127.0;
                const int d = int(0.5 + percent / 150.0 * span);
                boundary = m_vertical ? std::max(0, length - d) : std::min(d, length - 1);
            } else {
                // Bytes far below 255 can give d past the span, so these boundaries may fall
                // outside 0..length; levelBoundary and peakStrip clamp them.
                const double below = (255 - b) * 0.25;
                const int d = int(0.5 + below / lawRanges[law] * span);
                boundary = m_vertical ? d : length - d;
            }
            table[size_t(b)] = boundary;
        }
    }
}

// Centre of a scale text: the skin's text position plus the mark's offset along the bar, down when
// vertical and to the right otherwise.
QPoint tcGuiMeter::scaleTextCentre(int mark) const
{
    const int offset = m_scaleOffsets[size_t(mark)];
    return m_vertical ? QPoint(m_x + m_textX, m_y + m_textY + offset)
                      : QPoint(m_x + m_textX + offset, m_y + m_textY);
}

QRect tcGuiMeter::scaleTextRect(const QFontMetrics &metrics, int mark) const
{
    QRect box = metrics.boundingRect(QString::fromLatin1(scaleText(m_style, mark)));
    box.moveCenter(scaleTextCentre(mark));
    return box;
}

void tcGuiMeter::postLoad()
{
    tcGuiObject::postLoad();
    if (m_barImage) {
        // The image is expected to hold FrameCount sections; a wrong count is only warned about,
        // and a missing frame later draws the missing mark instead.
        if (m_barImage->frameCount() != FrameCount && m_bench) {
            m_bench->message("WARNING: Meter bar image does not have 6 sections.");
        }
        m_barImage->postLoad();
        if (!m_barImage->isNull()) {
            m_barWidth = m_barImage->frameWidth();
            m_barLength = m_barImage->frameHeight();
        }
    }
    const int length = growthLength();
    // Mark 0 sits at the top (vertical) or right end, as the texts run: with length 250, mark 5
    // lies at int(0.5 + 249 × 5 / 10) = 125 either way, mark 0 at 0 vertically and 250
    // horizontally.
    for (int i = 0; i < ScaleMarks; ++i) {
        const int along = int(0.5 + (length - 1) * i / 10.0);
        m_scaleOffsets[size_t(i)] = m_vertical ? along : length - along;
    }
    if (m_overloadImage) {
        if (m_overloadImage->frameCount() != FrameCount && m_bench) {
            m_bench->message("WARNING: Meter ovr image does not have 6 sections.");
        }
        m_overloadImage->postLoad();
        if (!m_overloadImage->isNull()) {
            m_lampWidth = m_overloadImage->frameWidth();
            m_lampHeight = m_overloadImage->frameHeight();
        }
    }
    // The background image sets the meter's size; without one it reaches one pixel past the last
    // channel's bar.
    if (m_backgroundImage) {
        m_backgroundImage->postLoad();
        m_width = m_backgroundImage->width();
        m_height = m_backgroundImage->height();
    } else if (m_channels > 0) {
        const size_t last = size_t(m_channels - 1);
        m_width = m_barX[last] + m_barWidth + 1;
        m_height = m_barY[last] + m_barLength + 1;
    }
    // The tables depend on the orientation and growthLength, so they are rebuilt at each
    // post-load.
    buildLawTables();
    computeObjectRect();
    // The scale texts stand beside the bars; the meter's area covers them so that a repaint of
    // the meter repaints its scale.
    const QFontMetrics metrics(m_font ? m_font->font : QFont());
    m_scaleRect = QRect();
    for (int i = 0; i < ScaleMarks; ++i) {
        if (*scaleText(m_style, i) != '\0') {
            m_scaleRect |= scaleTextRect(metrics, i);
        }
    }
    if (!m_scaleRect.isEmpty()) {
        // A pixel around it for the glyphs' edges that reach past their boxes.
        m_scaleRect.adjust(-1, -1, 1, 1);
        m_objectRect |= m_scaleRect;
    }
    measureCaption(m_alignment);
}

QRect tcGuiMeter::barsRect() const
{
    QRect area;
    for (int i = 0; i < m_channels; ++i) {
        area |= barRect(i);
        if (m_clip) {
            area |= lampRect(i);
        }
    }
    return area;
}

// The meter's own value is the first channel's level on a 0..255 scale; with no channels it has
// none.
bool tcGuiMeter::ownValue(int &value, int &minimum, int &maximum) const
{
    if (m_channels <= 0) {
        return false;
    }
    value = m_levels[0];
    minimum = 0;
    maximum = 255;
    return true;
}

// Each array must hold at least the current channel count of entries; any nonzero overload byte
// counts as on. Returns -1 only when an array is null.
int tcGuiMeter::set_levels(const uint8_t *levels, const uint8_t *peaks, const uint8_t *overloads)
{
    if (!levels || !peaks || !overloads) {
        return -1;
    }
    bool changed = false;
    // Stops at the first channel that differs; a call with the same values as before does nothing.
    for (int i = 0; i < m_channels && !changed; ++i) {
        const size_t n = size_t(i);
        changed = levels[n] != m_levels[n] || peaks[n] != m_peaks[n] ||
                  (overloads[n] != 0) != m_overloads[n];
    }
    // When nothing changed, the meter is hidden or has no host, the call returns before storing
    // the new values.
    if (!changed || !m_visible || !m_host) {
        return 0;
    }
    // Only what moved is repainted: a bar between its old and its new boundary, the old and the
    // new place of its peak marker, a lamp that goes on or off. At ten blocks a second most bars
    // move by a few rows, and the rest of the meter (and the panel under it) stays as it is.
    QVarLengthArray<QRect, 16> moved;
    const auto add = [&moved](const QRect &area) {
        if (!area.isEmpty()) {
            moved.append(area);
        }
    };
    for (int i = 0; i < m_channels; ++i) {
        const size_t n = size_t(i);
        if (levels[n] != m_levels[n]) {
            const int from = levelBoundary(m_levels[n]);
            const int to = levelBoundary(levels[n]);
            add(barSpan(i, std::min(from, to), std::max(from, to)));
        }
        if (peaks[n] != m_peaks[n]) {
            add(peakStrip(i, m_peaks[n]));
            add(peakStrip(i, peaks[n]));
        }
        if ((overloads[n] != 0) != m_overloads[n] && m_clip && m_overloadImage) {
            add(lampRect(i));
        }
        m_levels[n] = levels[n];
        m_peaks[n] = peaks[n];
        m_overloads[n] = overloads[n] != 0;
    }
    if (!m_bench) {
        return 0;
    }
    this->changed(tcObjectChange::Value);
    // On a scaled bench the whole meter is repainted rather than the moved areas.
    if (m_bench->isScaled()) {
        repaint();
        return 0;
    }
    // The union of moved areas tells paint how far a partial repaint may reach; each area is
    // invalidated separately rather than their union.
    m_partialRect = QRect();
    for (const QRect &area : moved) {
        m_partialRect |= area;
        m_bench->invalidate(area);
    }
    m_partial = !m_partialRect.isEmpty();
    return 0;
}

int tcGuiMeter::levelBoundary(uint8_t level) const
{
    return std::clamp(lawBoundary(lawOf(m_style), level), 0, growthLength());
}

// from and to are offsets along the growth axis from the bar's start; the result is in skin
// coordinates and empty when to <= from.
QRect tcGuiMeter::barSpan(int bar, int from, int to) const
{
    if (to <= from) {
        return {};
    }
    const QRect whole = barRect(bar);
    return m_vertical ? QRect(whole.x(), whole.y() + from, m_barWidth, to - from)
                      : QRect(whole.x() + from, whole.y(), to - from, m_barLength);
}

// A peak of 255 draws no marker, nor do gain-reduction styles unless m_grPeak is set. The marker
// runs m_peakSize from the peak's boundary, cut to the bar: boundary 240, size 3, length 250
// covers 240..243.
QRect tcGuiMeter::peakStrip(int bar, uint8_t peak) const
{
    if (peak == 255 || (isGainReduction(m_style) && !m_grPeak)) {
        return {};
    }
    const int o = lawBoundary(lawOf(m_style), peak);
    return barSpan(bar, std::max(o, 0), std::min(o + m_peakSize, growthLength()));
}

// part is relative to the bar's origin and copied from the same place within the chosen frame, so
// each frame is a whole bar picture; a missing image or frame draws the missing mark.
void tcGuiMeter::drawPart(QPainter &painter, int frame, const QRect &part,
                          const QPoint &origin) const
{
    if (part.isEmpty()) {
        return;
    }
    const QPoint target = origin + part.topLeft();
    if (!m_barImage || !m_barImage->hasFrame(frame)) {
        tcGuiImage::drawMissingMark(painter, QRect(target, part.size()));
        return;
    }
    const QRect source = m_barImage->frameSource(frame);
    // Through the image, so that a scaled skin draws from its double-size picture.
    m_barImage->drawSource(painter, QRectF(target, part.size()), part.translated(source.topLeft()));
}

void tcGuiMeter::drawBar(QPainter &painter, int bar) const
{
    const size_t n = size_t(bar);
    const Frames frames = framesOf(m_style);
    const bool reduction = isGainReduction(m_style);
    const bool active = m_active[n];
    // Part A is the top (or right) part, part B the rest. A level lights part B, growing from
    // the bottom (or left); a gain reduction lights part A, growing from the top (or right).
    const int frameA = active && reduction ? frames.lit : frames.unlit;
    const int frameB = active && !reduction ? frames.lit : frames.unlit;
    const QPoint origin(m_x + m_barX[n], m_y + m_barY[n]);
    const int length = growthLength();
    // Example, vertical level style: boundary t = 62 of 250 leaves rows 0..61 unlit and lights
    // rows 62..249; a level of 255 gives t = 0 and lights the whole bar.
    const int t = levelBoundary(m_levels[n]);
    if (m_vertical) {
        drawPart(painter, frameA, QRect(0, 0, m_barWidth, t), origin);
        drawPart(painter, frameB, QRect(0, t, m_barWidth, length - t), origin);
    } else {
        drawPart(painter, frameB, QRect(0, 0, t, m_barLength), origin);
        drawPart(painter, frameA, QRect(t, 0, length - t, m_barLength), origin);
    }
    // The strip is in skin coordinates, so it is moved back to the bar's origin for drawPart.
    const QRect strip = peakStrip(bar, m_peaks[n]);
    if (!strip.isEmpty()) {
        drawPart(painter, frames.peak, strip.translated(-origin), origin);
    }
    if (m_clip && m_overloadImage) {
        // Frame 0 is the lit lamp and 1 the unlit one; styles 2 and 5 use the next pair, styles 7
        // and 8 the pair after, other styles the first. An inactive bar shows the unlit lamp.
        int frame = active && m_overloads[n] ? 0 : 1;
        if (m_style == 2 || m_style == 5) {
            frame += 2;
        } else if (m_style == 7 || m_style == 8) {
            frame += 4;
        }
        m_overloadImage->drawFrame(painter, frame, m_x + m_lampX[n], m_y + m_lampY[n]);
    }
}

void tcGuiMeter::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    // A change of values repaints only the bars; should the area being painted reach beyond
    // them (another repaint was merged into it), the meter is drawn whole.
    const bool partial = m_partial && painter.hasClipping() &&
                         m_partialRect.contains(painter.clipBoundingRect().toAlignedRect());
    m_partial = false;
    if (m_backgroundImage) {
        // Only the part of the background's first frame under the moved areas is drawn, taken from
        // the same offset within the frame.
        if (partial) {
            // The gaps between the bars show the meter's own background, not the panel's.
            const QRect placed(m_x, m_y, m_backgroundImage->frameWidth(),
                               m_backgroundImage->frameHeight());
            const QRect under = placed & m_partialRect;
            if (!under.isEmpty() && m_backgroundImage->hasFrame(0)) {
                m_backgroundImage->drawSource(
                    painter, under,
                    under.translated(m_backgroundImage->frameSource(0).topLeft() -
                                     placed.topLeft()));
            }
        } else {
            m_backgroundImage->drawFrame(painter, 0, m_x, m_y);
        }
    }
    for (int i = 0; i < m_channels; ++i) {
        drawBar(painter, i);
    }
    // Shaping the texts costs more than the rest of a small repaint: only when they show in it.
    const bool scaleShows = !painter.hasClipping() ||
                            painter.clipBoundingRect().toAlignedRect().intersects(m_scaleRect);
    if (!partial && scaleShows && m_ticks && m_textEnabled) {
        painter.save();
        painter.setPen(QColor::fromRgba(m_textColour));
        painter.setFont(m_font ? m_font->font : QFont());
        painter.setBackgroundMode(Qt::TransparentMode);
        for (int i = 0; i < ScaleMarks; ++i) {
            const char *text = scaleText(m_style, i);
            if (*text != '\0') {
                const QPoint centre = scaleTextCentre(i);
                // A zero-size rectangle with AlignCenter and TextDontClip centres the text on the
                // mark's point.
                painter.drawText(QRectF(centre.x(), centre.y(), 0, 0),
                                 Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine,
                                 QString::fromLatin1(text));
            }
        }
        painter.restore();
    }
    drawFocusMark(painter);
}
