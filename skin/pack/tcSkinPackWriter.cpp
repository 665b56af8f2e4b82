/*
 * Builds a skin pack in two steps. collect gathers the plain files of the skin folder and then the
 * shared images that the skin folder lacks, checking each name and size against the format's
 * limits. write streams a 16-byte header and then, per entry, an 8-byte head, the zero-terminated
 * name and the file's bytes. write goes through tcSafeFile, so the pack replaces an older one only
 * on commit.
 */
#include "tcSkinPackWriter.h"

#include "tcFileName.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

constexpr qint64 CopyBlock = 64 * 1024;

// Appends the low size bytes of value, lowest first: 0x0102 with size 2 gives 02 01.
void putLe(QByteArray &out, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

QStringList plainFiles(const QString &folder)
{
    // Hidden files are included; sub-folders are not.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

int tcSkinPackWriter::collect(const QString &skinFolder, const QString &sharedImagesFolder,
                              QList<Entry> &entries, QString &error)
{
    entries.clear();
    const QDir skin(skinFolder);
    if (skinFolder.isEmpty() || !skin.exists()) {
        error = QStringLiteral("The skin folder \"%1\" does not exist").arg(skinFolder);
        return -1;
    }
    // Names already added from the skin folder, so a shared image with the same name is skipped.
    QStringList taken;
    const auto add = [&](const QDir &dir, const QString &name, uint16_t origin) {
        // The +1 counts the terminating zero written after the name, which must fit the u16 name
        // length.
        if (!tcIsPlainFileName(name) ||
            name.toLocal8Bit().size() + 1 > std::numeric_limits<uint16_t>::max()) {
            error = QStringLiteral("The file name \"%1\" cannot be packed").arg(name);
            return false;
        }
        const QString path = dir.filePath(name);
        // Sizes are checked here and again in write, since a file can grow between the two.
        if (QFileInfo(path).size() > qint64(std::numeric_limits<uint32_t>::max())) {
            error = QStringLiteral("The file \"%1\" is too large to be packed").arg(path);
            return false;
        }
        entries.append(Entry{name, path, origin});
        taken.append(name);
        return true;
    };
    for (const QString &name : plainFiles(skinFolder)) {
        if (!add(skin, name, FromSkinFolder)) {
            return -1;
        }
    }
    if (!sharedImagesFolder.isEmpty()) {
        const QDir shared(sharedImagesFolder);
        if (!shared.exists()) {
            error = QStringLiteral("The image folder \"%1\" does not exist").arg(sharedImagesFolder);
            return -1;
        }
        for (const QString &name : plainFiles(sharedImagesFolder)) {
            if (!taken.contains(name) && !add(shared, name, FromSharedImages)) {
                return -1;
            }
        }
    }
    return 0;
}

int tcSkinPackWriter::write(const QString &packFile, const QList<Entry> &entries, QString &error)
{
    tcSafeFile out(packFile);
    if (!out.open()) {
        error = out.errorString();
        return -1;
    }
    QByteArray header("SKIN");
    putLe(header, FormatVersion, 4);
    putLe(header, uint32_t(entries.size()), 4);
    // Reserved header field, written as zero.
    putLe(header, 0, 4);
    if (!out.write(header)) {
        error = out.errorString();
        return -1;
    }
    for (const Entry &entry : entries) {
        QFile in(entry.path);
        if (!in.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read \"%1\": %2").arg(entry.path, in.errorString());
            return -1;
        }
        const QByteArray name = entry.name.toLocal8Bit() + '\0';
        const qint64 size = in.size();
        if (name.size() > std::numeric_limits<uint16_t>::max() ||
            size > qint64(std::numeric_limits<uint32_t>::max())) {
            error = QStringLiteral("The file \"%1\" cannot be packed").arg(entry.path);
            return -1;
        }
        QByteArray head;
        putLe(head, entry.origin, 2);
        // The name length includes the zero: "a.png" is written as 6.
        putLe(head, uint32_t(name.size()), 2);
        putLe(head, uint32_t(size), 4);
        if (!out.write(head + name)) {
            error = out.errorString();
            return -1;
        }
        // The declared length must match what follows, even if the file changes meanwhile.
        qint64 left = size;
        while (left > 0) {
            // Reads at most 64 KiB at a time and never past the declared size, so a file that grew
            // is cut at that size.
            const QByteArray chunk = in.read(qMin(left, CopyBlock));
            if (chunk.isEmpty()) {
                error = QStringLiteral("\"%1\" became shorter while it was packed").arg(entry.path);
                return -1;
            }
            if (!out.write(chunk)) {
                error = out.errorString();
                return -1;
            }
            left -= chunk.size();
        }
    }
    // Every earlier return leaves the safe file uncommitted, so the old pack stays.
    if (!out.commit()) {
        error = out.errorString();
        return -1;
    }
    return 0;
}
