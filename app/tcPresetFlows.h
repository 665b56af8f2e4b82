#pragma once

#include "tcPresetTransfer.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class QWidget;
class tcPresetTakeDlg;
class tcStatusTexts;
struct PSET_SUMMARY;
struct tcFolders;

// What the Presets menu and the front panel's preset buttons do: Take, Save and the Library,
// the factory presets offered to a processor that holds none, the packages installed from the
// "autoload" folder at start-up, and the preset name shown for the viewed channel, checked once
// a second (while on line) against the live settings: red when they no longer match it.
// It owns the work on the processor's preset slots (tcPresetTransfer).
class tcPresetFlows : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        tcPresetContext transfer; // everything but the channelPreset and summaryChanged hooks
        QWidget *window = nullptr;
        tcStatusTexts *texts = nullptr;
        const tcFolders *folders = nullptr;
        tcIniStore *store = nullptr;
        // True when on line; otherwise tells the user so in a box with the given title.
        std::function<bool(const QString &title)> checkOnLine;
        // The selected processor's name; empty without one.
        std::function<QString()> deviceName;
        // Whether a skin shows: the preset name is checked only then.
        std::function<bool()> hasSkin;
    };

    explicit tcPresetFlows(Context context, QObject *parent = nullptr);
    ~tcPresetFlows() override;

    tcPresetTransfer *transfer() const { return m_transfer.get(); }
    // The Take dialog while it is open.
    tcPresetTakeDlg *takeDialog() const;

    // Stores the summary of the preset a channel now holds (any thread); a real change asks for
    // the preset name check.
    void channelPreset(int channel, const PSET_SUMMARY &summary);
    // Any thread: the processor's preset table changed.
    void summaryChanged() { emit sig_summary_changed(); }
    // Any thread: the processor holds no presets.
    void offerFactoryPresets() { emit sig_install_factory_presets(); }
    // A close while a wait for the processor's preset memory runs below it: ends the wait and
    // returns true. The wait's caller goes on using the shared objects when it returns, so the
    // window closes only once the wait has unwound.
    bool endWaitBeforeClose();
    // Teardown: closes the take dialog, ends the transfer and stops the check.
    void shutDown();

public slots:
    void take();
    void save();
    void library();
    // Installs the packages left in the "autoload" folder (start-up).
    void autoloadPackages();
    // The preset name of the viewed channel, and whether the live settings still match it.
    void checkPreset();
    // Runs the check while on line and tells an open library.
    void setOnLine(bool on);

signals:
    void sig_summary_changed();
    void sig_online_changed(bool on);
    // Internal: queued to the slots.
    void sig_install_factory_presets();
    void sig_check_preset();

private slots:
    void installFactoryPresets();

private:
    Context m_context;
    std::unique_ptr<tcPresetTransfer> m_transfer;
    QPointer<tcPresetTakeDlg> m_takeDlg;
    QTimer *m_checkTimer = nullptr;
    bool m_onLine = false;
    std::atomic<bool> m_shutDown{false}; // the link's worker reports presets too
};
