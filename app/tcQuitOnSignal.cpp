#include "tcQuitOnSignal.h"

#include "tcLogMessage.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
struct sigaction previousTerm = {};
struct sigaction previousInt = {};

extern "C" void onQuitSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    // Nothing but a write is safe here; a full pipe means a close is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Closes a window the way its Cancel or Escape does. A message box without a button that
// cancels ignores a close; after a few refusals the dialog is ended as rejected.
void closeLikeCancel(QWidget *widget, bool insist)
{
    if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && insist) {
        dialog->done(QDialog::Rejected);
        return;
    }
    widget->close();
}

} // namespace

tcQuitOnSignal::tcQuitOnSignal(QWidget *window) : m_window(window)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        tcLogMessage(LogApp, LogError, "Ending on SIGTERM is not possible: %s\n", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &tcQuitOnSignal::onSignal);
    m_steps.setInterval(StepMs);
    connect(&m_steps, &QTimer::timeout, this, &tcQuitOnSignal::closeStep);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

tcQuitOnSignal::~tcQuitOnSignal()
{
    if (signalPipe[0] < 0) {
        return;
    }
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void tcQuitOnSignal::onSignal()
{
    char bytes[16];
    ssize_t got = 0;
    while ((got = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
        if (m_received == 0) {
            m_received = bytes[0];
        }
    }
    if (m_received == 0 || m_steps.isActive()) {
        return;
    }
    tcLogMessage(LogApp, LogInfo, "CLOSING ON SIGNAL %d\n", m_received);
    closeStep();
    m_steps.start();
}

void tcQuitOnSignal::closeStep()
{
    // Innermost first: a menu, then the dialog on top (a box over a dialog over the library),
    // each closed as if cancelled so that the code that opened it unwinds normally.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        closeLikeCancel(modal, ++m_refusals > 3);
        return;
    }
    m_refusals = 0;
    if (m_window && m_window->isVisible()) {
        // The window may put its close off while a wait for the processor unwinds; it is asked
        // again on the next step.
        m_window->close();
        return;
    }
    // The last window closed ends the event loop by itself; quit() makes sure of it. Without a
    // running loop (a signal that came during start-up) it would do nothing: asked again on
    // the next step, which comes once the loop runs.
    if (QThread::currentThread()->loopLevel() > 0) {
        m_steps.stop();
        QApplication::quit();
    }
}
