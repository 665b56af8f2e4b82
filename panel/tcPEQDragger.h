#pragma once

#include "tcEqResponse.h"
#include "tcGuiGraphDragger.h"

#include <QRect>
#include <QRgb>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class SETTINGS;
class tcControlGroup;
class tcGraphAxis;
class tcGuiApGraph;

// What the dragger changes for each band value: a knob of the control group (changed as if
// turned) and the setting behind it. A value whose knob and setting are both non-zero goes
// through the knob; otherwise the setting is written directly. 0 means none.
struct tcPEQBinding
{
    int peqFrequencyKnob[2];
    int peqBandwidthKnob[2];
    int peqLiftKnob[2];
    uint16_t peqFrequency[2];
    uint16_t peqBandwidth[2];
    uint16_t peqLift[2];
    int shelfFrequencyKnob[2];
    int shelfLiftKnob[2];
    uint16_t shelfFrequency[2];
    uint16_t shelfLift[2];
    int filterKnob[2]; // high-pass, low-pass
    uint16_t filterFrequency[2];
};

// The equaliser graph's dragger: computes the six band curves and their sum from the band
// values, draws them with the band handles into the graph, and turns presses and drags on the
// handles into frequency, lift and bandwidth changes of the viewed channel.
class tcPEQDragger : public tcGuiGraphDragger
{
    Q_OBJECT

public:
    enum DragMode : int { DragNone = 0, DragPoint = 1, DragBandwidth = 2, DragHighpass = 3,
                          DragLowpass = 4 };

    tcPEQDragger(tcGuiApGraph *graph, tcControlGroup *group, const tcGraphAxis *levelAxis,
                 const tcPEQBinding &binding);
    ~tcPEQDragger() override;

    // The level axis of the equaliser graph: -15 to +15 dB over the given length.
    static std::unique_ptr<tcGraphAxis> makeLevelAxis(int length);

    // Value setters: nothing when unchanged; otherwise store, curves dirty, handles moved.
    void setPeqFrequency(int band, float hz);
    void setPeqBandwidth(int band, float octaves);
    void setPeqLift(int band, float db);
    void setShelfFrequency(int shelf, float hz);
    void setShelfLift(int shelf, float db);
    void setHighpassIn(bool on);
    void setLowpassIn(bool on);
    void setHighpassFrequency(float hz);
    void setLowpassFrequency(float hz);
    // Sets curves dirty even when unchanged.
    void setEqualiserIn(bool on);

    // Puts the band last in the stacking order (drawn last, the one that drags) and checks its
    // menu entry.
    void selectBand(int band);
    int selectedBand() const { return m_order[tcEqBand::Count - 1]; }
    const std::array<int, tcEqBand::Count> &stackingOrder() const { return m_order; }

    // Marks the graph's image dirty and repaints it.
    void redrawGraph();

    // tcGuiGraphDragger
    void setPlotSize(int width, int height) override;
    void paintUnderGrid(QPainter &painter) override;
    void paintOverGrid(QPainter &painter) override;
    void paintUnclipped(QPainter &painter) override;
    int pressLeft(int x, int y) override;
    int release(int x, int y) override;
    int pressRight(int x, int y) override;
    int drag(int dx, int dy) override;

    const tcEqBands &bands() const { return m_bands; }
    int dragMode() const { return m_dragMode; }
    // The curves in dB over the plot columns, computed when dirty.
    const tcEqCurvesDb &curvesDb();
    QRect bandHandle(int band) const { return m_bandHandles[size_t(band)]; }
    QRect selectedHandle() const { return m_selectedHandle; }
    QRect bandwidthHandle() const { return m_bandwidthHandle; }
    QRect highpassHandle() const { return m_highpassHandle; }
    QRect lowpassHandle() const { return m_lowpassHandle; }
    QRgb bandColour(int band) const { return m_colours[size_t(band)]; }
    QMenu *bandMenu() const { return m_menu.get(); }

    static const char *const BandMenuTexts[tcEqBand::Count];

public slots:
    void slot_select_eq1();
    void slot_select_eq2();
    void slot_select_eq3();
    void slot_select_eq4();
    void slot_select_hpf();
    void slot_select_lpf();

private:
    bool equaliserMode() const;
    void computeCurves();
    QPoint handleCentre(int band) const;
    void updateBandHandles();
    void updateBandHandle(int band);
    void updateFilterHandles();
    // Changes one value through its knob or directly; true when it went through the knob.
    bool changeValue(int knob, uint16_t id, float value);
    bool changeBandwidth(int band, int delta);
    SETTINGS *settings() const;

    tcGuiApGraph *m_graph;
    tcControlGroup *m_group;
    const tcGraphAxis *m_levelAxis;
    tcPEQBinding m_binding;
    tcEqBands m_bands;
    bool m_curvesDirty = true;
    int m_dragMode = DragNone;
    QPoint m_pointer;
    std::array<int, tcEqBand::Count> m_order{0, 1, 2, 3, 4, 5};
    std::array<QRect, 4> m_bandHandles;
    QRect m_selectedHandle;
    QRect m_bandwidthHandle;
    QRect m_highpassHandle;
    QRect m_lowpassHandle;
    std::vector<double> m_grid;
    tcEqCurvesDb m_db;
    // The curves in plot pixels, unrounded: drawn antialiased between pixels.
    std::array<std::vector<double>, tcEqBand::Count> m_curveLines;
    std::vector<double> m_sumLine;
    std::array<QRgb, tcEqBand::Count + 1> m_colours;
    std::unique_ptr<QMenu> m_menu;
    std::array<QAction *, tcEqBand::Count> m_actions{};
};
