#pragma once

#include <QPoint>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class CPresetsDlg;
class QAction;
class QMenu;
class QDrag;
class QMenuBar;
class tcPresetList;
class SETTINGS;
struct PSET_SUMMARY;

// The drag-and-drop payload text of the library.
inline constexpr const char *PresetDragText = "Brantholme_ZR8000_Presets";

// One pane of the preset library: a tree with its own actions, context menu and shortcuts. The
// panes share copy and paste through the dialog's clipboard and drag and drop through the
// dialog's drag source and payload: the source pane names what is dragged (selected_ids), and
// on the drop it loads those entries (load_entries) for the target pane to paste.
class tcPDlgListBox : public QTreeWidget
{
    Q_OBJECT

public:
    tcPDlgListBox(CPresetsDlg *dialog, bool onLine, QWidget *parent = nullptr);
    ~tcPDlgListBox() override;

    // Puts the pane's menus into the dialog's menu bar.
    virtual void add_menus(QMenuBar *bar);
    // Enables the pane's actions for its selection.
    virtual void update_actions();
    // What a drag or copy from this pane carries, in selection order.
    virtual QStringList selected_ids() = 0;
    // The presets the identifiers name, appended to the list.
    virtual void load_entries(const QStringList &ids, tcPresetList &list) = 0;
    virtual void paste_entries(const tcPresetList &list) = 0;
    // A paste at a row (a drop on an item); the base pastes as paste_entries does.
    virtual void paste_entries_at(const tcPresetList &list, int row);
    virtual void popup_menu(const QPoint &globalPos);
    virtual void copy_selection() = 0;
    virtual void paste_clipboard() = 0;

    // Runs a drag that has started; QDrag::exec unless replaced. Tests replace it: a platform
    // without a window system has no drag of its own.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag)>;
    static void setDragRunner(DragRunner runner);

    CPresetsDlg *presetsDialog() const { return m_dialog; }
    QMenu *contextMenu() const { return m_menu; }
    bool onLine() const { return m_onLine; }
    // The link came or went while the library is open.
    virtual void set_on_line(bool on);

    // The report actions of a pane that lists presets; none before makeReportActions.
    QAction *actionView() const { return m_view; }
    QAction *actionViewLive() const { return m_viewLive; } // none outside guru mode
    QAction *actionDiff() const { return m_diff; }
    QAction *actionPrint() const { return m_print; }
    QAction *actionExport() const { return m_export; }

signals:
    void sig_take_my_menu(tcPDlgListBox *pane);
    void sig_ptree_change();

protected:
    // An action of the pane: its shortcut works while the pane (or a child) has the focus.
    QAction *makeAction(const QString &text, const QKeySequence &shortcut = QKeySequence());

    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Starts the library's own drag of the selection.
    void beginDrag();

    enum class Report { Print, Export, View, Diff };
    // One report on a preset: the printout with printTitle as its subtitle, the CSV export
    // proposing exportName in the data folder, the view with the summary, or the difference of
    // the current channel ("Current") against the preset (storedTitle).
    void show_report(Report kind, const SETTINGS &settings, const PSET_SUMMARY &summary,
                     const QString &printTitle, const QString &exportName,
                     const QString &storedTitle);
    // The view of the current channel's live settings, without a summary.
    void view_live_settings();

    // The report actions: "Settings...", "Live Settings..." (guru mode only), "Diff...",
    // "Print..." and the export under the pane's own text; the pane connects them to its slots.
    void makeReportActions(const QString &exportText, bool guru);
    // The context menu's "View" sub-menu and, after a separator, print and export; the menu
    // bar's view menu made with the same actions (print and export after a separator).
    QMenu *addReportMenus();
    // The reports need a preset; the live view is always there.
    void enableReportActions(bool on);

    QMenu *m_menu;
    QAction *m_view = nullptr;
    QAction *m_viewLive = nullptr;
    QAction *m_diff = nullptr;
    QAction *m_print = nullptr;
    QAction *m_export = nullptr;
    bool m_onLine;
    CPresetsDlg *m_dialog;
    QPoint m_pressPos;
    bool m_leftPressed = false;
    bool m_highlightDrop = true;
};
