/*
 * Wires undo and change history for the main window. The change tracker hands each edit and each
 * outside change to the panel undo. While logging is on, it hands each record to the change log of
 * the processor in use. setProcessor switches the undo steps and the log file together. The
 * History window is made on first use and reads that same log, with notes and undo targets from
 * the panel undo. Connection, login and preset events go through the tracker as log records, and
 * log failures show as warnings that do not block the panel.
 */
#include "tcPanelHistory.h"

#include "tcHistoryDlg.h"

#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QWidget>

// m_tracker is declared before m_undo, so it exists when m_undo is handed its pointer here.
tcPanelHistory::tcPanelHistory(tcLiveSettings *live, tcParamContainer *globals,
                               const QString &folder, QWidget *window)
    : m_window(window), m_folder(folder),
      m_tracker(std::make_unique<tcChangeTracker>(live, globals)),
      m_undo(std::make_unique<tcPanelUndo>(live, globals, m_tracker.get()))
{
    m_undo->setDialogParent(window);
    // Logging starts on; until a processor is named, the record sink has no log and returns 0.
    setLogging(true);
    m_tracker->setEditSink([this](const tcChangeTracker::Edit &edit) { m_undo->edit(edit); });
    m_tracker->setExternalSink(
        [this](int channel, const tcStepItem &item, tcChangeRecord::Source source) {
            m_undo->external(channel, item, source);
        });
    m_historyAction = new QAction(QStringLiteral("History..."), this);
    m_historyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(m_historyAction, &QAction::triggered, this, &tcPanelHistory::showHistory);
    if (window) {
        // A released button or key ends the gesture being merged into one step.
        window->installEventFilter(m_undo.get());
    }
}

// Takes the undo filter off the window before m_undo is destroyed with this object's members.
tcPanelHistory::~tcPanelHistory()
{
    if (m_window) {
        m_window->removeEventFilter(m_undo.get());
    }
    // m_dialog is a QPointer, so it is null here if the window was already deleted.
    delete m_dialog;
}

// For example, "Desk A/B" becomes "Desk A_B.sqlite" inside m_folder.
QString tcPanelHistory::logPath(const QString &processor) const
{
    // Device names are plain already; anything else in a hand-edited one becomes "_".
    QString file = processor;
    for (QChar &c : file) {
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('_') &&
            c != QLatin1Char('-')) {
            c = QLatin1Char('_');
        }
    }
    return QDir(m_folder).filePath(file + QStringLiteral(".sqlite"));
}

void tcPanelHistory::setProcessor(const QString &name)
{
    // Nothing to do for the same processor with its log open, or for naming none twice.
    if (name == m_processor && (m_log || name.isEmpty())) {
        return;
    }
    m_processor = name;
    m_undo->setProcessor(name);
    // The old log is destroyed before the new one is made, so two logs are never open at once.
    m_log.reset();
    if (!name.isEmpty()) {
        // The limits are taken when the log opens; setLogLimits affects only logs opened later.
        m_log = std::make_unique<tcChangeLog>(logPath(name), m_limits);
        connect(m_log.get(), &tcChangeLog::sig_log_failed, this, &tcPanelHistory::onLogFailed);
        connect(m_log.get(), &tcChangeLog::sig_log_set_aside, this, &tcPanelHistory::onLogSetAside);
    }
    // An open History window follows the switch to the new log.
    if (m_dialog) {
        m_dialog->setLog(m_log.get(), m_processor);
    }
}

void tcPanelHistory::setLogging(bool on)
{
    if (!on) {
        m_tracker->setRecordSink(nullptr);
        return;
    }
    // The value returned is the record's sequence number from the log, or 0 while no processor log
    // is open.
    m_tracker->setRecordSink([this](tcChangeRecord record) -> int64_t {
        return m_log ? m_log->append(std::move(record)) : 0;
    });
}

void tcPanelHistory::logEvent(tcChangeRecord::Kind kind, tcChangeRecord::Source source, int channel,
                              const QString &note)
{
    m_tracker->logEvent(kind, source, channel, note);
}

void tcPanelHistory::setConnected(std::function<bool()> connected)
{
    m_undo->setConnected(std::move(connected));
}

void tcPanelHistory::presetAction(int channel, const QString &what)
{
    logEvent(tcChangeRecord::Kind::Preset, tcChangeRecord::Source::ThisPanel, channel, what);
}

void tcPanelHistory::recallStarting(int channel, const QString &what)
{
    m_tracker->expectRecall(channel, what);
}

void tcPanelHistory::connectionChanged(bool onLine)
{
    m_undo->connectionChanged();
    if (onLine) {
        // Channel -1: the event belongs to the connection, not to a channel.
        logEvent(tcChangeRecord::Kind::Login, tcChangeRecord::Source::ThisPanel, -1,
                 QStringLiteral("Logged in, online"));
    } else {
        logEvent(tcChangeRecord::Kind::Connection, tcChangeRecord::Source::ThisPanel, -1,
                 QStringLiteral("Connection closed"));
    }
}

void tcPanelHistory::loginRejected()
{
    logEvent(tcChangeRecord::Kind::Login, tcChangeRecord::Source::Processor, -1,
             QStringLiteral("Login rejected"));
}

void tcPanelHistory::showHistory()
{
    if (!m_dialog) {
        // The window is made once and kept: closing only hides it, and the QPointer clears if its
        // parent deletes it.
        m_dialog = new tcHistoryDlg(m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // The window asks per sequence number what note to show and whether Undo To may be
        // offered.
        m_dialog->setUndoInfo([this](int64_t seq) { return m_undo->noteFor(seq); },
                              [this](int64_t seq) { return m_undo->isUndoable(seq); });
        connect(m_dialog, &tcHistoryDlg::sig_undo_to, this,
                [this](qint64 seq) { m_undo->undoTo(seq); });
        // Undo and redo reach the panel from the History window too.
        m_dialog->addAction(m_undo->undoAction());
        m_dialog->addAction(m_undo->redoAction());
        m_dialog->setLog(m_log.get(), m_processor);
    } else {
        // A window made earlier is refreshed, since changes kept arriving while it was hidden.
        m_dialog->refresh();
    }
    // Show, raise and activate bring a hidden or covered window to the front.
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void tcPanelHistory::onLogFailed(const QString &message)
{
    // Told once, without stopping the work on air: the box does not block the panel.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Change Log"), message,
                                QMessageBox::Ok, m_window);
    // Non-modal and deleted on close, so each failure adds one box without blocking the panel.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void tcPanelHistory::onLogSetAside(const QString &damagedPath)
{
    // damagedPath is where the log keeps the damaged file; a new log is started at the usual path.
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Change Log"),
        QStringLiteral("The change log of %1 was damaged. It was kept as\n%2\nand a new change "
                       "log was started.")
            .arg(m_processor, QDir::toNativeSeparators(damagedPath)),
        QMessageBox::Ok, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
