#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class GLOBALS;
class QWidget;
class tcApIface;
class tcDeviceInfo;
class tcIniStore;

// The login password as the user meets it: typed after the processor refused the remembered
// one, and changed from the Hardware menu; each remembered with the processor it belongs to
// when the user ticks it.
namespace tcPasswordFlows {

struct Answer
{
    bool accepted = false;
    uint32_t number = 0;
    bool remember = false;
};

// The processor refused the login: asks for the password (for device, which may be none).
Answer askForLogin(QWidget *parent, tcIniStore *store, const tcDeviceInfo *device);

// Remembers the number for the device, or forgets a remembered one; a failure to write is told
// in a box with the title. 0, or -1 on failure; 0 without a device.
int remember(QWidget *parent, tcDeviceInfo *device, uint32_t number, bool remember,
             const QString &title);

// Hardware > Login Password: asks for the new password, sends it to the processor while it is
// on line (onLineInterface answers the interface then, none otherwise; asked again after the
// dialog) and remembers it as the user chose.
void change(QWidget *parent, tcIniStore *store, GLOBALS &globals, tcDeviceInfo *device,
            const std::function<tcApIface *()> &onLineInterface);

} // namespace tcPasswordFlows
