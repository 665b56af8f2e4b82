#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's options, kept as 8-bit texts for the whole run.
struct tcCommandLine
{
    QByteArray data = "q9"; // "-data": name (or absolute path) of the data folder
    QByteArray devname;     // "-devname": processor to select; forces on-line mode
    QByteArray devip;       // "-devip": address of a device created from "-devname"
    QByteArray devtype;     // "-devtype": accepted and kept; nothing reads it
    bool help = false;      // "--help" or "-h": print helpText() and exit
    bool version = false;   // "--version": print versionText() and exit

    // Walks the arguments from the program path on. An option followed by another argument
    // takes it as its value; a repeated option keeps its last value; an option given as the
    // last argument and any other argument are ignored.
    static tcCommandLine parse(const QStringList &arguments);

    // What "--help" prints: usage, options and environment, in the layout help2man reads to
    // make the manual page.
    static QByteArray helpText();
    // What "--version" prints: the program's version and what this build connects to.
    static QByteArray versionText();
};

// How the program was started: what start-up reads from its surroundings.
struct tcStartOptions
{
    QStringList arguments;    // the argument vector, program path first
    QString workingDirectory; // the application folder (tcFolders::applicationFolder())
    QString documentsFolder;  // the user's documents folder; empty: the working directory

    static tcStartOptions fromEnvironment();
};
