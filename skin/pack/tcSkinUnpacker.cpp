#include "tcSkinUnpacker.h"

#include "tcFileName.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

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

} // namespace

int tcSkinUnpacker::unpack(const QString &packFile, const QString &targetFolder)
{
    m_error = QStringLiteral("Unknown Error");
    const QDir target(targetFolder);
    if (targetFolder.isEmpty() || !target.exists()) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return -1;
    }
    m_temporaryFolder = target.absolutePath();

    QFile pack(packFile);
    const QFileInfo info(packFile);
    if (!pack.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Failed attempting to open skin \"%1\":\"%2\"")
                      .arg(info.absolutePath(), info.fileName());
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
        tcSafeFile out(target.filePath(name));
        if (!out.open()) {
            break;
        }
        while (contentLength > 0) {
            const QByteArray chunk = pack.read(qMin(contentLength, CopyBlock));
            if (chunk.isEmpty() || !out.write(chunk)) {
                break;
            }
            contentLength -= chunk.size();
        }
        // A pack that ends inside its last entry still gives that file what was there; a file
        // that could not be written in full is not put in place at all.
        if (!out.commit() || contentLength > 0) {
            break;
        }
    }
    m_error.clear();
    return 0;
}

QString tcSkinUnpacker::makeTemporaryFolder(const QString &folder)
{
    QDir dir(folder);
    dir.mkpath(QLatin1String(TemporaryFolderName));
    return QDir::cleanPath(dir.absoluteFilePath(QLatin1String(TemporaryFolderName)));
}

void tcSkinUnpacker::removeTemporaryFolder()
{
    if (m_temporaryFolder.isEmpty()) {
        return;
    }
    QDir dir(m_temporaryFolder);
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        dir.remove(file);
    }
    QDir().rmdir(m_temporaryFolder);
    m_temporaryFolder.clear();
}
