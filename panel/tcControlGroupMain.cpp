/*
 * Runs the main front panel: binds its catalogue objects at construction, then routes button,
 * switch, knob, radio and display events to parameter changes, signals, quick-save actions and
 * redraws. Every event first passes through the base tcControlGroup handler; this class then adds
 * the side effects: the equaliser graph through its tcPEQDragger, the dynamics curve through
 * tcDynamicsDragger, the quick-save buttons and undo steps. Everything shown is read from the
 * viewed channel, so a channel change reruns update_view and the full refresh. Meter blocks from
 * the processor feed the meters, the limiter lamp, the dynamics operating point and the
 * gain-reduction history, and the limiter state of all channels is kept between blocks.
 */
#include "tcControlGroupMain.h"

#include "tcAPBench.h"
#include "tcControlAccess.h"
#include "tcDynamicsCurve.h"
#include "tcDynamicsDragger.h"
#include "tcGlobals.h"
#include "tcGraphAxis.h"
#include "tcGuiApGraph.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcMeterBlock.h"
#include "tcPEQDragger.h"
#include "tcPanelAccess.h"
#include "tcPanelUndo.h"
#include "tcParamCatalogue.h"
#include "tcParamWords.h"
#include "tcQuickSaveStore.h"
#include "tcSettings.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

// ARGB fill of the quick-save button of the slot in use, and of the other one.
constexpr QRgb QuickSaveOnColour = 0xFF60E060;
constexpr QRgb QuickSaveOffColour = 0xFFFFFFFF;

// Bars fed per meter at most; the program gives every meter room for 6.
constexpr int MaxBars = 64;
// Meter bytes: a quarter of a decibel a step below full scale (255), or below no reduction.
double level_of(uint8_t byte)
{
    // One step is a quarter decibel: byte 255 gives 0 dBFS, byte 215 gives -(40)/4 = -10 dBFS,
    // byte 0 gives -63.75.
    return -(255 - byte) / 4.0;
}

// Same scale read as a positive reduction: byte 255 gives 0 dB, byte 235 gives 5 dB.
double reduction_of(uint8_t byte)
{
    return (255 - byte) / 4.0;
}

// The dynamics knobs and displays whose change redraws the dynamics curve.
bool is_dynamics_control(int number)
{
    // Three inclusive ranges of control numbers; a number outside all of them redraws nothing.
    return (number >= tcCtl::ExpDepth && number <= 5006) ||
           (number >= tcCtl::DeesFreq && number <= 6006) ||
           (number >= tcCtl::CompThr && number <= tcCtl::CompRlsDspy);
}

// The dynamics dragger reads these three controls as the expander, de-esser and compressor
// thresholds, paired by position with the curve's threshold fields.
const tcDynamicsBinding FrontPanelDynamicsBinding = {
    {tcCtl::ExpThresh, tcCtl::DeesThr, tcCtl::CompThr},
    {tcDynamicsCurve::ExpanderThreshold, tcDynamicsCurve::DeesserThreshold,
     tcDynamicsCurve::CompressorThreshold},
};

// The filter and equaliser knobs and displays whose change redraws the graph.
bool is_graph_control(int number)
{
    // Both filter knobs and their displays, plus every control numbered from the first parametric
    // frequency knob to the second shelf's level display.
    return number == tcCtl::FilterHpf || number == tcCtl::FilterLpf ||
           number == tcCtl::FilterHpfDspy || number == tcCtl::FilterLpfDspy ||
           (number >= tcCtl::Peq1FKnob && number <= tcCtl::Seq2LDspy);
}

// Rows pair the two bands' knobs with their parameter ids; the ids in the 0x12xx rows and the
// filter row are the same ones refresh_graph reads back into the dragger, so the two lists must
// change together.
const tcPEQBinding FrontPanelDraggerBinding = {
    {tcCtl::Peq1FKnob, tcCtl::Peq2FKnob},
    {tcCtl::Peq1QKnob, tcCtl::Peq2QKnob},
    {tcCtl::Peq1LKnob, tcCtl::Peq2LKnob},
    {0x1282, 0x1283},
    {0x1284, 0x1285},
    {0x1286, 0x1287},
    {tcCtl::Seq1FKnob, tcCtl::Seq2FKnob},
    {tcCtl::Seq1LKnob, tcCtl::Seq2LKnob},
    {0x1288, 0x1289},
    {0x128A, 0x128B},
    {tcCtl::FilterHpf, tcCtl::FilterLpf},
    {0x0201, 0x0202},
};

} // namespace

// Gives the caller sole ownership of a new main group.
std::unique_ptr<tcControlGroupMain> tcMakeMainGroup(tcAPBench &bench, const tcPanelContext &context)
{
    return std::make_unique<tcControlGroupMain>(bench, context);
}

