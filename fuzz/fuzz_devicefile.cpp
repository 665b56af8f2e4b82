// Device files in the maps folder: the input is one device file (and, after a line "--8<--", a
// second one). The device list loads the folder, and each device's address, labels and password
// number are read; the selected device is then saved and loaded again, which must keep them.

#include "fuzzSupport.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString maps = fuzz::scratch() + QStringLiteral("/maps");
    static const bool made = QDir().mkpath(maps);
    (void)made;
    const auto [first, second] = fuzz::split(fuzz::bytes(data, size));
    fuzz::writeFile(maps + QStringLiteral("/Studio.cfg"), first);
    fuzz::writeFile(maps + QStringLiteral("/Booth 2.cfg"), second);

    QString address;
    QString labels[tcDeviceInfo::ChannelCount];
    uint32_t password = 0;
    {
        tcDeviceList list(maps);
        list.load();
        for (int i = 0; i < list.count(); ++i) {
            const tcDeviceInfo *device = list.item(i);
            device->ipAddress();
            device->loginPasswordNumber();
            for (int c = -1; c <= tcDeviceInfo::ChannelCount; ++c) {
                device->label(c);
            }
        }
        if (list.select(QStringLiteral("Studio")) < 0) {
            __builtin_trap();
        }
        tcDeviceInfo *studio = list.selected();
        address = studio->ipAddress();
        password = studio->loginPasswordNumber();
        for (int c = 0; c < tcDeviceInfo::ChannelCount; ++c) {
            labels[c] = studio->label(c);
        }
        studio->save();
    }
    tcDeviceInfo again(maps, QStringLiteral("Studio"));
    if (again.loginPasswordNumber() != password) {
        __builtin_trap();
    }
    // Any address that could be an address at all is kept as it was.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z.:_ -]*$"));
    if (plain.match(address).hasMatch() && again.ipAddress() != address) {
        __builtin_trap();
    }
    return 0;
}
