/*
 * Keeps one QUndoStack per processor inside a QUndoGroup, and only the chosen processor's stack is
 * active. Edits from the change tracker become value steps that hold each parameter's old and new
 * position. Successive edits of the same parameters on one channel merge into one step while a
 * gesture is open. A gesture is closed by a pause longer than GesturePauseMs, a button release, a
 * key release that is not auto-repeat, a focus loss, or any other kind of step. Undo and redo pass
 * through confirm, which asks before overwriting values changed since and before switching phantom
 * power; apply writes positions back with an Undo or Redo tag for the tracker. Outside changes
 * mark the newest undoable step that touches the value.
 */
#include "tcPanelUndo.h"

#include "tcLiveSettings.h"
#include "tcParamCatalogue.h"
#include "tcParamContainer.h"
#include "tcParamWords.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>

namespace {
// Only value steps return this id, so QUndoStack calls mergeWith only between two value steps, and
// the static_cast in mergeWith relies on that.
constexpr int ValueStepId = 1;

// A step done with functions of its own; like a value step it has happened when pushed.
class tcFunctionStep : public QUndoCommand
{
public:
    // QUndoStack::push calls redo at once; m_first makes that first call do nothing, because the
    // change was already made.
    tcFunctionStep(const QString &text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), m_undo(std::move(undo)), m_redo(std::move(redo))
    {}
    void undo() override { m_undo(); }
    void redo() override
    {
        if (m_first) {
            m_first = false;
            return;
        }
        m_redo();
    }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    bool m_first = true;
};

// Only a leading hyphen is replaced, so "-6 dB" reads with a typographic minus and other text is
// unchanged.
QString shownText(QString text)
{
    // The typographic minus, as the step texts are read, not parsed.
    if (text.startsWith(QLatin1Char('-'))) {
        text[0] = QChar(0x2212);
    }
    return text;
}
} // namespace

// One undoable change of the values of one channel (or of the processor-wide globals). The
// change has happened when the step is pushed, so its first redo does nothing.
class tcValueStep : public QUndoCommand
{
public:
    // A recall (edit.recall given) is named by its words and needs the processor; a step
    // given its words and alongside() is named by them and does more on undo and redo.
    tcValueStep(tcPanelUndo &owner, const tcChangeTracker::Edit &edit, QString words = QString(),
                std::function<void(bool undo)> alongside = {})
        : m_owner(owner), m_channel(edit.channel),
          m_words(words.isEmpty() ? edit.recall : std::move(words)),
          m_needsProcessor(!edit.recall.isEmpty()), m_alongside(std::move(alongside)),
          m_items(edit.items), m_seqs(edit.seqs)
    {
        // The text is built now because the step's items and words are fixed from here on, apart
        // from merges and overwrite marks.
        updateText();
    }

    int id() const override { return ValueStepId; }

    // Merges only while a gesture is open, on the same channel, for a step not yet marked as
    // overwritten, without words on either side, and for the same parameter set. For example, gain
    // edits 10→12 and then 12→14 become one item 10→14: the old position stays and the new one is
    // taken from the later edit.
    bool mergeWith(const QUndoCommand *command) override
    {
        const auto *other = static_cast<const tcValueStep *>(command);
        if (!m_owner.m_gestureOpen || other->m_channel != m_channel || !m_overwrittenBy.isEmpty() ||
            !m_words.isEmpty() || !other->m_words.isEmpty() || !sameParameters(*other)) {
            return false;
        }
        for (const tcStepItem &item : other->m_items) {
            for (tcStepItem &mine : m_items) {
                if (mine.id == item.id && mine.global == item.global) {
                    mine.newPos = item.newPos;
                }
            }
        }
        // Sequence numbers of every merged edit are kept, so each of their history entries finds
        // this step.
        m_seqs.insert(m_seqs.end(), other->m_seqs.begin(), other->m_seqs.end());
        updateText();
        return true;
    }

    // Values are put back first and the extra work runs afterwards, in both directions.
    void undo() override
    {
        m_owner.apply(m_channel, m_items, true);
        if (m_alongside) {
            m_alongside(true);
        }
    }
    void redo() override
    {
        if (m_first) {
            m_first = false;
            return;
        }
        m_owner.apply(m_channel, m_items, false);
        if (m_alongside) {
            m_alongside(false);
        }
    }

