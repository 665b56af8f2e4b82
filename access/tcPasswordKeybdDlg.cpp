/*
 * Shows a modal dialog with an on-screen keyboard and its edit line, and a vertical Ok and Cancel
 * column beside them, centred over the parent's window. The dialog's text and echo mode are read
 * and set through the keyboard's edit.
 */
#include "tcPasswordKeybdDlg.h"

#include "tcSoftKeybdWidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Does nothing without a parent. The move uses the dialog's current size, so the dialog must be
// sized first: a 500 by 220 dialog over a window centred at (800, 450) lands at (550, 340).
void tcCentreOverParent(QWidget *dialog, QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    if (!window) {
        return;
    }
    const QPoint centre = window->mapToGlobal(window->rect().center());
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
}

tcPasswordKeybdDlg::tcPasswordKeybdDlg(QWidget *parent, const QString &title, int characterClass,
                                       const QString &initialText)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(500, 220);
    setMinimumSize(400, 220);
    setMaximumSize(600, 400);

    // The geometry given here is only a starting size; once the widget is in the layout below, the
    // layout places it. Typed text is cut at MaximumLength characters.
    m_keyboard = new tcSoftKeybdWidget(this, characterClass, 0, 0, 100, 75, true, MaximumLength);
    m_keyboard->edit()->setText(initialText);
    m_keyboard->edit()->setAccessibleName(title);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The keyboard takes the whole height: its keys grow with the dialog.
    auto *left = new QVBoxLayout;
    left->addWidget(m_keyboard, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(buttons);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(6);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    tcCentreOverParent(this, parent);
}

QString tcPasswordKeybdDlg::text() const
{
    return m_keyboard->text();
}

void tcPasswordKeybdDlg::setHidden(bool hide)
{
    m_keyboard->edit()->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
}
