#pragma once

#include "tcBenchGroup.h"
#include "tcControlCatalogue.h"
#include "tcGuiObject.h"
#include "tcString.h"

#include <QObject>
#include <QString>

#include <functional>

#include <cstdint>
#include <vector>

class GLOBALS;
class QWidget;
class SETTINGS;
class tcAPBench;
class tcIniStore;
class tcLiveSettings;
class tcPanelUndo;
class tcParamContainer;
class tcQuickSaveStore;
struct tcSkinContainer;

// What a control group works on: the live settings of the four channels (and the viewed
// channel), the globals, the settings store, the quick-save store and the window that parents
// its questions, and the undo steps that a quick recall or copy becomes. The main window owns
// all of them; any may be none in a test.
struct tcPanelContext
{
    tcLiveSettings *live = nullptr;
    GLOBALS *globals = nullptr;
    tcIniStore *store = nullptr;
    tcQuickSaveStore *quickSave = nullptr;
    QWidget *dialogParent = nullptr;
    // Whether a parameter of a channel (or of the globals, channel -1) holds an edit the
    // processor has not taken yet; its value display then shows the pending state.
    std::function<bool(int channel, uint16_t id)> pending;
    tcPanelUndo *undo = nullptr;
};

// Binds the objects of a loaded skin to parameters and commands: finds them by full name, gives
// each its control number, turns their notifications into parameter changes (origin 2, on the
// viewed channel or the globals) and keeps them in step when the parameters change elsewhere.
class tcControlGroup : public QObject, public tcBenchGroup
{
    Q_OBJECT

public:
    struct BoundObject
    {
        int number;
        tcString name;
        tcGuiObject *object;
    };
    struct BoundContainer
    {
        int number;
        tcString name;
        const tcSkinContainer *container;
    };

    tcControlGroup(tcAPBench &bench, const tcPanelContext &context, const char *name,
                   const tcControlName *catalogue);
    ~tcControlGroup() override;

    // tcBenchGroup
    void paintObjects(QPainter &painter, const QRect &rect) override;
    bool holdsObject(const tcGuiObject *object) const override;
    void activate(bool on) override;
    void setting_changed(int id, int channel) override;
    void global_changed(int id) override;
    void step_focused(int steps) override;
    int coarse_focused(bool on) override;

    virtual void value_control_changed(int number, int position);
    virtual void switch_changed(int number, bool state);
    virtual void refresh_switches();
    virtual void refresh_lists();
    virtual void refresh_knob_combos();
    virtual void refresh_values();
    // Value displays of parameters with edits not sent show the pending state, the others the
    // normal one.
    virtual void refresh_pending_marks();
    virtual void button_clicked(int number);
    virtual void knob_moved(int number, int position);
    virtual void check_toggled(int number, bool state);
    virtual void radio_selected(int group, int item);
    virtual void display_edited(int number, const tcString &text);
    virtual void display_clicked(int number);
    // Called before every notification of a bound object.
    virtual void before_notification();

    // The bound object with that number, when its kind matches; none otherwise.
    tcGuiObject *find_object(int number, tcGuiKind kind) const;
    tcGuiObject *find_object(int number) const;
    const BoundContainer *find_container(int number) const;
    void set_display_text(int number, const QString &text);
    void set_display_state(int number, int state);

    tcAPBench &bench() const { return m_bench; }
    const tcPanelContext &context() const { return m_context; }
    bool isActive() const { return m_active; }
    const std::vector<BoundObject> &boundObjects() const { return m_objects; }
    const std::vector<BoundContainer> &boundContainers() const { return m_containers; }

    int viewed_channel() const;
    SETTINGS *viewed_settings() const;
    // The globals when their catalogue knows the id, else the viewed channel's settings.
    tcParamContainer *container_of(uint16_t id) const;
    bool is_global(uint16_t id) const;

    // A typed display text read as a value in the parameter's own units: a bare number is in
    // the display's unit, a number with a unit of the same quantity in that unit ("6 kHz",
    // "6000 Hz"), scaled by perUnit (parameter units in one display unit). Anything else is
    // refused (false) and changes nothing.
    static bool read_typed(const tcString &text, const char *unit, double perUnit, double &value);

protected:
    // Binds every catalogue name the skin has: containers with their members (number 0), and
    // objects by their own number. Names the skin lacks are skipped.
    void bind_catalogue();
    void bind_object(int number, const tcString &name, tcGuiObject *object);
    void set_switch_bindings(const tcSwitchBinding *table) { m_switches = table; }
    void set_value_bindings(const tcValueBinding *table) { m_values = table; }
    const tcSwitchBinding *switch_bindings() const { return m_switches; }
    const tcValueBinding *value_bindings() const { return m_values; }
    const tcValueBinding *value_binding_of(int number) const;
    // Sets the ranges and values of the value bindings and makes their displays editable.
    void install_value_bindings();
    void make_editable(int displayNumber, const char *unit);
    void refresh_value_binding(const tcValueBinding &binding);
    void refresh_switch_binding(const tcSwitchBinding &binding);
    void show_container(int number, bool on);
    void show_pending(int displayNumber, uint16_t id);

private:
    tcAPBench &m_bench;
    tcPanelContext m_context;
    tcString m_name;
    const tcControlName *m_catalogue;
    std::vector<BoundObject> m_objects;
    std::vector<BoundContainer> m_containers;
    bool m_active = false;
    const tcSwitchBinding *m_switches = nullptr;
    const tcValueBinding *m_values = nullptr;
};
