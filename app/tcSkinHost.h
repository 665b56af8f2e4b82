#pragma once

#include "tcConnectionState.h"
#include "tcControlGroup.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QTimer;
class tcControlGroupMain;
class tcDeviceInfo;
class tcIniStore;
class tcKWGuiWidget;
class tcMeterStore;
class tcZR5Bench;
struct tcFolders;

// The skin on the main window: loading a skin folder, a skin pack or the skin compiled into the
// program (with the fall-backs a user expects), the chooser, the size, the style sheet, the
// animation tick, the meters while on line (cleared when their stream stops) and the channel
// labels. The window owns the loaded bench; this keeps what it was loaded from.
class tcSkinHost : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        tcKWGuiWidget *window = nullptr; // shows the skin and parents its boxes
        const tcFolders *folders = nullptr;
        tcIniStore *store = nullptr;
        tcMeterStore *meters = nullptr;
        // What a new front panel binds to.
        tcPanelContext panel;
        // The selected processor, for the channel labels; none without one.
        std::function<const tcDeviceInfo *()> device;
    };

    // Without a meter block for this long while on line the meters are cleared.
    static constexpr int StaleMetersMs = 1000;
    static constexpr int MaxNameLength = 49;

    explicit tcSkinHost(Context context, QObject *parent = nullptr);
    ~tcSkinHost() override;

    tcZR5Bench *bench() const { return m_bench; }
    // The loaded skin's front panel; none without a skin or with the built-in one.
    tcControlGroupMain *mainGroup() const;
    QString name() const { return m_name; }
    bool isPack() const { return m_isPack; }
    bool isBuiltIn() const { return m_builtIn; }
    QString loadError() const { return m_loadError; }

    // Loads a skin folder, a skin pack or (builtIn) the built-in skin; 0, or -1 with the reason
    // kept in loadError().
    int load(const QString &name, bool isPack, bool builtIn);
    // The stored skin, then the pack "default", then the built-in one. A stored skin that is
    // there but cannot be loaded is told once the window shows.
    void loadStartup();
    // Skin > Choose: the chooser, the load (with its fall-back and box on failure) and the
    // stored choice.
    void choose();
    // View > Size: shows the skin at the factor at once and remembers it in "ap_scale.ini".
    void setSize(double factor);
    // Checks the current size and offers only the sizes that fit the screen.
    void updateSizeMenu(QMenu *menu);

    void setConnectionState(tcConnectionState state);
    // Shows the selected processor's channel labels on the skin.
    void showChannelLabels();
    // Teardown: stops the timers, stops taking meter blocks and forgets the bench (the window
    // deletes it).
    void shutDown();

signals:
    // A skin was loaded and shows: wire its front panel and show the current texts on it.
    void sig_loaded();

private slots:
    // A meter block is waiting in the store (queued from the link's thread).
    void slot_meters_arrived();
    // The stream of meter blocks stopped.
    void slot_meters_stale();
    void slot_animate_timer();

private:
    // The failure box of a skin that could not be loaded: its name, file and the reason, titled
    // "Skin" at start-up and "Choose Skin" when the user chose it.
    void tellNotLoaded(const QString &title, const QString &name, bool isPack,
                       const QString &reason);
    // The chooser stores pack names with their extension; the stored "default" names
    // "default.skin" as well.
    QString packFile(const QString &name) const;
    void loadFallback();
    void startAnimation();

    Context m_context;
    tcZR5Bench *m_bench = nullptr;
    QString m_name;
    bool m_isPack = false;
    bool m_builtIn = false;
    QString m_loadError;
    bool m_retryingPack = false; // loading a pack again after dropping its unpacked copy
    double m_chosenScale = 0.0;  // a size chosen in this run; 0: as "ap_scale.ini" says
    tcConnectionState m_state = tcConnectionState::Idle;
    QTimer *m_meterTimer = nullptr;
    QTimer *m_animateTimer = nullptr;
};
