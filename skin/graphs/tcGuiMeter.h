#pragma once

#include "tcGuiObject.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

class QFontMetrics;

// One or more bar meters over an optional background, each bar with an optional peak marker and
// overload lamp, with an optional printed scale. The owner hands it one level byte, one peak
// byte and one overload flag per bar; the style's law turns each byte into a bar boundary
// through a table computed at post-load.
class tcGuiMeter : public tcGuiObject
{
public:
    static constexpr int StyleCount = 11;
    static constexpr int ScaleMarks = 11;
    static constexpr int FrameCount = 6;
    // The laws, one table each.
    enum Law : int { Law30, Law40, Law60, LawGr15, LawGr20, LawGr30, LawMod150, LawCount };
    // The six frames of the bar image a style draws with.
    struct Frames
    {
        int unlit;
        int lit;
        int peak;
    };

    tcGuiMeter(tcBench *bench, const tcString &name);
    ~tcGuiMeter() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void postLoad() override;
    void release(int x, int y) override;
    bool pressLeft(int x, int y) override;
    bool takesLeft() const override;
    void paint(QPainter &painter) override;
    // The first bar's level byte.
    bool ownValue(int &value, int &minimum, int &maximum) const override;

    // New values, one entry per bar in use in each array (any non-zero overload entry is an
    // overload). Nothing changes and nothing is repainted when the values are the ones shown or
    // the meter is hidden or not yet given its host; -1 for a missing array.
    int set_levels(const uint8_t *levels, const uint8_t *peaks, const uint8_t *overloads);

    // Law and frames of a style, the style's scale texts (top to bottom), and the gain-reduction
    // styles, which light the part from the top (or right) end.
    static int lawOf(int style);
    static Frames framesOf(int style);
    static const char *scaleText(int style, int mark);
    static bool isGainReduction(int style);

    // The bar boundary of a byte under a law, as computed at post-load.
    int lawBoundary(int law, int byte) const;
    // The bar boundary of a byte under the meter's own style.
    int boundary(int byte) const { return lawBoundary(lawOf(m_style), byte); }
    int scaleOffset(int mark) const { return m_scaleOffsets[size_t(mark)]; }
    // Bar size: length along the image's height, width along its width; the length along the
    // direction of growth is the bar length when vertical and the bar width when horizontal.
    int barLength() const { return m_barLength; }
    int barWidth() const { return m_barWidth; }
    int growthLength() const { return m_vertical ? m_barLength : m_barWidth; }
    int lampWidth() const { return m_lampWidth; }
    int lampHeight() const { return m_lampHeight; }
    int peakSize() const { return m_peakSize; }
    QRect barRect(int bar) const;
    QRect lampRect(int bar) const;

    uint8_t level(int bar) const { return m_levels[size_t(bar)]; }
    uint8_t peak(int bar) const { return m_peaks[size_t(bar)]; }
    bool overload(int bar) const { return m_overloads[size_t(bar)]; }
    bool isActive(int bar) const { return m_active[size_t(bar)]; }
    void setActive(int bar, bool on);
    // Gain-reduction styles draw the peak marker only with this flag (no skin attribute sets it).
    bool grPeak() const { return m_grPeak; }
    void setGrPeak(bool on) { m_grPeak = on; }
    // True from a change of values until the next paint, which then redraws only the bars. A
    // change asks for the stretches of the bars that it alters to be repainted, nothing else.
    bool isPartialRepaint() const { return m_partial; }

    // The program-wide bar capacity of meters created from now on (2 at start).
    static void set_max_chans(int n);
    static int maxChans();

    // The style named by a skin keyword ("VU30" ... "VU30D4"); -1 for any other text.
    static int styleOf(const char *keyword);

    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    bool clip() const { return m_clip; }
    void setClip(bool on) { m_clip = on; }
    bool isVertical() const { return m_vertical; }
    void setVertical(bool on) { m_vertical = on; }
    bool ticks() const { return m_ticks; }
    void setTicks(bool on) { m_ticks = on; }

    int capacity() const { return m_capacity; }
    int channels() const { return m_channels; }
    // Counts above the capacity are cut to it (returns -1 then), negative ones to 0.
    int setChannels(int n);

    int barX(int bar) const { return m_barX[size_t(bar)]; }
    int barY(int bar) const { return m_barY[size_t(bar)]; }
    int lampX(int bar) const { return m_lampX[size_t(bar)]; }
    int lampY(int bar) const { return m_lampY[size_t(bar)]; }
    void setBarPosition(int bar, int x, int y);
    void setLampPosition(int bar, int x, int y);

    bool textEnabled() const { return m_textEnabled; }
    int textX() const { return m_textX; }
    int textY() const { return m_textY; }
    void setTextX(int n)
    {
        m_textX = n;
        m_textEnabled = true;
    }
    void setTextY(int n)
    {
        m_textY = n;
        m_textEnabled = true;
    }
    QRgb textColour() const { return m_textColour; }
    void setTextColour(QRgb c) { m_textColour = c; }

    tcGuiImage *backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(tcGuiImage *image) { m_backgroundImage = image; }
    tcGuiImage *barImage() const { return m_barImage; }
    void setBarImage(tcGuiImage *image) { m_barImage = image; }
    tcGuiImage *overloadImage() const { return m_overloadImage; }
    void setOverloadImage(tcGuiImage *image) { m_overloadImage = image; }

private:
    void buildLawTables();
    QRect scaleTextRect(const QFontMetrics &metrics, int mark) const;
    QPoint scaleTextCentre(int mark) const;
    void drawBar(QPainter &painter, int bar) const;
    // A level's boundary within the bar; the stretch [from, to) of a bar along its growth, and
    // the peak marker of a peak byte (empty when none is drawn), in skin coordinates.
    int levelBoundary(uint8_t level) const;
    QRect barSpan(int bar, int from, int to) const;
    QRect peakStrip(int bar, uint8_t peak) const;
    void drawPart(QPainter &painter, int frame, const QRect &part, const QPoint &origin) const;
    QRect barsRect() const;

    int m_style = 0;
    bool m_clip = false;
    bool m_vertical = true;
    bool m_ticks = true;
    int m_capacity;
    int m_channels;
    std::vector<int> m_barX;
    std::vector<int> m_barY;
    std::vector<int> m_lampX;
    std::vector<int> m_lampY;
    bool m_textEnabled = false;
    int m_textX = 0;
    int m_textY = 0;
    QRgb m_textColour = 0xFF000000;
    tcGuiImage *m_backgroundImage = nullptr;
    tcGuiImage *m_barImage = nullptr;
    tcGuiImage *m_overloadImage = nullptr;
    bool m_grPeak = false;
    std::vector<bool> m_active;
    std::vector<uint8_t> m_levels;
    std::vector<uint8_t> m_peaks;
    std::vector<bool> m_overloads;
    int m_barLength = 200;
    int m_barWidth = 8;
    int m_lampHeight = 4;
    int m_lampWidth = 8;
    int m_peakSize = 5;
    std::array<int, ScaleMarks> m_scaleOffsets{};
    std::array<std::array<int, 256>, LawCount> m_laws{};
    bool m_partial = false;
    QRect m_partialRect;
    QRect m_scaleRect; // where the scale texts lie, from post-load
};
