/*
 * Carries out the processor menu entries and the login prompts for the main window, working only
 * through the objects and callbacks of its Context. Device choice, login and password changes go
 * through the connection lifecycle and the password flows. What other parts must redo afterwards
 * is announced by signals. After shutDown() every entry point returns at once, and askForLogin()
 * checks again after its modal dialog, since the context may have gone while it was open.
 */
#include "tcDeviceFlows.h"

#include "tcApIface.h"
#include "tcConnectionLifecycle.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDeviceVersionDlg.h"
#include "tcDevicesDlg.h"
#include "tcIniStore.h"
#include "tcPasswordFlows.h"
#include "tcQuickSaveStore.h"
#include "tcStatusTexts.h"
#include "tcTabsDlg.h"

tcDeviceFlows::tcDeviceFlows(Context context, QObject *parent)
    : QObject(parent), m_c(std::move(context))
{
}

void tcDeviceFlows::chooseDevice()
{
    if (m_shutDown) {
        return;
    }
    tcDevicesDlg dialog(*m_c.devices, m_c.window);
    if (dialog.exec() == QDialog::Accepted) {
        const int index = dialog.chosenIndex();
        // While on line is wanted, going off line first drops the old processor's interface, so
        // the new selection connects afresh instead of keeping the old link.
        if (m_c.connection->wanted()) {
            m_c.setOnLine(false);
            m_c.devices->selectIndex(index);
            m_c.setOnLine(true);
        } else {
            m_c.devices->selectIndex(index);
        }
        emit sig_device_chosen();
        followQuickSaveSlot();
        if (const tcDeviceInfo *device = m_c.devices->selected()) {
            // Written and flushed at once, so the settings file names the new processor before
            // anything further happens.
            m_c.store->setText("DEVICE", "name", device->name().toLocal8Bit().constData());
            m_c.store->flush();
            m_c.texts->setDevice(device->name(), tcStatusTexts::Plain);
        }
    }
    // Emitted whether the dialog was accepted or cancelled.
    emit sig_labels_changed();
}

void tcDeviceFlows::editLabels()
{
    if (m_shutDown) {
        return;
    }
    tcTabsDlg dialog(m_c.connection->isOnLine(), m_c.devices->selected(), m_c.window);
    if (dialog.exec() == QDialog::Accepted) {
        emit sig_labels_changed();
    }
}

bool tcDeviceFlows::availableOnLine(const QString &title) const
{
    return !m_shutDown && m_c.checkOnLine(title);
}

void tcDeviceFlows::showVersion()
{
    if (!availableOnLine(QStringLiteral("Q9 Version"))) {
        return;
    }
    tcConnectionLifecycle *connection = m_c.connection;
    tcDeviceVersionDlg dialog([connection] { return connection->versionRecord(); }, m_c.window);
    // Queued because the version may be reported from the worker thread; Qt ends the connection
    // when the dialog on the stack is destroyed. The request goes out only after this connect, so
    // the reply cannot arrive unheard.
    connect(connection, &tcConnectionLifecycle::sig_recv_version, &dialog,
            &tcDeviceVersionDlg::slot_recv_version, Qt::QueuedConnection);
    if (tcApIface *iface = connection->processorInterface()) {
        iface->send_version_request();
    }
    dialog.exec();
}

void tcDeviceFlows::changePassword()
{
    if (!availableOnLine(QStringLiteral("Password Update"))) {
        return;
    }
    tcConnectionLifecycle *connection = m_c.connection;
    // The lambda is asked each time an interface is needed, so a link that drops while the
    // password dialog is open yields null rather than an old interface.
    tcPasswordFlows::change(m_c.window, m_c.store, *m_c.globals, m_c.devices->selected(),
                            [connection]() -> tcApIface * {
                                return connection->wanted() && connection->isOnLine()
                                           ? connection->processorInterface()
                                           : nullptr;
                            });
}

void tcDeviceFlows::askForLogin()
{
    // A reconnection while the dialog is open may be refused again; one dialog answers both.
    if (m_shutDown || m_askingPassword) {
        return;
    }
    // The modal dialog runs a nested event loop in which further refusals can call here again; the
    // flag makes them return, so one dialog answers them all.
    m_askingPassword = true;
    const tcPasswordFlows::Answer answer =
        tcPasswordFlows::askForLogin(m_c.window, m_c.store, m_c.devices->selected());
    m_askingPassword = false;
    if (m_shutDown) {
        return; // the window closed while the dialog was open
    }
    if (answer.accepted) {
        // Remembered (or forgotten) only once the processor has taken the password.
        m_c.connection->loginWith(answer.number, answer.remember);
        return;
    }
    // A cancelled prompt leaves no password to try, so the link is given up.
    m_c.setOnLine(false);
    m_c.texts->setStatus(QStringLiteral("Rejected"), tcStatusTexts::Alarm);
}

void tcDeviceFlows::rememberLogin(uint32_t number, bool remember)
{
    if (m_shutDown) {
        return;
    }
    tcPasswordFlows::remember(m_c.window, m_c.devices->selected(), number, remember,
                              QStringLiteral("Login Password"));
}

void tcDeviceFlows::followQuickSaveSlot()
{
    if (m_shutDown) {
        return;
    }
    const tcDeviceInfo *device = m_c.devices->selected();
    // Without a selected processor, slot A becomes current.
    m_c.quickSave->set_current(device ? device->quickSaveSlot() : int(tcQuickSaveStore::SlotA));
    // front may be unset, or return null when no skin is loaded; then only the store's current
    // slot changes.
    if (tcControlGroupMain *group = m_c.front ? m_c.front() : nullptr) {
        group->refresh_quick_save_buttons();
    }
}
