#include "tcSkinUnpacker.h"

#include "tcFileName.h"
#include "tcSafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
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

// A file of an unpacked pack in the cache: a new plain file (whatever stood under its name is
// removed first, a link never followed), written without flushing to the disk.
class CacheFile
{
public:
    CacheFile() = default;
    CacheFile(const CacheFile &) = delete;
    CacheFile &operator=(const CacheFile &) = delete;
    ~CacheFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool open(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        ::unlink(name.constData());
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        return m_fd >= 0 || fail();
    }
    bool write(const QByteArray &data)
    {
        const char *bytes = data.constData();
        qint64 left = data.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, bytes, size_t(left));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return fail();
            }
            bytes += written;
            left -= written;
        }
        return true;
    }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || fail();
    }
    const QString &reason() const { return m_reason; }

private:
    bool fail()
    {
        m_reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        return false;
    }
    int m_fd = -1;
    QString m_reason;
};

// Removes a folder of the cache with everything in it; links inside are removed, not followed,
// and a link in place of the folder is only unlinked.
void removeFolder(const QString &path)
{
    if (entryAt(path) != Entry::Folder) {
        removeEntry(path);
        return;
    }
    const QDir dir(path);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString inside = dir.filePath(name);
        if (entryAt(inside) == Entry::Folder) {
            removeFolder(inside);
        } else {
            removeEntry(inside);
        }
    }
    ::rmdir(QFile::encodeName(path).constData());
}

// The name of a pack's folder in the cache, from what identifies the file's content without
// reading it.
QString cacheKey(const struct stat &info)
{
    return QStringLiteral("%1-%2-%3-%4.%5")
        .arg(quint64(info.st_dev), 0, 16)
        .arg(quint64(info.st_ino), 0, 16)
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
}

} // namespace

QString tcSkinUnpacker::unpackCached(const QString &packFile, const QString &folder)
{
    m_error = QStringLiteral("Unknown Error");
    struct stat info = {};
    const QFileInfo pack(packFile);
    if (::stat(QFile::encodeName(packFile).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("Failed attempting to open skin \"%1\":\"%2\": %3")
                      .arg(pack.absolutePath(), pack.fileName(),
                           QString::fromLocal8Bit(std::strerror(errno ? errno : EINVAL)));
        return QString();
    }
    const QString cache =
        QDir::cleanPath(QDir(folder).absoluteFilePath(QLatin1String(CacheFolderName)));
    // A file or a link under the cache's name is replaced by a real folder.
    removeEntry(cache);
    QDir().mkpath(cache);
    if (entryAt(cache) != Entry::Folder) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return QString();
    }
    const QString unpacked = QDir(cache).filePath(cacheKey(info));
    if (entryAt(unpacked) == Entry::Folder) {
        // Marks it recently used, for the clean-up below.
        ::utimes(QFile::encodeName(unpacked).constData(), nullptr);
        m_error.clear();
        return unpacked;
    }
    removeEntry(unpacked);

    // Unpacked beside its final name and renamed when whole: a crash half-way leaves only a
    // folder that the next clean-up removes.
    const QString partial = unpacked + QStringLiteral(".part%1").arg(::getpid());
    removeFolder(partial);
    if (::mkdir(QFile::encodeName(partial).constData(), 0755) != 0) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return QString();
    }
    const int unpackedAll = unpackInto(packFile, partial, false);
    m_temporaryFolder.clear();
    if (unpackedAll != 0) {
        removeFolder(partial);
        return QString();
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(unpacked).constData()) !=
        0) {
        // Another instance of the program put the same pack in place first.
        removeFolder(partial);
        if (entryAt(unpacked) != Entry::Folder) {
            m_error = QStringLiteral("Failed attempting to create temporary skin directory");
            return QString();
        }
    }

    // Only the most recently used unpacked packs stay.
    const QDir dir(cache);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Time);
    int kept = 0;
    for (const QFileInfo &entry : entries) {
        const bool mine = entry.absoluteFilePath() == unpacked;
        const bool inProgress = entry.fileName().contains(QLatin1String(".part")) &&
                                entry.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
        if (!mine && !inProgress &&
            (entry.isSymLink() || !entry.isDir() || ++kept >= CachedPacks)) {
            removeFolder(entry.absoluteFilePath());
        }
    }
    m_error.clear();
    return unpacked;
}

void tcSkinUnpacker::discardCached(const QString &unpackedFolder)
{
    if (!unpackedFolder.isEmpty()) {
        removeFolder(unpackedFolder);
    }
}

int tcSkinUnpacker::writeFailed(const QString &entry, const QString &reason)
{
    m_error =
        QStringLiteral("The file \"%1\" of the skin could not be unpacked: %2").arg(entry, reason);
    return -1;
}

int tcSkinUnpacker::unpack(const QString &packFile, const QString &targetFolder)
{
    return unpackInto(packFile, targetFolder, true);
}

int tcSkinUnpacker::unpackInto(const QString &packFile, const QString &targetFolder, bool durable)
{
    m_error = QStringLiteral("Unknown Error");
    const QDir target(targetFolder);
    // A link in place of the folder would send the files elsewhere.
    if (targetFolder.isEmpty() ||
        entryAt(QDir::cleanPath(target.absolutePath())) != Entry::Folder) {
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
        m_error =
            QStringLiteral("Failed attempting to read header of skin \"%1\"").arg(info.fileName());
        return -1;
    }
    if (!header.startsWith("SKIN")) {
        m_error =
            QStringLiteral("Failed attempting to parse header of skin \"%1\"").arg(info.fileName());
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
        CacheFile cached;
        tcSafeFile out(destination);
        if (durable ? !out.open() : !cached.open(destination)) {
            return writeFailed(name, durable ? out.reason() : cached.reason());
        }
        bool written = true;
        while (contentLength > 0) {
            const QByteArray chunk = pack.read(qMin(contentLength, CopyBlock));
            if (chunk.isEmpty()) {
                break;
            }
            if (durable ? !out.write(chunk) : !cached.write(chunk)) {
                written = false;
                break;
            }
            contentLength -= chunk.size();
        }
        // A pack that ends inside its last entry still gives that file what was there; a file
        // that could not be written in full (a full disk) is not put in place, and the skin is
        // not loaded without it.
        if (!written || (durable ? !out.commit() : !cached.close())) {
            return writeFailed(name, durable ? out.reason() : cached.reason());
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
