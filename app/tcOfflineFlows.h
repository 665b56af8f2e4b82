#pragma once

#include "tcOfflineEdits.h"
#include "tcChangeRouter.h"
#include "tcSnapshotWork.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class GLOBALS;
class tcConnectionLifecycle;
class tcControlGroupMain;
class tcDeviceInfo;
class tcLiveSettings;
class tcPresetTransfer;
class tcStatusTexts;

// The panel's work away from the processor: edits made while it cannot take them, held and
// offered once it is back (tcOfflineEdits), and unit snapshots saved, shown off line, compared
// and restored (tcSnapshotWork). It takes the router's edits while they cannot be sent, asks
// its question after each login, and keeps the status line's note ("2 changes not sent",
// "Snapshot: name") and the front panel's pending marks up to date.
class tcOfflineFlows : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        QWidget *window = nullptr; // parents the boxes and dialogs
        QString dataFolder;        // "pending" and "snapshots" are kept below it
        tcLiveSettings *live = nullptr;
        GLOBALS *globals = nullptr;
        // A sibling of this object under the window, and destroyed before it when the window
        // goes: followed, so that the last words to it are not said to a router already gone.
        QPointer<tcChangeRouter> router;
        tcConnectionLifecycle *connection = nullptr;
        tcStatusTexts *texts = nullptr;
        tcPresetTransfer *transfer = nullptr;
        // The selected processor (none without one) and the loaded skin's front panel.
        std::function<const tcDeviceInfo *()> device;
        std::function<tcControlGroupMain *()> front;
        // Leaves the processor: on-line mode off, as the user's switch does.
        std::function<void()> goOffLine;
    };

    explicit tcOfflineFlows(Context context, QObject *parent = nullptr);
    ~tcOfflineFlows() override;

    tcOfflineEdits *edits() const { return m_edits.get(); }
    tcSnapshotWork *snapshots() const { return m_snapshots.get(); }

    // Whether a parameter of a channel (-1: the globals) holds an edit not sent.
    bool isPending(int channel, uint16_t id) const;
    // The selected processor may have changed: its held edits are taken up.
    void followDevice();
    // The user's on-line choice: going on line leaves a snapshot shown.
    void onLineChosen(bool on);
    // Teardown: marks whose send never ran are kept for the next start.
    void shutDown();
    // With a snapshot shown, the preset display names the preset the viewed channel came from
    // in the snapshot instead of the processor's.
    void showSnapshotPreset();

private:
    // The router's hold: edits on a snapshot shown change it, edits the processor cannot take
    // are held; true when the marks were taken.
    bool take(int channel);
    void lost(int channel, const std::vector<uint16_t> &ids);
    void showNote();

    Context m_context;
    std::unique_ptr<tcOfflineEdits> m_edits;
    std::unique_ptr<tcSnapshotWork> m_snapshots;
};
