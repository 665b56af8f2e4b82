#pragma once

#include <QString>
#include <QStringList>

// The folders the program keeps its files in, each an absolute path fixed for the whole run.
struct tcFolders
{
    QString application; // "gp_skins" and the skin packer (applicationFolder())
    QString documents;   // the user's documents folder
    QString maker;       // documents / "Brantholme"
    QString data;        // maker / data name (or the absolute "-data" path itself)
    QString maps;        // data / "maps": device files
    QString presets;     // data / "presets": preset files, "autoload", quick saves
    QString favorites;   // presets / "favorites"
    QString skins;       // application / "gp_skins"

    // Works the folders out and creates the missing ones. A folder that cannot be created is
    // used as far as it goes. An empty documents folder puts the maker folder in the working
    // directory.
    static tcFolders make(const QString &workingDirectory, const QString &documentsFolder,
                          const QString &dataName);

    // The platform's per-user documents folder.
    static QString standardDocumentsFolder();

    // Where a program whose executable is in executableFolder keeps its skins and packer,
    // whatever folder it was started from: the executable's own folder when "gp_skins" is
    // there (a build, or a copy of one), else <prefix>/lib/q9 for a program installed in
    // <prefix>/bin, else (a program on its own) the working directory.
    static QString applicationFolder(const QString &executableFolder,
                                     const QString &workingDirectory);

    QString mainSettingsFile() const;
    QString scaleFile() const;

    // The folders a run writes to (data, maps, presets) that cannot be written, as the user
    // reads them; empty when all can.
    QStringList unwritable() const;

    // The main settings file of earlier versions ("ZR5QT.ini" in the working directory) takes
    // its present name.
    static void renameLegacySettings(const QString &workingDirectory);
};