// An empty name with the main catalogue; bind_catalogue must run before any find_object below,
// since lookups only see bound objects.
tcControlGroupMain::tcControlGroupMain(tcAPBench &bench, const tcPanelContext &context)
    : tcControlGroup(bench, context, "", tcMainControlCatalogue)
{
    // After this, boundObjects holds both numbered controls and number-0 decorations.
    bind_catalogue();
    // Every control of the catalogue speaks through the panel's words; decorations (number 0)
    // say nothing.
    m_access = std::make_unique<tcPanelAccess>(*this);
    // The access source is cleared again for every bound object in the destructor, since m_access
    // dies with the group.
    for (const BoundObject &bound : boundObjects()) {
        if (bound.number != 0) {
            bound.object->setAccessSource(m_access.get());
        }
    }

    // The cast rests on find_object returning an object only when its kind matches ApGraph; the
    // same holds for the dynamics graph and history below.
    m_graph = static_cast<tcGuiApGraph *>(find_object(tcCtl::Graph, tcGuiKind::ApGraph));
    if (m_graph) {
        // Adds the equaliser bit to whatever mode the skin gave the graph instead of replacing it.
        m_graph->setMode(m_graph->mode() | tcGuiApGraph::ModeEqualiser);
    }
    // The level axis is made even without a graph, at the default plot height, so attach_graph and
    // the dragger never see a null axis when a graph exists.
    m_levelAxis = tcPEQDragger::makeLevelAxis(m_graph ? m_graph->plotHeight() : DefaultPlotHeight);
    if (m_graph) {
        m_dragger = std::make_unique<tcPEQDragger>(m_graph, this, m_levelAxis.get(),
                                                   FrontPanelDraggerBinding);
        // Band 0 starts selected so the dragger has a band to move before the user picks one.
        m_dragger->selectBand(0);
    }

    m_dynGraph = static_cast<tcGuiDynGraph *>(find_object(tcCtl::DynGraph, tcGuiKind::DynGraph));
    if (m_dynGraph) {
        m_dynDragger =
            std::make_unique<tcDynamicsDragger>(m_dynGraph, this, FrontPanelDynamicsBinding);
    }
    m_history = static_cast<tcGuiGrHistory *>(find_object(tcCtl::GrHistory, tcGuiKind::GrHistory));
    // The span saved by value_control_changed comes back here; with no store, or no saved key, the
    // history keeps its own default.
    if (m_history && context.store) {
        m_history->setSeconds(
            context.store->getInt("OPTIONS", HistorySpanKey, m_history->defaultSeconds()));
    }

    // Both tables must be set before install_value_bindings, which reads them.
    set_switch_bindings(tcMainSwitchBindings);
    set_value_bindings(tcMainValueBindings);

    // Clicks on these two status displays reach display_clicked; only the device display acts on
    // one.
    for (int number : {tcCtl::StatDevice, tcCtl::StatOnline}) {
        if (tcGuiObject *display = find_object(number, tcGuiKind::Display)) {
            tcControlAccess::make_clickable(display);
        }
    }
    // Status texts until the bench reports a device and link; the trailing space is part of the
    // shown text.
    set_display_text(tcCtl::StatDevice, QStringLiteral("unknown "));
    set_display_text(tcCtl::StatOnline, QStringLiteral("Offline "));
    if (tcGuiObject *preset = find_object(tcCtl::StatPreset, tcGuiKind::Display)) {
        preset->setModeFlag(true);
    }

    // install_value_bindings sets ranges from the tables; input gain is made editable apart, with
    // its unit, because its display is handled in display_edited rather than through the value
    // bindings.
    install_value_bindings();
    make_editable(tcCtl::InpGainDspy, "dB");

    // Same sequence as refresh_all: quick-save buttons first, then update_view, then values, lists
    // and switches, and the graph and dynamics last, from the viewed channel's settings.
    refresh_quick_save_buttons();
    update_view();
    refresh_values();
    refresh_lists();
    refresh_switches();
    refresh_view_item();
    refresh_graph();
    refresh_dynamics();
    refresh_input_gain_display();
}

// Runs before the member destructors, so the graph loses its pointers to m_dragger and m_levelAxis
// while both still exist.
tcControlGroupMain::~tcControlGroupMain()
{
    // The graph may outlive the group while the bench tears down: it must not keep the dragger
    // or the level axis.
    attach_graph(nullptr);
    // The dynamics dragger goes here, ahead of the remaining members.
    m_dynDragger.reset();
    for (const BoundObject &bound : boundObjects()) {
        bound.object->setAccessSource(nullptr);
    }
}

// With no graph bound nothing happens; with a graph passed in it gets the title, the level axis
// and the dragger, and with null the bound graph loses all three.
void tcControlGroupMain::attach_graph(tcGuiApGraph *graph)
{
    if (!m_graph) {
        return;
    }
    if (graph) {
        graph->setCustomTitle(QString::fromLatin1(GraphTitle), false);
        graph->setScales(m_levelAxis.get(), nullptr, false);
        graph->setDragger(m_dragger.get(), true);
    } else {
        m_graph->setCustomTitle(QString(), false);
        m_graph->setScales(nullptr, nullptr, false);
        m_graph->setDragger(nullptr, false);
    }
}

