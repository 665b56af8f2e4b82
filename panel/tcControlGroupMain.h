#pragma once

#include "tcControlGroup.h"

#include <memory>

class tcDynamicsDragger;
class tcGraphAxis;
class tcGuiApGraph;
class tcGuiDynGraph;
class tcGuiGrHistory;
class tcPEQDragger;
class tcPanelAccess;

// The front panel: the main control group with the whole control catalogue, the viewed channel,
// the A/B quick saves, the phantom power question, the exclusive compressor modes, the input
// gain display, the status displays, the equaliser graph with its point dragger, the meters, and
// the dynamics graph with its threshold dragger, live operating point and gain-reduction history.
class tcControlGroupMain : public tcControlGroup
{
    Q_OBJECT

public:
    static constexpr int ChannelCount = 4;
    static constexpr int DefaultPlotHeight = 250;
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
    void refresh_pending_marks() override;
    void button_clicked(int number) override;
    void check_toggled(int number, bool state) override;
    void radio_selected(int group, int item) override;
    void display_edited(int number, const tcString &text) override;
    void display_clicked(int number) override;

    // Title, level axis and dragger onto the graph; with none, the graph (if any) loses them.
    void attach_graph(tcGuiApGraph *graph);
    void update_view();
    // Pushes the viewed channel's filter and equaliser values into the dragger and repaints.
    void refresh_graph();
    // Draws the viewed channel's dynamics curve again when its settings changed.
    void refresh_dynamics();
    // The viewed channel's dynamics in words, for a screen reader: each stage that is in, and
    // the live levels.
    QString dynamics_summary() const;
    void refresh_quick_save_buttons();
    void refresh_input_gain_display();
    void refresh_view_item();
    // Views a channel (0 to 3) as a click on its channel button does.
    void view_channel(int channel);

    // Whether the output limiter of a channel was acting in the last meter block. Run-time state
    // only: the stored switch 0x0181 "Limiter" says whether the limiter is in, not whether it acts.
    bool limiter_acting(int channel) const;

    tcGuiApGraph *graph() const { return m_graph; }
    tcGuiDynGraph *dyn_graph() const { return m_dynGraph; }
    tcDynamicsDragger *dyn_dragger() const { return m_dynDragger.get(); }
    tcGuiGrHistory *history() const { return m_history; }
    // Where the span of the gain-reduction history is kept ("OPTIONS").
    static constexpr const char *HistorySpanKey = "GR_HISTORY_SECONDS";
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
    // A quick recall or copy, as one undo step when there are undo steps.
    void select_quick_save(int slot);
    void recall_quick_save(int slot);
    void copy_quick_save();
    void report_quick_save_failure();
    static void warn_quick_save_failure(QWidget *parent, const QString &path);
    void show_limiter_lamp();
    // Meters and the graph's trace show silence; the limiter states are kept.
    void clear_meter_levels();
    // The operating point and the history from a meter block; what they do when the blocks
    // stop; and a change of the channel viewed.
    void show_dynamics(const uint8_t *block);
    void stop_dynamics();
    void view_dynamics(int channel);
    bool ask_phantom_power(bool on);

    tcGuiApGraph *m_graph = nullptr;
    std::unique_ptr<tcGraphAxis> m_levelAxis;
    std::unique_ptr<tcPEQDragger> m_dragger;
    std::unique_ptr<tcPanelAccess> m_access;
    tcGuiDynGraph *m_dynGraph = nullptr;
    std::unique_ptr<tcDynamicsDragger> m_dynDragger;
    tcGuiGrHistory *m_history = nullptr;
    int m_dynamicsChannel = -1;
    bool m_limiterActing[ChannelCount] = {};
};

// The bench's factory for the main group.
std::unique_ptr<tcControlGroupMain> tcMakeMainGroup(tcAPBench &bench,
                                                    const tcPanelContext &context);
