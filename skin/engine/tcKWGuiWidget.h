#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <memory>

class tcBench;

// Host widget of a skin: a frameless window whose whole face is painted by the loaded skin. It
// paints the bench and routes the mouse to it; a press on empty skin near the top drags the
// window.
class tcKWGuiWidget : public QWidget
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

    void setWindowDragAllowed(bool on) { m_windowDragAllowed = on; }
    bool windowDragAllowed() const { return m_windowDragAllowed; }
    int dragBandHeight() const { return m_dragBandHeight; }
    bool isWindowDragActive() const { return m_windowDragActive; }
    bool isLeftDown() const { return m_leftDown; }
    bool isRightDown() const { return m_rightDown; }
    // True while pointer moves are being dropped (at most one is handled per 100 ms).
    bool isMoveThrottled() const { return m_moveThrottle.isActive(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static int modifierBits(Qt::KeyboardModifiers modifiers);

    std::unique_ptr<tcBench> m_bench;
    QPoint m_pressPosition;
    // Where the pointer was last seen over the widget; keyboard steps go to the control there.
    QPoint m_pointer{-1, -1};
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_windowDragActive = false;
    bool m_windowDragAllowed = true;
    int m_dragBandHeight = DefaultDragBand;
    QTimer m_moveThrottle;
};
