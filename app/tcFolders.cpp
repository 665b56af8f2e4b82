/*
 * Works out and creates the folder tree of a run and gives the few file paths inside it. make()
 * builds each folder from the one above it, so maker, data, maps, presets and favorites nest under
 * the documents folder, while skins sit under the application folder. The other helpers only
 * compose paths, probe folders or rename one file.
 */
#include "tcFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Creates the folder (and its parents) if missing; returns its clean absolute path.
QString madeFolder(const QString &path)
{
    // The result of mkpath is ignored: a folder that cannot be made still yields its path.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QDir().mkpath(absolute);
    return absolute;
}

QString madeFolder(const QString &parent, const QString &name)
{
    return madeFolder(QDir(parent).filePath(name));
}

} // namespace

tcFolders tcFolders::make(const QString &workingDirectory, const QString &documentsFolder,
                          const QString &dataName)
{
    tcFolders f;
    f.application = QDir::cleanPath(QFileInfo(workingDirectory).absoluteFilePath());
    // Example: documents "/home/u/Documents" and an empty data name give data
    // "/home/u/Documents/Brantholme/q9" and maps "/home/u/Documents/Brantholme/q9/maps".
    f.documents = documentsFolder.isEmpty() ? f.application
                                            : QDir::cleanPath(QFileInfo(documentsFolder).absoluteFilePath());
    f.maker = madeFolder(f.documents, QStringLiteral("Brantholme"));
    const QString name = dataName.isEmpty() ? QStringLiteral("q9") : dataName;
    // An absolute data name replaces the documents and maker chain for data and everything under
    // it.
    f.data = QDir::isAbsolutePath(name) ? madeFolder(name) : madeFolder(f.maker, name);
    f.maps = madeFolder(f.data, QStringLiteral("maps"));
    f.presets = madeFolder(f.data, QStringLiteral("presets"));
    f.favorites = madeFolder(f.presets, QStringLiteral("favorites"));
    f.skins = madeFolder(f.application, QStringLiteral("gp_skins"));
    return f;
}

QString tcFolders::standardDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString tcFolders::applicationFolder(const QString &executableFolder,
                                     const QString &workingDirectory)
{
    const QString skins = QStringLiteral("gp_skins");
    const QDir executable(executableFolder);
    if (!executableFolder.isEmpty() && QFileInfo(executable.filePath(skins)).isDir()) {
        return QDir::cleanPath(executable.absolutePath());
    }
    // cleanPath folds the "..", so an executable in "/usr/bin" gives "/usr/lib/q9".
    const QString installed =
        QDir::cleanPath(executable.absoluteFilePath(QStringLiteral("../lib/q9")));
    if (!executableFolder.isEmpty() && QFileInfo(QDir(installed).filePath(skins)).isDir()) {
        return installed;
    }
    return workingDirectory;
}

QString tcFolders::mainSettingsFile() const
{
    return QDir(data).filePath(QStringLiteral("q9.ini"));
}

QString tcFolders::scaleFile() const
{
    return QDir(data).filePath(QStringLiteral("ap_scale.ini"));
}

QStringList tcFolders::unwritable() const
{
    QStringList folders;
    for (const QString &folder : {data, maps, presets}) {
        // QTemporaryFile replaces the X's with unique characters and deletes the probe when it
        // goes out of scope, so a writable folder is left as it was.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".q9-write-test-XXXXXX")));
        if (!probe.open()) {
            // Native separators, because the list is shown to the user.
            folders << QDir::toNativeSeparators(folder);
        }
    }
    return folders;
}

void tcFolders::renameLegacySettings(const QString &workingDirectory)
{
    const QDir dir(workingDirectory);
    const QString legacy = dir.filePath(QStringLiteral("ZR5QT.ini"));
    if (QFile::exists(legacy)) {
        // QFile::rename does not overwrite, so when q9.ini already exists the legacy file stays
        // where it is.
        QFile::rename(legacy, dir.filePath(QStringLiteral("q9.ini")));
    }
}
