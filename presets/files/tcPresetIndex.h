#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class tcIniStore;

// The favorites store on disk: folders of preset files, each with an optional index file that
// fixes the display order of its preset files.

inline constexpr const char *PsetIndexFileName = "q9_pset_idx.txt";
// An index line longer than this names no file and is passed over by the readers.
inline constexpr int PsetIndexLineLimit = 1024;
// An index file larger than this is read up to the limit and never rewritten, so that nothing
// after the limit is lost.
inline constexpr qint64 PsetIndexSizeLimit = 64 * 1024 * 1024;

// The non-empty lines of the folder's index (line ends dropped, CR LF too), in file order,
// without lines longer than PsetIndexLineLimit; empty when there is no index or it cannot be
// read.
QStringList idx_read(const QString &folder);
// Replaces the index atomically (text mode, the platform's line end). 0, or -1 (old file kept;
// the reason in plain words in *reason when given).
int idx_write(const QString &folder, const QStringList &names, QString *reason = nullptr);
// Each re-reads the index and writes it only when it changes. 0, or -1 for a name that is not a
// plain name, an index too large to rewrite, or a failed write (the reason in *reason).
int idx_add(const QString &folder, const QString &name, QString *reason = nullptr);
int idx_remove(const QString &folder, const QString &name, QString *reason = nullptr);
int idx_rename(const QString &folder, const QString &oldName, const QString &newName,
               QString *reason = nullptr);
int idx_move_up(const QString &folder, const QString &name, QString *reason = nullptr);
int idx_move_down(const QString &folder, const QString &name, QString *reason = nullptr);
// The same for many names with one read and one write, for work on long selections: the names
// not yet indexed appended in the given order; every line of the names removed; each name moved
// one line up (or down) in the given order, as idx_move_up (idx_move_down) one after another.
int idx_add_all(const QString &folder, const QStringList &names, QString *reason = nullptr);
int idx_remove_all(const QString &folder, const QStringList &names, QString *reason = nullptr);
int idx_move_all(const QString &folder, const QStringList &names, bool up,
                 QString *reason = nullptr);

// File names of the folder's preset files in display order: the indexed ones that exist, in
// index order (each once), then the others, which are appended to the index. Only plain files
// count: symbolic links are neither listed nor indexed. When the index could not take the new
// names, the reason goes to *indexFailure (the listing is whole all the same).
QStringList folder_list_presets(const QString &folder, QString *indexFailure = nullptr);

// A preset file of a folder listing, with its package flag.
struct tcPresetFileItem
{
    QString name; // file name with its ".q9"
    QString path; // absolute path
    bool inPackage = false;
};

// folder_list_presets with the full path and package flag of every file.
std::vector<tcPresetFileItem> folder_list_preset_items(const QString &folder,
                                                       const QString &favorites,
                                                       const tcIniStore &store,
                                                       QString *indexFailure = nullptr);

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