void tcControlGroupMain::activate(bool on)
{
    // Reattaches on every activation, off as well as on, since another group may have set the
    // shared graph's title, scales or dragger.
    attach_graph(m_graph);
    // update_view runs after the base call because show_container reads isActive, which the base
    // call sets.
    tcControlGroup::activate(on);
    update_view();
}

// Full resync from the viewed channel, used when the viewed channel changes.
void tcControlGroupMain::refresh_all()
{
    refresh_quick_save_buttons();
    update_view();
    refresh_values();
    refresh_lists();
    refresh_switches();
    refresh_view_item();
    refresh_graph();
    refresh_dynamics();
    refresh_input_gain_display();
}

void tcControlGroupMain::update_view()
{
    // The limiter states of every channel stay: the lamp shows the new channel's at once.
    clear_meter_levels();
    refresh_view_item();
    const int channel = viewed_channel();
    if (m_graph) {
        m_graph->setChannel(channel, false);
    }
    for (int c = 0; c < ChannelCount; ++c) {
        // Only the viewed channel's container is shown, and only while the group is active; for
        // example with channel 2 active, ChAFreeDraw+2 shows and the other three hide.
        show_container(tcCtl::ChAFreeDraw + c, isActive() && c == channel);
    }
    // view_dynamics returns at once when the channel is unchanged, so a repeat update_view keeps
    // the operating point.
    view_dynamics(channel);
}

void tcControlGroupMain::refresh_view_item()
{
    // Only moves the radio's selection to match the viewed channel; both objects must be bound or
    // nothing changes.
    tcGuiObject *group = find_object(tcCtl::ViewCh, tcGuiKind::RadioGroup);
    tcGuiObject *item = find_object(tcCtl::ViewChA + viewed_channel(), tcGuiKind::RadioItem);
    if (group && item) {
        tcControlAccess::select_radio_item(group, item);
    }
}

void tcControlGroupMain::refresh_input_gain_display()
{
    const SETTINGS *settings = viewed_settings();
    if (!settings) {
        return;
    }
    // The stored gain plus InputGainOffset is what is shown; display_edited subtracts the same
    // offset, so the two stay inverse.
    const QByteArray text =
        tcParamWords::inputGainText(double(settings->value(tcParamId::InputGain)) +
                                    tcParamWords::InputGainOffset)
            .toLatin1();
    if (tcGuiObject *display = find_object(tcCtl::InpGainDspy, tcGuiKind::Display)) {
        display->setCaption(tcString(text.constData()));
    }
}

void tcControlGroupMain::refresh_pending_marks()
{
    tcControlGroup::refresh_pending_marks();
    show_pending(tcCtl::InpGainDspy, tcParamId::InputGain);
}

void tcControlGroupMain::view_channel(int channel)
{
    // A channel outside 0 to ChannelCount-1 is ignored.
    if (channel < 0 || channel >= ChannelCount) {
        return;
    }
    tcGuiObject *group = find_object(tcCtl::ViewCh, tcGuiKind::RadioGroup);
    tcGuiObject *item = find_object(tcCtl::ViewChA + channel, tcGuiKind::RadioItem);
    // A shown radio group is changed through the control itself; otherwise radio_selected gets the
    // same item number directly, so a hidden or missing radio still switches the channel.
    if (group && item && group->isVisible()) {
        tcControlAccess::choose_radio_item(group, item);
    } else {
        radio_selected(tcCtl::ViewCh, tcCtl::ViewChA + channel);
    }
}

void tcControlGroupMain::refresh_graph()
{
    // Without a graph there is no dragger, so this returns; it also returns when no channel's
    // settings are viewed.
    const SETTINGS *s = viewed_settings();
    if (!m_dragger || !s) {
        return;
    }
    tcPEQDragger &d = *m_dragger;
    // Index 0 and 1 are the two bands, matching the column order of FrontPanelDraggerBinding.
    d.setPeqFrequency(0, s->value(0x1282));
    d.setPeqFrequency(1, s->value(0x1283));
    d.setPeqBandwidth(0, s->value(0x1284));
    d.setPeqBandwidth(1, s->value(0x1285));
    d.setPeqLift(0, s->value(0x1286));
    d.setPeqLift(1, s->value(0x1287));
    d.setShelfFrequency(0, s->value(0x1288));
    d.setShelfFrequency(1, s->value(0x1289));
    d.setShelfLift(0, s->value(0x128A));
    d.setShelfLift(1, s->value(0x128B));
    d.setHighpassIn(s->bool_value(0x0203) != 0);
    d.setLowpassIn(s->bool_value(0x0204) != 0);
    d.setHighpassFrequency(s->value(0x0201));
    d.setLowpassFrequency(s->value(0x0202));
    d.setEqualiserIn(s->bool_value(0x1280) != 0);
    // One redraw after all values are set, not one per value.
    d.redrawGraph();
}

