/*
 * Turns the argument vector into tcCommandLine options and builds the "--help" and "--version"
 * texts. One table of value-taking options drives both the parser and the help layout, so an
 * option added to the table is parsed and documented with no other change. The three switches are
 * matched separately, and fromEnvironment() collects the arguments and folders that start-up
 * reads.
 */
#include "tcCommandLine.h"

#include "tcFolders.h"
#include "tcProcessorAddress.h"
#include "tcVersion.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// One row per option: the parser and the help text are both made from this table.
struct Option
{
    const char *name;
    // parse() writes each value through this pointer to member, so whatever the matched row names
    // receives the argument that follows.
    QByteArray tcCommandLine::*field; // null for the switches that print and exit
    const char *value;                // how the help names the value
    const char *help;
};

const Option Options[] = {
    {"-data", &tcCommandLine::data, "NAME",
     "Data folder inside Documents/Brantholme (default q9); an absolute path names the folder "
     "itself."},
    {"-devname", &tcCommandLine::devname, "NAME",
     "Processor to select at start-up; it is created when unknown, and on-line mode is switched "
     "on. A name is 1 to 40 letters, digits, blanks or underscores."},
    {"-devip", &tcCommandLine::devip, "ADDRESS",
     "IPv4 address (four decimal numbers) of a processor created by -devname."},
    {"-devtype", &tcCommandLine::devtype, "TEXT", "Accepted and ignored."},
};

} // namespace

tcCommandLine tcCommandLine::parse(const QStringList &arguments)
{
    tcCommandLine options;
    for (int i = 0; i < arguments.size(); ++i) {
        bool taken = false;
        for (const Option &option : Options) {
            // An option counts only when another argument follows it. For "q9 -data" the "-data"
            // is left unmatched, is not a switch, and is ignored, so data keeps its default "q9".
            if (arguments[i] == QLatin1String(option.name) && i + 1 < arguments.size()) {
                options.*option.field = arguments[i + 1].toLocal8Bit();
                // Skips the value so that it is never read as a switch. "-data --help" therefore
                // names a data folder "--help" and does not ask for help.
                ++i;
                taken = true;
                break;
            }
        }
        // The program path at index 0 is still compared with the option names, but it is never
        // taken as a switch.
        if (taken || i == 0) {
            continue; // an option's value, or the program path, is never a switch
        }
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h")) {
            options.help = true;
        } else if (arguments[i] == QLatin1String("--version")) {
            options.version = true;
        }
    }
    return options;
}

QByteArray tcCommandLine::helpText()
{
    QByteArray text = "Usage: q9 [-data NAME] [-devname NAME] [-devip ADDRESS] [-devtype TEXT]\n"
                      "Remote-control panel for Q9 microphone processors: shows one processor\n"
                      "on a skinned front panel, sends every control move at once and manages\n"
                      "its presets, the known processors and skins.\n\nOptions:\n";
    // Two columns, the second wrapped at word boundaries to fit 80 columns.
    const auto row = [&text](const QByteArray &left, const char *help) {
        constexpr int Indent = 22;
        constexpr int Width = 79;
        // The left column is padded to 19 characters, so the line is 22 long before the first
        // word. A left text longer than 19 is not cut: the line then starts past the indent, and
        // its first word follows an extra blank.
        QByteArray line = "  " + left.leftJustified(Indent - 3, ' ') + ' ';
        for (const QByteArray &word : QByteArray(help).split(' ')) {
            if (line.size() > Indent && line.size() + 1 + word.size() > Width) {
                text += line + '\n';
                line = QByteArray(Indent, ' ');
            } else if (line.size() > Indent) {
                line += ' ';
            }
            line += word;
        }
        text += line + '\n';
    };
    for (const Option &option : Options) {
        row(QByteArray(option.name) + ' ' + option.value, option.help);
    }
    row("-h, --help", "Show this help and exit.");
    row("--version", "Show the version and exit.");
    text += "\nEnvironment:\n";
    row("Q9_PROCESSOR_PORT", "TCP port of the processor instead of 55902 (read once at start).");
    row("Q9_REPORT_FIRST_FRAME",
        "When set, \"first frame\" is written to standard error once the main window has "
        "first been drawn, for timing the start-up.");
    return text;
}

QByteArray tcCommandLine::versionText()
{
    QByteArray text = QByteArray("q9 (q9-panel) ") + QByteArray::number(Q9_VERSION_MAJOR) + '.' +
                      QByteArray::number(Q9_VERSION_MINOR) + '.' +
                      QByteArray::number(Q9_VERSION_PATCH) + '\n';
    // The second line depends on how the build was made, so "--version" shows whether network
    // addresses will be refused.
    text += tcProcessorAddress::loopbackOnly()
                ? QByteArray("This build connects only to processors on this computer "
                             "(127.0.0.0/8).\n")
                : QByteArray("This build connects to processors on the network.\n");
    return text;
}

tcStartOptions tcStartOptions::fromEnvironment()
{
    tcStartOptions options;
    options.arguments = QCoreApplication::arguments();
    // The application folder is worked out from the executable's folder and the current directory
    // together; tcFolders decides which applies.
    options.workingDirectory =
        tcFolders::applicationFolder(QCoreApplication::applicationDirPath(), QDir::currentPath());
    options.documentsFolder = tcFolders::standardDocumentsFolder();
    return options;
}
