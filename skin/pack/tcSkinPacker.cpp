/*
 * Runs the external packer program from the application folder, passing the skin folder, the
 * shared image folder when present, and the pack file as absolute paths. pack waits for it within
 * fixed time limits and kills it when it overruns. Once it has tried to start the program, it
 * stores what the program printed in the results file, so a failed pack can still be looked into.
 */
#include "tcSkinPacker.h"

#include "tcLogMessage.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString tcSkinPacker::packerProgramName()
{
    // Built from fixed numbers, so every call yields the same name.
    const QString name = QString::asprintf("SkinPackager_Q%d_%d_%d.exe", 4, 8, 2);
    tcLogMessage(LogSkin, LogInfo, "Skin Packager EXE name: %s", name.toLocal8Bit().constData());
    return name;
}

bool tcSkinPacker::packerExists(const QString &applicationFolder)
{
    return QFileInfo(QDir(applicationFolder).filePath(packerProgramName())).isFile();
}

int tcSkinPacker::pack(const QString &applicationFolder, const QString &packFile,
                       const QString &skinFolder)
{
    const QDir folder(applicationFolder);
    if (applicationFolder.isEmpty()) {
        return -1; // never the working directory by accident
    }
    const QString program = folder.absoluteFilePath(packerProgramName());
    if (!QFileInfo(program).isFile()) {
        return -1;
    }
    const QString skin = QDir(skinFolder).absolutePath();
    QStringList arguments{QStringLiteral("-p"), QStringLiteral("-d"), skin};
    // For a skin folder "/a/skins/dark" this is "/a/skin_images".
    const QString images =
        QDir::cleanPath(QDir(skin).absoluteFilePath(QStringLiteral("../../skin_images")));
    if (QFileInfo(images).isDir()) {
        arguments << QStringLiteral("-i") << images;
    }
    arguments << QStringLiteral("-f") << QFileInfo(packFile).absoluteFilePath();

    // The program's output is collected and written as a whole afterwards, so the results file
    // is replaced like every other file this program writes, never written through a link.
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    int result = -1;
    // A program that does not start, or does not finish in time, counts as a failure and gives -1.
    if (process.waitForStarted(StartTimeoutMs)) {
        if (process.waitForFinished(FinishTimeoutMs)) {
            result = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? 0 : -1;
        } else {
            process.kill();
            // Waits briefly after the kill so the process has ended before its output is read.
            process.waitForFinished(1000);
        }
    }
    const QString results = folder.absoluteFilePath(QLatin1String(ResultsFile));
    QString error;
    if (tcSafeFile::writeFile(results, process.readAllStandardOutput(),
                              tcSafeFile::DefaultPermissions, &error) != 0) {
        tcLogMessage(LogSkin, LogError, "SKIN: %s", error.toLocal8Bit().constData());
    }
    return result;
}
