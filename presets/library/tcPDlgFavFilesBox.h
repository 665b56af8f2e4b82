#pragma once

#include "tcPDlgListBox.h"

#include <QSet>

class QMenu;

// The header the file pane shows for a folder: its path below the presets folder, cut to its
// last 25 characters behind "..." when longer, with "\" between the folder names.
QString favorite_files_header(const QString &presetsFolder, const QString &folder);

// The file pane of the library: the preset files of the folder selected in the folder pane, in
// the folder's kept order. It takes, copies, deletes, renames and reorders them and opens their
// reports; pastes and drops go into the folder pane's selected folder.
class tcPDlgFavFilesBox : public tcPDlgListBox
{
    Q_OBJECT

public:
    tcPDlgFavFilesBox(CPresetsDlg *dialog, bool onLine, QWidget *parent = nullptr);

    // Lists the folder's preset files (files only) and shows the folder in the header.
    void populate(const QString &folder);
    QString folder() const { return m_folder; }
    // True when the folder pane's single selected folder belongs to an installed package.
    bool isProtected() const;

    void add_menus(QMenuBar *bar) override;
    void update_actions() override;
    QStringList selected_ids() override;
    void load_entries(const QStringList &ids, tcPresetList &list) override;
    void paste_entries(const tcPresetList &list) override;
    void copy_selection() override;
    void paste_clipboard() override;

    QAction *actionSave() const { return m_save; }
    QAction *actionTake() const { return m_take; }
    QAction *actionCopy() const { return m_copy; }
    QAction *actionPaste() const { return m_paste; }
    QAction *actionDelete() const { return m_delete; }
    QAction *actionRename() const { return m_rename; }
    QAction *actionSortUp() const { return m_sortUp; }
    QAction *actionSortDown() const { return m_sortDown; }

public slots:
    void slot_save();
    void slot_take();
    void slot_copy();
    void slot_paste();
    void slot_delete();
    void slot_rename();
    void slot_sort_up();
    void slot_sort_dn();
    void slot_print();
    void slot_export();
    void slot_view();
    void slot_view_live();
    void slot_diff();

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void report(Report kind);
    void sort(bool up);
    QTreeWidgetItem *itemForPath(const QString &path) const;

    QString m_folder;
    QSet<QString> m_indexToldFor; // folders whose index could not be written, told once
    QAction *m_save;
    QAction *m_take;
    QAction *m_copy;
    QAction *m_paste;
    QAction *m_delete;
    QAction *m_rename;
    QAction *m_sortUp;
    QAction *m_sortDown;
    QMenu *m_barFile;
    QMenu *m_barEdit;
    QMenu *m_barView;
};
