#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small application-modal window shown while several presets travel to or from the
// processor: a progress bar, the name of the preset on its way, and a Cancel button that ends
// the transfer (the wait for the current preset ends at once, no further preset is started).
class tcGrabPushProgress : public QDialog
{
    Q_OBJECT

public:
    explicit tcGrabPushProgress(QWidget *parent = nullptr);

    // Bar value i * 100 / n (0 when n is 0) and the label text.
    void progress(int i, int n, const QString &text);

    bool cancelled() const { return m_cancelled; }
    int value() const;
    QString text() const;
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void sig_cancel();

protected:
    // Closing the window (Escape, the title bar) is a cancel too.
    void reject() override;

private:
    QProgressBar *m_bar;
    QLabel *m_label;
    QPushButton *m_cancel;
    bool m_cancelled = false;
};
