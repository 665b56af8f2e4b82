#pragma once

// Shared pieces of the tests that run the simulated processor in the test's own event loop.

#include "tcParamCatalogue.h"
#include "tcPsetSummary.h"
#include "tcSettings.h"
#include "tcSimServer.h"

#include <QByteArray>

#include <memory>

// A simulator listening on 127.0.0.1 on a port chosen by the system; none when it cannot
// listen. A restart comes back on the same port.
inline std::unique_ptr<tcSimServer> startSim(tcSimOptions options = {})
{
    options.address = QStringLiteral("127.0.0.1");
    options.port = 0;
    auto server = std::make_unique<tcSimServer>(options);
    if (server->listen() != 0) {
        return nullptr;
    }
    server->mutable_options().port = server->port();
    return server;
}

// Whether two containers hold the same position for every setting.
inline bool samePositions(const tcSettings &a, const tcSettings &b)
{
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (int i = 0; i < catalogue.count(); ++i) {
        if (a.pos(catalogue.at(i).id) != b.pos(catalogue.at(i).id)) {
            return false;
        }
    }
    return true;
}

inline QByteArray nameOf(const PSET_SUMMARY &summary)
{
    return QByteArray(summary.name_text().c_str());
}
