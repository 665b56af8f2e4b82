#pragma once

#include "tcSnapshot.h"
#include "tcSnapshotRestoreDlg.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class tcLiveSettings;
class tcParamContainer;
class tcPresetTable;
class tcPresetTransfer;

// What the snapshot work uses; the main window owns it all.
struct tcSnapshotContext
{
    tcPresetTransfer *transfer = nullptr; // its context gives the table, the link and the waits
    tcLiveSettings *live = nullptr;
    tcParamContainer *globals = nullptr;
    QPointer<QWidget> window;
    QString folder; // where the file dialogs start
    // True while the processor is on line.
    std::function<bool()> connected;
    // The selected device's name and address, the firmware text, a channel's label.
    std::function<QString()> device;
    std::function<QString()> address;
    std::function<QString()> firmware;
    std::function<QString(int)> label;
    // The panel is to show the snapshot: leave the processor (on-line mode off).
    std::function<void()> goOffLine;
    // The panel now shows the snapshot of that name, or (empty) the unit again.
    std::function<void(const QString &name)> shownChanged;
};

// What a restore did, for its report and for tests.
struct tcRestoreReport
{
    QStringList restored;      // "Mic 1", "Globals", preset labels
    QStringList skippedLocked; // preset labels of slots locked on the unit
    QStringList notRestored;   // what a cancel, a lost link or a refused question left out
    bool cancelled = false;
    QString text() const;
};

// Unit snapshots: save what the panel knows of the unit (or the snapshot it shows) to a file,
// open a snapshot and work on it off line, compare one with the connected unit, restore one to
// it. The menu entries of the main window call the four actions; the functions below them do
// the work without file dialogs.
class tcSnapshotWork : public QObject
{
    Q_OBJECT

public:
    explicit tcSnapshotWork(tcSnapshotContext context, QObject *parent = nullptr);
    ~tcSnapshotWork() override;

    // Menu actions: each asks for a file where it needs one and tells every failure.
    void saveSnapshot();
    void openSnapshot();
    void compareWithUnit();
    void restoreToUnit();

    // The panel shows the open snapshot instead of a unit; edits change the snapshot.
    bool isShown() const { return m_shown; }
    const tcSnapshot *current() const { return m_current.get(); }
    QString currentPath() const { return m_path; }
    QString currentName() const;
    // The panel goes back to the unit (going on line); the snapshot stays current for Compare
    // and Restore.
    void leave();
    // An edit was made on the shown snapshot.
    void noteEdit() { m_edited = true; }
    bool edited() const { return m_edited; }

    // A snapshot of the connected unit (presets fetched with the progress window) or of the
    // shown snapshot with the panel's edits. -1 when the user cancelled or nothing could be had.
    int build(tcSnapshot &out);
    int saveTo(const QString &path, QString *reason = nullptr);
    // Reads and shows a snapshot; -1 with the reason for a file that cannot be read.
    int open(const QString &path, QString *reason = nullptr);
    // Sends the chosen parts; the report says what went, what was skipped and what not.
    int restore(const tcSnapshot &snapshot, const tcRestoreChoice &choice, tcRestoreReport &report);

private:
    void show();
    QWidget *parentWidget() const;
    QString fileFilter() const;
    void tellFailure(const QString &title, const QString &what, const QString &path,
                     const QString &reason) const;
    void tellNotes(const QString &title, const tcSnapshot &snapshot) const;
    // The snapshot that Compare and Restore use: the current one, or one the user opens.
    const tcSnapshot *chooseForUnit(const QString &title);

    tcSnapshotContext m_context;
    std::unique_ptr<tcSnapshot> m_current;
    QString m_path;
    bool m_shown = false;
    bool m_edited = false;
};
