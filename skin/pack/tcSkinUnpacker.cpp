#include "tcSkinUnpacker.h"

#include "tcFileName.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int HeaderSize = 16;
constexpr int EntryHeaderSize = 8;
constexpr qint64 CopyBlock = 64 * 1024;

uint32_t readLe(const char *bytes, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | uint8_t(bytes[i]);
    }
    return value;
}

enum class Entry { None, Link, Folder, Other };

// What stands at path, links not followed.
Entry entryAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return Entry::None;
    }
    if (S_ISLNK(info.st_mode)) {
        return Entry::Link;
    }
    return S_ISDIR(info.st_mode) ? Entry::Folder : Entry::Other;
}

// Removes whatever is not a real folder at path: files and links (never followed).
void removeEntry(const QString &path)
{
    if (entryAt(path) != Entry::Folder) {
        ::unlink(QFile::encodeName(path).constData());
    }
}

} // namespace

int tcSkinUnpacker::writeFailed(const QString &entry, const QString &reason)
{
    m_error =
        QStringLiteral("The file \"%1\" of the skin could not be unpacked: %2").arg(entry, reason);
    return -1;
}

int tcSkinUnpacker::unpack(const QString &packFile, const QString &targetFolder)
{
    m_error = QStringLiteral("Unknown Error");
    const QDir target(targetFolder);
    // A link in place of the folder would send the files elsewhere.
    if (targetFolder.isEmpty() || entryAt(QDir::cleanPath(target.absolutePath())) != Entry::Folder) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return -1;
    }
    m_temporaryFolder = target.absolutePath();

    QFile pack(packFile);
    const QFileInfo info(packFile);
    if (!pack.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Failed attempting to open skin \"%1\":\"%2\": %3")
                      .arg(info.absolutePath(), info.fileName(), pack.errorString());
        return -1;
    }
    const QByteArray header = pack.read(HeaderSize);
    if (header.size() < HeaderSize) {
        m_error = QStringLiteral("Failed attempting to read header of skin \"%1\"").arg(info.fileName());
        return -1;
    }
    if (!header.startsWith("SKIN")) {
        m_error = QStringLiteral("Failed attempting to parse header of skin \"%1\"").arg(info.fileName());
        return -1;
    }
    for (;;) {
        const QByteArray entry = pack.read(EntryHeaderSize);
        if (entry.size() < EntryHeaderSize) {
            break;
        }
        const uint32_t nameLength = readLe(entry.constData() + 2, 2);
        qint64 contentLength = qint64(readLe(entry.constData() + 4, 4));
        const QByteArray rawName = pack.read(nameLength);
        const int end = rawName.indexOf('\0');
        const QString name = QString::fromLocal8Bit(end < 0 ? rawName : rawName.left(end));
        if (!tcIsPlainFileName(name)) {
            break;
        }
        // A link standing under the entry's name is replaced, never written through (the safe
        // file also refuses one that appears in the meantime).
        const QString destination = target.filePath(name);
        const Entry existing = entryAt(destination);
        if (existing == Entry::Folder) {
            break;
        }
        if (existing == Entry::Link && ::unlink(QFile::encodeName(destination).constData()) != 0) {
            break;
        }
        tcSafeFile out(destination);
        if (!out.open()) {
            return writeFailed(name, out.reason());
        }
        bool written = true;
        while (contentLength > 0) {
            const QByteArray chunk = pack.read(qMin(contentLength, CopyBlock));
            if (chunk.isEmpty()) {
                break;
            }
            if (!out.write(chunk)) {
                written = false;
                break;
            }
            contentLength -= chunk.size();
        }
        // A pack that ends inside its last entry still gives that file what was there; a file
        // that could not be written in full (a full disk) is not put in place, and the skin is
        // not loaded without it.
        if (!written || !out.commit()) {
            return writeFailed(name, out.reason());
        }
        if (contentLength > 0) {
            break;
        }
    }
    m_error.clear();
    return 0;
}

QString tcSkinUnpacker::makeTemporaryFolder(const QString &folder)
{
    const QString path =
        QDir::cleanPath(QDir(folder).absoluteFilePath(QLatin1String(TemporaryFolderName)));
    // A file or a link under that name is replaced by a real folder.
    removeEntry(path);
    QDir().mkpath(path);
    return path;
}

void tcSkinUnpacker::removeTemporaryFolder()
{
    if (m_temporaryFolder.isEmpty()) {
        return;
    }
    // Files and links inside go (links themselves, not what they point to); the folder goes
    // when nothing else is left in it. A link in place of the folder is only unlinked.
    if (entryAt(m_temporaryFolder) == Entry::Folder) {
        const QDir dir(m_temporaryFolder);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            removeEntry(dir.filePath(name));
        }
        ::rmdir(QFile::encodeName(m_temporaryFolder).constData());
    } else {
        removeEntry(m_temporaryFolder);
    }
    m_temporaryFolder.clear();
}
