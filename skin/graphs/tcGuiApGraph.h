#pragma once

#include "tcGuiGraph.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class tcGraphAxis;
class tcGuiGraphDragger;
class tcSpectrumDragger;

// The response graph: a logarithmic frequency axis from 20 Hz to 20 kHz under the equaliser
// response, an audio spectrum or gain reduction. In equaliser mode an external dragger (the
// equaliser's) draws into the plot and takes the mouse; otherwise the graph's own spectrum
// dragger does, and a press in the left or right gutter always goes to the spectrum dragger.
class tcGuiApGraph : public tcGuiGraph
{
public:
    enum : int { Audio = BaseColourCount };
    // Mode flags.
    enum ModeFlag : int {
        ModeEqualiser = 1,
        ModeAudio = 2,
        ModeGainReduction = 4,
        ModeNoChannelText = 8, // no channel text before "Gain Reduction"
    };
    static constexpr int TraceLength = 500;
    static constexpr int RangeCount = 8;
    static constexpr int FrequencyMarkCount = 28;

    tcGuiApGraph(tcBench *bench, const tcString &name);
    ~tcGuiApGraph() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

    void postLoad() override;
    bool pressLeft(int x, int y) override;
    void release(int x, int y) override;
    bool pressRight(int x, int y) override;
    void releaseRight(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void hover(int x, int y, int modifiers) override;
    void wheel(int steps, int modifiers) override;
    void doubleClick(int x, int y) override;
    bool takesLeft() const override;
    bool takesRight() const override;
    bool takesWheel() const override;
    bool takesDoubleClick() const override;
    bool tracksHover() const override;

    void paintUnderGrid(QPainter &painter) override;
    void paintOverGrid(QPainter &painter) override;
    void paintUnclipped(QPainter &painter) override;
    void paintOverlay(QPainter &painter) override;

    // Text added to the title in equaliser mode.
    void setCustomTitle(const QString &text, bool repaint);
    // Only "first channel" (0) or "other" matters; a negative index keeps the stored one.
    void setChannel(int index, bool stereoNames);
    void setMode(int flags);
    int mode() const { return m_mode; }
    // Spectrum range 0 .. 7; other numbers are clamped.
    void setRange(int n);
    int range() const { return m_range; }
    // The equaliser and gain-reduction level axes; the graph does not own them.
    void setScales(const tcGraphAxis *equaliser, const tcGraphAxis *gainReduction, bool repaint);
    // The external dragger used in equaliser mode; the graph does not own it.
    void setDragger(tcGuiGraphDragger *dragger, bool repaint);
    tcGuiGraphDragger *dragger() const;
    tcSpectrumDragger *spectrumDragger() const { return m_spectrumDragger.get(); }

    // The moving trace: 500 bytes, drawn in audio spectrum mode.
    void clearTrace();
    void setTrace(const uint8_t *bytes, int count);
    const std::array<uint8_t, TraceLength> &trace() const { return m_trace; }

    const tcGraphAxis *frequencyAxis() const { return m_frequencyAxis.get(); }
    // Vertical pixel (relative to the object) of a trace byte in a range.
    int rangeEntry(int range, int byte) const;
    bool pressOutside() const { return m_pressOutside; }

private:
    void buildAxes();
    void selectAxes();
    void buildTitle();
    void buildRangeTables();
    // The dragger the mouse and the hooks go to: the external one in equaliser mode, else the
    // spectrum dragger.
    tcGuiGraphDragger *chosenDragger() const;
    void drawTrace(QPainter &painter);

    QRgb m_audio = 0xFFFFFFFF;
    int m_mode = 0;
    int m_channel = 0;
    bool m_stereoNames = false;
    std::optional<QString> m_customTitle;
    std::array<uint8_t, TraceLength> m_trace{};
    int m_range = 0;
    std::array<std::array<int, 256>, RangeCount> m_rangeTables{};
    const tcGraphAxis *m_equaliserAxis = nullptr;
    const tcGraphAxis *m_gainReductionAxis = nullptr;
    std::unique_ptr<tcGraphAxis> m_defaultLeftAxis;
    std::array<std::unique_ptr<tcGraphAxis>, RangeCount> m_spectrumAxes;
    std::unique_ptr<tcGraphAxis> m_defaultRightAxis;
    std::unique_ptr<tcGraphAxis> m_frequencyAxis;
    std::unique_ptr<tcSpectrumDragger> m_spectrumDragger;
    QPointer<tcGuiGraphDragger> m_externalDragger;
    bool m_pressOutside = false;
};
