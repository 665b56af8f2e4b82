#pragma once

#include "tcChangeRecord.h"
#include "tcChangeTracker.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QUndoCommand;
class QUndoGroup;
class QUndoStack;
class QWidget;
class tcLiveSettings;
class tcParamContainer;

// Undo and redo of the user's own changes on the front panel, on Qt's undo framework: one
// QUndoStack per processor in a QUndoGroup, so a step is only ever undone on the processor it
// was made on. Every edit the change tracker reports becomes a step; the frames of one gesture
// (a drag, a wheel burst, a held key, an equaliser point drag) merge into one step until the
// gesture ends (a button or key is released) or pauses for GesturePauseMs.
//
// Undo and redo set the step's values as panel changes, so they are sent to the processor and
// shown at once. A step whose value someone else has changed since is marked so, and undoing it
// asks first; a step that switches phantom power asks as the 48 V switch does.
class tcPanelUndo : public QObject
{
    Q_OBJECT

public:
    static constexpr int GesturePauseMs = 800;
    static constexpr int StepLimit = 500;

    enum class Question { Overwrite, PhantomPower };
    // Answers a question with Yes (true) or No; the default asks in a message box.
    using Asker = std::function<bool(Question question, const QString &text)>;

    tcPanelUndo(tcLiveSettings *live, tcParamContainer *globals, tcChangeTracker *tracker,
                QObject *parent = nullptr);
    ~tcPanelUndo() override;

    // The steps of the processor with this key (its device name) become the active ones.
    void setProcessor(const QString &key);
    QUndoStack *activeStack() const;
    QUndoGroup *group() const { return m_group.get(); }
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    void setAsker(Asker asker) { m_asker = std::move(asker); }
    // Whether the processor is on line now (none: always).
    void setConnected(std::function<bool()> connected) { m_connected = std::move(connected); }

    // Actions with the step's text ("Undo Mic 2: Compressor threshold ..."), Ctrl+Z and
    // Ctrl+Shift+Z / Ctrl+Y, enabled while there is a step; they go through undo() and redo().
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }

    // The tracker's reports.
    void edit(const tcChangeTracker::Edit &edit);
    void external(int channel, const tcStepItem &item, tcChangeRecord::Source source);

    // Ends the gesture being merged: the next edit is a new step.
    void closeGesture() { m_gestureOpen = false; }
    // The processor came or went: a recall is undone only through it.
    void connectionChanged() { updateActions(); }
    // A step that changes something beside the processor's values (the quick-save files), done
    // already; undo and redo run the functions given.
    void pushStep(const QString &text, std::function<void()> undo, std::function<void()> redo);
    // Runs change() as one step of its own on a channel: the values it changes there and in the
    // globals, and what alongside(undo) puts back beside them (the quick-save slot in use).
    void recordStep(int channel, const QString &text, const std::function<void()> &change,
                    std::function<void(bool undo)> alongside);

    // False when the user declined or there is nothing to undo.
    bool undo();
    bool redo();
    // Undoes steps until the one that holds the history record with this sequence number is
    // undone. False when no step of the active processor holds it or the user stopped.
    bool undoTo(int64_t seq);
    // For the history: whether the record belongs to a step of the active processor that can
    // still be undone, and what happened to it since ("changed since by another panel").
    bool isUndoable(int64_t seq) const;
    QString noteFor(int64_t seq) const;

    // Text of a step ("Mic 2: Compressor threshold -24.0 dB → -18.0 dB").
    QString stepText(int channel, const std::vector<tcStepItem> &items) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class tcValueStep;

    tcParamContainer *containerOf(int channel, const tcStepItem &item) const;
    // Sets the step's old (undo) or new values as panel changes.
    void apply(int channel, const std::vector<tcStepItem> &items, bool undo);
    bool ask(Question question, const QString &text);
    bool confirm(const QUndoCommand *step, bool undo);
    // A recall is not undone while off line.
    bool offered(const QUndoCommand *step) const;
    int indexOfSeq(int64_t seq) const;
    void updateActions();

    tcLiveSettings *m_live;
    tcParamContainer *m_globals;
    tcChangeTracker *m_tracker;
    std::unique_ptr<QUndoGroup> m_group;
    std::map<QString, QUndoStack *> m_stacks; // owned by the group
    QWidget *m_dialogParent = nullptr;
    Asker m_asker;
    std::function<bool()> m_connected;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    bool m_gestureOpen = false;
    int64_t m_lastEditMs = 0;
};