void tcControlGroupMain::refresh_dynamics()
{
    // The whole curve is rebuilt from the settings on each call.
    if (const SETTINGS *s = viewed_settings(); s && m_dynDragger) {
        m_dynDragger->setCurve(tcDynamicsCurve::of(*s));
    }
}

QString tcControlGroupMain::dynamics_summary() const
{
    // Gives a one-line text for the dynamics graph, for example "Expander below -40.0 dBFS, depth
    // 10.0 dB; Compressor above -20.0 dBFS, ratio 4.00:1", with the operating point added while it
    // is live.
    const SETTINGS *s = viewed_settings();
    if (!s) {
        return QString();
    }
    const tcDynamicsCurve curve = tcDynamicsCurve::of(*s);
    QStringList parts;
    if (curve.expanderIn) {
        parts << QStringLiteral("Expander below %1 dBFS, depth %2 dB")
                     .arg(curve.expanderThreshold, 0, 'f', 1)
                     .arg(curve.expanderDepth, 0, 'f', 1);
    }
    if (curve.deesserIn) {
        parts << QStringLiteral("De-esser above %1 dBFS").arg(curve.deesserThreshold, 0, 'f', 1);
    }
    if (curve.compressorIn) {
        parts << QStringLiteral("Compressor above %1 dBFS, ratio %2:1")
                     .arg(curve.compressorThreshold, 0, 'f', 1)
                     .arg(curve.compressorRatio, 0, 'f', 2);
    }
    // With all three stages out the text is never empty.
    if (parts.isEmpty()) {
        parts << QStringLiteral("No dynamics in");
    }
    // A held or cleared point is left out, so the text only gives in and out levels while meter
    // data arrives.
    if (m_dynGraph && m_dynGraph->pointState() == tcGuiDynGraph::PointState::Live) {
        const QPointF point = m_dynGraph->operatingPoint();
        parts << QStringLiteral("in %1 dBFS, out %2 dBFS")
                     .arg(point.x(), 0, 'f', 1)
                     .arg(point.y(), 0, 'f', 1);
    }
    return parts.join(QStringLiteral("; "));
}

void tcControlGroupMain::refresh_quick_save_buttons()
{
    // With no quick-save store, slot A is shown as current.
    const bool aCurrent =
        !context().quickSave || context().quickSave->current() == tcQuickSaveStore::SlotA;
    const struct
    {
        int number;
        bool on;
    } buttons[] = {{tcCtl::QSaveA, aCurrent}, {tcCtl::QSaveB, !aCurrent}};
    for (const auto &button : buttons) {
        if (tcGuiObject *object = find_object(button.number)) {
            tcControlAccess::show_on(object, button.on,
                                     button.on ? QuickSaveOnColour : QuickSaveOffColour);
        }
    }
    if (tcGuiObject *copy = find_object(tcCtl::QSaveAB)) {
        // The copy button's caption names the direction of the copy: with A current it copies A to
        // B.
        copy->setCaption(tcString(aCurrent ? "B = A" : "A = B"));
    }
}

void tcControlGroupMain::select_quick_save(int slot)
{
    tcQuickSaveStore *store = context().quickSave;
    // Without undo, store or settings, or when the slot is already current, the recall runs
    // directly; recall_quick_save itself returns when the slot is current, so a repeat press does
    // nothing.
    if (!context().undo || !store || !viewed_settings() || slot == store->current()) {
        recall_quick_save(slot);
        return;
    }
    // One step: the values the recall changes, and the slot in use, which decides where the
    // next recall saves the values of the moment.
    const int before = store->current();
    context().undo->recordStep(
        viewed_channel(),
        QStringLiteral("Quick recall %1")
            .arg(slot == tcQuickSaveStore::SlotB ? QLatin1Char('B') : QLatin1Char('A')),
        [this, slot] { recall_quick_save(slot); },
        [store, before, slot, group = QPointer<tcControlGroupMain>(this)](bool undo) {
            store->set_current(undo ? before : slot);
            if (group) {
                group->refresh_quick_save_buttons();
            }
        });
}

