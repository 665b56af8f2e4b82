/*
 * A modal chooser that lists either the ".skin" pack files or the sub-folders of the skins folder,
 * returns the picked name through accept, and can pack a folder or unpack a pack. The constructor
 * builds the widgets and calls showFiles, which sets m_showingFiles. accept, packCurrent and
 * unpackCurrent all read that flag to decide whether the current list entry names a pack or a
 * folder. The list shows pack names without their suffix, so accept and unpackCurrent add
 * PackSuffix back.
 */
#include "tcSkinDlg.h"

#include "tcFailureBox.h"
#include "tcSkinPacker.h"
#include "tcSkinUnpacker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pack files are listed without this suffix and get it back when chosen or unpacked; chopping
// works because every listed file matched "*.skin".
const QString PackSuffix = QStringLiteral(".skin");

} // namespace

tcSkinDlg::tcSkinDlg(QWidget *parent, int flags, const QString &skinsFolder,
                     const QString &applicationFolder, const QIcon &folderIcon,
                     const QIcon &fileIcon)
    : QDialog(parent), m_skinsFolder(skinsFolder), m_applicationFolder(applicationFolder),
      m_flags(flags), m_folderIcon(folderIcon), m_fileIcon(fileIcon)
{
    // Flags of 4 (Packing alone) become 5, so the list always has a view to start in.
    if ((m_flags & (FileView | FolderView)) == 0) {
        m_flags |= FileView;
    }
    setWindowTitle(QStringLiteral("Choose Skin"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(258, 217);

    m_list = new QListWidget(this);
    auto *box = new QDialogButtonBox(Qt::Vertical, this);
    m_ok = box->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    m_cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_showFolders = new QPushButton(QStringLiteral("Show Folders"), this);
    m_showFiles = new QPushButton(QStringLiteral("Show Files"), this);
    m_unpack = new QPushButton(QStringLiteral("Un-Pack"), this);
    m_pack = new QPushButton(QStringLiteral("Pack"), this);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(m_list);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(box);
    for (QPushButton *button : {m_showFolders, m_showFiles, m_unpack, m_pack}) {
        buttons->addWidget(button);
    }
    // One column of buttons, all as wide as the widest.
    box->setSizePolicy(QSizePolicy::Preferred, box->sizePolicy().verticalPolicy());
    for (QPushButton *button : {m_ok, m_cancel}) {
        button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
    }
    // The stretch keeps the buttons at the top when the dialog grows.
    buttons->addStretch();
    layout->addLayout(buttons);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_showFolders);
    setTabOrder(m_showFolders, m_showFiles);
    setTabOrder(m_showFiles, m_unpack);
    setTabOrder(m_unpack, m_pack);

    connect(box, &QDialogButtonBox::accepted, this, &tcSkinDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &tcSkinDlg::reject);
    // A double click takes the same path as Ok, so accept's check for an empty selection applies
    // to it too.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &tcSkinDlg::accept);
    connect(m_showFolders, &QPushButton::clicked, this, [this] { showFiles(false); });
    connect(m_showFiles, &QPushButton::clicked, this, [this] { showFiles(true); });
    connect(m_pack, &QPushButton::clicked, this, &tcSkinDlg::packCurrent);
    connect(m_unpack, &QPushButton::clicked, this, &tcSkinDlg::unpackCurrent);

    // Starts in the file view whenever FileView is allowed, else in the folder view.
    showFiles((m_flags & FileView) != 0);
}

void tcSkinDlg::showFiles(bool files)
{
    m_showingFiles = files;
    // Each toggle button offers the other view only when its flag allows it. Pack works on
    // folders, so it shows in the folder view; Un-Pack works on packs, so it shows in the file
    // view.
    m_showFiles->setVisible(!files && (m_flags & FileView));
    m_pack->setVisible(!files && (m_flags & Packing));
    m_showFolders->setVisible(files && (m_flags & FolderView));
    m_unpack->setVisible(files && (m_flags & Unpacking));

    // The list is read from disk on every switch, so folders or packs made meanwhile appear after
    // changing views.
    m_list->clear();
    const QDir skins(m_skinsFolder);
    if (files) {
        for (const QString &file : skins.entryList({QStringLiteral("*.skin")}, QDir::Files, QDir::Name)) {
            // chopped drops the suffix's length: "dark.skin" is listed as "dark".
            auto *item = new QListWidgetItem(file.chopped(PackSuffix.size()), m_list);
            if (!m_fileIcon.isNull()) {
                item->setIcon(m_fileIcon);
            }
        }
    } else {
        for (const QString &folder : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            auto *item = new QListWidgetItem(folder, m_list);
            if (!m_folderIcon.isNull()) {
                item->setIcon(m_folderIcon);
            }
        }
    }
}

QString tcSkinDlg::currentEntry() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // Empty when nothing is selected.
    return item ? item->text() : QString();
}

