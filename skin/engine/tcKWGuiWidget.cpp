#include "tcKWGuiWidget.h"

#include "tcBench.h"
#include "tcGuiObject.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

tcKWGuiWidget::tcKWGuiWidget(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    m_moveThrottle.setSingleShot(true);
    m_moveThrottle.setInterval(MoveThrottleMs);
}

tcKWGuiWidget::~tcKWGuiWidget()
{
    m_bench.reset();
}

void tcKWGuiWidget::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // A panel larger than the screen (a large skin scale) keeps its top-left corner on the
    // screen: the window has no frame, and its top band is the only place to drag it by.
    const QRect usable = screen->availableGeometry();
    topLeft.setX(qMax(topLeft.x(), usable.left()));
    topLeft.setY(qMax(topLeft.y(), usable.top()));
    move(topLeft);
}

void tcKWGuiWidget::contextMenu(int, int) {}

void tcKWGuiWidget::setBench(std::unique_ptr<tcBench> bench)
{
    m_bench.reset();
    m_bench = std::move(bench);
    update();
}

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

void tcKWGuiWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_pointer = at;
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_pressPosition = at;
        const int result = m_bench ? m_bench->routePressLeft(at.x(), at.y()) : tcBench::PressMissed;
        if (result == tcBench::PressDeclined) {
            m_leftDown = false;
        } else if (result == tcBench::PressMissed) {
            if (m_windowDragAllowed && at.y() < m_dragBandHeight) {
                m_windowDragActive = true;
            } else {
                event->ignore();
            }
        }
    } else if (event->button() == Qt::RightButton) {
        m_rightDown = true;
        m_pressPosition = at;
        const int result =
            m_bench ? m_bench->routePressRight(at.x(), at.y()) : tcBench::PressMissed;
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
    m_pointer = event->position().toPoint();
    if (m_moveThrottle.isActive()) {
        return;
    }
    m_moveThrottle.start();
    const QPoint at = event->position().toPoint();
    const bool handled =
        m_bench && m_bench->routeMove(at.x(), at.y(), modifierBits(event->modifiers()));
    if (!handled && m_leftDown && m_windowDragActive) {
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
    const int steps = amount > 0 ? 1 : (amount < 0 ? -1 : 0);
    const QPoint at = event->position().toPoint();
    m_pointer = at;
    m_bench->routeWheel(at.x(), at.y(), steps, modifierBits(event->modifiers()));
}

void tcKWGuiWidget::keyPressEvent(QKeyEvent *event)
{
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
    if (steps == 0 || !m_bench || m_leftDown || !rect().contains(m_pointer) ||
        !m_bench->routeKeyStep(m_pointer.x(), m_pointer.y(), steps,
                               modifierBits(event->modifiers()) | extra)) {
        QWidget::keyPressEvent(event);
    }
}

void tcKWGuiWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_bench) {
        // Each changed area on its own: a meter and a scrolling display far apart must not
        // repaint everything between them.
        for (const QRect &area : event->region()) {
            m_bench->paint(painter, area);
        }
    } else {
        painter.fillRect(event->rect(), Qt::black);
    }
}

void tcKWGuiWidget::closeEvent(QCloseEvent *event)
{
    m_bench.reset();
    QWidget::closeEvent(event);
}
