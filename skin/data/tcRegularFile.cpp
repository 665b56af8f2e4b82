/*
 * Opens and reads files the program takes from disk, refusing anything that is not a regular file
 * or is over a size limit. tcOpenRegularFile checks type and size on the descriptor it has already
 * opened and hands that descriptor to a QFile, which then owns it. tcReadAtMost reads such a file
 * up to one byte past the limit, and tcIsInsideFolder compares fully resolved paths.
 */
#include "tcRegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<QFile> tcOpenRegularFile(const QString &path, qint64 maxSize, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe without a writer or a device cannot hang.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    struct stat info = {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names a moment later.
    if (::fstat(fd, &info) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(fd);
        return nullptr;
    }
    // A negative maxSize turns this check off.
    if (maxSize >= 0 && qint64(info.st_size) > maxSize) {
        *error = QStringLiteral("larger than %1 bytes").arg(maxSize);
        ::close(fd);
        return nullptr;
    }
    // Once the file is known to be regular, blocking mode is restored so that reads behave as
    // usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file->errorString();
        ::close(fd);
        return nullptr;
    }
    return file;
}

QByteArray tcReadAtMost(QFile &file, qint64 maxSize)
{
    // Example: maxSize 100 gives cap 101, so a 200-byte file at position 0 reads 101 bytes in one
    // call and the loop stops at cap.
    const qint64 cap = std::max<qint64>(maxSize, 0) + 1;
    // The size told at the start is a guess (the file may grow while it is read); one byte more
    // shows the end without a second call in the usual case.
    qint64 want = std::min(cap, std::max<qint64>(file.size() - file.pos(), 0) + 1);
    QByteArray data;
    while (data.size() < cap) {
        const qint64 done = data.size();
        data.resize(done + want);
        const qint64 got = file.read(data.data() + done, want);
        data.resize(done + std::max<qint64>(got, 0));
        if (got <= 0) {
            break;
        }
        // Each further read asks for at least 4096 bytes, or as much as is already held, but never
        // goes past cap.
        want = std::min(cap - data.size(), std::max<qint64>(data.size(), 4096));
    }
    return data;
}

bool tcIsInsideFolder(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so it is never inside.
    if (root.isEmpty() || target.isEmpty()) {
        return false;
    }
    if (target == root) {
        return true;
    }
    // The slash stops /a/bc from counting as inside /a/b.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix);
}