    int channel() const { return m_channel; }
    // A recall is put back through the processor: not while off line.
    bool needsProcessor() const { return m_needsProcessor; }
    const std::vector<tcStepItem> &items() const { return m_items; }
    bool holds(int64_t seq) const
    {
        return std::find(m_seqs.begin(), m_seqs.end(), seq) != m_seqs.end();
    }
    // A channel parameter and a global parameter with the same id are different values, so the
    // global flag must match as well.
    bool touches(const tcStepItem &item) const
    {
        return std::any_of(m_items.begin(), m_items.end(), [&item](const tcStepItem &mine) {
            return mine.id == item.id && mine.global == item.global;
        });
    }
    // False when the step said so already: a value turned on and on by the processor does not
    // rebuild the step's text each time.
    bool markOverwritten(tcChangeRecord::Source source)
    {
        const QString by = tcChangeRecord::sourceText(source);
        if (by == m_overwrittenBy) {
            return false;
        }
        m_overwrittenBy = by;
        updateText();
        return true;
    }
    const QString &overwrittenBy() const { return m_overwrittenBy; }

private:
    // Same count, and every item of the other step is also in this one.
    bool sameParameters(const tcValueStep &other) const
    {
        if (other.m_items.size() != m_items.size()) {
            return false;
        }
        return std::all_of(other.m_items.begin(), other.m_items.end(),
                           [this](const tcStepItem &item) { return touches(item); });
    }

    // The overwrite suffix is cut off again in confirm, which quotes the text without it.
    void updateText()
    {
        QString text =
            m_words.isEmpty()
                ? m_owner.stepText(m_channel, m_items)
                : QStringLiteral("%1: %2").arg(tcChangeRecord::channelText(m_channel), m_words);
        if (!m_overwrittenBy.isEmpty()) {
            text += QStringLiteral(" (changed since by %1)").arg(m_overwrittenBy);
        }
        setText(text);
    }

    tcPanelUndo &m_owner;
    int m_channel;
    QString m_words;
    bool m_needsProcessor;
    std::function<void(bool undo)> m_alongside;
    std::vector<tcStepItem> m_items;
    std::vector<int64_t> m_seqs;
    QString m_overwrittenBy;
    bool m_first = true;
};

// setProcessor with an empty key at the end of the constructor makes sure a stack is active before
// any edit arrives.
tcPanelUndo::tcPanelUndo(tcLiveSettings *live, tcParamContainer *globals, tcChangeTracker *tracker,
                         QObject *parent)
    : QObject(parent), m_live(live), m_globals(globals), m_tracker(tracker),
      m_group(std::make_unique<QUndoGroup>())
{
    m_undoAction = new QAction(QStringLiteral("Undo"), this);
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = new QAction(QStringLiteral("Redo"), this);
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(m_undoAction, &QAction::triggered, this, [this] { undo(); });
    connect(m_redoAction, &QAction::triggered, this, [this] { redo(); });
    // Enabled state and text depend on the top steps and on offered, so each group change
    // refreshes both actions.
    connect(m_group.get(), &QUndoGroup::indexChanged, this, &tcPanelUndo::updateActions);
    connect(m_group.get(), &QUndoGroup::activeStackChanged, this, &tcPanelUndo::updateActions);
    connect(m_group.get(), &QUndoGroup::undoTextChanged, this, &tcPanelUndo::updateActions);
    connect(m_group.get(), &QUndoGroup::redoTextChanged, this, &tcPanelUndo::updateActions);
    setProcessor(QString());
}

tcPanelUndo::~tcPanelUndo() = default;

// Stacks are kept per key, so switching back to a processor brings back its steps. Beyond
// StepLimit, QUndoStack drops the oldest steps.
void tcPanelUndo::setProcessor(const QString &key)
{
    auto it = m_stacks.find(key);
    if (it == m_stacks.end()) {
        auto *stack = new QUndoStack(m_group.get());
        stack->setUndoLimit(StepLimit);
        it = m_stacks.emplace(key, stack).first;
    }
    m_gestureOpen = false;
    m_group->setActiveStack(it->second);
    updateActions();
}

QUndoStack *tcPanelUndo::activeStack() const
{
    return m_group->activeStack();
}

