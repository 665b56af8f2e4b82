#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

// The one way this program writes a file. The new content goes to a fresh file beside the
// destination; only when every write wrote every byte and the data reached the disk is the new
// file renamed over the old one. On any failure the new file is removed and the old file stays
// exactly as it was, and the failure is returned to the caller.
//
// A destination that is a symbolic link (or anything but a plain file) is refused rather than
// written through or replaced. The file gets exactly the permissions the caller asks for.
//
// Checking each step by hand matters: a buffered write on a full disk fails only when the buffer
// is flushed, and QSaveFile::commit() in Qt 6.4 can report success after such a failure.
class tcSafeFile
{
public:
    static constexpr QFileDevice::Permissions DefaultPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
        QFileDevice::ReadOther;
    // For files that hold secrets, such as the login password number of a device file.
    static constexpr QFileDevice::Permissions PrivatePermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    explicit tcSafeFile(const QString &path,
                        QFileDevice::Permissions permissions = DefaultPermissions);
    tcSafeFile(const tcSafeFile &) = delete;
    tcSafeFile &operator=(const tcSafeFile &) = delete;
    // Cancels when not committed.
    ~tcSafeFile();

    // Creates the new file beside the destination. False when the destination is a symbolic
    // link or not a plain file, or the new file cannot be created.
    bool open();
    // Appends data; false (and the file is failed for good) unless every byte was written.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Makes the data durable and puts the new file in place of the old one. False when any
    // step up to here failed; the old file is then untouched.
    bool commit();
    // Drops the new file; the old one stays.
    void cancel();

    // A file that can be rebuilt from others (a cache) need not survive a power loss: it is
    // still replaced whole or not at all, but without waiting for the disk. Set before commit().
    void setDurable(bool on) { m_durable = on; }

    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // What went wrong, for logs and message boxes; empty while nothing did.
    const QString &errorString() const { return m_error; }
    // The same in plain words for a message box that names the file itself, such as "No space
    // left on device"; empty while nothing went wrong.
    const QString &reason() const { return m_reason; }

    // Writes data as the whole new content of path: 0, or -1 with the old file unchanged. error
    // gets errorString(), reason reason().
    static int writeFile(const QString &path, const QByteArray &data,
                         QFileDevice::Permissions permissions = DefaultPermissions,
                         QString *error = nullptr, QString *reason = nullptr);

private:
    void fail(const QString &what, int error);

    QString m_path;
    QFileDevice::Permissions m_permissions;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    bool m_durable = true;
    QString m_error;
    QString m_reason;
};

// Work on many files at once (a paste of thousands of presets): while a batch lives, the safe
// files committed on its thread skip their own flush to the disk, which costs milliseconds per
// file, and the batch makes everything durable with one flush of each file system when it ends.
// Each file still appears whole or not at all to everything that reads it; only durability
// against a power loss waits for the end of the batch. A batch inside another flushes what was
// written in it when it ends.
class tcSafeFileBatch
{
public:
    tcSafeFileBatch();
    ~tcSafeFileBatch();
    tcSafeFileBatch(const tcSafeFileBatch &) = delete;
    tcSafeFileBatch &operator=(const tcSafeFileBatch &) = delete;

private:
    friend class tcSafeFile;
    void note(const QByteArray &folder);

    QList<QByteArray> m_folders;
    tcSafeFileBatch *m_outer;
};
