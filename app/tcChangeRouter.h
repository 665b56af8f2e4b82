#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tcAPBench;
class tcApIface;
class tcChangeTracker;
class tcGlobalsDirty;
class tcLiveSettingsDirty;

// Routes every parameter change between the processor, the model and the screen. The live
// settings and the globals report each real change here, on whichever thread made it; the
// router marks it in the dirty sets of its destinations and, through queued signals, has the
// sends and the repaints run on the user-interface thread:
//   a user's move (tcOrigin::Panel) and a preset copied in (tcOrigin::PresetCopy, settings only)
//   go to the processor and to the screen; a value from the processor (tcOrigin::Processor) goes
//   to the screen only; silent updates and preset buffers go nowhere.
// The send to the processor is queued ahead of everything else waiting on the user-interface
// thread (the repaint, the undo steps, the change log): those can wait for the frame to leave,
// the processor should not wait for them. All changes marked before it runs go in one send.
//
// It is also where whatever follows the changes themselves listens: sig_setting_changed and
// sig_global_changed report every change with its origin (the undo steps record the user's,
// the change log every kind), and the link's reports around the processor's value lists tell
// a login's whole state from a recall and from a few values another panel changed.
class tcChangeRouter : public QObject
{
    Q_OBJECT

public:
    explicit tcChangeRouter(QObject *parent = nullptr);
    ~tcChangeRouter() override;

    // The change reports of tcLiveSettings and tcGlobals; user data is the router.
    static void onSettingsChanged(void *router, uint16_t id, uint16_t channel, uint8_t origin);
    static void onGlobalsChanged(void *router, uint16_t id, uint8_t origin);

    // Where the marks are delivered: the current processor interface (none while off line) and
    // the loaded skin (none before the first one).
    void setProcessor(std::function<tcApIface *()> processor)
    {
        m_processor = std::move(processor);
    }
    void setScreen(std::function<tcAPBench *()> screen) { m_screen = std::move(screen); }

    // Where edits go that the processor cannot take now (off line, a snapshot shown, the
    // question after a reconnection not answered yet). take() is asked before each send, with
    // the channel or Globals: it takes the marks and returns true, or returns false to let the
    // send go. A send that fails hands lost() the identifiers it had taken. Without a hold the
    // marks stay for the next connection.
    static constexpr int Globals = -1;
    struct Hold
    {
        std::function<bool(int channel)> take;
        std::function<void(int channel, const std::vector<uint16_t> &ids)> lost;
    };
    void setHold(Hold hold) { m_hold = std::move(hold); }

    // Any thread.
    void settingChanged(uint16_t id, uint16_t channel, uint8_t origin);
    void globalChanged(uint16_t id, uint8_t origin);

    // Link reports, worker thread: a login was accepted (the processor's whole state follows);
    // a value list of this many items for a channel (-1: the globals) begins and ends.
    void loginAccepted() { emit sig_login_accepted(); }
    void valuesBegin(int channel, int items) { emit sig_values_begin(channel, items); }
    void valuesEnd() { emit sig_values_end(); }

    // Has the tracker follow every change and the value lists around them, called directly on
    // the thread that makes each change: it reads the new value under the container's lock and
    // learns of a value list before its values are set.
    void reportTo(tcChangeTracker *tracker);

    tcLiveSettingsDirty *settingsToProcessor() const { return m_settingsToProcessor.get(); }
    tcLiveSettingsDirty *settingsToScreen() const { return m_settingsToScreen.get(); }
    tcGlobalsDirty *globalsToProcessor() const { return m_globalsToProcessor.get(); }
    tcGlobalsDirty *globalsToScreen() const { return m_globalsToScreen.get(); }

    // User-interface thread: an input of the user's (a wheel notch, a key, a click) is being
    // handled. Until sendQueued(), the changes it makes post nothing: each post wakes the event
    // loop, a system call that the frame would wait for. sendQueued() sends them, then posts
    // their repaints and has the tracker collect them. Changes made in an event loop run
    // meanwhile (a menu, a dialog) are posted as always.
    void beginInput();
    // User-interface thread: the sends queued so far, now (after a user's input, so that the
    // frame leaves before the repaint and the rest the input queued).
    void sendQueued();

public slots:
    // User-interface thread: deliver what is marked.
    void sendSettings(int channel);
    void sendGlobals();
    void showSettings(int channel);
    void showGlobals();

signals:
    // Every routed change, emitted on the thread that made it: connect with a queued (or
    // automatic) connection from the user-interface thread.
    void sig_setting_changed(int id, int channel, int origin);
    void sig_global_changed(int id, int origin);
    // Emitted on the link's worker thread, before and after the changes they frame.
    void sig_login_accepted();
    void sig_values_begin(int channel, int items);
    void sig_values_end();

    // Internal: queued to the slots above.
    void sig_settings_to_screen(int channel);
    void sig_globals_to_screen();

protected:
    bool event(QEvent *event) override;

private:
    // Queues one send of a channel's marks (or the globals') ahead of the waiting events,
    // unless one is queued already and has not started.
    void queueSend(int channel);

    // A user's input is being handled at this level of event loop, on this (the object's)
    // thread: its changes are not posted (beginInput()).
    bool inputDeferring() const;

    // One bit per channel and one for the globals: a send is queued and has not started.
    std::atomic<uint32_t> m_sendsQueued{0};
    // User-interface thread only: the event loop level of the input being handled (-1: none),
    // and the repaints its changes call for, by the same bits.
    int m_inputLevel = -1;
    uint32_t m_screenDeferred = 0;
    tcChangeTracker *m_tracker = nullptr;
    std::unique_ptr<tcLiveSettingsDirty> m_settingsToProcessor;
    std::unique_ptr<tcLiveSettingsDirty> m_settingsToScreen;
    std::unique_ptr<tcGlobalsDirty> m_globalsToProcessor;
    std::unique_ptr<tcGlobalsDirty> m_globalsToScreen;
    std::function<tcApIface *()> m_processor;
    std::function<tcAPBench *()> m_screen;
    Hold m_hold;
};
