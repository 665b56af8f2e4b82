/*
 * Starts the simulated processor: help or version text goes to standard output with exit code 0, a
 * bad command line to standard error with code 2, a failed listen with code 1; otherwise it prints
 * where it listens and runs the event loop until the application quits.
 */
#include "tcSimOptions.h"
#include "tcSimServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q9sim"));

    tcSimOptions options;
    QString message;
    const int parsed = sim_parse_options(QCoreApplication::arguments(), options, message);
    if (parsed == 1) {
        std::fputs(qPrintable(message), stdout);
        return 0;
    }
    if (parsed < 0) {
        std::fprintf(stderr, "q9sim: %s\nTry 'q9sim --help'.\n", qPrintable(message));
        return 2;
    }

    tcSimServer server(options);
    if (server.listen() != 0) {
        std::fprintf(stderr, "q9sim: cannot listen on %s:%u: %s\n", qPrintable(options.address),
                     options.port, qPrintable(server.error_text()));
        return 1;
    }
    // The server's port is printed rather than options.port, so with --port 0 the line shows the
    // port actually picked; the flush lets a script reading a pipe see the line at once.
    std::printf("q9sim: listening on %s:%u (%d presets%s)\n", qPrintable(options.address),
                server.port(), server.unit().used_presets(),
                options.rejectLogin ? ", rejecting every login" : "");
    std::fflush(stdout);
    return app.exec();
}
