#pragma once

#include "tcPDlgListBox.h"

class QMenu;
struct PSET_SUMMARY;

// The file name a preset is written under in a favorites folder: its name followed by ".q9".
// The name comes from the processor or from another file, so characters that would make it a
// path or an unprintable name ("/", "\", control characters) become "_"; a name with nothing
// printable gives "Preset". A ":" becomes "_" as well, as it does in the file's header line.
QString favorite_file_name(const PSET_SUMMARY &summary);

// Said when a folder's index file could not be written: its presets stay, their order not. The
// box names the index file and the reason.
void tellOrderNotSaved(QWidget *parent, const QString &title, const QString &folder,
                       const QString &reason);

// The folder pane of the library: the favorites folder tree. It creates, renames and deletes
// folders, saves the current channel into a folder, takes pasted and dropped presets, and
// installs and builds preset packages. Folders of installed packages are protected: nothing is
// written into them here.
class tcPDlgFavFoldersBox : public tcPDlgListBox
{
    Q_OBJECT

public:
    tcPDlgFavFoldersBox(CPresetsDlg *dialog, bool onLine, QWidget *parent = nullptr);

    // Refills the tree from the favorites folder; the root folder is then selected, current
    // and expanded.
    void populate();
    // The folder item selected alone, or none.
    QTreeWidgetItem *selectedFolder() const;
    // The path of a folder item; empty (after telling the user) when the folder is gone.
    QString folderOf(QTreeWidgetItem *item);
    // True when the item is a folder of an installed package or a package's top folder.
    bool isProtected(const QTreeWidgetItem *item) const;

    void add_menus(QMenuBar *bar) override;
    void update_actions() override;
    QStringList selected_ids() override;
    void load_entries(const QStringList &ids, tcPresetList &list) override;
    void paste_entries(const tcPresetList &list) override;
    void copy_selection() override;
    void paste_clipboard() override;

    QAction *actionSave() const { return m_save; }
    QAction *actionNewFolder() const { return m_newFolder; }
    QAction *actionPaste() const { return m_paste; }
    QAction *actionDelete() const { return m_delete; }
    QAction *actionRename() const { return m_rename; }
    QAction *actionInstall() const { return m_install; }
    QAction *actionBuild() const { return m_build; }

public slots:
    void slot_new_folder();
    void slot_save();
    void slot_copy();
    void slot_paste();
    void slot_delete();
    void slot_rename();
    void slot_install_pkg();
    void slot_build_pkg();

private:
    bool isPackageRoot(const QTreeWidgetItem *item) const;
    void refreshFiles(QTreeWidgetItem *item);

    QAction *m_save;
    QAction *m_newFolder;
    QAction *m_paste;
    QAction *m_delete;
    QAction *m_rename;
    QAction *m_install;
    QAction *m_build;
    QMenu *m_barFile;
    QMenu *m_barEdit;
};
