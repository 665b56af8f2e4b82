#pragma once

#include <QString>

// The folders the program keeps its files in, each an absolute path fixed for the whole run.
struct tcFolders
{
    QString application; // the working directory at start-up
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

    QString mainSettingsFile() const;
    QString scaleFile() const;
};