// command(index - 1) is the step that undo reverts, and command(index) is the one that redo
// applies again. A recall step is disabled while the processor is off line.
void tcPanelUndo::updateActions()
{
    const QUndoStack *stack = activeStack();
    const bool canUndo = stack && stack->canUndo() && offered(stack->command(stack->index() - 1));
    const bool canRedo = stack && stack->canRedo() && offered(stack->command(stack->index()));
    m_undoAction->setEnabled(canUndo);
    m_redoAction->setEnabled(canRedo);
    m_undoAction->setText(canUndo ? QStringLiteral("Undo %1").arg(stack->undoText())
                                  : QStringLiteral("Undo"));
    m_redoAction->setText(canRedo ? QStringLiteral("Redo %1").arg(stack->redoText())
                                  : QStringLiteral("Redo"));
}

// Each part reads "name old → new", using the parameter's own words. More than two parts become a
// count instead: five changed values give "<channel>: 5 values".
QString tcPanelUndo::stepText(int channel, const std::vector<tcStepItem> &items) const
{
    QStringList parts;
    for (const tcStepItem &item : items) {
        const tcParamContainer *container = containerOf(channel, item);
        if (!container) {
            continue;
        }
        parts.append(QStringLiteral("%1 %2 \u2192 %3")
                         .arg(tcParamWords::name(*container, item.id, item.global),
                              shownText(tcParamWords::valueText(*container, item.id, item.global,
                                                                item.oldPos)),
                              shownText(tcParamWords::valueText(*container, item.id, item.global,
                                                                item.newPos))));
    }
    // Phantom power is one switch with two values behind it; a quick recall changes many.
    if (parts.size() > 1 && parts.size() == 2 && parts[0] == parts[1]) {
        parts.removeLast();
    }
    const QString where =
        channel >= 0 ? tcChangeRecord::channelText(channel) : QStringLiteral("Processor");
    if (parts.size() > 2) {
        return QStringLiteral("%1: %2 values").arg(where).arg(parts.size());
    }
    return QStringLiteral("%1: %2").arg(where, parts.join(QStringLiteral(", ")));
}

// A null result means the item cannot be read or written: no live settings, or no channel for a
// channel value. Callers skip such items.
tcParamContainer *tcPanelUndo::containerOf(int channel, const tcStepItem &item) const
{
    if (item.global) {
        return m_globals;
    }
    return m_live && channel >= 0 ? m_live->settings(uint16_t(channel)) : nullptr;
}

// Empty edits and edits with no active stack make no step.
void tcPanelUndo::edit(const tcChangeTracker::Edit &edit)
{
    QUndoStack *stack = activeStack();
    if (!stack || edit.items.empty()) {
        return;
    }
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // A pause longer than GesturePauseMs since the previous edit starts a new step.
    if (now - m_lastEditMs > GesturePauseMs) {
        m_gestureOpen = false;
    }
    m_lastEditMs = now;
    stack->push(new tcValueStep(*this, edit));
    // Set only after the push, so the merge check sees the gesture state from before this edit. A
    // recall never leaves a gesture open.
    m_gestureOpen = edit.recall.isEmpty();
}

void tcPanelUndo::pushStep(const QString &text, std::function<void()> undo,
                           std::function<void()> redo)
{
    if (QUndoStack *stack = activeStack()) {
        // Closing the gesture makes the next value edit start a step of its own.
        m_gestureOpen = false;
        stack->push(new tcFunctionStep(text, std::move(undo), std::move(redo)));
    }
}

// Takes the position of every parameter of the channel and of the globals, runs change with the
// tracker tagged with the text, and then keeps only the positions that moved. The step is pushed
// even when nothing moved.
void tcPanelUndo::recordStep(int channel, const QString &text, const std::function<void()> &change,
                             std::function<void(bool undo)> alongside)
{
    tcParamContainer *settings =
        m_live && channel >= 0 ? m_live->settings(uint16_t(channel)) : nullptr;
    // The positions before and after, of the channel's settings and of the globals.
    std::vector<tcStepItem> items;
    const auto collect = [&items](tcParamContainer *container, bool global) {
        if (!container) {
            return;
        }
        const tcParamCatalogue &catalogue = container->catalogue();
        for (int i = 0; i < catalogue.count(); ++i) {
            const uint16_t id = catalogue.at(i).id;
            const uint32_t pos = container->pos(id);
            items.push_back(tcStepItem{id, global, pos, pos});
        }
    };
    collect(settings, false);
    collect(m_globals, true);
    if (m_tracker) {
        m_tracker->setTag(tcChangeTracker::Tag::Step, text);
    }
    change();
    if (m_tracker) {
        m_tracker->setTag(tcChangeTracker::Tag::None);
    }
    tcChangeTracker::Edit edit;
    edit.channel = channel;
    for (tcStepItem &item : items) {
        // Non-global items were only collected when settings existed, so they are read back from
        // the same container.
        item.newPos = (item.global ? m_globals : settings)->pos(item.id);
        if (item.newPos != item.oldPos) {
            edit.items.push_back(item);
        }
    }
    if (QUndoStack *stack = activeStack()) {
        m_gestureOpen = false;
        stack->push(new tcValueStep(*this, edit, text, std::move(alongside)));
    }
}

