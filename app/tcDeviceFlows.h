#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class GLOBALS;
class QWidget;
class tcConnectionLifecycle;
class tcControlGroupMain;
class tcDeviceList;
class tcIniStore;
class tcQuickSaveStore;
class tcStatusTexts;

// The processor as the user chooses and looks after it: the Devices dialog, the channel
// labels, the Version dialog, the login password (asked for after a refused login, changed from
// the Hardware menu, remembered once the processor has taken it) and the quick-save slot
// remembered with each processor.
class tcDeviceFlows : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        QWidget *window = nullptr; // parents the dialogs and boxes
        tcIniStore *store = nullptr; // the main store: the chosen processor's name
        tcDeviceList *devices = nullptr;
        tcQuickSaveStore *quickSave = nullptr;
        GLOBALS *globals = nullptr;
        tcStatusTexts *texts = nullptr;
        tcConnectionLifecycle *connection = nullptr;
        // The loaded skin's front panel (none without a skin).
        std::function<tcControlGroupMain *()> front;
        // The user's on-line switch, set as the switch does.
        std::function<void(bool)> setOnLine;
        // True when on line; otherwise tells the user so in a box with the given title.
        std::function<bool(const QString &)> checkOnLine;
    };

    explicit tcDeviceFlows(Context context, QObject *parent = nullptr);

    // Hardware > Devices: another processor chosen while on line is connected in its place.
    void chooseDevice();
    // View > Labels: the channel labels of the selected processor.
    void editLabels();
    // Hardware > Version, asked of the processor while the dialog is open.
    void showVersion();
    // Hardware > Login Password.
    void changePassword();
    // The processor refused the login: asks for the password once, however many refusals
    // arrive while the dialog is open; cancelled, the panel goes off line.
    void askForLogin();
    // The processor took the password: remembered (or forgotten) as the user chose.
    void rememberLogin(uint32_t number, bool remember);
    // Makes the selected processor's remembered quick-save slot the current one.
    void followQuickSaveSlot();
    // Teardown: the objects of the context are going; nothing more is done.
    void shutDown() { m_shutDown = true; }

signals:
    // Another processor is selected: what is kept per processor follows it.
    void sig_device_chosen();
    // The channel labels may have changed (after the Devices or the Labels dialog).
    void sig_labels_changed();

private:
    // Not shut down and on line; otherwise the user is told so in a box with the title.
    bool availableOnLine(const QString &title) const;

    Context m_c;
    bool m_askingPassword = false;
    bool m_shutDown = false;
};
