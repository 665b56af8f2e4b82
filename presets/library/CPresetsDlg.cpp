/*
 * Builds the preset library dialog: the processor pane on the left, and on the right the favorite
 * folders above the favorite files, in two splitters. The dialog owns the clipboard and the
 * pending drag that the panes share, and a single menu bar that it hands to whichever pane asks. A
 * change of current folder refills the files pane. The size and splitter positions come from the
 * "LIBRARY" section of the main store at start and go back there when the dialog closes.
 */
#include "CPresetsDlg.h"

#include "tcIniStore.h"
#include "tcPDlgArcBox.h"
#include "tcPDlgFavFilesBox.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPresetTreeItems.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

CPresetsDlg::CPresetsDlg(bool onLine, QWidget *parent, const tcLibraryContext &context)
    : QDialog(parent), m_onLine(onLine), m_context(context)
{
    setObjectName(QStringLiteral("CPresetsDlg"));
    setSizeGripEnabled(true);
    setWindowTitle(QStringLiteral("Preset Library"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());

    auto *layout = new QHBoxLayout(this);
    m_hsplit = new QSplitter(Qt::Horizontal, this);
    m_hsplit->setObjectName(QStringLiteral("hsplitter"));
    layout->addWidget(m_hsplit);

    // Each pane gets the dialog first, so it can reach the transfer, the clipboard and the drag
    // through it.
    m_arc = new tcPDlgArcBox(this, m_onLine, m_hsplit);
    m_arc->setToolTip(QStringLiteral("Presets in the processor."));
    m_arc->setAccessibleName(QStringLiteral("Presets in the processor"));
    m_hsplit->addWidget(m_arc);

    m_vsplit = new QSplitter(Qt::Vertical, m_hsplit);
    m_vsplit->setObjectName(QStringLiteral("vsplitter"));
    m_vsplit->setFrameShape(QFrame::NoFrame);
    m_vsplit->setOpaqueResize(true);
    // Neither favorites pane can be dragged down to nothing.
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

    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);

    // The casts give the initializer list one element type; the three panes are of different
    // classes.
    for (tcPDlgListBox *pane :
         {static_cast<tcPDlgListBox *>(m_arc), static_cast<tcPDlgListBox *>(m_folders),
          static_cast<tcPDlgListBox *>(m_files)}) {
        connect(pane, &tcPDlgListBox::sig_take_my_menu, this, &CPresetsDlg::slot_take_my_menu);
    }
    // Queued, so the files pane is refilled only after the folder pane has finished its own
    // change; the slot therefore reads the current item afresh.
    connect(m_folders, &QTreeWidget::currentItemChanged, this,
            &CPresetsDlg::slot_fav_folder_item_changed, Qt::QueuedConnection);
    connect(m_files, &QTreeWidget::itemSelectionChanged, this,
            &CPresetsDlg::slot_fav_file_selection_changed);
    connect(m_folders, &tcPDlgListBox::sig_ptree_change, this, &CPresetsDlg::slot_ptree_change);
    connect(m_files, &tcPDlgListBox::sig_ptree_change, this, &CPresetsDlg::slot_ptree_change);
    connect(m_arc, &QTreeWidget::itemSelectionChanged, this,
            &CPresetsDlg::slot_archive_selection_changed);
    // A changed summary refills the processor pane, unless a deletion has suspended refills.
    connect(m_arc, &tcPDlgArcBox::sig_summary_changed, this, &CPresetsDlg::slot_populate_arc_list);

    // Filled before the columns are sized, so the widths fit the slot numbers and names.
    m_arc->populate();
    m_arc->resizeColumnToContents(0);
    m_arc->resizeColumnToContents(1);
    // Runs after the splitters hold their panes, since it sets sizes for both parts of each.
    restoreLayout();
    m_files->setFocus();
}

namespace {
constexpr const char *LayoutSection = "LIBRARY";

// "a,b" of two positive numbers.
QList<int> readPair(const tcIniStore *store, const char *key)
{
    if (!store) {
        return {};
    }
    const QStringList parts =
        QString::fromStdString(store->getText(LayoutSection, key, "")).split(QLatin1Char(','));
    if (parts.size() != 2) {
        return {};
    }
    bool okA = false;
    bool okB = false;
    const int a = parts[0].toInt(&okA);
    const int b = parts[1].toInt(&okB);
    // Both parts must be whole numbers from 1 to 100000: "800,600" gives {800, 600}; "0,5", "800"
    // or "800,x" give nothing and the caller uses its defaults.
    if (!okA || !okB || a <= 0 || b <= 0 || a > 100000 || b > 100000) {
        return {};
    }
    return {a, b};
}

void writePair(tcIniStore *store, const char *key, int a, int b)
{
    // Written as "a,b", for example width 800 and height 600 as "800,600", the form readPair reads
    // back.
    store->setText(LayoutSection, key, QStringLiteral("%1,%2").arg(a).arg(b).toUtf8().constData());
}
} // namespace

