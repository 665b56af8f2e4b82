#include "CPresetsDlg.h"

#include "tcPDlgArcBox.h"
#include "tcPDlgFavFilesBox.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPresetTreeItems.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>

CPresetsDlg::CPresetsDlg(bool onLine, QWidget *parent, const tcLibraryContext &context)
    : QDialog(parent), m_onLine(onLine), m_context(context)
{
    setObjectName(QStringLiteral("CPresetsDlg"));
    resize(450, 400);
    setSizeGripEnabled(true);
    setWindowTitle(QStringLiteral("Preset Library"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());

    auto *layout = new QHBoxLayout(this);
    m_hsplit = new QSplitter(Qt::Horizontal, this);
    m_hsplit->setObjectName(QStringLiteral("hsplitter"));
    layout->addWidget(m_hsplit);

    m_arc = new tcPDlgArcBox(this, m_onLine, m_hsplit);
    m_arc->setToolTip(QStringLiteral("Presets in the processor."));
    m_arc->setAccessibleName(QStringLiteral("Presets in the processor"));
    m_hsplit->addWidget(m_arc);

    m_vsplit = new QSplitter(Qt::Vertical, m_hsplit);
    m_vsplit->setObjectName(QStringLiteral("vsplitter"));
    m_vsplit->setFrameShape(QFrame::NoFrame);
    m_vsplit->setOpaqueResize(true);
    m_vsplit->setChildrenCollapsible(false);
    m_hsplit->addWidget(m_vsplit);

    m_folders = new tcPDlgFavFoldersBox(this, m_onLine, m_vsplit);
    m_folders->setToolTip(QStringLiteral("Favorite preset folders."));
    m_folders->setAccessibleName(QStringLiteral("Favorite preset folders"));
    m_vsplit->addWidget(m_folders);
    m_files = new tcPDlgFavFilesBox(this, m_onLine, m_vsplit);
    m_files->setToolTip(
        QStringLiteral("Favorite preset files contained in the folder selected above."));
    m_files->setAccessibleName(QStringLiteral("Favorite preset files"));
    m_vsplit->addWidget(m_files);
    m_vsplit->setSizes({1000, 3000});

    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);

    for (tcPDlgListBox *pane :
         {static_cast<tcPDlgListBox *>(m_arc), static_cast<tcPDlgListBox *>(m_folders),
          static_cast<tcPDlgListBox *>(m_files)}) {
        connect(pane, &tcPDlgListBox::sig_take_my_menu, this, &CPresetsDlg::slot_take_my_menu);
    }
    connect(m_folders, &QTreeWidget::currentItemChanged, this,
            &CPresetsDlg::slot_fav_folder_item_changed, Qt::QueuedConnection);
    connect(m_files, &QTreeWidget::itemSelectionChanged, this,
            &CPresetsDlg::slot_fav_file_selection_changed);
    connect(m_folders, &tcPDlgListBox::sig_ptree_change, this, &CPresetsDlg::slot_ptree_change);
    connect(m_files, &tcPDlgListBox::sig_ptree_change, this, &CPresetsDlg::slot_ptree_change);
    connect(m_arc, &QTreeWidget::itemSelectionChanged, this,
            &CPresetsDlg::slot_archive_selection_changed);
    connect(m_arc, &tcPDlgArcBox::sig_summary_changed, this, &CPresetsDlg::slot_populate_arc_list);

    m_arc->populate();
    m_arc->resizeColumnToContents(0);
    m_arc->resizeColumnToContents(1);
    m_files->setFocus();
}

CPresetsDlg::~CPresetsDlg()
{
    // The panes go first, while the dialog they ask about is whole.
    m_menuOwner = nullptr;
    delete m_hsplit;
}

void CPresetsDlg::set_drag(tcPDlgListBox *source, const QStringList &payload)
{
    m_dragSource = source;
    m_dragPayload = payload;
}

void CPresetsDlg::take_drag(tcPDlgListBox *&source, QStringList &payload)
{
    source = m_dragSource.data();
    payload = m_dragPayload;
    clear_drag();
}

void CPresetsDlg::clear_drag()
{
    m_dragSource = nullptr;
    m_dragPayload.clear();
}

void CPresetsDlg::slot_take_my_menu(tcPDlgListBox *pane)
{
    if (!pane || !pane->isEnabled() || pane == m_menuOwner) {
        return;
    }
    m_menuOwner = pane;
    m_menuBar->clear();
    pane->add_menus(m_menuBar);
}

void CPresetsDlg::slot_fav_folder_item_changed(QTreeWidgetItem *, QTreeWidgetItem *)
{
    // The signal is queued: the items it named may have been deleted by a refill since. The
    // folder pane's current item is what counts now.
    QTreeWidgetItem *current = m_folders->currentItem();
    if (!current) {
        return;
    }
    m_files->populate(tcPresetItem::path(current));
    m_folders->update_actions();
    m_files->update_actions();
}

void CPresetsDlg::slot_fav_file_selection_changed()
{
    m_files->update_actions();
}

void CPresetsDlg::slot_archive_selection_changed()
{
    m_arc->update_actions();
}

void CPresetsDlg::slot_ptree_change()
{
    emit sig_ptree_change();
}

void CPresetsDlg::slot_populate_arc_list()
{
    if (!m_refreshSuspended) {
        m_arc->populate();
    }
}
