#pragma once

#include "tcControlGroup.h"

#include <memory>

class tcGraphAxis;
class tcGuiApGraph;
class tcPEQDragger;
class tcPanelAccess;

// The front panel: the main control group with the whole control catalogue, the viewed channel,
// the A/B quick saves, the phantom power question, the exclusive compressor modes, the input
// gain display, the status displays, the equaliser graph with its point dragger and the meters.
class tcControlGroupMain : public tcControlGroup
{
    Q_OBJECT

public:
    static constexpr int ChannelCount = 4;
    static constexpr int LimiterBit = 8;
    static constexpr int DefaultPlotHeight = 250;
    // The input gain display shows the parameter plus this offset (0.0 dB to 80.0 dB).
    static constexpr int InputGainOffset = 10;
    // The input gain display's text for a shown value ("56.0 dB").
    static QString input_gain_text(double shown);

    tcControlGroupMain(tcAPBench &bench, const tcPanelContext &context);
    ~tcControlGroupMain() override;

    void refresh_all() override;
    void setting_changed(int id, int channel) override;
    void global_changed(int id) override;
    void activate(bool on) override;
    void reset_meters() override;
    void show_meters(const uint8_t *block) override;

    void value_control_changed(int number, int position) override;
    void switch_changed(int number, bool state) override;
    void refresh_switches() override;
    void button_clicked(int number) override;
    void knob_moved(int number, int position) override;
    void check_toggled(int number, bool state) override;
    void radio_selected(int group, int item) override;
    void display_edited(int number, const tcString &text) override;
    void display_clicked(int number) override;

    // Title, level axis and dragger onto the graph; with none, the graph (if any) loses them.
    void attach_graph(tcGuiApGraph *graph);
    void update_view();
    // Pushes the viewed channel's filter and equaliser values into the dragger and repaints.
    void refresh_graph();
    void refresh_quick_save_buttons();
    void refresh_input_gain_display();
    void refresh_view_item();
    // Views a channel (0 to 3) as a click on its channel button does.
    void view_channel(int channel);

    // Whether the output limiter of a channel was acting in the last meter block. Run-time state
    // only: the stored switch 0x0181 "Limiter" says whether the limiter is in, not whether it acts.
    bool limiter_acting(int channel) const;

    tcGuiApGraph *graph() const { return m_graph; }
    tcPEQDragger *dragger() const { return m_dragger.get(); }
    const tcGraphAxis *level_axis() const { return m_levelAxis.get(); }

    static constexpr const char *GraphTitle = "Frequency Response";

signals:
    void sig_about();
    void sig_minimize();
    void sig_exit_app();
    void sig_pset_save();
    void sig_pset_take();
    void sig_pset_dlg();
    void sig_device_dlg();
    void sig_online();
    // Another channel is viewed now; its preset name and state belong on the panel at once.
    void sig_channel_viewed(int channel);

private:
    void select_quick_save(int slot);
    void copy_quick_save();
    void report_quick_save_failure();
    void show_limiter_lamp();
    // Meters and the graph's trace show silence; the limiter states are kept.
    void clear_meter_levels();
    bool ask_phantom_power(bool on);

    tcGuiApGraph *m_graph = nullptr;
    std::unique_ptr<tcGraphAxis> m_levelAxis;
    std::unique_ptr<tcPEQDragger> m_dragger;
    std::unique_ptr<tcPanelAccess> m_access;
    bool m_limiterActing[ChannelCount] = {};
};

// The bench's factory for the main group.
std::unique_ptr<tcControlGroupMain> tcMakeMainGroup(tcAPBench &bench, const tcPanelContext &context);
