#pragma once

#include "tcLinkPort.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How the simulated processor runs: where it listens, its login password, its presets, and the
// faults it can be told to show so that the panel's handling of them can be tried.
struct tcSimOptions
{
    QString address = QStringLiteral("127.0.0.1");
    uint16_t port = 55902; // 0: any free port (the chosen one is printed)
    QString password;      // the login password; its number is the CRC-32 of its bytes
    bool empty = false;    // start without presets
    bool full = false;     // start with all 80 slots used
    bool rejectLogin = false;
    int closeAfter = 0;   // > 0: each connection is cut after this many frames
    bool stall = false;   // accept connections but never answer
    bool garbage = false; // garbage bytes before every frame
    bool silentMeters = false; // connections stay up but no meter block is sent (a hung unit)
    bool verbose = false; // every frame and connection on standard error
    // every value a panel sets, and every preset taken, on standard output
    bool printChanges = false;
    // values a panel sets are reported back to that panel too, not only to the others
    bool echo = false;
    // > 0: the unit's own controls change this many values a second (for load trials)
    int turns = 0;
    uint32_t seed = 1;    // of the simulated signals and the garbage

    // The password number the processor expects in LOGIN_MSG.
    uint32_t password_number() const;
};

// Parses a command line (program name first). 0: options filled; 1: help or version asked
// for, the text to print in message; -1: an error, its text in message.
int sim_parse_options(const QStringList &arguments, tcSimOptions &options, QString &message);

// The help text: usage and every option.
QString sim_help_text();
