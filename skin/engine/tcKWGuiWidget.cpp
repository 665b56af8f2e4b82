/*
 * Hosts a bench of skin objects in a frameless widget: Qt mouse, wheel and key events become the
 * bench's routing calls in skin terms, and paint events become bench paints of the changed areas.
 * The widget is the bench's observer and forwards object and focus changes to a screen-reader
 * bridge that is created only once a reader asks for it. Input is bracketed so that repaints wait
 * until the event has been handled; pointer moves are thinned by one timer and keyboard value
 * steps are paced and summed by another. A bench must be dropped before it goes, which dropBench
 * does from setBench, closeEvent and the destructor.
 */
#include "tcKWGuiWidget.h"

#include "tcAccessSource.h"
#include "tcBench.h"
#include "tcGuiObject.h"
#include "tcHostAccessible.h"
#include "tcSkinAccess.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Characters that begin a typed value: a digit, a sign or a decimal point.
bool beginsValue(const QString &text)
{
    // Only a single typed character can begin a value: "5" or "-" open the editor, a pasted "12"
    // does not.
    if (text.size() != 1) {
        return false;
    }
    const QChar c = text.front();
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.') ||
           c == QLatin1Char(',');
}

} // namespace

tcKWGuiWidget::tcKWGuiWidget(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    // Mouse tracking delivers moves without a held button, which the hover look of objects needs.
    // The paint event covers its whole area itself, so the toolkit need not clear the background
    // first.
    tcHostAccessible::install();
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    // The move throttle is only ever checked and started; moves arriving while it runs are
    // dropped, not queued.
    m_moveThrottle.setSingleShot(true);
    m_moveThrottle.setInterval(MoveThrottleMs);
    // Key steps keep the pace of pointer moves.
    m_keyPace.setSingleShot(true);
    m_keyPace.setInterval(MoveThrottleMs);
    connect(&m_keyPace, &QTimer::timeout, this, &tcKWGuiWidget::flushKeySteps);
}

tcKWGuiWidget::~tcKWGuiWidget()
{
    // The bench is detached and destroyed before the accessibility bridge that it may notify
    // through this widget.
    dropBench();
    m_access.reset();
}

void tcKWGuiWidget::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    // For example, on a 1920 pixel wide screen a 2400 pixel wide panel would start at x -240 and
    // is moved to the usable area's left edge.
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // A panel larger than the screen (a large skin scale) keeps its top-left corner on the
    // screen: the window has no frame, and its top band is the only place to drag it by.
    const QRect usable = screen->availableGeometry();
    topLeft.setX(qMax(topLeft.x(), usable.left()));
    topLeft.setY(qMax(topLeft.y(), usable.top()));
    move(topLeft);
}

void tcKWGuiWidget::contextMenu(int, int) {}

// Pending key steps point at objects of the outgoing bench and are cleared first; the bench loses
// this widget as observer before it is destroyed.
void tcKWGuiWidget::dropBench()
{
    dropKeySteps();
    if (m_access) {
        m_access->clear();
    }
    if (m_bench) {
        m_bench->setObserver(nullptr);
    }
    m_bench.reset();
}

void tcKWGuiWidget::setBench(std::unique_ptr<tcBench> bench)
{
    dropBench();
    m_bench = std::move(bench);
    if (m_bench) {
        m_bench->setObserver(this);
    }
    if (m_access) {
        // A reader that listed the old objects lists the window's children again.
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// Created on the first request, so a session without a screen reader never builds the bridge.
tcSkinAccess &tcKWGuiWidget::skinAccess()
{
    if (!m_access) {
        m_access = std::make_unique<tcSkinAccess>(*this);
    }
    return *m_access;
}

void tcKWGuiWidget::focusObject(tcGuiObject *object)
{
    // Only an object of the current bench, or null for no focus, is accepted; queued steps for the
    // old focus are discarded.
    if (m_bench && (!object || object->bench() == m_bench.get())) {
        dropKeySteps();
        m_bench->setFocusedObject(object);
    }
}

void tcKWGuiWidget::objectChanged(tcGuiObject &object, tcObjectChange what)
{
    if (m_access) {
        m_access->objectChanged(object, what);
    }
}

void tcKWGuiWidget::focusChanged(tcGuiObject *previous, tcGuiObject *current)
{
    // A reader that has just become active gets the bridge created for it on the first focus
    // change.
    if (m_access || QAccessible::isActive()) {
        skinAccess().focusChanged(previous, current);
    }
}

void tcKWGuiWidget::objectsCleared()
{
    dropKeySteps();
    if (m_access) {
        m_access->clear();
    }
}

// Only Shift and Control are passed to objects; Alt and Meta are left to the window.
int tcKWGuiWidget::modifierBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) {
        bits |= ModShift;
    }
    if (modifiers & Qt::ControlModifier) {
        bits |= ModControl;
    }
    return bits;
}

