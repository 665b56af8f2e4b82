#pragma once

#include "tcPDlgListBox.h"

#include "tcPsetSummary.h"

#include <QByteArray>
#include <QList>

class QMenu;

// The processor pane of the library: one row per preset slot of the processor, with save,
// take, copy and paste, delete, rename, locks, reports and factory preset packages. It works
// only while the library was opened on line.
class tcPDlgArcBox : public tcPDlgListBox
{
    Q_OBJECT

public:
    tcPDlgArcBox(CPresetsDlg *dialog, bool onLine, QWidget *parent = nullptr);

    // Refills the rows from the processor preset table; the selected slots stay selected.
    void populate();

    // Enabled while the link is up; refilled from the table as it is then.
    void set_on_line(bool on) override;
    void add_menus(QMenuBar *bar) override;
    void update_actions() override;
    QStringList selected_ids() override;
    void load_entries(const QStringList &ids, tcPresetList &list) override;
    void paste_entries(const tcPresetList &list) override;
    void paste_entries_at(const tcPresetList &list, int row) override;
    void copy_selection() override;
    void paste_clipboard() override;

    // The selected slots (0 to 79) in selection order, used or not.
    QList<int> selected_slots() const;

    bool technicianMode() const { return m_technician; }
    bool guruMode() const { return m_guru; }

    QAction *actionSave() const { return m_save; }
    QAction *actionTake() const { return m_take; }
    QAction *actionCopy() const { return m_copy; }
    QAction *actionPaste() const { return m_paste; }
    QAction *actionDelete() const { return m_delete; }
    QAction *actionRename() const { return m_rename; }
    QAction *actionLock() const { return m_lock; }
    QAction *actionUnlock() const { return m_unlock; }
    QAction *actionFactoryLock() const { return m_factoryLock; } // none outside technician mode
    QAction *actionInstallFactory() const { return m_installFactory; }
    QAction *actionCreateFactory() const { return m_createFactory; } // none outside guru mode

signals:
    void sig_summary_changed();

public slots:
    void slot_save();
    void slot_take();
    void slot_copy();
    void slot_paste();
    void slot_delete();
    void slot_rename();
    void slot_lock();
    void slot_factory_lock();
    void slot_unlock();
    void slot_print();
    void slot_export();
    void slot_view();
    void slot_view_live();
    void slot_diff();
    void slot_create_factory_pkg();
    void slot_install_factory_pkg();

private:
    void report(Report kind);
    bool slotUsed(int slot) const;

    bool m_technician;
    bool m_guru;
    QAction *m_save;
    QAction *m_take;
    QAction *m_copy;
    QAction *m_paste;
    QAction *m_delete;
    QAction *m_rename;
    QAction *m_lock;
    QAction *m_unlock;
    QAction *m_factoryLock = nullptr;
    QAction *m_installFactory = nullptr;
    QAction *m_createFactory = nullptr;
    QMenu *m_barFile;
    QMenu *m_barEdit;
    QMenu *m_barView;
};