// Function steps, non-recall steps and a panel with no connection callback are always offered; a
// recall step is offered only while the callback reports on line.
bool tcPanelUndo::offered(const QUndoCommand *command) const
{
    const auto *step = dynamic_cast<const tcValueStep *>(command);
    return !step || !step->needsProcessor() || !m_connected || m_connected();
}

void tcPanelUndo::external(int channel, const tcStepItem &item, tcChangeRecord::Source source)
{
    QUndoStack *stack = activeStack();
    if (!stack) {
        return;
    }
    // Only steps that could still be undone say so; the newest one touching the value is the
    // one whose value was overwritten.
    bool marked = false;
    // Only steps below index can still be undone; the search stops at the newest step that touches
    // the value, even when its mark is unchanged.
    for (int i = stack->index() - 1; i >= 0; --i) {
        auto *step =
            const_cast<tcValueStep *>(dynamic_cast<const tcValueStep *>(stack->command(i)));
        // A global value matches a step on any channel; a channel value matches only its own
        // channel.
        const bool sameChannel = step && (item.global || step->channel() == channel);
        if (sameChannel && step->touches(item)) {
            marked = step->markOverwritten(source);
            break;
        }
    }
    // The next edit by the user must not merge across a value that came from outside.
    m_gestureOpen = false;
    // The menu's words change only with a step's; a burst of values from the processor would
    // otherwise rebuild them for every value.
    if (marked) {
        updateActions();
    }
}

void tcPanelUndo::apply(int channel, const std::vector<tcStepItem> &items, bool undo)
{
    // The tag tells the tracker that these writes are an undo or a redo, not a new edit; it is
    // cleared afterwards.
    if (m_tracker) {
        m_tracker->setTag(undo ? tcChangeTracker::Tag::Undo : tcChangeTracker::Tag::Redo);
    }
    for (const tcStepItem &item : items) {
        if (tcParamContainer *container = containerOf(channel, item)) {
            container->set_pos(item.id, undo ? item.oldPos : item.newPos, tcOrigin::Panel);
        }
    }
    if (m_tracker) {
        m_tracker->setTag(tcChangeTracker::Tag::None);
    }
}

bool tcPanelUndo::ask(Question question, const QString &text)
{
    // A set asker answers in place of a message box.
    if (m_asker) {
        return m_asker(question, text);
    }
    const QString title = question == Question::PhantomPower ? tcParamWords::phantomPowerTitle()
                                                             : QStringLiteral("Undo");
    // The 48 V question is the switch's own: OK or Cancel, Cancel the default.
    const bool phantom = question == Question::PhantomPower;
    const QMessageBox::StandardButton yes = phantom ? QMessageBox::Ok : QMessageBox::Yes;
    const QMessageBox::StandardButton no = phantom ? QMessageBox::Cancel : QMessageBox::No;
    QMessageBox box(QMessageBox::Question, title, text, yes | no, m_dialogParent);
    box.setDefaultButton(phantom ? no : yes);
    // True only for Yes or OK; closing the box counts as no.
    return box.exec() == yes;
}

