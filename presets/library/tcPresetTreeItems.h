#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class tcIniStore;
struct tcPresetFileItem;
struct tcPresetFolderNode;

// The item data every preset tree carries in column 0 (the library's panes and the take
// dialog), and the icons and colours that go with it.
namespace tcPresetItem {
inline constexpr int TypeRole = Qt::UserRole;     // int: the item type below
inline constexpr int PathRole = Qt::UserRole + 1; // text: absolute path of a folder or file

inline constexpr int GroupItem = 0; // the "Q9" group of the take dialog
inline constexpr int FavoritesFolder = 0x2001;
inline constexpr int FavoriteFile = 0x2002;
inline constexpr int PackageFolder = 0x2004;
inline constexpr int PackageFile = 0x2008;
inline constexpr int ProcessorPreset = 0x8000; // plus the slot, in the take dialog

inline constexpr int FileBit = 2;
inline constexpr int PackageFolderBit = 4;
inline constexpr int PackageFileBit = 8;

int type(const QTreeWidgetItem *item);
QString path(const QTreeWidgetItem *item);
} // namespace tcPresetItem

// The library icons, loaded once per tree fill and shared by its items.
struct tcPresetIcons
{
    tcPresetIcons();

    QIcon folder(bool package, bool open) const;
    QIcon file(bool package) const;
    // A processor slot by its lock state, with its text colour on a view of that background:
    // on a dark one (a skin's dark style sheet) the same hues, lightened to stay readable.
    QIcon slot(int lock) const;
    static QColor slotColour(int lock, const QColor &background = Qt::white);

    QIcon folderIcon, openFolderIcon, packageFolderIcon, openPackageFolderIcon;
    QIcon docIcon, packageDocIcon, lockedDocIcon, hiddenDocIcon;
};

// The text a row shows for a file or folder name: on one line, a line break shown as a return
// symbol and other control characters as replacement marks.
QString preset_item_text(QString name);

// A folder item (type 0x2001 or 0x2004, its path) under parent, or at the top of the tree.
QTreeWidgetItem *add_preset_folder_item(QTreeWidget *tree, QTreeWidgetItem *parent,
                                        const tcPresetFolderNode &node, const tcPresetIcons &icons);
// A preset file item: its base name (without ".q9"), type 0x2002 or 0x2008, its path; under
// parent, at the top of tree, or (both none) not yet in a tree.
QTreeWidgetItem *add_preset_file_item(QTreeWidget *tree, QTreeWidgetItem *parent,
                                      const tcPresetFileItem &file, const tcPresetIcons &icons);
// The folder and all folders below it; with a store, each folder's preset files too, after its
// sub-folders, in display order. Answers the folder's item.
QTreeWidgetItem *add_preset_folder_tree(QTreeWidget *tree, QTreeWidgetItem *parent,
                                        const tcPresetFolderNode &node, const tcPresetIcons &icons,
                                        const QString &favorites, const tcIniStore *store);
// Shows the open folder icons on expanded folder items and the closed ones on collapsed items.
void follow_folder_expansion(QTreeWidget *tree);
