#pragma once

#include <QString>

// Reads skin packs (".skin"): a 16-byte header starting with "SKIN", then entries of an 8-byte
// header (unused u16, name length n with its terminating zero, content length d), the name and
// the content. Every entry becomes a file in the target folder; only plain file names are
// accepted, and a link already standing under a name is replaced rather than written through,
// so nothing is ever written outside that folder.
class tcSkinUnpacker
{
public:
    static constexpr const char *TemporaryFolderName = "SkinTemp";

    // 0, or -1 with errorText() set. A pack whose entries end early still counts as unpacked;
    // a file that cannot be written (a full disk) fails the unpack, with the system's reason.
    int unpack(const QString &packFile, const QString &targetFolder);

    // Creates "SkinTemp" inside the folder when missing and answers its path; a link or a file
    // of that name is replaced by a folder.
    QString makeTemporaryFolder(const QString &folder);
    // Deletes the recorded temporary folder with every file and link in it (links are removed,
    // not followed), and forgets it.
    void removeTemporaryFolder();

    const QString &errorText() const { return m_error; }
    const QString &temporaryFolder() const { return m_temporaryFolder; }

private:
    int writeFailed(const QString &entry, const QString &reason);

    QString m_error = QStringLiteral("Unknown Error");
    QString m_temporaryFolder;
};
