#pragma once

#include "tcChangeLog.h"
#include "tcChangeTracker.h"
#include "tcHistoryDlg.h"
#include "tcPanelUndo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class tcLiveSettings;
class tcParamContainer;

// What the main window wires for undo and history: the change tracker that the change router
// feeds, the undo steps of the processor in use, that processor's change log in the data folder
// and the History window. The window only forwards the change callbacks and link reports and
// names the processor.
class tcPanelHistory : public QObject
{
    Q_OBJECT

public:
    // folder: where the change logs are kept, one file per processor.
    tcPanelHistory(tcLiveSettings *live, tcParamContainer *globals, const QString &folder,
                   QWidget *window);
    ~tcPanelHistory() override;

    tcChangeTracker &tracker() { return *m_tracker; }
    tcPanelUndo &undo() { return *m_undo; }
    // The log of the processor in use; none while no processor is chosen.
    tcChangeLog *log() const { return m_log.get(); }
    void setLogLimits(const tcChangeLogLimits &limits) { m_limits = limits; }

    // The processor in use, by its device name (empty: none). Its steps become the undoable
    // ones and its log is opened; the previous processor's log is written and closed.
    void setProcessor(const QString &name);
    const QString &processor() const { return m_processor; }
    QString logPath(const QString &processor) const;

    // Ctrl+H: opens or raises the History window.
    QAction *historyAction() const { return m_historyAction; }
    void showHistory();
    tcHistoryDlg *historyDialog() const { return m_dialog; }

    // Off: changes are still tracked for undo but not made into history records (for the
    // benchmark that compares the two).
    void setLogging(bool on);

    void logEvent(tcChangeRecord::Kind kind, tcChangeRecord::Source source, int channel,
                  const QString &note);
    // Whether the processor is on line now; steps that need it are not undone without it.
    void setConnected(std::function<bool()> connected);

public slots:
    // This panel is about to ask for a preset recall into a channel: the values the processor
    // reports for it are this panel's change, one step of undo.
    void recallStarting(int channel, const QString &what);
    // A preset action this panel sent (channel -1: the processor's preset memory).
    void presetAction(int channel, const QString &what);
    // Connection events for the log.
    void connectionChanged(bool onLine);
    void loginRejected();

private:
    void onLogFailed(const QString &message);
    void onLogSetAside(const QString &damagedPath);

    QWidget *m_window;
    QString m_folder;
    QString m_processor;
    tcChangeLogLimits m_limits;
    std::unique_ptr<tcChangeTracker> m_tracker;
    std::unique_ptr<tcPanelUndo> m_undo;
    std::unique_ptr<tcChangeLog> m_log;
    QAction *m_historyAction = nullptr;
    QPointer<tcHistoryDlg> m_dialog;
};