void tcSkinDlg::accept()
{
    // Without a selection the dialog stays open and m_chosenName keeps its value ("default" at
    // first).
    if (!m_list->currentItem()) {
        return;
    }
    // In the file view "dark" becomes "dark.skin" with m_chosenIsPack true; in the folder view it
    // stays "dark" with false.
    m_chosenName = currentEntry() + (m_showingFiles ? PackSuffix : QString());
    m_chosenIsPack = m_showingFiles;
    QDialog::accept();
}

// Skin names are file names from the skins folder: shown as they are, never as markup.
int tcSkinDlg::ask(const QString &title, const QString &question)
{
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    this);
    // No is the default, so pressing Enter overwrites nothing.
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

void tcSkinDlg::tell(int icon, const QString &title, const QString &text, const QString &file)
{
    tcFailure failure;
    failure.icon = QMessageBox::Icon(icon);
    failure.title = title;
    failure.what = text;
    failure.file = file;
    tcShowFailure(this, failure);
}

void tcSkinDlg::packCurrent()
{
    const QString entry = currentEntry();
    // Packing applies only to folders, so it does nothing in the file view or without a selection.
    if (m_showingFiles || !m_list->currentItem()) {
        return;
    }
    const QString question = QStringLiteral("Are you sure\nYou will overwrite your existing \"%1\" file.")
                                 .arg(entry + PackSuffix);
    if (ask(QStringLiteral("Pack Skin"), question) != QMessageBox::Yes) {
        return;
    }
    const QDir skins(m_skinsFolder);
    // The pack goes beside its folder: folder "dark" is packed into "dark.skin" in the skins
    // folder.
    const QString packFile = skins.filePath(entry + PackSuffix);
    const int result = tcSkinPacker::pack(m_applicationFolder, packFile, skins.filePath(entry));
    // Only the packer's exit result is known here; its output is in the results file.
    if (result == 0) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Okay"), QString(),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    tcFailure failure;
    failure.icon = QMessageBox::Critical;
    failure.what = QStringLiteral("The skin could not be packed.");
    failure.file = packFile;
    failure.reason = QStringLiteral("The packer program failed; what it said is in \"%1\".")
                         .arg(QLatin1String(tcSkinPacker::ResultsFile));
    tcShowFailure(this, failure);
}

void tcSkinDlg::unpackCurrent()
{
    const QString entry = currentEntry();
    if (!m_showingFiles || !m_list->currentItem()) {
        return;
    }
    const QString question = QStringLiteral("Are you sure\nYou will overwrite your existing \"%1\" folder.")
                                 .arg(entry);
    if (ask(QStringLiteral("UnPack Skin"), question) != QMessageBox::Yes) {
        return;
    }
    QDir skins(m_skinsFolder);
    // unpackInto refuses a target that is not a real folder, so the folder is made first; files
    // already in it that the pack lacks stay.
    skins.mkpath(entry);
    tcSkinUnpacker unpacker;
    // unpack writes each file through the safe file, unlike the cache's unpacking.
    if (unpacker.unpack(skins.filePath(entry + PackSuffix), skins.filePath(entry)) == 0) {
        // The success box shows the entry's name as its text.
        tell(QMessageBox::Information, QStringLiteral("Okay"), entry);
    } else {
        tell(QMessageBox::Critical, QStringLiteral("ERROR"), unpacker.errorText());
    }
}