// Steps other than value steps always go ahead. A recall step is refused while it is not offered.
bool tcPanelUndo::confirm(const QUndoCommand *command, bool undo)
{
    const auto *step = dynamic_cast<const tcValueStep *>(command);
    if (!step) {
        return true;
    }
    if (!offered(step)) {
        return false;
    }
    // A value that is no longer what the step left behind (undo) or found (redo) was changed by
    // someone else since.
    QStringList changed;
    std::vector<tcStepItem> phantom;
    for (const tcStepItem &item : step->items()) {
        const tcParamContainer *container = containerOf(step->channel(), item);
        if (!container) {
            continue;
        }
        // For example, a step 10→12: undo expects 12 and goes to 10, and redo expects 10 and goes
        // to 12. If undo finds 15, it reports the value as 15 now.
        const uint32_t expected = undo ? item.newPos : item.oldPos;
        const uint32_t target = undo ? item.oldPos : item.newPos;
        const uint32_t now = container->pos(item.id);
        if (now != expected) {
            changed.append(QStringLiteral("%1 is %2 now")
                               .arg(tcParamWords::name(*container, item.id, item.global),
                                    shownText(tcParamWords::valueText(*container, item.id,
                                                                      item.global, now))));
        }
        // Phantom power is asked about only when the value would actually change; only the first
        // such item is asked.
        if (tcParamWords::isPhantomPower(item.id, item.global) && now != target) {
            phantom.push_back(item);
        }
    }
    if (!changed.isEmpty()) {
        const QString who = step->overwrittenBy().isEmpty() ? QStringLiteral("someone else")
                                                            : step->overwrittenBy();
        if (!ask(Question::Overwrite,
                 QStringLiteral("%1 was changed since by %2: %3.\n\n%4 anyway and overwrite "
                                "the newer value?")
                     .arg(step->text().section(QStringLiteral(" (changed since"), 0, 0), who,
                          changed.join(QStringLiteral(", ")),
                          undo ? QStringLiteral("Undo") : QStringLiteral("Redo")))) {
            return false;
        }
    }
    // The overwrite question comes first; a no to either question leaves the values as they are.
    if (!phantom.empty()) {
        const tcStepItem &item = phantom.front();
        const bool on = (undo ? item.oldPos : item.newPos) != 0;
        if (!ask(Question::PhantomPower, tcParamWords::phantomPowerQuestion(on))) {
            return false;
        }
    }
    return true;
}

bool tcPanelUndo::undo()
{
    QUndoStack *stack = activeStack();
    if (!stack || !stack->canUndo()) {
        return false;
    }
    // Closing the gesture keeps the next edit from merging into the step that lies below the
    // undone one.
    m_gestureOpen = false;
    if (!confirm(stack->command(stack->index() - 1), true)) {
        return false;
    }
    stack->undo();
    return true;
}

bool tcPanelUndo::redo()
{
    QUndoStack *stack = activeStack();
    if (!stack || !stack->canRedo()) {
        return false;
    }
    m_gestureOpen = false;
    if (!confirm(stack->command(stack->index()), false)) {
        return false;
    }
    stack->redo();
    return true;
}

int tcPanelUndo::indexOfSeq(int64_t seq) const
{
    const QUndoStack *stack = activeStack();
    // Sequence number 0 or less never names a step; 0 is what the record sink returns without a
    // log.
    if (!stack || seq <= 0) {
        return -1;
    }
    // Searches from the newest step and includes undone ones; only value steps hold sequence
    // numbers.
    for (int i = stack->count() - 1; i >= 0; --i) {
        const auto *step = dynamic_cast<const tcValueStep *>(stack->command(i));
        if (step && step->holds(seq)) {
            return i;
        }
    }
    return -1;
}

bool tcPanelUndo::undoTo(int64_t seq)
{
    const int index = indexOfSeq(seq);
    const QUndoStack *stack = activeStack();
    // A step that is already undone, or that is not found, gives false.
    if (index < 0 || index >= stack->index()) {
        return false;
    }
    // Undoes one step at a time, so each one is confirmed. A refusal stops the loop and leaves the
    // newer steps undone.
    while (stack->index() > index) {
        if (!undo()) {
            return false;
        }
    }
    return true;
}

bool tcPanelUndo::isUndoable(int64_t seq) const
{
    const int index = indexOfSeq(seq);
    return index >= 0 && index < activeStack()->index();
}

QString tcPanelUndo::noteFor(int64_t seq) const
{
    const int index = indexOfSeq(seq);
    if (index < 0) {
        return QString();
    }
    const QUndoStack *stack = activeStack();
    // indexOfSeq returns only the indices of value steps.
    const auto *step = static_cast<const tcValueStep *>(stack->command(index)); // it holds seq
    // Steps at or above index are in the redo part of the stack.
    if (index >= stack->index()) {
        return QStringLiteral("undone");
    }
    return step->overwrittenBy().isEmpty()
               ? QString()
               : QStringLiteral("changed since by %1").arg(step->overwrittenBy());
}

bool tcPanelUndo::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
        m_gestureOpen = false;
        break;
    case QEvent::KeyRelease:
        // A held key repeats without ending the gesture, so holding an arrow key stays one step.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            m_gestureOpen = false;
        }
        break;
    default:
        break;
    }
    // Events are never swallowed here; the base class returns false.
    return QObject::eventFilter(watched, event);
}