bool tcKWGuiWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        showToolTip(static_cast<QHelpEvent *>(event));
        return true;
    }
    bool input = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        input = true;
        break;
    default:
        break;
    }
    if (!input) {
        return QWidget::event(event);
    }
    // The repaints wait until what the input sends has left (inputHandled()).
    tcBench *bench = m_bench.get();
    if (bench) {
        bench->holdRepaints(true);
    }
    inputStarting();
    const bool handled = QWidget::event(event);
    inputHandled();
    // The input may have replaced the skin: only the bench that holds them lets them go.
    if (bench && bench == m_bench.get()) {
        bench->holdRepaints(false);
    }
    return handled;
}

// Points are turned into skin coordinates; the first visible listed object under the pointer with
// a non-empty tip wins. The tip is bound to that object's rectangle on the widget, so it goes when
// the pointer leaves the object.
void tcKWGuiWidget::showToolTip(QHelpEvent *event)
{
    if (m_bench) {
        const int x = m_bench->toSkinX(event->pos().x());
        const int y = m_bench->toSkinY(event->pos().y());
        for (const auto &object : m_bench->objects()) {
            if (object->isVisible() && tcSkinAccess::isListed(*object) && object->contains(x, y)) {
                const QString tip = tcSkinAccess::toolTipOf(*object);
                if (!tip.isEmpty()) {
                    QToolTip::showText(event->globalPos(), tip, this,
                                       m_bench->toWidgetRect(object->objectRect()));
                    return;
                }
            }
        }
    }
    QToolTip::hideText();
    event->ignore();
}

void tcKWGuiWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_pointer = at;
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_pressPosition = at;
        // Three outcomes: the press is declined (no left drag is tracked), missed (no object
        // there) or taken by an object.
        const int result = m_bench ? m_bench->routePressLeft(at.x(), at.y()) : tcBench::PressMissed;
        if (result == tcBench::PressDeclined) {
            m_leftDown = false;
        } else if (result == tcBench::PressMissed) {
            // A missed press in the top band starts a window drag when allowed; elsewhere it is
            // ignored so that the parent sees it.
            if (m_windowDragAllowed && at.y() < m_dragBandHeight) {
                m_windowDragActive = true;
            } else {
                event->ignore();
            }
        } else if (m_bench->focusedObject() && m_bench->leftCapture() &&
                   m_bench->isTabStop(*m_bench->leftCapture())) {
            // Once the keyboard is in use, the focus follows a click.
            focusObject(m_bench->leftCapture());
        }
    } else if (event->button() == Qt::RightButton) {
        m_rightDown = true;
        m_pressPosition = at;
        const int result =
            m_bench ? m_bench->routePressRight(at.x(), at.y()) : tcBench::PressMissed;
        // Only a taken press keeps the right button tracked; a missed one opens the menu at once,
        // at the pointer's screen position.
        if (result != tcBench::PressTaken) {
            m_rightDown = false;
        }
        if (result == tcBench::PressMissed) {
            const QPoint global = event->globalPosition().toPoint();
            contextMenu(global.x(), global.y());
        }
    } else {
        event->ignore();
    }
}

void tcKWGuiWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        // Any left release ends a window drag, whether or not an object was pressed.
        m_windowDragActive = false;
        if (m_bench) {
            m_bench->routeReleaseLeft(at.x(), at.y());
        }
    } else if (event->button() == Qt::RightButton) {
        m_rightDown = false;
        if (m_bench) {
            m_bench->routeReleaseRight(at.x(), at.y());
        }
    } else {
        event->ignore();
    }
}

void tcKWGuiWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_bench) {
        m_bench->routeDoubleClick(at.x(), at.y());
    }
}

void tcKWGuiWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer position is kept on every move, because keyboard steps target the object under
    // it, even while routing is throttled.
    m_pointer = event->position().toPoint();
    if (m_moveThrottle.isActive()) {
        return;
    }
    m_moveThrottle.start();
    const QPoint at = event->position().toPoint();
    const bool handled =
        m_bench && m_bench->routeMove(at.x(), at.y(), modifierBits(event->modifiers()));
    if (!handled && m_leftDown && m_windowDragActive) {
        // The offset is taken in widget coordinates, which move with the window: a press at
        // (50,10) and a pointer now at (58,12) move the window by (8,2).
        move(pos() + (at - m_pressPosition));
    }
}

void tcKWGuiWidget::wheelEvent(QWheelEvent *event)
{
    if (m_leftDown || !m_bench) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const int amount = delta.y() != 0 ? delta.y() : delta.x();
    // Only the sign of the delta counts: a delta of 240 from two notches is still one step, and a
    // zero delta is a step of 0.
    const int steps = amount > 0 ? 1 : (amount < 0 ? -1 : 0);
    const QPoint at = event->position().toPoint();
    m_pointer = at;
    m_bench->routeWheel(at.x(), at.y(), steps, modifierBits(event->modifiers()));
}

void tcKWGuiWidget::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 opens the menu as the menu key does (the toolkit turns only that key into a
    // context menu event).
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    // Alt and Meta belong to the window's shortcuts.
    const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    // The focused object gets the key first; only keys it leaves go on to the pointer steps below
    // and then to the toolkit.
    if (m_bench && plain) {
        if (tcGuiObject *focused = m_bench->focusedObject();
            focused && focusedKey(*focused, event)) {
            return;
        }
    }
    // The arrow keys are single wheel steps for the control under the pointer; Page Up and Page
    // Down are the same steps with Shift, the coarse step of the wheel.
    int steps = 0;
    int extra = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        steps = 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        steps = -1;
        break;
    case Qt::Key_PageUp:
        steps = 1;
        extra = ModShift;
        break;
    case Qt::Key_PageDown:
        steps = -1;
        extra = ModShift;
        break;
    default:
        break;
    }
    tcGuiObject *target = nullptr;
    // Pointer steps apply only with no keyboard focus, no left button held, and the pointer inside
    // the widget.
    if (steps != 0 && plain && m_bench && !m_bench->focusedObject() && !m_leftDown &&
        rect().contains(m_pointer)) {
        target = m_bench->keyStepTarget(m_pointer.x(), m_pointer.y());
    }
    if (!target) {
        // Keys not used here, Tab among them, go to the toolkit, which calls focusNextPrevChild
        // for Tab.
        QWidget::keyPressEvent(event);
        return;
    }
    queueKeyStep(target, steps, modifierBits(event->modifiers()) | extra);
}

bool tcKWGuiWidget::focusedKey(tcGuiObject &focused, QKeyEvent *event)
{
    const int bits = modifierBits(event->modifiers());
    const tcAccessSource *source = focused.accessSource();
    // Typing and F2 go to the editor the binder names for the focused object, or to the object
    // itself.
    tcGuiObject *editor = source ? source->editorOf(focused) : nullptr;
    if (!editor) {
        editor = &focused;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        focusObject(nullptr);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!focused.takesKeySteps()) {
            return false;
        }
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_Right ||
                        event->key() == Qt::Key_PageUp;
        const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
        queueKeyStep(&focused, up ? 1 : -1, bits | (page ? ModShift : 0));
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // Steps still queued are sent before the jump, so that they cannot land after it and move
        // the value away from the end.
        flushKeySteps();
        return focused.keyHomeEnd(event->key() == Qt::Key_End);
    case Qt::Key_Space:
        // A held key repeats only what repeats under a held button.
        if (event->isAutoRepeat() && !(focused.kind() == tcGuiKind::Button && focused.modeFlag())) {
            return true;
        }
        return focused.keyActivate();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat()) {
            return true;
        }
        // Enter opens a separate editor when the binder names one; otherwise it activates the
        // object like Space.
        if (editor != &focused && editor->openEditor(QString())) {
            return true;
        }
        return focused.keyActivate();
    case Qt::Key_F2:
        return editor->openEditor(QString());
    default:
        break;
    }
    // Control with a digit is left for shortcuts instead of opening the editor.
    if (!(event->modifiers() & Qt::ControlModifier) && beginsValue(event->text())) {
        return editor->openEditor(event->text());
    }
    return false;
}

