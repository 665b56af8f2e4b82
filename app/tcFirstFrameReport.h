#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Start-up timing from outside the program: with Q9_REPORT_FIRST_FRAME set in the environment,
// "first frame" is written to standard error once the window has painted its first frame and
// the event loop has come back (the frame is then on its way to the screen). A benchmark starts
// the program and times the line; without the variable nothing is installed.
class tcFirstFrameReport : public QObject
{
public:
    static void installOn(QWidget *window)
    {
        if (std::getenv("Q9_REPORT_FIRST_FRAME")) {
            window->installEventFilter(new tcFirstFrameReport(window));
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                std::fputs("first frame\n", stderr);
                std::fflush(stderr);
                deleteLater();
            });
        }
        return false;
    }

private:
    explicit tcFirstFrameReport(QObject *parent) : QObject(parent) {}
};
