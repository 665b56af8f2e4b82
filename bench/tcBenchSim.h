#pragma once

// The simulated processor and the panel's data folder for the benchmarks that run the whole
// program. Q9_BINARY_DIR (and Q9_SOURCE_DIR for the test skin) come from the target.

#include "tcIniStore.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

// Starts q9sim on a free loopback port with the extra arguments and has the panel connect to
// it (Q9_PROCESSOR_PORT); false, told on standard error under the benchmark's name, when it
// does not start or names no port.
inline bool startSimulator(QProcess &sim, const char *bench, const QStringList &extra = {})
{
    sim.start(QStringLiteral(Q9_BINARY_DIR "/q9sim"),
              QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extra);
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "%s: q9sim did not start\n", bench);
        return false;
    }
    const QRegularExpressionMatch port =
        QRegularExpression(QStringLiteral(":(\\d+) ")).match(QString::fromLocal8Bit(sim.readAll()));
    if (!port.hasMatch()) {
        std::fprintf(stderr, "%s: q9sim gave no port\n", bench);
        return false;
    }
    qputenv("Q9_PROCESSOR_PORT", port.captured(1).toLatin1());
    return true;
}

#ifdef Q9_SOURCE_DIR
#include "tcPanelSkinArt.h"

// The test panel skin in work/gp_skins, chosen in the data folder's "q9.ini".
inline bool writePanelSkin(const QString &work, const QString &data, const char *bench)
{
    if (tcPanelSkinArt::write(
            work + QStringLiteral("/gp_skins"),
            QStringLiteral(Q9_SOURCE_DIR "/tests/panel/data/gp_skins/panel/skin.xml"))
            .isEmpty()) {
        std::fprintf(stderr, "%s: cannot write the test skin\n", bench);
        return false;
    }
    QDir().mkpath(data);
    tcIniStore store(data + QStringLiteral("/q9.ini"), tcIniStore::XmlMode);
    store.setText("SKIN", "name", "panel");
    store.setInt("SKIN", "file", 0);
    return store.flush() == 0;
}
#endif
