#pragma once

// A real short write for tests of the file writers: while a tcFileSizeLimit lives, no file of
// this process can grow past the given size. A write that would cross the limit writes what
// fits and then fails with EFBIG, exactly as a write on a nearly full disk writes what fits and
// then fails with ENOSPC. SIGXFSZ is ignored meanwhile, so the failure reaches the writer
// instead of ending the process. Writes to pipes and terminals (the test log) are not limited.

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

class tcFileSizeLimit
{
public:
    explicit tcFileSizeLimit(qint64 bytes)
    {
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~tcFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    tcFileSizeLimit(const tcFileSizeLimit &) = delete;
    tcFileSizeLimit &operator=(const tcFileSizeLimit &) = delete;

    // False when the limit could not be set (the test cannot then show anything).
    bool isActive() const { return m_active; }

private:
    struct rlimit m_saved
    {
    };
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_active = false;
};

inline QByteArray tcReadWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool tcWriteWholeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(data) == data.size() && file.flush();
}
