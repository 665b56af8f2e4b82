/*
 * Shows the processor's version in a small dialog that first says it is querying and is filled in
 * by slot_recv_version(). That slot pulls the current record from the source given at construction
 * rather than taking it as an argument. Four labels stack vertically above a centred Close button.
 */
#include "tcDeviceVersionDlg.h"

#include "tcVersion.h"
#include "tcVersionRecord.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int MinimumEdgeDistance = 50;
}

tcDeviceVersionDlg::tcDeviceVersionDlg(RecordSource source, QWidget *parent)
    : QDialog(parent), m_source(std::move(source))
{
    setWindowTitle(QStringLiteral("Processor Version"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(270, 120);

    auto *layout = new QVBoxLayout(this);
    // Label 0 takes the version numbers in bold, 1 the first text (or the querying notice), 2 the
    // third text, hidden while that is empty, and 3 this program's own version.
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_labels[i]);
    }
    QFont title(QStringLiteral("Lato"), 11);
    title.setWeight(QFont::Bold);
    m_labels[0]->setFont(title);
    m_labels[1]->setText(QStringLiteral("Querying version info..."));
    m_labels[2]->hide();
    m_labels[3]->setText(QStringLiteral("Gui Version: %1.%2.%3")
                             .arg(Q9_VERSION_MAJOR)
                             .arg(Q9_VERSION_MINOR)
                             .arg(Q9_VERSION_PATCH));

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(close);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);

    // Centred over the parent's window, then pushed so its top-left corner is at least 50 pixels
    // inside the screen's left and top edges. A centre at x 100 with the width 270 gives 100 - 135
    // = -35, raised to 50 on a screen starting at 0. Without a screen, the empty rectangle makes
    // that bound 50 as well.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        const QPoint centre = window->mapToGlobal(window->rect().center());
        QPoint topLeft = centre - QPoint(width() / 2, height() / 2);
        const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
        topLeft.setX(qMax(topLeft.x(), screen.left() + MinimumEdgeDistance));
        topLeft.setY(qMax(topLeft.y(), screen.top() + MinimumEdgeDistance));
        move(topLeft);
    }
}

void tcDeviceVersionDlg::slot_recv_version()
{
    // The record is read again on every call, so repeated replies just refresh the labels; with no
    // source, a default record is shown.
    const tcVersionRecord record = m_source ? m_source() : tcVersionRecord();
    m_labels[0]->setText(QString::asprintf("Version: %d.%d.%d", record.major, record.minor, record.build));
    m_labels[1]->setText(QString::fromLatin1(record.text1));
    const QString text3 = QString::fromLatin1(record.text3);
    m_labels[2]->setText(text3);
    m_labels[2]->setVisible(!text3.isEmpty());
}
