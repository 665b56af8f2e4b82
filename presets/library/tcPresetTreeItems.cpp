/*
 * Builds the rows of the preset trees: folder and preset file items that carry their type and
 * absolute path in column 0 under TypeRole and PathRole, with icons from one shared tcPresetIcons.
 * add_preset_folder_tree walks a tcPresetFolderNode depth first, and preset_item_text keeps every
 * shown name on one line. follow_folder_expansion then keeps the folder icons in step with each
 * row's expanded state. Items created under a tree or a parent item are owned by it.
 */
#include "tcPresetTreeItems.h"

#include "tcPresetIndex.h"

#include <QObject>
#include <QTreeWidget>

namespace tcPresetItem {
int type(const QTreeWidgetItem *item)
{
    // A null item answers -1, which no item type uses. An item without a TypeRole value answers 0,
    // the same as GroupItem.
    return item ? item->data(0, TypeRole).toInt() : -1;
}

QString path(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}
} // namespace tcPresetItem

// Each instance reads all eight icons from the Qt resources.
tcPresetIcons::tcPresetIcons()
    : folderIcon(QStringLiteral(":/Resources/folder.png")),
      openFolderIcon(QStringLiteral(":/Resources/ofolder.png")),
      packageFolderIcon(QStringLiteral(":/Resources/pfolder.png")),
      openPackageFolderIcon(QStringLiteral(":/Resources/opfolder.png")),
      docIcon(QStringLiteral(":/Resources/doc.png")),
      packageDocIcon(QStringLiteral(":/Resources/pdoc.png")),
      lockedDocIcon(QStringLiteral(":/Resources/updoc.png")),
      hiddenDocIcon(QStringLiteral(":/Resources/mpdoc.png"))
{}

QIcon tcPresetIcons::folder(bool package, bool open) const
{
    if (package) {
        return open ? openPackageFolderIcon : packageFolderIcon;
    }
    return open ? openFolderIcon : folderIcon;
}

QIcon tcPresetIcons::file(bool package) const
{
    return package ? packageDocIcon : docIcon;
}

QIcon tcPresetIcons::slot(int lock) const
{
    // Lock 2 reuses the package document icon. Any value other than 1, 2 or 3 gets the plain
    // document icon.
    switch (lock) {
    case 1:
        return lockedDocIcon;
    case 2:
        return packageDocIcon;
    case 3:
        return hiddenDocIcon;
    default:
        return docIcon;
    }
}

QColor tcPresetIcons::slotColour(int lock, const QColor &background)
{
    // Each pair: on a light view, on a dark one (both read at 4.5:1 or more).
    static const QRgb colours[4][2] = {{0xFF000000, 0xFFE3E9EE},
                                       {0xFF0000C0, 0xFF9DB4FF},
                                       {0xFFC00000, 0xFFFF8A8A},
                                       {0xFF808000, 0xFFD8D070}};
    // Locks outside 1 to 3 use row 0. A background lightness below 128 (black is 0) picks the
    // dark-view column, and the default white (255) picks the light one.
    const int row = lock >= 1 && lock <= 3 ? lock : 0;
    return QColor::fromRgba(colours[row][background.lightness() < 128 ? 1 : 0]);
}

QTreeWidgetItem *add_preset_folder_item(QTreeWidget *tree, QTreeWidgetItem *parent,
                                        const tcPresetFolderNode &node, const tcPresetIcons &icons)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, preset_item_text(node.name));
    item->setIcon(0, icons.folder(node.inPackage, false));
    item->setData(0, tcPresetItem::TypeRole,
                  node.inPackage ? tcPresetItem::PackageFolder : tcPresetItem::FavoritesFolder);
    item->setData(0, tcPresetItem::PathRole, node.path);
    return item;
}

QString preset_item_text(QString name)
{
    // A file or folder name may hold line breaks and other control characters; a row shows
    // them as visible marks, on one line.
    for (QChar &c : name) {
        // Each UTF-16 unit is changed in place on the copy taken by value, so the length never
        // changes: "A", carriage return, line feed, "B" gives A, two return symbols, B. A tab
        // falls in the control range and becomes a replacement mark.
        const ushort u = c.unicode();
        if (u == '\n' || u == '\r') {
            c = QChar(0x21B5); // the return symbol
        } else if (u < 0x20 || u == 0x7F) {
            c = QChar(0xFFFD);
        }
    }
    return name;
}

QTreeWidgetItem *add_preset_file_item(QTreeWidget *tree, QTreeWidgetItem *parent,
                                      const tcPresetFileItem &file, const tcPresetIcons &icons)
{
    // With neither a parent nor a tree the item belongs to no one, so the caller must insert it
    // into a tree or delete it.
    auto *item = parent ? new QTreeWidgetItem(parent)
                 : tree ? new QTreeWidgetItem(tree)
                        : new QTreeWidgetItem;
    QString name = file.name;
    // Only a trailing ".q9" is removed, in any letter case: "Lead.Q9" shows as "Lead", while
    // "a.q9.bak" stays whole.
    if (name.endsWith(QLatin1String(".q9"), Qt::CaseInsensitive)) {
        name.chop(3);
    }
    item->setText(0, preset_item_text(name));
    item->setIcon(0, icons.file(file.inPackage));
    item->setData(0, tcPresetItem::TypeRole,
                  file.inPackage ? tcPresetItem::PackageFile : tcPresetItem::FavoriteFile);
    item->setData(0, tcPresetItem::PathRole, file.path);
    return item;
}

QTreeWidgetItem *add_preset_folder_tree(QTreeWidget *tree, QTreeWidgetItem *parent,
                                        const tcPresetFolderNode &node, const tcPresetIcons &icons,
                                        const QString &favorites, const tcIniStore *store)
{
    QTreeWidgetItem *item = add_preset_folder_item(tree, parent, node, icons);
    // Depth first: all sub-folders, with their own files, are added before this folder's files.
    // Without a store only folders are built.
    for (const tcPresetFolderNode &child : node.children) {
        add_preset_folder_tree(tree, item, child, icons, favorites, store);
    }
    if (store) {
        for (const tcPresetFileItem &file :
             folder_list_preset_items(node.path, favorites, *store)) {
            add_preset_file_item(tree, item, file, icons);
        }
    }
    return item;
}

void follow_folder_expansion(QTreeWidget *tree)
{
    // Only folder items change icon. A fresh tcPresetIcons, with all eight icons reloaded, is
    // built on each expand or collapse.
    const auto show = [](QTreeWidgetItem *item, bool open) {
        const int type = tcPresetItem::type(item);
        if (type == tcPresetItem::FavoritesFolder || type == tcPresetItem::PackageFolder) {
            const tcPresetIcons icons;
            item->setIcon(0, icons.folder(type == tcPresetItem::PackageFolder, open));
        }
    };
    // The tree is the context object, so both connections end with it.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [show](QTreeWidgetItem *item) { show(item, true); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                     [show](QTreeWidgetItem *item) { show(item, false); });
}
