#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class tcGrabPushProgress;

// Work on many favorite files at once (paste, copy, delete, drag and drop). From a few hundred
// entries on it shows the progress window of the processor transfers, with its Cancel button,
// and lets the window system in between files, so the program keeps repainting and the user
// can stop it. Each file is written or removed whole, so a cancelled run leaves every file
// either whole or absent.
class tcFileWork
{
public:
    // Entries from which the progress window is shown.
    static constexpr int ProgressFrom = 200;
    // How long the work runs between two looks at the window system.
    static constexpr int EventsEveryMs = 30;

    // parent: the progress window's parent. Below ProgressFrom entries nothing is shown.
    tcFileWork(QWidget *parent, int count);
    ~tcFileWork();
    tcFileWork(const tcFileWork &) = delete;
    tcFileWork &operator=(const tcFileWork &) = delete;

    // Called before entry i, with the name to show: false once the user has cancelled (the
    // caller stops there; what it did so far stays done).
    bool next(int i, const QString &text);
    bool cancelled() const;
    // Hides the progress window (before a message box about the outcome).
    void finish();

    bool showsProgress() const { return bool(m_progress); }

private:
    int m_count;
    std::unique_ptr<tcGrabPushProgress> m_progress;
    QElapsedTimer m_sinceEvents;
};
