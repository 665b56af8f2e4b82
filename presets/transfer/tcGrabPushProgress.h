#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The small application-modal window shown while several presets travel to or from the
// processor: a progress bar, the name of the preset on its way, and a Cancel button that ends
// the transfer (the wait for the current preset ends at once, no further preset is started).
//
// The window is repainted at most every ShowEveryMs: a preset comes from the processor in a
// fraction of a millisecond, and a repaint for each would make the transfer wait on the window.
class tcGrabPushProgress : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ShowEveryMs = 40;

    explicit tcGrabPushProgress(QWidget *parent = nullptr);

    // Bar value i * 100 / n (0 when n is 0) and the label text: shown at once when the window
    // has not shown anything for ShowEveryMs, else when that time is over (the latest given
    // then). Nothing changes once the user has cancelled.
    void progress(int i, int n, const QString &text);

    bool cancelled() const { return m_cancelled; }
    // The latest value and text given, shown or about to be.
    int value() const { return m_value; }
    QString text() const { return m_text; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void sig_cancel();

protected:
    // Closing the window (Escape, the title bar) is a cancel too.
    void reject() override;

private:
    void showLatest();

    QProgressBar *m_bar;
    QLabel *m_label;
    QPushButton *m_cancel;
    bool m_cancelled = false;
    int m_value = 0;
    QString m_text;
    QElapsedTimer m_sinceShown;
    QTimer m_showLater;
};
