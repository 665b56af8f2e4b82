/*
 * Wraps a tcGrabPushProgress for long loops over files. The window exists only when count reaches
 * ProgressFrom; next updates it and runs pending events at most once per EventsEveryMs, and tells
 * whether the user cancelled.
 */
#include "tcFileWork.h"

#include "tcGrabPushProgress.h"

#include <QCoreApplication>

tcFileWork::tcFileWork(QWidget *parent, int count) : m_count(count)
{
    if (count >= ProgressFrom) {
        m_progress = std::make_unique<tcGrabPushProgress>(parent);
        m_progress->show();
        // Events run once here so the window is painted before the first file.
        QCoreApplication::processEvents();
    }
    m_sinceEvents.start();
}

tcFileWork::~tcFileWork() = default;

bool tcFileWork::next(int i, const QString &text)
{
    if (!m_progress) {
        return true;
    }
    // With 30 ms between looks, a loop over quick files updates the window and handles events at
    // most about 33 times a second, not once per file.
    if (m_sinceEvents.elapsed() >= EventsEveryMs) {
        if (!m_progress->cancelled()) {
            m_progress->progress(i, m_count, text);
        }
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_progress->cancelled();
}

bool tcFileWork::cancelled() const
{
    return m_progress && m_progress->cancelled();
}

void tcFileWork::finish()
{
    if (m_progress) {
        m_progress->hide();
    }
}
