/*
 * Runs the two password dialogs and keeps the device's remembered number in step with the user's
 * choice. askForLogin only collects an answer. change also sends the new number as a single marked
 * global and restores the old local value when the send fails. Both leave storing or clearing the
 * number, and reporting a failed write, to remember().
 */
#include "tcPasswordFlows.h"

#include "tcApIface.h"
#include "tcDeviceInfo.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcParamCatalogue.h"
#include "tcParamContainer.h"
#include "tcPswdEntryDlg.h"

#include <QMessageBox>

namespace tcPasswordFlows {

Answer askForLogin(QWidget *parent, tcIniStore *store, const tcDeviceInfo *device)
{
    // The remember box starts ticked only when a device is given and it already remembers a
    // password.
    tcPswdEntryDlg dialog(parent, tcPswdEntryDlg::Login, store);
    dialog.setRemember(device && device->remembersPassword());
    if (dialog.exec() != QDialog::Accepted) {
        // A cancelled dialog gives the default Answer: not accepted, number 0, remember false.
        return {};
    }
    return {true, dialog.number(), dialog.remember()};
}

int remember(QWidget *parent, tcDeviceInfo *device, uint32_t number, bool remember,
             const QString &title)
{
    if (!device) {
        return 0;
    }
    int result = 0;
    if (remember) {
        result = device->setLoginPasswordNumber(number);
    } else if (device->remembersPassword()) {
        // Unticking forgets by writing 0, but only when a number was remembered; with nothing
        // remembered and remember false, nothing is written and 0 is returned.
        result = device->setLoginPasswordNumber(0); // the user chose to forget it
    }
    if (result != 0) {
        QMessageBox::warning(parent, title,
                             QStringLiteral("Unable to remember the password for \"%1\".\n%2")
                                 .arg(device->name(), device->errorText()));
    }
    return result;
}

void change(QWidget *parent, tcIniStore *store, GLOBALS &globals, tcDeviceInfo *device,
            const std::function<tcApIface *()> &onLineInterface)
{
    const QString title = QStringLiteral("Password Update");
    tcPswdEntryDlg dialog(parent, tcPswdEntryDlg::Change, store);
    // The dialog opens on the number the globals hold now.
    dialog.setNumber(globals.int_value(tcParamId::RemotePw));
    dialog.setRemember(device && device->remembersPassword());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The link may have gone while the dialog was open: the change is sent now or never.
    tcApIface *iface = onLineInterface();
    if (!iface) {
        QMessageBox::warning(parent, title,
                             QStringLiteral("The processor is not on line.\nThe password was "
                                            "not changed."));
        return;
    }
    // The old number is kept so that a failed send leaves the globals as they were before the
    // dialog.
    const uint32_t previous = globals.int_value(tcParamId::RemotePw);
    globals.set_int(tcParamId::RemotePw, dialog.number(), tcOrigin::Silent);
    tcGlobalsDirty sent;
    // A dirty set with only the password marked, so the send carries that one global.
    sent.mark(tcParamId::RemotePw);
    if (iface->send_global_values(sent) != 0) {
        globals.set_int(tcParamId::RemotePw, previous, tcOrigin::Silent);
        QMessageBox::warning(parent, title,
                             QStringLiteral("The new password could not be sent to the "
                                            "processor.\nThe password was not changed."));
        return;
    }
    // Success is told only if remembering also worked; otherwise remember() has already shown its
    // own warning.
    if (remember(parent, device, dialog.number(), dialog.remember(), title) == 0) {
        QMessageBox::information(parent, title,
                                 QStringLiteral("The processor's password was changed."));
    }
}

} // namespace tcPasswordFlows
