/*
 * Picks the processor to start with. A valid "-devname" wins: it is added to the list when
 * unknown, selected and put on line. Otherwise the name stored under DEVICE/name is selected, with
 * OPTIONS/ONLINE deciding the on-line state. Bad arguments are reported on stderr, and the start
 * goes on without them.
 */
#include "tcStartProcessor.h"

#include "tcCommandLine.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcIniStore.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int MaxDeviceNameLength = 40;

// Command-line text for a message: control characters and bytes above ASCII as \xNN.
QByteArray printable(const QByteArray &text)
{
    // Example: byte 0x07 becomes "\x07" and 0xE9 becomes "\xe9". A backslash becomes "\x5c", so an
    // escape in the output can never be confused with the text itself.
    QByteArray out;
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

tcStartProcessor tcStartProcessor::choose(const tcCommandLine &commandLine, tcDeviceList &devices,
                                          const tcIniStore &store, const QString &mapsFolder)
{
    const QString requested = QString::fromLocal8Bit(commandLine.devname);
    const QString address = QString::fromLocal8Bit(commandLine.devip);
    // An invalid name does not stop the start: after the message, control falls through to the
    // stored processor.
    if (!requested.isEmpty() && !tcDeviceInfo::isValidName(requested)) {
        std::fprintf(stderr,
                     "q9: ignoring -devname \"%s\": a device name is 1 to 40 letters, digits, "
                     "blanks or underscores\n",
                     printable(commandLine.devname).constData());
    } else if (!requested.isEmpty()) {
        // -devip counts only for a device not yet in the list; a known device keeps its own
        // address and the argument goes unmentioned.
        if (!devices.find(requested)) {
            auto device = std::make_unique<tcDeviceInfo>(mapsFolder, requested);
            if (tcDeviceInfo::isValidAddress(address)) {
                device->setIpAddress(address);
            } else if (!address.isEmpty()) {
                std::fprintf(stderr,
                             "q9: ignoring -devip \"%s\": an IP address is four numbers 0 to 255 "
                             "separated by dots, of one host (not 0.x.x.x, multicast or "
                             "broadcast)\n",
                             printable(commandLine.devip).constData());
            }
            // A device file that could not be written is reported, but the requested processor is
            // still selected and started on line.
            if (devices.add(std::move(device), true) < 0) {
                std::fprintf(stderr, "q9: the device file of \"%s\" could not be written: %s\n",
                             printable(commandLine.devname).constData(),
                             devices.errorText().toLocal8Bit().constData());
            }
        }
        devices.select(requested);
        return {requested, true};
    }
    // Room for a name of at most 40 characters plus its terminating zero.
    char name[MaxDeviceNameLength + 1];
    store.getText("DEVICE", "name", "????????", name, sizeof name);
    const QString stored = QString::fromLocal8Bit(name);
    devices.select(stored);
    return {stored, store.getInt("OPTIONS", "ONLINE", 0) != 0};
}
