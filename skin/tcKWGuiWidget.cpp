/*
 * Sets up the frameless skin host so that it gets mouse moves without a pressed button, gets hover
 * events and is painted opaque. It can also move itself to the middle of the primary screen.
 */
#include "tcKWGuiWidget.h"

#include <QGuiApplication>
#include <QScreen>

tcKWGuiWidget::tcKWGuiWidget(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

tcKWGuiWidget::~tcKWGuiWidget() = default;

void tcKWGuiWidget::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, the widget stays where it is.
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    // Example: a 400 by 300 widget on a 1920 by 1080 screen at the origin goes to (759, 389),
    // because QRect's centre uses right 1919 and bottom 1079.
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void tcKWGuiWidget::contextMenu(int, int) {}
