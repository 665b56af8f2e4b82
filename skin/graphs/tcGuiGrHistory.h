#pragma once

#include "tcGuiGraph.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QMenu;
class tcGraphAxis;

// The gain-reduction history: a strip that scrolls the last seconds of each dynamics stage's
// gain reduction (lines hanging from the top) and of the output level (an area rising from the
// bottom), one step per meter block, newest at the right. The span is 10 s to 5 min; the wheel,
// the arrow keys and the right-click menu change it. It keeps one channel's history, or, when
// the skin asks for it ("perchannel"), the history of every channel, so that the channel shown
// can change without losing any.
//
// Scrolling moves the pixels already on the screen (the host widget's scroll) and paints only
// the columns that come in; a full repaint draws every column from the kept blocks, so both
// give the same picture. Columns are pixels of the host widget: at any scale a block is a whole
// number of columns wide, or a column holds the most of several blocks.
class tcGuiGrHistory : public tcGuiGraph
{
public:
    enum Series : int { Expander, Deesser, Compressor, Level, SeriesCount };
    // Colour indexes of the series, after the graph's own.
    enum : int {
        ExpanderColour = BaseColourCount,
        DeesserColour,
        CompressorColour,
        LevelColour,
        SeriesColourEnd
    };
    static constexpr int Stages = 3;
    static constexpr int MaxChannels = 4;
    static constexpr int BlocksPerSecond = 10; // the processor's meter stream
    static constexpr int MinSeconds = 10;
    static constexpr int MaxSeconds = 300;
    static constexpr int DefaultSeconds = 30;
    static constexpr int Capacity = MaxSeconds * BlocksPerSecond;
    // The spans the wheel, the keys and the menu step through.
    static constexpr std::array<int, 6> Spans = {10, 20, 30, 60, 120, 300};
    // Scales: output level from 0 dBFS down, reduction from none down.
    static constexpr double LevelRange = 60.0;
    static constexpr double ReductionRange = 24.0;
    // Reductions below this are no reduction: a stage that does nothing draws no line.
    static constexpr double NoReduction = 0.125;
    // A right gutter this wide holds the legend, one series a row; a narrower one leaves it in
    // the title's row.
    static constexpr int LegendGutter = 72;

    // One meter block of one channel: the three stages' reductions in dB (0 or more) and the
    // output level in dBFS.
    struct Sample
    {
        float reduction[Stages] = {0.0f, 0.0f, 0.0f};
        float level = -120.0f;
    };

    tcGuiGrHistory(tcBench *bench, const tcString &name);
    ~tcGuiGrHistory() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

    void postLoad() override;
    void paintBackdrop(QPainter &painter) override;
    void paintOverlay(QPainter &painter) override;

    bool takesWheel() const override;
    void wheel(int steps, int modifiers) override;
    bool takesRight() const override;
    bool pressRight(int x, int y) override;
    bool takesFocus() const override;
    QAccessible::Role accessRole() const override;
    // The span in seconds as the value of the object, so that the keys, Home and End and a
    // screen reader change it.
    bool ownValue(int &value, int &minimum, int &maximum) const override;
    void moveTo(int position) override;

    // What the skin asks for: the span at start and whether every channel keeps its history.
    void setDefaultSeconds(int seconds);
    int defaultSeconds() const { return m_defaultSeconds; }
    void setPerChannel(bool on) { m_perChannel = on; }
    bool perChannel() const { return m_perChannel; }

    // The span shown, clamped to 10 s .. 5 min; the whole strip is drawn again.
    void setSeconds(int seconds);
    int seconds() const { return m_seconds; }
    int spanBlocks() const { return m_seconds * BlocksPerSecond; }
    // Told (owner, control id, seconds) when the user changes the span.
    void setSpanChanged(tcValueFn fn) { m_spanChanged = fn; }

    // The channel shown. Without per-channel history another channel starts an empty strip.
    void setShownChannel(int channel);
    int shownChannel() const { return m_shown; }
    // One meter block: one sample per channel (count of them, from channel 0; a channel beyond
    // them reads as silence). Without per-channel history only the shown channel's is kept.
    void addBlock(const Sample *samples, int count);
    // Forgets every channel's history.
    void clear();

    // Blocks kept for a channel, and those the span shows.
    int heldBlocks(int channel) const;
    int shownBlocks() const;
    // A kept sample of the shown channel by age: 0 is the newest.
    const Sample *sampleAt(int age) const;

    // Columns of the plot in host-widget pixels, and where they lie in the widget.
    int columnCount() const;
    QRect plotWidgetRect() const;
    // How often the strip moved its pixels and how many columns it asked to be painted since
    // the last clear (tests and benchmarks).
    int scrollCount() const { return m_scrolls; }
    int paintedColumns() const { return m_paintedColumns; }

    static const char *SpanText(int seconds);

private:
    struct Ring
    {
        std::vector<Sample> samples;
        int held = 0;
    };

    void buildAxes();
    void buildTitle();
    // Blocks are counted from the last clear; column c holds blocks [first, last].
    long long columnOf(long long block) const;
    bool blocksOf(long long column, long long &first, long long &last) const;
    const Sample *sample(int channel, long long block) const;
    void invalidateColumns(long long firstColumn, long long lastColumn);
    void invalidatePlot();
    void stepSpan(int steps);
    void chooseSpan(int seconds);
    void paintColumn(QPainter &painter, long long column, int x, double dpr);

    QRgb m_seriesColours[SeriesCount] = {0xFF6FA8FF, 0xFFF08CB4, 0xFF3CC8DC, 0x663D4A55};
    int m_defaultSeconds = DefaultSeconds;
    int m_seconds = DefaultSeconds;
    bool m_perChannel = false;
    int m_shown = 0;
    std::array<Ring, MaxChannels> m_rings;
    long long m_blocks = 0; // blocks added since the last clear
    bool m_paintPending = false;
    int m_paintedWidth = -1; // columns of the last paint
    int m_scrolls = 0;
    int m_paintedColumns = 0;
    tcValueFn m_spanChanged = nullptr;
    std::unique_ptr<tcGraphAxis> m_levelAxis;
    std::unique_ptr<tcGraphAxis> m_reductionAxis;
    std::unique_ptr<tcGraphAxis> m_timeAxis;
    std::unique_ptr<QMenu> m_menu;
};
