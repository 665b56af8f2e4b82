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
    static constexpr const char *CacheFolderName = "SkinCache";
    // Unpacked packs kept in the cache: the ones in use and a few recent ones, so that going
    // back and forth between skins does not unpack each time.
    static constexpr int CachedPacks = 4;
    // Inside a pack's folder in the cache: its pictures' decoded pixels (see
    // tcPictureStore::setCache), kept and removed with the files they were decoded from.
    static constexpr const char *DecodedFolderName = ".decoded";

    // 0, or -1 with errorText() set. A pack whose entries end early still counts as unpacked;
    // a file that cannot be written (a full disk) fails the unpack, with the system's reason.
    int unpack(const QString &packFile, const QString &targetFolder);

    // The pack unpacked into a folder of its own inside "SkinCache" of the given folder, which
    // stays for the skin to read its pictures when it first draws them. The folder is named for
    // the pack file's identity (device, inode, size, modification time in nanoseconds), so a
    // start with an unchanged pack reuses it without reading the pack at all, and a pack that
    // was changed or replaced is unpacked afresh. The files are not flushed to the disk: the
    // cache is rebuilt from the pack whenever it is lost, and a folder appears under its name
    // only once every file is in it. The least recently used folders beyond CachedPacks go.
    // Answers the folder, or an empty string with errorText() set.
    QString unpackCached(const QString &packFile, const QString &folder);
    // Removes an unpacked folder that turned out unusable (damaged by a crash, tampered with),
    // so that the next unpackCached() unpacks the pack again.
    static void discardCached(const QString &unpackedFolder);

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
    // Writes the pack's entries into target: each through the safe writer (durable), or for the
    // cache as plain new files in a fresh folder of this program's own.
    int unpackInto(const QString &packFile, const QString &targetFolder, bool durable);

    QString m_error = QStringLiteral("Unknown Error");
    QString m_temporaryFolder;
};