// The first step goes at once and starts the pace timer; steps arriving while it runs are summed
// and sent when it fires. Three Up presses within one interval send 1 at once, then 2 together.
// Another target or other modifiers send the old sum first.
void tcKWGuiWidget::queueKeyStep(tcGuiObject *target, int steps, int modifiers)
{
    if (m_pendingTarget && (target != m_pendingTarget || modifiers != m_pendingModifiers)) {
        flushKeySteps();
    }
    if (!m_keyPace.isActive()) {
        m_keyPace.start();
        target->keyStep(steps, modifiers);
        return;
    }
    m_pendingTarget = target;
    m_pendingModifiers = modifiers;
    m_pendingSteps += steps;
}

void tcKWGuiWidget::flushKeySteps()
{
    // The state is copied and cleared before the call, so a step queued from inside keyStep starts
    // a new sum. Up then Down within an interval sums to 0 and sends nothing.
    tcGuiObject *target = m_pendingTarget;
    const int steps = m_pendingSteps;
    const int modifiers = m_pendingModifiers;
    dropKeySteps();
    if (target && steps != 0) {
        // Restarting the pace makes the next step wait a full interval after this one.
        m_keyPace.start();
        target->keyStep(steps, modifiers);
    }
}

void tcKWGuiWidget::dropKeySteps()
{
    m_pendingTarget = nullptr;
    m_pendingSteps = 0;
    m_pendingModifiers = 0;
}

void tcKWGuiWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click has opened the menu from its press already.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    // A menu key opens the menu at the focused object's centre, or at the widget's centre when
    // nothing has the focus.
    QPoint at = rect().center();
    if (m_bench && m_bench->focusedObject()) {
        at = m_bench->toWidgetRect(m_bench->focusedObject()->objectRect()).center();
    }
    const QPoint global = mapToGlobal(at);
    contextMenu(global.x(), global.y());
}

void tcKWGuiWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Back from a dialog: a reader hears where the keyboard is on the panel.
    if (m_bench && m_bench->focusedObject() && (m_access || QAccessible::isActive())) {
        skinAccess().focusChanged(nullptr, m_bench->focusedObject());
    }
}

bool tcKWGuiWidget::focusNextPrevChild(bool next)
{
    // With a bench, Tab and Shift+Tab cycle through the bench's objects and never leave the
    // widget.
    if (!m_bench) {
        return QWidget::focusNextPrevChild(next);
    }
    dropKeySteps();
    m_bench->moveFocus(next ? 1 : -1);
    return true;
}

void tcKWGuiWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_bench) {
        // Each changed area on its own: a meter and a scrolling display far apart must not
        // repaint everything between them. A region keeps its rectangles in horizontal bands,
        // so a small area beside a meter cuts the meter's rectangle into pieces; the pieces of
        // one column that touch are joined again, so that nothing is painted twice over.
        QVarLengthArray<QRect, 32> areas;
        for (const QRect &piece : event->region()) {
            // Only a piece directly below an area of the same left and right edges is joined:
            // (0,0,100x20) then (0,20,100x30) become (0,0,100x50). Pieces are taken in the
            // region's order.
            auto above = std::find_if(areas.begin(), areas.end(), [&piece](const QRect &area) {
                return area.left() == piece.left() && area.right() == piece.right() &&
                       area.bottom() + 1 == piece.top();
            });
            if (above != areas.end()) {
                above->setBottom(piece.bottom());
            } else {
                areas.append(piece);
            }
        }
        for (const QRect &area : areas) {
            m_bench->paint(painter, area);
        }
    } else {
        // Without a bench the widget shows black, which its opaque paint attribute requires.
        painter.fillRect(event->rect(), Qt::black);
    }
}

void tcKWGuiWidget::closeEvent(QCloseEvent *event)
{
    // Closing drops the bench at once instead of waiting for the widget to be destroyed.
    dropBench();
    QWidget::closeEvent(event);
}
