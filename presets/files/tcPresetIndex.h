#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class tcIniStore;

// The favorites store on disk: folders of preset files, each with an optional index file that
// fixes the display order of its preset files.

inline constexpr const char *PsetIndexFileName = "q9_pset_idx.txt";

// The non-empty lines of the folder's index (line ends dropped, CR LF too), in file order;
// empty when there is no index or it cannot be read.
QStringList idx_read(const QString &folder);
// Replaces the index atomically (text mode, the platform's line end). 0, or -1 (old file kept).
int idx_write(const QString &folder, const QStringList &names);
// Each re-reads the index and writes it only when it changes. 0, or -1 for a name that is not a
// plain name or a failed write.
int idx_add(const QString &folder, const QString &name);
int idx_remove(const QString &folder, const QString &name);
int idx_rename(const QString &folder, const QString &oldName, const QString &newName);
int idx_move_up(const QString &folder, const QString &name);
int idx_move_down(const QString &folder, const QString &name);

// File names of the folder's preset files in display order: the indexed ones that exist, in
// index order (each once), then the others, which are appended to the index.
QStringList folder_list_presets(const QString &folder);

// A preset file of a folder listing, with its package flag.
struct tcPresetFileItem
{
    QString name; // file name with its ".q9"
    QString path; // absolute path
    bool inPackage = false;
};

// folder_list_presets with the full path and package flag of every file.
std::vector<tcPresetFileItem>
folder_list_preset_items(const QString &folder, const QString &favorites, const tcIniStore &store);

// One folder of the favorites tree with its sub-folders, depth first in name order.
struct tcPresetFolderNode
{
    QString name; // folder name
    QString path; // absolute path
    bool inPackage = false;
    std::vector<tcPresetFolderNode> children;
};

// The folder and every folder below it (symbolic links are not followed).
tcPresetFolderNode folder_tree(const QString &folder, const QString &favorites,
                               const tcIniStore &store);
