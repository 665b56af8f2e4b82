/*
 * Turns the simulator's command line into tcSimOptions. OptionSet defines every option and
 * registers them on a parser; sim_help_text and sim_parse_options each build a fresh parser and
 * OptionSet, so the help text and the parsing come from the same definitions. sim_parse_options
 * returns 1 with text to print (help or version), -1 with an error message, or 0 once the options
 * are filled in. password_number turns the password text into the number a login is compared with.
 */
#include "tcSimOptions.h"

#include "tcCrc32.h"
#include "tcVersion.h"

#include <QCommandLineParser>

namespace {
// One QCommandLineOption per command-line option; those built with a third argument ("A", "N",
// "TEXT") take a value, the others are plain switches.
struct OptionSet
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption address{QStringLiteral("address"),
                               QStringLiteral("Listen on address A (default 127.0.0.1)."),
                               QStringLiteral("A")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Listen on port N (default 55902; 0 picks a free "
                                           "port and prints it)."),
                            QStringLiteral("N")};
    QCommandLineOption password{QStringLiteral("password"),
                                QStringLiteral("Login password (default: empty). A panel logs in "
                                               "with the CRC-32 of its text."),
                                QStringLiteral("TEXT")};
    QCommandLineOption empty{QStringLiteral("empty"),
                             QStringLiteral("Start without presets; the panel then offers to "
                                            "install its factory presets.")};
    QCommandLineOption full{QStringLiteral("full"),
                            QStringLiteral("Start with all 80 preset slots used: the ready "
                                           "presets, then unlocked copies of them under "
                                           "numbered names.")};
    QCommandLineOption rejectLogin{QStringLiteral("reject-login"),
                                   QStringLiteral("Reject every login, whatever the password.")};
    QCommandLineOption closeAfter{QStringLiteral("close-after"),
                                  QStringLiteral("Send N frames on each connection, then half of "
                                                 "the next one, then close the connection."),
                                  QStringLiteral("N")};
    QCommandLineOption stall{QStringLiteral("stall"),
                             QStringLiteral("Accept connections but never answer (a hung unit).")};
    QCommandLineOption garbage{QStringLiteral("garbage"),
                               QStringLiteral("Put a few garbage bytes before every frame.")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("Log connections and every frame received to "
                                              "standard error.")};
    QCommandLineOption printChanges{
        QStringLiteral("print-changes"),
        QStringLiteral("Print every value a panel sets and every preset taken into a channel, one "
                       "line each on standard output (for scripts that watch the unit).")};
    QCommandLineOption echo{
        QStringLiteral("echo"),
        QStringLiteral("Report the values a panel sets back to that panel as well, as some "
                       "units do; without it only the other panels hear of them.")};
    QCommandLineOption turns{
        QStringLiteral("turns"),
        QStringLiteral("The unit's own controls change N values a second on the first four "
                       "channels, reported to every panel (a load for trials)."),
        QStringLiteral("N")};
    QCommandLineOption seed{QStringLiteral("seed"),
                            QStringLiteral("Seed of the simulated signals and the garbage "
                                           "(default 1)."),
                            QStringLiteral("N")};

    // Help is registered as an ordinary option rather than through the parser's own help option,
    // so parse() only records it and sim_parse_options decides what to print.
    void addTo(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(
            QStringLiteral("q9sim: a simulated Q9 processor for the q9 panel. It speaks the "
                           "processor protocol on TCP, holds 8 channels, the globals and 80 "
                           "preset slots, and streams meters."));
        parser.addOptions({help, version, address, port, password, empty, full, rejectLogin,
                           closeAfter, stall, garbage, verbose, printChanges, echo, turns, seed});
    }
};

// Reads the text as a base-10 64-bit integer and accepts it only within low to high, both
// inclusive; out is written even when the answer is false. Example: "70000" with the port range 0
// to 65535 gives false, and "abc" or empty text fails the conversion.
bool readNumber(const QString &text, qint64 low, qint64 high, qint64 &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= low && out <= high;
}
} // namespace

// The CRC-32 runs over the Latin-1 bytes of the password text, the same number a panel sends for
// its text.
uint32_t tcSimOptions::password_number() const
{
    const QByteArray bytes = password.toLatin1();
    return crc_final(crc_block(crc_init(), bytes.constData(), size_t(bytes.size())));
}

QString sim_help_text()
{
    QCommandLineParser parser;
    OptionSet set;
    set.addTo(parser);
    return parser.helpText();
}

// The order of checks matters: parser errors and stray arguments come first, then help, then
// version, and only then are values read, so --help prints the help even beside a bad --port
// value. An error found partway leaves the options already read in place.
int sim_parse_options(const QStringList &arguments, tcSimOptions &options, QString &message)
{
    QCommandLineParser parser;
    OptionSet set;
    set.addTo(parser);
    // parse() rather than process(), so an unknown option comes back as text for the caller to
    // print instead of ending the program here.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return -1;
    }
    // Only the first unexpected positional argument is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]);
        return -1;
    }
    if (parser.isSet(set.help)) {
        message = parser.helpText();
        return 1;
    }
    if (parser.isSet(set.version)) {
        message = QStringLiteral("q9sim (q9-panel) " Q9_VERSION_TEXT "\n");
        return 1;
    }
    qint64 number = 0;
    // Value options are written only when given, so the defaults the caller put in options stay
    // otherwise.
    if (parser.isSet(set.address)) {
        options.address = parser.value(set.address);
    }
    if (parser.isSet(set.port)) {
        if (!readNumber(parser.value(set.port), 0, 65535, number)) {
            message = QStringLiteral("--port needs a number from 0 to 65535.");
            return -1;
        }
        // The range check above makes each narrowing cast exact: a port fits 16 bits, and the seed
        // range is the whole 32-bit range, 0 included.
        options.port = uint16_t(number);
    }
    if (parser.isSet(set.turns)) {
        if (!readNumber(parser.value(set.turns), 1, 100000, number)) {
            message = QStringLiteral("--turns needs a number of values a second from 1 to 100000.");
            return -1;
        }
        options.turns = int(number);
    }
    if (parser.isSet(set.closeAfter)) {
        if (!readNumber(parser.value(set.closeAfter), 1, 1000000000, number)) {
            message = QStringLiteral("--close-after needs a number of frames of at least 1.");
            return -1;
        }
        options.closeAfter = int(number);
    }
    if (parser.isSet(set.seed)) {
        if (!readNumber(parser.value(set.seed), 0, 0xFFFFFFFFll, number)) {
            message = QStringLiteral("--seed needs a number from 0 to 4294967295.");
            return -1;
        }
        options.seed = uint32_t(number);
    }
    if (parser.isSet(set.password)) {
        options.password = parser.value(set.password);
    }
    // Switches are assigned whether given or not, so a switch left off the command line becomes
    // false whatever options held before.
    options.empty = parser.isSet(set.empty);
    options.full = parser.isSet(set.full);
    options.rejectLogin = parser.isSet(set.rejectLogin);
    options.stall = parser.isSet(set.stall);
    options.garbage = parser.isSet(set.garbage);
    options.verbose = parser.isSet(set.verbose);
    options.printChanges = parser.isSet(set.printChanges);
    options.echo = parser.isSet(set.echo);
    return 0;
}
