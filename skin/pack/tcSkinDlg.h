#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QListWidget;
class QPushButton;

// The skin chooser: lists the skin packs or the skin folders of the skins folder and lets the
// user pick one; it can also pack a folder into a pack and unpack a pack into a folder.
class tcSkinDlg : public QDialog
{
    Q_OBJECT

public:
    // Option flags; with neither view allowed the file view is.
    enum Option {
        FileView = 1,
        FolderView = 2,
        Packing = 4,
        Unpacking = 8,
    };

    // The packer, for Packing, is the one in the application folder (tcSkinPacker).
    tcSkinDlg(QWidget *parent, int flags, const QString &skinsFolder,
              const QString &applicationFolder, const QIcon &folderIcon = QIcon(),
              const QIcon &fileIcon = QIcon());

    // After acceptance: the pack file name (with ".skin") or the folder name, and which it is.
    const QString &chosenName() const { return m_chosenName; }
    bool chosenIsPack() const { return m_chosenIsPack; }

    bool showingFiles() const { return m_showingFiles; }

private:
    void showFiles(bool files);
    void accept() override;
    void packCurrent();
    void unpackCurrent();
    // Message boxes in plain text: QMessageBox::StandardButton of the answer; icon is a
    // QMessageBox::Icon.
    int ask(const QString &title, const QString &question);
    // Failures go through the program's failure box (plain text, bounded size).
    void tell(int icon, const QString &title, const QString &text, const QString &file = QString());
    QString currentEntry() const;

    QString m_skinsFolder;
    QString m_applicationFolder;
    int m_flags;
    bool m_showingFiles = true;
    QString m_chosenName = QStringLiteral("default");
    bool m_chosenIsPack = true;
    QIcon m_folderIcon;
    QIcon m_fileIcon;

    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_showFolders;
    QPushButton *m_showFiles;
    QPushButton *m_unpack;
    QPushButton *m_pack;
};
