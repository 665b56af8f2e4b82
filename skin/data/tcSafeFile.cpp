/*
 * Writes a file through a temporary sibling that is renamed over the destination only after every
 * step has succeeded. open checks the destination and creates the temporary, write pushes all the
 * bytes through the raw descriptor, and commit flushes, closes, checks again and renames. Any
 * failure goes through fail and then cancel, which removes the temporary. A tcSafeFileBatch, found
 * through a thread-local pointer, lets commits on its thread skip their own flush and collects
 * their folders for a single flush at its end.
 */
#include "tcSafeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Maps Qt permission flags to POSIX mode bits: DefaultPermissions becomes 0644 and
// PrivatePermissions 0600.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH}};
    mode_t mode = 0;
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission)) {
            mode |= bit;
        }
    }
    return mode;
}

// 0 when the destination may be replaced (missing, or a plain file), else an errno value.
int checkDestination(const QByteArray &path)
{
    struct stat info
    {
    };
    // lstat looks at the name itself, so a symbolic link is seen as a link rather than as its
    // target.
    if (::lstat(path.constData(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Makes a finished rename durable; a failure here cannot bring the old file back, so it is not
// reported.
void syncFolder(const QByteArray &path)
{
    const int fd = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Innermost live batch on this thread. Each batch sets it when constructed and restores the
// enclosing one when it ends.
thread_local tcSafeFileBatch *currentBatch = nullptr;

} // namespace

tcSafeFile::tcSafeFile(const QString &path, QFileDevice::Permissions permissions)
    : m_path(path), m_permissions(permissions)
{}

tcSafeFile::~tcSafeFile()
{
    cancel();
}

void tcSafeFile::fail(const QString &what, int error)
{
    // Only the first failure is kept in the texts, so they describe the step that failed first;
    // m_failed is set on every failure.
    m_failed = true;
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("%1 %2: %3")
                      .arg(what, m_path, QString::fromLocal8Bit(std::strerror(error)));
        // The system's words for a refused destination ("Too many levels of symbolic links",
        // "Invalid argument") would not tell the user what is wrong with it.
        if (error == ELOOP) {
            m_reason = QStringLiteral("It is a symbolic link, which is never written through.");
        } else if (error == EINVAL && what.endsWith(QLatin1String("replace"))) {
            m_reason = QStringLiteral("It is not a plain file.");
        } else {
            m_reason = QString::fromLocal8Bit(std::strerror(error));
        }
    }
}

bool tcSafeFile::open()
{
    cancel();
    m_failed = false;
    m_error.clear();
    m_reason.clear();
    if (m_path.isEmpty()) {
        fail(QStringLiteral("Cannot write"), ENOENT);
        return false;
    }
    const QByteArray target = QFile::encodeName(m_path);
    if (const int error = checkDestination(target)) {
        fail(error == ELOOP ? QStringLiteral("Refusing to write through a link at")
                            : QStringLiteral("Cannot replace"),
             error);
        return false;
    }
    QByteArray name = target + ".XXXXXX";
    // mkostemp replaces the six X's in name with a unique suffix and creates the file exclusively,
    // so an existing file is never reused.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(QStringLiteral("Cannot create a file beside"), errno);
        return false;
    }
    m_fd = fd;
    m_temporary = name;
    // fchmod is not reduced by the umask, so the file gets exactly the requested bits.
    if (::fchmod(m_fd, modeOf(m_permissions)) != 0) {
        fail(QStringLiteral("Cannot set the permissions for"), errno);
        cancel();
        return false;
    }
    return true;
}

bool tcSafeFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed) {
        m_failed = true;
        return false;
    }
    while (size > 0) {
        // write may store fewer bytes than asked or be interrupted, so the loop retries and
        // advances until every byte is written. A write that stores zero bytes is reported as a
        // full disk.
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail(QStringLiteral("Cannot write"), written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool tcSafeFile::commit()
{
    if (m_fd < 0 || m_failed) {
        if (!m_failed) {
            fail(QStringLiteral("Cannot write"), EBADF);
        }
        cancel();
        return false;
    }
    // Inside a batch the fsync is skipped. Files that are not durable skip it whether or not a
    // batch exists.
    tcSafeFileBatch *batch = m_durable ? currentBatch : nullptr;
    if (m_durable && !batch && ::fsync(m_fd) != 0) {
        fail(QStringLiteral("Cannot write"), errno);
        cancel();
        return false;
    }
    const int fd = m_fd;
    // The descriptor is cleared before close so that cancel never closes it a second time, even
    // when close fails.
    m_fd = -1;
    // close can report a deferred write error, so its result is checked too.
    if (::close(fd) != 0) {
        fail(QStringLiteral("Cannot write"), errno);
        cancel();
        return false;
    }
    const QByteArray target = QFile::encodeName(m_path);
    // rename() replaces a link rather than following it, but a link that appeared since open()
    // is still refused: whoever put it there meant the data to go elsewhere.
    if (const int error = checkDestination(target)) {
        fail(QStringLiteral("Refusing to replace"), error);
        cancel();
        return false;
    }
    // rename puts the new file in place in one step, so readers see either the old content or the
    // new, never a mix.
    if (::rename(m_temporary.constData(), target.constData()) != 0) {
        fail(QStringLiteral("Cannot replace"), errno);
        cancel();
        return false;
    }
    // Cleared so that the destructor's cancel does not unlink the file that now sits at the
    // destination.
    m_temporary.clear();
    if (batch) {
        batch->note(folderOf(target));
    } else if (m_durable) {
        syncFolder(target);
    }
    return true;
}

void tcSafeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

int tcSafeFile::writeFile(const QString &path, const QByteArray &data,
                          QFileDevice::Permissions permissions, QString *error, QString *reason)
{
    // The && chain stops at the first failing step, and the destructor then removes any temporary.
    tcSafeFile file(path, permissions);
    const bool ok = file.open() && file.write(data) && file.commit();
    if (error) {
        *error = file.errorString();
    }
    if (reason) {
        *reason = file.reason();
    }
    return ok ? 0 : -1;
}

tcSafeFileBatch::tcSafeFileBatch() : m_outer(currentBatch)
{
    currentBatch = this;
}

tcSafeFileBatch::~tcSafeFileBatch()
{
    currentBatch = m_outer;
    // One flush per file system written to: syncfs() writes out everything of the file system
    // the folder lies on, the new files and the renames that put them in place.
    QList<dev_t> done;
    for (const QByteArray &folder : std::as_const(m_folders)) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info
        {
        };
        // Folders on the same device share st_dev, so two folders on one disk cost only one
        // syncfs.
        if (::fstat(fd, &info) == 0 && !done.contains(info.st_dev)) {
            done.append(info.st_dev);
            ::syncfs(fd);
        }
        ::close(fd);
    }
}

void tcSafeFileBatch::note(const QByteArray &folder)
{
    if (!m_folders.contains(folder)) {
        m_folders.append(folder);
    }
}
