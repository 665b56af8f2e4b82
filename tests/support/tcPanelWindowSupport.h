#pragma once

// Shared pieces of the tests that run the main window against the simulated processor in the
// test's own event loop.

#include "ZR5Widget.h"
#include "tcApIface.h"
#include "tcConnectionLifecycle.h"
#include "tcMsgIds.h"
#include "tcIniStore.h"
#include "tcSimServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A free port for the simulator, which the window then connects to (Q9_PROCESSOR_PORT is read
// once, at the window's first start); 0 when none could be had.
inline uint16_t reserveProcessorPort()
{
    tcSimOptions options;
    options.port = 0;
    tcSimServer probe(options);
    if (probe.listen() != 0) {
        return 0;
    }
    const uint16_t port = probe.port();
    qputenv("Q9_PROCESSOR_PORT", QByteArray::number(port));
    return port;
}

// The main window as the program starts it: on line with the processor "Sim" at 127.0.0.1, its
// application folder "work" and its documents folder "Documents" inside dir; shown.
inline std::unique_ptr<ZR5Widget> startPanelWindow(const QTemporaryDir &dir)
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = QStringList{"q9", "-devname", "Sim", "-devip", "127.0.0.1"};
    options.workingDirectory = dir.filePath("work");
    options.documentsFolder = dir.filePath("Documents");
    window->initialise(options);
    window->show();
    return window;
}

// The data folder of a window started by startPanelWindow in dir.
inline QString panelDataFolder(const QTemporaryDir &dir)
{
    return dir.filePath("Documents/Brantholme/q9");
}

// Makes the window started in dir choose the unpacked skin "panel"; false when the settings
// could not be written.
inline bool choosePanelSkin(const QTemporaryDir &dir)
{
    const QString data = panelDataFolder(dir);
    QDir().mkpath(data);
    tcIniStore store(data + "/q9.ini", tcIniStore::XmlMode);
    store.setText("SKIN", "name", "panel");
    store.setInt("SKIN", "file", 0);
    return store.flush() == 0;
}

// A round trip through the processor: every frame the window sent before has reached the
// simulator, and what the simulator sent before its answer has been handled and shown. Where a
// test checks that nothing was sent, this is the wait that proves it.
inline bool roundTrip(ZR5Widget &window, tcSimServer &sim)
{
    tcApIface *iface = window.processorInterface();
    if (!iface) {
        return false;
    }
    QSignalSpy answered(window.connection(), &tcConnectionLifecycle::sig_recv_version);
    const int asked = sim.stats().count(VERSION_REQ_MSG);
    iface->send_version_request();
    const bool done = QTest::qWaitFor(
        [&] { return sim.stats().count(VERSION_REQ_MSG) > asked && !answered.isEmpty(); });
    QCoreApplication::processEvents(); // what the answer's frames queued
    return done;
}