void tcControlGroupMain::recall_quick_save(int slot)
{
    SETTINGS *settings = viewed_settings();
    tcQuickSaveStore *store = context().quickSave;
    // Same-slot selection changes nothing: the store would otherwise save and reload the same
    // values.
    if (!store || !settings || slot == store->current()) {
        return;
    }
    // A recall keeps the guards that the switches keep: phantom power changes only when the
    // user says so, and the two compressor modes stay exclusive.
    const uint16_t phantomGlobal = uint16_t(tcParamId::PhantomPowerA + viewed_channel());
    tcParamContainer *globals = context().globals;
    const bool phantomNow = globals ? globals->bool_value(phantomGlobal) != 0
                                    : settings->bool_value(tcParamId::PhantomPower) != 0;
    const bool phantomRecalled = store->buffer(slot).bool_value(tcParamId::PhantomPower) != 0;
    // The question is asked only when the recalled slot would change phantom power; Cancel gives
    // phantomChanges false.
    const bool phantomChanges = phantomRecalled != phantomNow && ask_phantom_power(phantomRecalled);
    // Captured before select, which writes the recalled values over these settings.
    const uint8_t phantomSetting = settings->bool_value(tcParamId::PhantomPower);
    // The callback edits the recalled values before they are applied; select returns nonzero when
    // saving the values of the moment failed.
    const int saved = store->select(slot, *settings, [&](tcSettings &recalled) {
        if (phantomRecalled != phantomNow && !phantomChanges) {
            // Cancelled: the rest of the recall goes ahead, phantom power stays as it is.
            recalled.set_bool(tcParamId::PhantomPower, phantomSetting, tcOrigin::Silent);
        }
        if (recalled.bool_value(tcParamId::Lookahead) &&
            recalled.bool_value(tcParamId::LowLatency)) {
            // Both on cannot be: the processor's default mode, Low Latency, stays.
            recalled.set_bool(tcParamId::Lookahead, 0, tcOrigin::Silent);
        }
    });
    if (phantomChanges && globals) {
        // As the 48 V switch does: the switch shows the channel's global.
        globals->set_bool(phantomGlobal, phantomRecalled ? 1 : 0, tcOrigin::Panel);
    }
    // The phantom and follow checkboxes read globals, which the recall may have changed.
    refresh_switches();
    if (saved != 0) {
        report_quick_save_failure();
    }
}

void tcControlGroupMain::copy_quick_save()
{
    const SETTINGS *settings = viewed_settings();
    tcQuickSaveStore *store = context().quickSave;
    if (!store || !settings) {
        return;
    }
    // Both slots as they were and as they become, for undo and redo.
    struct Slots
    {
        SETTINGS before[2];
        SETTINGS after;
    };
    // Shared so that the undo and redo lambdas, each holding a copy of saveBoth, use one snapshot.
    auto kept = std::make_shared<Slots>();
    // Each slot's snapshot is taken before copy_to_both overwrites it; indexing before by slot
    // number takes SlotA and SlotB as 0 and 1.
    for (int slot : {int(tcQuickSaveStore::SlotA), int(tcQuickSaveStore::SlotB)}) {
        copy_settings(&kept->before[slot], &store->buffer(slot), 0);
    }
    copy_settings(&kept->after, settings, 0);
    // Read before the copy so the undo step's name matches the caption the button showed when
    // pressed.
    const bool aCurrent = store->current() == tcQuickSaveStore::SlotA;
    // A failed write is reported, but the undo step below is still pushed.
    if (store->copy_to_both(*settings) != 0) {
        report_quick_save_failure();
    }
    if (!context().undo) {
        return;
    }
    // Held as QPointer so a warning after the window closes gets a null parent.
    QPointer<QWidget> parent = context().dialogParent;
    const auto saveBoth = [store, kept, parent](bool undo) {
        int failed = 0;
        for (int slot : {int(tcQuickSaveStore::SlotA), int(tcQuickSaveStore::SlotB)}) {
            // Undo writes each slot's own earlier values back; redo writes the copied values to
            // both slots. Either failure is collected and warned once.
            failed |= store->save(slot, undo ? kept->before[slot] : kept->after);
        }
        if (failed != 0) {
            warn_quick_save_failure(parent, store->failed_path());
        }
    };
    // The step holds both actions; the copy itself already ran above.
    context().undo->pushStep(
        QStringLiteral("Quick save %1")
            .arg(aCurrent ? QStringLiteral("B = A") : QStringLiteral("A = B")),
        [saveBoth] { saveBoth(true); }, [saveBoth] { saveBoth(false); });
}

void tcControlGroupMain::report_quick_save_failure()
{
    // Only called after a quick-save store action, so the store exists here.
    warn_quick_save_failure(context().dialogParent, context().quickSave->failed_path());
}

void tcControlGroupMain::warn_quick_save_failure(QWidget *parent, const QString &path)
{
    QMessageBox::warning(parent, QStringLiteral("Quick Save"),
                         QStringLiteral("The quick save file could not be written:\n%1").arg(path));
}

// Window and preset buttons only emit signals; the quick-save buttons act here and then redraw
// both buttons and the copy caption.
void tcControlGroupMain::button_clicked(int number)
{
    switch (number) {
    case tcCtl::SysAbout:
        emit sig_about();
        break;
    case tcCtl::SysMinimize:
        emit sig_minimize();
        break;
    case tcCtl::SysExit:
        emit sig_exit_app();
        break;
    case tcCtl::Save:
        emit sig_pset_save();
        break;
    case tcCtl::Take:
        emit sig_pset_take();
        break;
    case tcCtl::Presets:
        emit sig_pset_dlg();
        break;
    case tcCtl::Devices:
        emit sig_device_dlg();
        break;
    case tcCtl::QSaveA:
        select_quick_save(tcQuickSaveStore::SlotA);
        refresh_quick_save_buttons();
        break;
    case tcCtl::QSaveB:
        select_quick_save(tcQuickSaveStore::SlotB);
        refresh_quick_save_buttons();
        break;
    case tcCtl::QSaveAB:
        copy_quick_save();
        refresh_quick_save_buttons();
        break;
    default:
        break;
    }
}

