#pragma once

#include "tcGuiObject.h"

#include <vector>

// One or more bar meters over an optional background, each bar with an overload lamp.
class tcGuiMeter : public tcGuiObject
{
public:
    tcGuiMeter(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;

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
};
