#pragma once

#include "tcBenchObserver.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <memory>

class QHelpEvent;
class tcBench;
class tcSkinAccess;

// Host widget of a skin: a frameless window whose whole face is painted by the loaded skin. It
// paints the bench and routes the mouse to it; a press on empty skin near the top drags the
// window.
//
// The keyboard reaches the skin too. Tab and Shift+Tab move a focus through the skin's focus
// chain (the bench draws its ring); keys then act on the focused object as the pointer would,
// and on the control under the pointer while nothing has the focus. Steps of a held key are
// paced like pointer moves: at most one change per 100 ms, the steps in between added up.
// Screen readers see the skin objects as children of the window (tcSkinAccess), and a resting
// pointer shows the object's name, value and range as a tooltip.
class tcKWGuiWidget : public QWidget, private tcBenchObserver
{
    Q_OBJECT

public:
    static constexpr int MoveThrottleMs = 100;
    static constexpr int DefaultDragBand = 30;

    explicit tcKWGuiWidget(QWidget *parent = nullptr);
    ~tcKWGuiWidget() override;

    // Moves the widget so that its centre lies at the centre of the primary screen.
    virtual void centreOnScreen();
    // Right click on empty skin, in global coordinates; the base does nothing.
    virtual void contextMenu(int x, int y);

    // The widget owns the bench; a new one replaces (and destroys) the old one.
    void setBench(std::unique_ptr<tcBench> bench);
    tcBench *bench() const { return m_bench.get(); }

    // Gives a skin object the keyboard focus (none takes it away).
    void focusObject(tcGuiObject *object);
    // The skin objects as screen readers see them; made on first use.
    tcSkinAccess &skinAccess();

    void setWindowDragAllowed(bool on) { m_windowDragAllowed = on; }
    bool windowDragAllowed() const { return m_windowDragAllowed; }
    int dragBandHeight() const { return m_dragBandHeight; }
    bool isWindowDragActive() const { return m_windowDragActive; }
    bool isLeftDown() const { return m_leftDown; }
    bool isRightDown() const { return m_rightDown; }
    // True while pointer moves are being dropped (at most one is handled per 100 ms).
    bool isMoveThrottled() const { return m_moveThrottle.isActive(); }
    // True while key steps are being added up for the next paced change.
    bool isKeyPaced() const { return m_keyPace.isActive(); }

protected:
    bool event(QEvent *event) override;
    // Before and after the window handles an event of the user's (pointer, wheel, key); after
    // it, before the event loop goes on to what the event queued. The base does nothing.
    virtual void inputStarting() {}
    virtual void inputHandled() {}
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // The menu key and Shift+F10 open the right-click menu at the focused object.
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static int modifierBits(Qt::KeyboardModifiers modifiers);

    // tcBenchObserver
    void objectChanged(tcGuiObject &object, tcObjectChange what) override;
    void focusChanged(tcGuiObject *previous, tcGuiObject *current) override;
    void objectsCleared() override;

    void dropBench();
    bool focusedKey(tcGuiObject &focused, QKeyEvent *event);
    void showToolTip(QHelpEvent *event);
    // Steps for a target: at once when no change was made in the last 100 ms, else added up.
    void queueKeyStep(tcGuiObject *target, int steps, int modifiers);
    void flushKeySteps();
    void dropKeySteps();

    std::unique_ptr<tcBench> m_bench;
    std::unique_ptr<tcSkinAccess> m_access;
    QPoint m_pressPosition;
    // Where the pointer was last seen over the widget; keyboard steps go to the control there
    // while nothing has the focus.
    QPoint m_pointer{-1, -1};
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_windowDragActive = false;
    bool m_windowDragAllowed = true;
    int m_dragBandHeight = DefaultDragBand;
    QTimer m_moveThrottle;
    QTimer m_keyPace;
    tcGuiObject *m_pendingTarget = nullptr;
    int m_pendingSteps = 0;
    int m_pendingModifiers = 0;
};