void tcControlGroupMain::display_clicked(int number)
{
    // Clicks on the online status display are ignored.
    if (number == tcCtl::StatDevice) {
        emit sig_device_dlg();
    }
}

void tcControlGroupMain::radio_selected(int group, int item)
{
    // Only the view radio and its four items matter; other groups and items are ignored.
    if (group != tcCtl::ViewCh || item < tcCtl::ViewChA || item > tcCtl::ViewChD) {
        return;
    }
    const int channel = item - tcCtl::ViewChA;
    // A changed channel, with live settings present, sets the viewed channel, refreshes every
    // control from the new channel and tells listeners; otherwise only the view is brought up to
    // date.
    if (context().live && channel != viewed_channel()) {
        context().live->set_viewed_channel(uint16_t(channel));
        refresh_all();
        update_view();
        emit sig_channel_viewed(channel);
        return;
    }
    update_view();
}

void tcControlGroupMain::value_control_changed(int number, int position)
{
    // The base call applies the change first, so the redraws read the new value.
    tcControlGroup::value_control_changed(number, position);
    if (is_graph_control(number)) {
        refresh_graph();
    } else if (is_dynamics_control(number)) {
        refresh_dynamics();
    } else if (number == tcCtl::GrHistory && context().store) {
        // The span the user chose for the history: the next start shows the same.
        context().store->setInt("OPTIONS", HistorySpanKey, position);
    }
}

void tcControlGroupMain::display_edited(int number, const tcString &text)
{
    // Input gain bypasses the base handler because its display is made editable apart from the
    // value bindings.
    if (number == tcCtl::InpGainDspy) {
        SETTINGS *settings = viewed_settings();
        double typed = 0.0;
        // A text that is not a number would read as 0 and set -10 dB on a live microphone:
        // refuse it and show the current value again.
        if (settings && read_typed(text, "dB", 1.0, typed)) {
            settings->set_value(tcParamId::InputGain, float(typed - tcParamWords::InputGainOffset),
                                tcOrigin::Panel);
        }
        // The knob is set from the stored position whether or not the text was taken, so it always
        // matches the settings.
        if (tcGuiObject *knob = find_object(tcCtl::InpGain);
            knob && settings && tcControlAccess::is_value_control(knob)) {
            tcControlAccess::set_value(knob, int(settings->pos(tcParamId::InputGain)));
        }
        // Rewrites the display from the settings, which also puts the old value back over a
        // refused text.
        refresh_input_gain_display();
        return;
    }
    tcControlGroup::display_edited(number, text);
    if (is_graph_control(number)) {
        refresh_graph();
    } else if (is_dynamics_control(number)) {
        refresh_dynamics();
    }
}

void tcControlGroupMain::switch_changed(int number, bool state)
{
    // The base handler runs first for every switch; the cases below add what the binding tables do
    // not cover.
    tcControlGroup::switch_changed(number, state);
    const int channel = viewed_channel();
    tcParamContainer *globals = context().globals;
    switch (number) {
    case tcCtl::Online:
        if (context().store) {
            context().store->setInt("OPTIONS", "ONLINE", state ? 1 : 0);
        }
        break;
    case tcCtl::InpPhanPwr:
        if (SETTINGS *settings = viewed_settings()) {
            // Phantom power is written both to the channel's settings and to the channel's global,
            // which is what refresh_switches shows.
            settings->set_bool(0x0103, state ? 1 : 0, tcOrigin::Panel);
        }
        if (globals) {
            globals->set_bool(uint16_t(tcParamId::PhantomPowerA + channel), state ? 1 : 0,
                              tcOrigin::Panel);
        }
        break;
    case tcCtl::InpPPwrFollow:
    case tcCtl::InpGainFollow:
    case tcCtl::OutGainFollow:
        if (globals) {
            // Each follow switch has one global per channel, counted from its channel-A id;
            // channel 3 writes first + 3.
            const uint16_t first = number == tcCtl::InpPPwrFollow   ? tcParamId::PPwrFollowA
                                   : number == tcCtl::InpGainFollow ? tcParamId::InpGainFollowA
                                                                    : tcParamId::OutGainFollowA;
            globals->set_bool(uint16_t(first + channel), state ? 1 : 0, tcOrigin::Panel);
        }
        break;
    case tcCtl::FilHpfIn:
    case tcCtl::FilLpfIn:
        refresh_graph();
        break;
    case tcCtl::ExpIn:
    case tcCtl::DeesIn:
    case tcCtl::CompIn:
        refresh_dynamics();
        break;
    case tcCtl::EqIn:
        if (m_dragger) {
            // The equaliser switch sets only the dragger's flag and redraws, without rereading the
            // other values.
            m_dragger->setEqualiserIn(state);
            m_dragger->redrawGraph();
        }
        break;
    default:
        break;
    }
}

