#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;

// SIGTERM and SIGINT (a session ending, a service manager stopping the program, Ctrl+C in a
// terminal) end the program as its close button does: the open menus and dialogs are closed
// first, each as its Cancel would, then the main window, whose close writes the settings and
// releases the processor. The signal handler only writes to a pipe; everything else runs on the
// user-interface thread. One instance at a time.
class tcQuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit tcQuitOnSignal(QWidget *window);
    ~tcQuitOnSignal() override;
    tcQuitOnSignal(const tcQuitOnSignal &) = delete;
    tcQuitOnSignal &operator=(const tcQuitOnSignal &) = delete;

    // The signal that started the close, or 0.
    int received() const { return m_received; }

    // How often a close step runs while windows are still open.
    static constexpr int StepMs = 20;

private:
    void onSignal();
    void closeStep();

    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_steps;
    int m_received = 0;
    int m_refusals = 0;
};
