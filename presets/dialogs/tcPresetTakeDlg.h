#pragma once

#include "tcPresetTreeItems.h"

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class tcIniStore;
class tcPresetTransfer;

// Picks a processor preset or a favorite file and recalls it into the current channel with a
// double click or Enter. Not modal; it stays open after a take.
class tcPresetTakeDlg : public QDialog
{
    Q_OBJECT

public:
    // Item types (user role, column 0).
    static constexpr int GroupItem = tcPresetItem::GroupItem;
    static constexpr int FavoritesFolder = tcPresetItem::FavoritesFolder;
    static constexpr int FavoriteFile = tcPresetItem::FavoriteFile;
    static constexpr int PackageFolder = tcPresetItem::PackageFolder;
    static constexpr int PackageFile = tcPresetItem::PackageFile;
    static constexpr int ProcessorPreset = tcPresetItem::ProcessorPreset;
    static constexpr int TypeRole = tcPresetItem::TypeRole;
    static constexpr int PathRole = tcPresetItem::PathRole;

    // transfer: the preset operations (its table gives the processor presets); favorites: the
    // favorites folder; store: the main store holding the installed package list.
    tcPresetTakeDlg(bool onLine, const QString &deviceName, QWidget *parent,
                    tcPresetTransfer *transfer, const QString &favorites, const tcIniStore *store);

    QTreeWidget *tree() const { return m_tree; }

public slots:
    void slot_tree_double_clicked(QTreeWidgetItem *item, int column);

private:
    bool m_onLine;
    tcPresetTransfer *m_transfer;
    QString m_favorites;
    const tcIniStore *m_store;
    QTreeWidget *m_tree;
};
