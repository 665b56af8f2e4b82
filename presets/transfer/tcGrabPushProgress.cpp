/*
 * Builds the progress window and limits its repaints. progress stores the latest value and text
 * and shows them at once when ShowEveryMs have passed since the last showing; otherwise it arms a
 * single-shot timer for the rest of that interval, and showLatest then shows whatever is latest. A
 * cancel, by the button or through reject, disables the button, shows a cancelling text, stops
 * further updates and emits sig_cancel once.
 */
#include "tcGrabPushProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int WindowHeight = 75;
constexpr int InitialWidth = 305;
} // namespace

tcGrabPushProgress::tcGrabPushProgress(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preset Transfer"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    m_bar = new QProgressBar(this);
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(true);
    layout->addWidget(m_bar);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    // The row that stays empty in a plain progress window holds the Cancel button: without it
    // a processor that never answers would keep this modal window up for good.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default off, the button does not become the dialog's default when it takes focus,
    // so Enter does not cancel.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    row->addStretch(1);
    layout->addLayout(row);
    // The button goes through reject, the same path as Escape and closing the window.
    connect(m_cancel, &QPushButton::clicked, this, &tcGrabPushProgress::reject);

    // 75 pixels high, unless the button needs more room.
    const int height = std::max(WindowHeight, layout->minimumSize().height());
    // Equal minimum and maximum heights fix the height; only the width can change, down to 16
    // pixels.
    setMinimumSize(16, height);
    setMaximumHeight(height);
    // The window starts 305 pixels wide, or wider when the layout needs more.
    resize(std::max(InitialWidth, minimumSizeHint().width()), height);

    m_showLater.setSingleShot(true);
    connect(&m_showLater, &QTimer::timeout, this, &tcGrabPushProgress::showLatest);
}

void tcGrabPushProgress::progress(int i, int n, const QString &text)
{
    if (m_cancelled) {
        return;
    }
    // Integer percent: i = 7 and n = 30 give 700 / 30 = 23.
    m_value = n == 0 ? 0 : i * 100 / n;
    m_text = text;
    // Before the first showing the timer is invalid and counts as a full interval, so the first
    // call shows at once.
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : ShowEveryMs;
    if (since >= ShowEveryMs) {
        showLatest();
    } else if (!m_showLater.isActive()) {
        m_showLater.start(int(ShowEveryMs - since));
    }
}

void tcGrabPushProgress::showLatest()
{
    // The pending timer is stopped so it does not show the same values again.
    m_showLater.stop();
    m_sinceShown.start();
    m_bar->setValue(m_value);
    m_label->setText(m_text);
}

void tcGrabPushProgress::reject()
{
    if (!m_cancelled) {
        // The flag makes sig_cancel fire once however many times the user cancels; QDialog::reject
        // is not called, so the window stays open until its owner closes it.
        m_cancelled = true;
        // A pending timer is stopped so it cannot overwrite the cancelling text; progress also
        // returns early from now on.
        m_showLater.stop();
        m_cancel->setEnabled(false);
        m_text = QStringLiteral("Cancelling...");
        m_label->setText(m_text);
        emit sig_cancel();
    }
}
