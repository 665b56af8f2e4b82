#pragma once

#include <QString>

class tcDeviceList;
class tcIniStore;
struct tcCommandLine;

// The processor the program starts with and whether it goes on line: the one named with
// "-devname" (added to the device list when new, with the "-devip" address) and on line, or the
// one stored in the main store with the stored on-line choice. It is selected in the list. What
// is wrong with the command line is said on the standard error output and otherwise ignored.
struct tcStartProcessor
{
    QString name;
    bool onLine = false;

    static tcStartProcessor choose(const tcCommandLine &commandLine, tcDeviceList &devices,
                                   const tcIniStore &store, const QString &mapsFolder);
};
