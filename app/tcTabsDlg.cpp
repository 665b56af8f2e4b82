/*
 * Shows one line edit per processor channel, each beside the channel's default label and filled
 * with the device's current label, and on OK hands all the edited texts to the device and saves
 * them. With no device the edits are disabled and OK just closes the dialog. A failed store leaves
 * the dialog open behind a warning that carries the device's error text, so the labels can be
 * changed and OK pressed again, or the dialog cancelled.
 */
#include "tcTabsDlg.h"

#include "tcDeviceInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

tcTabsDlg::tcTabsDlg(bool onLine, tcDeviceInfo *device, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_onLine(onLine), m_device(device)
{
    setWindowTitle(QStringLiteral("Processor Labels"));
    setSizeGripEnabled(true);
    resize(300, 100);

    auto *grid = new QGridLayout(this);
    for (int c = 0; c < tcDeviceInfo::ChannelCount; ++c) {
        auto *label = new QLabel(tcDeviceInfo::defaultLabel(c), this);
        grid->addWidget(label, c, 0);
        m_edits[c] = new QLineEdit(this);
        label->setBuddy(m_edits[c]);
        // Caps typing at the device's label length, so accept never passes a longer text to
        // setLabels.
        m_edits[c]->setMaxLength(tcDeviceInfo::MaxLabelLength);
        if (m_device) {
            m_edits[c]->setText(m_device->label(c));
        } else {
            // Labels belong to a processor: with none chosen there is nothing to type into.
            m_edits[c]->setEnabled(false);
            m_edits[c]->setPlaceholderText(QStringLiteral("No processor selected"));
        }
        grid->addWidget(m_edits[c], c, 1);
    }
    auto *box = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setAutoDefault(false);
    grid->addWidget(box, 2, 4, 2, 1);
    connect(box, &QDialogButtonBox::accepted, this, &tcTabsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &tcTabsDlg::reject);
}

void tcTabsDlg::accept()
{
    if (m_device) {
        QString labels[tcDeviceInfo::ChannelCount];
        for (int c = 0; c < tcDeviceInfo::ChannelCount; ++c) {
            labels[c] = m_edits[c]->text();
        }
        // save runs only when setLabels returned 0; a nonzero result from either skips
        // QDialog::accept.
        if (m_device->setLabels(labels) != 0 || m_device->save() != 0) {
            QMessageBox::warning(this, QStringLiteral("Processor Labels"),
                                 QStringLiteral("Unable to store the labels.\n%1")
                                     .arg(m_device->errorText()));
            return;
        }
    }
    QDialog::accept();
}
