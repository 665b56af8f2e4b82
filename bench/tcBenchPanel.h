#pragma once

// The whole panel window of the benchmarks that run the program in their own process.

#include "ZR5Widget.h"
#include "tcBenchLoop.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

// The panel started on the data folder (work as its program folder, documents as the user's),
// shown, and connected to the simulator named by Q9_PROCESSOR_PORT. It is given 15 s to go on
// line; whether it did is for the caller to check, with the program's own state.
inline std::unique_ptr<ZR5Widget> startPanel(const QString &work, const QString &data,
                                             const QString &documents)
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments =
        QStringList{QStringLiteral("q9"),       QStringLiteral("-data"), data,
                    QStringLiteral("-devname"), QStringLiteral("Sim"),   QStringLiteral("-devip"),
                    QStringLiteral("127.0.0.1")};
    options.workingDirectory = work;
    options.documentsFolder = documents;
    window->initialise(options);
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (window->connectionState() != int(tcConnectionState::OnLine) && clock.elapsed() < 15000) {
        waitMs(100);
    }
    return window;
}