void CPresetsDlg::restoreLayout()
{
    const QScreen *screen = parentWidget() && parentWidget()->screen()
                                ? parentWidget()->screen()
                                : QGuiApplication::primaryScreen();
    // With no screen at all, a 1024 x 768 room is assumed.
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // The first time: as much of a large screen as shows a good part of a big favorites tree,
    // never less than the classic 450 x 400 nor more than the screen.
    QSize size(std::clamp(room.width() * 6 / 10, 450, 1000),
               std::clamp(room.height() * 3 / 4, 400, 800));
    if (const QList<int> kept = readPair(m_context.store, "size"); !kept.isEmpty()) {
        size = QSize(kept[0], kept[1]);
    }
    // A stored size larger than the current room shrinks to it; the minimum size hint wins over
    // the room when the two conflict.
    size = size.boundedTo(room).expandedTo(minimumSizeHint());
    resize(size);
    const QList<int> across = readPair(m_context.store, "hsplit");
    // The first time, a 2:3 split of the width: 1000 gives 400 and 600.
    m_hsplit->setSizes(across.isEmpty() ? QList<int>{size.width() * 2 / 5, size.width() * 3 / 5}
                                        : across);
    const QList<int> down = readPair(m_context.store, "vsplit");
    // Only the ratio counts here: QSplitter scales {2000, 3000} to the height it has, 2:3.
    m_vsplit->setSizes(down.isEmpty() ? QList<int>{2000, 3000} : down);
}

void CPresetsDlg::saveLayout()
{
    if (!m_context.store) {
        return;
    }
    // The size is always written; a splitter is written only when both its parts are visible, so a
    // collapsed part never becomes the next default.
    writePair(m_context.store, "size", width(), height());
    const QList<int> across = m_hsplit->sizes();
    const QList<int> down = m_vsplit->sizes();
    if (across.size() == 2 && across[0] > 0 && across[1] > 0) {
        writePair(m_context.store, "hsplit", across[0], across[1]);
    }
    if (down.size() == 2 && down[0] > 0 && down[1] > 0) {
        writePair(m_context.store, "vsplit", down[0], down[1]);
    }
    m_context.store->flush();
}

void CPresetsDlg::done(int result)
{
    // A dialog closed without ever being shown leaves the stored layout as it was.
    if (isVisible()) {
        saveLayout();
    }
    QDialog::done(result);
}

void CPresetsDlg::slot_set_on_line(bool on)
{
    // An unchanged state returns early, so the panes are not refilled for nothing.
    if (on == m_onLine) {
        return;
    }
    m_onLine = on;
    for (tcPDlgListBox *pane :
         {static_cast<tcPDlgListBox *>(m_arc), static_cast<tcPDlgListBox *>(m_folders),
          static_cast<tcPDlgListBox *>(m_files)}) {
        pane->set_on_line(on);
    }
    if (on) {
        // Names appear in column 1 once on line, so it is widened to them.
        m_arc->resizeColumnToContents(1);
    }
}

CPresetsDlg::~CPresetsDlg()
{
    // The panes go first, while the dialog they ask about is whole.
    m_menuOwner = nullptr;
    // The splitter owns all three panes and the vertical splitter, so they all go here, before
    // QDialog's own destructor runs.
    delete m_hsplit;
}

void CPresetsDlg::set_drag(tcPDlgListBox *source, const QStringList &payload)
{
    // A QPointer: if the source pane is destroyed before the drop, take_drag hands back no source.
    m_dragSource = source;
    m_dragPayload = payload;
}

void CPresetsDlg::take_drag(tcPDlgListBox *&source, QStringList &payload)
{
    source = m_dragSource.data();
    payload = m_dragPayload;
    // Cleared on taking, so a payload serves one drop only.
    clear_drag();
}

void CPresetsDlg::clear_drag()
{
    m_dragSource = nullptr;
    m_dragPayload.clear();
}

void CPresetsDlg::slot_take_my_menu(tcPDlgListBox *pane)
{
    // A disabled pane or the current owner leaves the bar alone, so repeated focus does not
    // rebuild it.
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
    // Set by tcPDlgArcBox::slot_delete for the length of a deletion, which sends one summary
    // change when it is over.
    if (!m_refreshSuspended) {
        m_arc->populate();
    }
}