bool tcControlGroupMain::ask_phantom_power(bool on)
{
    // Cancel is the default button, so Enter or closing the box leaves phantom power unchanged.
    QMessageBox box(QMessageBox::Question, tcParamWords::phantomPowerTitle(),
                    tcParamWords::phantomPowerQuestion(on), QMessageBox::Ok | QMessageBox::Cancel,
                    context().dialogParent);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void tcControlGroupMain::check_toggled(int number, bool state)
{
    switch (number) {
    case tcCtl::Online:
        emit sig_online();
        break;
    case tcCtl::InpPhanPwr:
        // A refused change redraws the switches, which puts the checkbox back to the global's
        // state.
        if (ask_phantom_power(state)) {
            switch_changed(tcCtl::InpPhanPwr, state);
        } else {
            refresh_switches();
        }
        break;
    // Lookahead and Low Latency are kept exclusive: turning one on turns the other off, and
    // turning one off turns the other on.
    case tcCtl::CompLookahead:
        switch_changed(tcCtl::CompLowLat, !state);
        switch_changed(tcCtl::CompLookahead, state);
        break;
    case tcCtl::CompLowLat:
        switch_changed(tcCtl::CompLowLat, state);
        switch_changed(tcCtl::CompLookahead, !state);
        break;
    default:
        // Every other checkbox goes straight to switch_changed.
        switch_changed(number, state);
        break;
    }
}

void tcControlGroupMain::refresh_switches()
{
    // After the base refresh, these four checkboxes are set from the viewed channel's globals,
    // e.g. channel 1 reads PhantomPowerA+1, and stay untouched when there are no globals.
    tcControlGroup::refresh_switches();
    const int channel = viewed_channel();
    const GLOBALS *globals = context().globals;
    const struct
    {
        int number;
        uint16_t first;
    } rows[] = {{tcCtl::InpPhanPwr, tcParamId::PhantomPowerA},
                {tcCtl::InpPPwrFollow, tcParamId::PPwrFollowA},
                {tcCtl::InpGainFollow, tcParamId::InpGainFollowA},
                {tcCtl::OutGainFollow, tcParamId::OutGainFollowA}};
    for (const auto &row : rows) {
        if (tcGuiObject *box = find_object(row.number, tcGuiKind::CheckBox); box && globals) {
            tcControlAccess::set_checked(box,
                                         globals->bool_value(uint16_t(row.first + channel)) != 0);
        }
    }
}

void tcControlGroupMain::setting_changed(int id, int channel)
{
    // Controls show only the viewed channel, so changes on the others are dropped.
    if (channel != viewed_channel()) {
        return;
    }
    tcControlGroup::setting_changed(id, channel);
    // The ids are checked in order, so an id in more than one set only triggers its first match.
    if (id == tcParamId::InputGain) {
        refresh_input_gain_display();
    } else if (tcIsEqGraphSetting(uint16_t(id))) {
        refresh_graph();
    } else if (tcDynamicsCurve::shapes_curve(uint16_t(id))) {
        refresh_dynamics();
    }
}

void tcControlGroupMain::global_changed(int id)
{
    // Only the per-channel globals are shown on this panel, by the four checkboxes.
    if (tcIsChannelGlobal(uint16_t(id))) {
        refresh_switches();
    }
}

bool tcControlGroupMain::limiter_acting(int channel) const
{
    // A channel out of range reads as not acting.
    return channel >= 0 && channel < ChannelCount && m_limiterActing[channel];
}

void tcControlGroupMain::show_limiter_lamp()
{
    if (tcGuiObject *lamp = find_object(tcCtl::OutLimiter, tcGuiKind::Lamp)) {
        tcControlAccess::set_lamp(lamp, limiter_acting(viewed_channel()) ? 1 : 0);
    }
}

void tcControlGroupMain::show_meters(const uint8_t *block)
{
    // A null block changes nothing, not even the lamp.
    if (!block) {
        return;
    }
    const int c = viewed_channel();
    const struct
    {
        int number;
        int levels;
        int peaks; // -1: no peak markers
    } meters[] = {
        {tcCtl::MeterInp, tcMeterBlock::InputLevelOffset, tcMeterBlock::InputPeakOffset},
        {tcCtl::MeterExp, tcMeterBlock::ExpanderOffset, -1},
        {tcCtl::MeterDees, tcMeterBlock::DeesserOffset, -1},
        {tcCtl::MeterComp, tcMeterBlock::CompressorOffset, -1},
        {tcCtl::MeterOut, tcMeterBlock::OutputLevelOffset, tcMeterBlock::OutputPeakOffset}};
    for (const auto &meter : meters) {
        if (tcGuiObject *object = find_object(meter.number, tcGuiKind::Meter)) {
            // A meter reads one byte per bar from the viewed channel on; bytes past the end of
            // the block read as silence.
            const int bars = std::clamp(tcControlAccess::bar_count(object), 0, MaxBars);
            uint8_t levels[MaxBars] = {};
            uint8_t peaks[MaxBars];
            // Peaks start at 255, the full-scale byte, so meters without peak markers get a fixed
            // value; overloads are always zero.
            std::fill(peaks, peaks + MaxBars, uint8_t(255));
            const uint8_t overloads[MaxBars] = {};
            for (int i = 0; i < bars; ++i) {
                // Byte index is offset plus channel plus bar; with offset 10, channel 2 and 3 bars
                // it reads 12 to 14, and an index at or past Size leaves 0.
                if (meter.levels + c + i < tcMeterBlock::Size) {
                    levels[i] = block[meter.levels + c + i];
                }
                if (meter.peaks >= 0 && meter.peaks + c + i < tcMeterBlock::Size) {
                    peaks[i] = block[meter.peaks + c + i];
                }
            }
            tcControlAccess::set_levels(object, levels, peaks, overloads);
        }
    }
    // The block carries every channel's limiter state; keep them all, so that a channel
    // switch shows the new channel's state at once.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        // One status byte per channel, tested against LimiterBit.
        m_limiterActing[channel] =
            (block[tcMeterBlock::StatusOffset + channel] & tcMeterBlock::LimiterBit) != 0;
    }
    show_limiter_lamp();
    // Called after the limiter state is stored, so the lamp and the dynamics use the same block.
    show_dynamics(block);
}

