#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class tcIniStore;
class tcPresetTransfer;
struct tcPresetFolderNode;

// Picks a processor preset or a favorite file and recalls it into the current channel with a
// double click. Not modal; it stays open after a take.
class tcPresetTakeDlg : public QDialog
{
    Q_OBJECT

public:
    // Item types (user role, column 0).
    static constexpr int GroupItem = 0;
    static constexpr int FavoritesFolder = 0x2001;
    static constexpr int FavoriteFile = 0x2002;
    static constexpr int PackageFolder = 0x2004;
    static constexpr int PackageFile = 0x2008;
    static constexpr int ProcessorPreset = 0x8000;
    static constexpr int TypeRole = Qt::UserRole;
    static constexpr int PathRole = Qt::UserRole + 1;

    // transfer: the preset operations (its table gives the processor presets); favorites: the
    // favorites folder; store: the main store holding the installed package list.
    tcPresetTakeDlg(bool onLine, const QString &deviceName, QWidget *parent,
                    tcPresetTransfer *transfer, const QString &favorites, const tcIniStore *store);

    QTreeWidget *tree() const { return m_tree; }

public slots:
    void slot_tree_double_clicked(QTreeWidgetItem *item, int column);

private:
    void addFolder(QTreeWidgetItem *parentItem, const tcPresetFolderNode &node);

    bool m_onLine;
    tcPresetTransfer *m_transfer;
    QString m_favorites;
    const tcIniStore *m_store;
    QTreeWidget *m_tree;
};
