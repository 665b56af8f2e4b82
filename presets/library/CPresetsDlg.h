#pragma once

#include "tcPDlgListBox.h"
#include "tcPresetList.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMenuBar;
class QSplitter;
class QTreeWidgetItem;
class tcIniStore;
class tcPDlgArcBox;
class tcPDlgFavFilesBox;
class tcPDlgFavFoldersBox;
class tcPresetTransfer;

// What the library works on besides the on-line flag. The main window owns all of it for the
// whole run.
struct tcLibraryContext
{
    tcPresetTransfer *transfer = nullptr; // the processor's slots, the live settings, the link
    tcIniStore *store = nullptr;          // the main store: modes and the installed packages
    QString data;                         // the data folder: where CSV exports are proposed
    QString presets;                      // the presets folder
    QString favorites;                    // the favorites folder below it
};

// The preset library: the processor's 80 slots beside the favorite folders and files, with
// copy and paste, drag and drop, and the menu bar of the pane that last took the focus.
class CPresetsDlg : public QDialog
{
    Q_OBJECT

public:
    CPresetsDlg(bool onLine, QWidget *parent, const tcLibraryContext &context);
    ~CPresetsDlg() override;

    bool onLine() const { return m_onLine; }
    const tcLibraryContext &context() const { return m_context; }
    tcPresetTransfer &transfer() const { return *m_context.transfer; }

    tcPresetList &clipboard() { return m_clipboard; }
    const tcPresetList &clipboard() const { return m_clipboard; }

    // The drag that has started: its source pane and what it carries.
    void set_drag(tcPDlgListBox *source, const QStringList &payload);
    // Takes (and clears) the drag's source and payload; no source when none is stored.
    void take_drag(tcPDlgListBox *&source, QStringList &payload);
    void clear_drag();

    // While set, the processor pane is not refilled.
    void set_refresh_suspended(bool suspended) { m_refreshSuspended = suspended; }
    bool refresh_suspended() const { return m_refreshSuspended; }

    tcPDlgArcBox *arcBox() const { return m_arc; }
    tcPDlgFavFoldersBox *foldersBox() const { return m_folders; }
    tcPDlgFavFilesBox *filesBox() const { return m_files; }
    QMenuBar *menuBar() const { return m_menuBar; }
    tcPDlgListBox *menuOwner() const { return m_menuOwner; }

signals:
    void sig_ptree_change();

public slots:
    void slot_take_my_menu(tcPDlgListBox *pane);
    void slot_fav_folder_item_changed(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void slot_fav_file_selection_changed();
    void slot_archive_selection_changed();
    void slot_ptree_change();
    void slot_populate_arc_list();
    // The link came or went: the processor pane follows it while the library is open.
    void slot_set_on_line(bool on);

protected:
    // The size and the splitter positions are kept in the main store when the library closes.
    void done(int result) override;

private:
    // The size of the last run, or one that suits the screen; the same for the splitters.
    void restoreLayout();
    void saveLayout();

    bool m_onLine;
    tcLibraryContext m_context;
    bool m_refreshSuspended = false;
    tcPresetList m_clipboard;
    QPointer<tcPDlgListBox> m_dragSource;
    QStringList m_dragPayload;
    QPointer<tcPDlgListBox> m_menuOwner;
    QMenuBar *m_menuBar;
    QSplitter *m_hsplit;
    QSplitter *m_vsplit;
    tcPDlgArcBox *m_arc;
    tcPDlgFavFoldersBox *m_folders;
    tcPDlgFavFilesBox *m_files;
};
