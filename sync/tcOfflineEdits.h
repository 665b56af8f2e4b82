#pragma once

#include "tcDifference.h"
#include "tcPendingEdits.h"
#include "tcSyncQuestion.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QTimer;
class QWidget;
class tcGlobalsDirty;
class tcLiveSettings;
class tcLiveSettingsDirty;
class tcParamContainer;

// What the offline edits work on; the main window owns all of it.
struct tcOfflineEditsContext
{
    tcLiveSettings *live = nullptr;
    tcParamContainer *globals = nullptr;
    tcLiveSettingsDirty *settingsDirty = nullptr; // towards the processor
    tcGlobalsDirty *globalsDirty = nullptr;       // towards the processor
    QWidget *dialogParent = nullptr;
    QString folder; // where each processor's file of pending edits is kept
    // True while the processor is on line and has taken the login.
    std::function<bool()> connected;
};

// Edits the processor has not taken, kept until the user says which way to bring the panel and
// the processor in step. While the panel is not on line (or has not been answered after a
// reconnection) every edit marked towards the processor is held here with its value instead of
// staying a bare mark that the processor's values would silently replace. Once a connection is
// accepted and the processor has sent its values, the user is asked once (tcAskSync) when any
// held value differs; nothing held is sent before the answer.
//
// The held edits of each processor are kept in "<folder>/<device>.json", written at every
// change, so a restart offers them again. User-interface thread, except noteProcessorValue().
class tcOfflineEdits : public QObject
{
    Q_OBJECT

public:
    explicit tcOfflineEdits(tcOfflineEditsContext context, QObject *parent = nullptr);
    ~tcOfflineEdits() override;

    const tcPendingEdits &pending() const { return m_pending; }
    int count() const { return m_pending.count(); }
    bool isPending(int channel, uint16_t id) const { return m_pending.contains(channel, id); }
    QString device() const { return m_device; }
    QString filePath() const;
    // The reason the last save or load failed; empty when it worked.
    QString lastError() const { return m_error; }

    // Takes the processor's edits from its file and shows them in the live state (no mark, no
    // send). The previous processor's edits stay in its own file.
    void setDevice(const QString &name);

    // True while edits must be held rather than sent: not on line, or the reconnection question
    // has not been answered yet.
    bool holding() const { return !m_context.connected || !m_context.connected() || m_syncing; }
    // Moves the marks towards the processor into the held set, with the values they have now.
    void holdChannel(int channel);
    void holdGlobals();
    void holdAll();
    // Holds the given settings of a channel (a send that failed after taking their marks).
    void hold(int channel, const std::vector<uint16_t> &ids);
    // The marks of a channel (tcPendingEdits::Globals: the globals) are about to be sent: a held
    // edit of the same parameters is older than what goes, and is dropped, so that it cannot
    // be offered again later over the newer value.
    void sendingMarks(int channel);

    // The connection was accepted: with edits held, waits until the processor's values have
    // come in and then asks. Without edits, nothing happens.
    void connectionAccepted();
    // The connection is gone: an unanswered reconnection waits for the next one.
    void connectionLost();
    // A value or channel information arrived from the processor (any thread): the question waits
    // until they stop coming.
    void noteProcessorValue();
    bool syncing() const { return m_syncing; }

    // How long the processor's values must have been quiet before the question, and the longest
    // wait after the login. Tests shorten them.
    void setSettleTimes(int quietMs, int longestMs);

    // Asks now, as the settle wait does when it ends. Returns what the user chose.
    tcSyncChoice ask();

signals:
    // The number of held edits changed (the status line and the value displays follow).
    void sig_pending_changed(int count);
    // A held edit could not be saved; the text says why.
    void sig_save_failed(const QString &reason);

private:
    void settleTick();
    // Asks before phantom power among the chosen edits is switched; refused, it leaves them.
    void askPhantomPower(std::vector<tcDifference> &chosen) const;
    void save();
    void changed();
    // Shows every held value in the live state without marking it.
    void showHeld();
    tcParamContainer *container(int channel) const;

    tcOfflineEditsContext m_context;
    tcPendingEdits m_pending;
    QString m_device;
    QString m_error;
    bool m_syncing = false;
    bool m_asking = false;
    QTimer *m_settle = nullptr;
    qint64 m_syncStartMs = 0;
    std::atomic<qint64> m_lastValueMs{0};
    int m_quietMs = 600;
    int m_longestMs = 5000;
};