void tcControlGroupMain::show_dynamics(const uint8_t *block)
{
    const int c = viewed_channel();
    if (m_dynGraph) {
        // These reads use the channel offset without the size check the meter loop makes.
        const uint8_t input = block[tcMeterBlock::InputLevelOffset + c];
        // A level at the bottom of the meter's scale is no signal: the point stays a moment
        // where the last signal put it, then fades.
        if (input == 0) {
            m_dynGraph->holdOperatingPoint();
        } else {
            // Where the wide-band stages put the level: the de-esser works on its band only.
            const double in = level_of(input);
            const double out = in - reduction_of(block[tcMeterBlock::ExpanderOffset + c]) -
                               reduction_of(block[tcMeterBlock::CompressorOffset + c]);
            m_dynGraph->setOperatingPoint(in, out);
        }
    }
    if (m_history) {
        // Every channel goes into the history each block, so switching the shown channel keeps its
        // past samples.
        tcGuiGrHistory::Sample samples[ChannelCount];
        for (int channel = 0; channel < ChannelCount; ++channel) {
            tcGuiGrHistory::Sample &s = samples[channel];
            s.reduction[tcGuiGrHistory::Expander] =
                float(reduction_of(block[tcMeterBlock::ExpanderOffset + channel]));
            s.reduction[tcGuiGrHistory::Deesser] =
                float(reduction_of(block[tcMeterBlock::DeesserOffset + channel]));
            s.reduction[tcGuiGrHistory::Compressor] =
                float(reduction_of(block[tcMeterBlock::CompressorOffset + channel]));
            s.level = float(level_of(block[tcMeterBlock::OutputLevelOffset + channel]));
        }
        m_history->addBlock(samples, ChannelCount);
    }
}

void tcControlGroupMain::stop_dynamics()
{
    if (!m_dynGraph) {
        return;
    }
    // The stream stopped while on line: the last point fades; off line it goes at once.
    if (bench().connectionState() == tcConnectionState::OnLine) {
        m_dynGraph->holdOperatingPoint();
    } else {
        m_dynGraph->clearOperatingPoint();
    }
}

void tcControlGroupMain::view_dynamics(int channel)
{
    // Only a real channel change clears the point and moves the history view.
    if (channel == m_dynamicsChannel) {
        return;
    }
    m_dynamicsChannel = channel;
    if (m_dynGraph) {
        m_dynGraph->clearOperatingPoint();
    }
    if (m_history) {
        m_history->setShownChannel(channel);
    }
}

void tcControlGroupMain::reset_meters()
{
    // The meter stream has stopped or the link changed: a limiter state from the last block
    // would show an alarm that is no longer true.
    std::fill(std::begin(m_limiterActing), std::end(m_limiterActing), false);
    clear_meter_levels();
    stop_dynamics();
}

void tcControlGroupMain::clear_meter_levels()
{
    for (int number :
         {tcCtl::MeterInp, tcCtl::MeterExp, tcCtl::MeterDees, tcCtl::MeterComp, tcCtl::MeterOut}) {
        tcGuiObject *meter = find_object(number, tcGuiKind::Meter);
        if (!meter) {
            continue;
        }
        // Levels show nothing at 0, gain reductions at 255.
        const bool level = number == tcCtl::MeterInp || number == tcCtl::MeterOut;
        uint8_t values[MaxBars];
        std::fill(values, values + MaxBars, uint8_t(level ? 0 : 255));
        const uint8_t overloads[MaxBars] = {};
        tcControlAccess::set_levels(meter, values, values, overloads);
    }
    if (m_graph) {
        // The graph's trace is cleared along with the meters.
        m_graph->clearTrace();
    }
    // The lamp follows the kept limiter state, which update_view leaves as it was and reset_meters
    // clears first.
    show_limiter_lamp();
}
