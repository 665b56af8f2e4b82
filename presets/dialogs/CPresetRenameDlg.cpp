/*
 * Asks for a new name in one of three modes; the mode sets only the title and, for folders, the
 * input's length limit. The constructor builds a name row and OK/Cancel buttons, sizes the window
 * from the font so the title and a longest name fit, and centres it on the parent. OK runs the
 * preset name check. A rejected name keeps the dialog open with the reason shown; an accepted one
 * is stored as 8-bit text for name().
 */
#include "CPresetRenameDlg.h"

#include "tcPresetNames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Room a title bar takes besides its title: icon and buttons.
constexpr int TitleBarButtons = 140;
} // namespace

CPresetRenameDlg::CPresetRenameDlg(int mode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CPresetRenameDlg"));
    // Drops the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());
    // Any unknown mode keeps the preset length limit and a plain title.
    int limit = PsetNameMaxLength;
    switch (mode) {
    case ProcessorPreset:
        setWindowTitle(QStringLiteral("Rename Preset"));
        break;
    case FavoriteFile:
        setWindowTitle(QStringLiteral("Rename Favorite File"));
        break;
    case FavoriteFolder:
        setWindowTitle(QStringLiteral("Rename Favorite Folder"));
        limit = FolderNameMaxLength;
        break;
    default:
        setWindowTitle(QStringLiteral("Rename"));
        break;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    auto *nameRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Name:"), this);
    label->setObjectName(QStringLiteral("label_2"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("editName"));
    m_edit->setMaxLength(limit);
    nameRow->addWidget(label);
    nameRow->addWidget(m_edit);
    layout->addLayout(nameRow);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPresetRenameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPresetRenameDlg::reject);

    label->setBuddy(m_edit);
    // Wide enough for the whole title (a window manager cuts a long one down to "R...") and for
    // a name of the longest length.
    const QFontMetrics metrics(font());
    const int forTitle = metrics.horizontalAdvance(windowTitle()) + TitleBarButtons;
    const int forName = metrics.horizontalAdvance(QString(PsetNameMaxLength, QLatin1Char('n'))) +
                        metrics.horizontalAdvance(label->text()) + 40;
    // The width is the largest of 241 pixels, the title's need and the name row's need. The height
    // starts at 63.
    resize(std::max({241, forTitle, forName}), 63);
    if (parent) {
        const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
        // Centres on the parent in screen coordinates: a parent at (100, 200) sized 600 × 400 puts
        // a 300 × 63 dialog at (250, 369).
        move(origin.x() + parent->width() / 2 - width() / 2,
             origin.y() + parent->height() / 2 - height() / 2);
    }
}

void CPresetRenameDlg::setName(const QString &name)
{
    m_edit->setText(name);
}

void CPresetRenameDlg::accept()
{
    QString reason;
    // A failed check shows the reason, returns focus to the input, and leaves the dialog open with
    // m_name unchanged.
    if (!pset_name_check(m_edit->text(), &reason)) {
        QMessageBox::information(this, QStringLiteral("Rename"),
                                 QStringLiteral("Illegal name\n") + reason, QMessageBox::Ok);
        m_edit->setFocus();
        return;
    }
    m_name = m_edit->text().toLatin1();
    QDialog::accept();
}
