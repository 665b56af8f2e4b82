#include "tcPictureStore.h"

#include "tcPictureMemory.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A cached picture: this header, then the pixels row after row exactly as the image holds them.
// Numbers are little-endian.
constexpr char CacheMagic[8] = {'q', '9', 'p', 'i', 'x', 'e', 'l', 's'};
constexpr quint32 CacheVersion = 1;
constexpr int CacheHeaderSize = 8 + 6 * 4 + 3 * 8;

struct CacheHeader
{
    quint32 version = CacheVersion;
    quint32 width = 0;
    quint32 height = 0;
    quint32 bytesPerLine = 0;
    quint32 format = 0;
    quint32 reserved = 0;
    quint64 pixelBytes = 0;
    quint64 sourceSize = 0;
    qint64 sourceTime = 0;
};

QByteArray encodeHeader(const CacheHeader &header)
{
    QByteArray bytes(CacheHeaderSize, '\0');
    char *at = bytes.data();
    std::memcpy(at, CacheMagic, sizeof CacheMagic);
    at += sizeof CacheMagic;
    for (const quint32 value : {header.version, header.width, header.height, header.bytesPerLine,
                                header.format, header.reserved}) {
        qToLittleEndian(value, at);
        at += 4;
    }
    for (const quint64 value : {header.pixelBytes, header.sourceSize, quint64(header.sourceTime)}) {
        qToLittleEndian(value, at);
        at += 8;
    }
    return bytes;
}

bool decodeHeader(const char *bytes, CacheHeader *header)
{
    if (std::memcmp(bytes, CacheMagic, sizeof CacheMagic) != 0) {
        return false;
    }
    const char *at = bytes + sizeof CacheMagic;
    for (quint32 *value : {&header->version, &header->width, &header->height, &header->bytesPerLine,
                           &header->format, &header->reserved}) {
        *value = qFromLittleEndian<quint32>(at);
        at += 4;
    }
    header->pixelBytes = qFromLittleEndian<quint64>(at);
    header->sourceSize = qFromLittleEndian<quint64>(at + 8);
    header->sourceTime = qint64(qFromLittleEndian<quint64>(at + 16));
    return true;
}

// The two formats a decoded picture ends in; a cached file of any other is not trusted.
bool isCachedFormat(quint32 format)
{
    return format == quint32(QImage::Format_RGB32) ||
           format == quint32(QImage::Format_ARGB32_Premultiplied);
}

bool readFully(int fd, char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size_t(size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= got;
    }
    return true;
}

// What identifies a source file's content without reading it: its size and the time it was last
// changed, in nanoseconds.
bool sourceStamp(const QString &path, qint64 *size, qint64 *time)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    *size = qint64(info.st_size);
    *time = qint64(info.st_mtim.tv_sec) * 1000000000LL + qint64(info.st_mtim.tv_nsec);
    return true;
}

// Makes folder a real folder: a link or a file under its name is removed (never followed).
bool makeRealFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return true;
        }
        ::unlink(name.constData());
    }
    if (::mkdir(name.constData(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    return ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isOpaque(const QImage &picture)
{
    for (int row = 0; row < picture.height(); ++row) {
        const auto *pixel = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
        for (int column = 0; column < picture.width(); ++column) {
            if (qAlpha(pixel[column]) != 255) {
                return false;
            }
        }
    }
    return true;
}

// The memory of every store's pictures (decoding and reading happen on the user interface thread).
tcPictureMemory &pictureMemory()
{
    static tcPictureMemory memory;
    return memory;
}

// An ARGB32 picture made premultiplied in place, pixel for pixel as QImage converts it.
void premultiply(QImage &picture)
{
    for (int row = 0; row < picture.height(); ++row) {
        auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(row));
        for (int column = 0; column < picture.width(); ++column) {
            pixel[column] = qPremultiply(pixel[column]);
        }
    }
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

QString keyOf(const QString &path, bool hasTransparent, QRgb transparent)
{
    return hasTransparent ? path + QLatin1Char('\n') + QString::number(transparent & 0x00FFFFFF, 16)
                          : path;
}
} // namespace

tcPictureStore::tcPictureStore() = default;

// Writes under way finish first (the pool waits for them as it goes); pictures not yet handed
// to it are simply decoded again at the next start.
tcPictureStore::~tcPictureStore() = default;

QThreadPool &tcPictureStore::writer()
{
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        m_writer->setMaxThreadCount(1);
    }
    return *m_writer;
}

void tcPictureStore::setCache(const QString &pictureFolder, const QString &cacheFolder)
{
    m_pictureFolder =
        cacheFolder.isEmpty() ? QString() : QFileInfo(pictureFolder).canonicalFilePath();
    m_cacheFolder = m_pictureFolder.isEmpty() ? QString() : cacheFolder;
}

QString tcPictureStore::cacheFileName(const QString &fileName, bool hasTransparent,
                                      QRgb transparent)
{
    return fileName +
           (hasTransparent ? QLatin1Char('-') + QString::number(transparent & 0x00FFFFFF, 16)
                           : QString()) +
           QStringLiteral(".pixels");
}

QString tcPictureStore::cachePath(const QString &resolved, bool hasTransparent,
                                  QRgb transparent) const
{
    if (m_cacheFolder.isEmpty()) {
        return {};
    }
    const QFileInfo file(resolved);
    if (file.absolutePath() != m_pictureFolder) {
        return {};
    }
    return QDir(m_cacheFolder)
        .filePath(cacheFileName(file.fileName(), hasTransparent, transparent));
}

QImage tcPictureStore::readCached(const QString &path, QSize size, qint64 sourceSize,
                                  qint64 sourceTime)
{
    if (!size.isValid() || size.isEmpty() ||
        qint64(size.width()) * size.height() > MaxPicturePixels) {
        return {};
    }
    // Only from the real folder this program made: a link in its place leads elsewhere.
    struct stat folder = {};
    if (::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode)) {
        return {};
    }
    // Plain reads, not a mapping: a file cut short under a mapping would kill the program.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    char bytes[CacheHeaderSize];
    CacheHeader header;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < CacheHeaderSize ||
        !readFully(fd, bytes, CacheHeaderSize) || !decodeHeader(bytes, &header)) {
        return {};
    }
    const quint64 rowBytes = quint64(size.width()) * 4;
    if (header.version != CacheVersion || !isCachedFormat(header.format) ||
        header.width != quint32(size.width()) || header.height != quint32(size.height()) ||
        header.bytesPerLine != rowBytes || header.pixelBytes != rowBytes * header.height ||
        quint64(info.st_size) != CacheHeaderSize + header.pixelBytes ||
        header.sourceSize != quint64(sourceSize) || header.sourceTime != sourceTime) {
        return {};
    }
    QImage picture = pictureMemory().allocate(size, QImage::Format(header.format));
    if (picture.isNull() || quint64(picture.bytesPerLine()) != rowBytes ||
        quint64(picture.sizeInBytes()) != header.pixelBytes ||
        !readFully(fd, reinterpret_cast<char *>(picture.bits()), qint64(header.pixelBytes))) {
        return {};
    }
    return picture;
}

bool tcPictureStore::writeCached(const QString &path, const QImage &picture, qint64 sourceSize,
                                 qint64 sourceTime)
{
    if (picture.isNull() || !isCachedFormat(quint32(picture.format())) ||
        picture.bytesPerLine() != picture.width() * 4 ||
        !makeRealFolder(QFileInfo(path).absolutePath())) {
        return false;
    }
    // A link under the name is removed rather than written through or left to refuse the write.
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        ::unlink(name.constData());
    }
    CacheHeader header;
    header.width = quint32(picture.width());
    header.height = quint32(picture.height());
    header.bytesPerLine = quint32(picture.bytesPerLine());
    header.format = quint32(picture.format());
    header.pixelBytes = quint64(picture.sizeInBytes());
    header.sourceSize = quint64(sourceSize);
    header.sourceTime = sourceTime;
    tcSafeFile file(path);
    // Rebuilt from the pack whenever it is lost: not worth waiting for the disk.
    file.setDurable(false);
    return file.open() && file.write(encodeHeader(header)) &&
           file.write(reinterpret_cast<const char *>(picture.constBits()),
                      qint64(picture.sizeInBytes())) &&
           file.commit();
}

void tcPictureStore::startCacheWrites()
{
    m_writesScheduled = false;
    if (m_pendingWrites.empty()) {
        return;
    }
    // The worker holds its own references to the pictures, which stay read-only.
    writer().start([writes = std::move(m_pendingWrites)] {
        for (const PendingWrite &write : writes) {
            writeCached(write.path, write.picture, write.sourceSize, write.sourceTime);
        }
    });
    m_pendingWrites.clear();
}

void tcPictureStore::finishCacheWrites()
{
    startCacheWrites();
    if (m_writer) {
        m_writer->waitForDone();
    }
}

QString tcPictureStore::resolve(const QString &path, QString *problem) const
{
    problem->clear();
    if (path.isEmpty()) {
        return {};
    }
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty()) {
        return {}; // missing
    }
    if (!m_folders.isEmpty()) {
        bool inside = false;
        for (const QString &folder : m_folders) {
            inside = inside || tcIsInsideFolder(resolved, folder);
        }
        if (!inside) {
            *problem = QStringLiteral("lies outside the skin's folders");
            return {};
        }
    }
    return resolved;
}

bool tcPictureStore::withinBudget(qint64 pixels, QString *problem)
{
    if (m_used + pixels > m_budget) {
        *problem = QStringLiteral("is beyond the skin's budget of %1 pixels").arg(m_budget);
        m_overBudget = true;
        return false;
    }
    return true;
}

QSize tcPictureStore::announce(const QString &path, bool hasTransparent, QRgb transparent,
                               QString *problem)
{
    const QString resolved = resolve(path, problem);
    if (resolved.isEmpty()) {
        return {};
    }
    const QString key = keyOf(resolved, hasTransparent, transparent);
    if (const auto known = m_pictures.constFind(key); known != m_pictures.constEnd()) {
        return known->size();
    }
    if (const auto known = m_announced.constFind(key); known != m_announced.constEnd()) {
        return *known;
    }
    QString error;
    std::unique_ptr<QFile> file = tcOpenRegularFile(resolved, MaxFileSize, &error);
    if (!file) {
        *problem = error;
        return {};
    }
    QImageReader reader(file.get());
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > MaxPicturePixels) {
        *problem = QStringLiteral("is too large (%1 x %2)").arg(size.width()).arg(size.height());
        return {};
    }
    if (!withinBudget(pixels, problem)) {
        return {};
    }
    m_used += pixels;
    m_announced.insert(key, size);
    return size;
}

QImage tcPictureStore::picture(const QString &path, bool hasTransparent, QRgb transparent,
                               QString *problem)
{
    const QString resolved = resolve(path, problem);
    if (resolved.isEmpty()) {
        return {};
    }
    const QString key = keyOf(resolved, hasTransparent, transparent);
    const auto known = m_pictures.constFind(key);
    if (known != m_pictures.constEnd()) {
        return *known;
    }
    const auto announced = m_announced.constFind(key);
    const bool counted = announced != m_announced.constEnd();
    // Only a picture already counted against the budget at its announced size is taken from
    // the cache; the cached file must be of exactly that size.
    const QString cached = counted ? cachePath(resolved, hasTransparent, transparent) : QString();
    qint64 sourceSize = 0;
    qint64 sourceTime = 0;
    const bool cacheable = !cached.isEmpty() && sourceStamp(resolved, &sourceSize, &sourceTime);
    QImage picture;
    if (cacheable) {
        picture = readCached(cached, *announced, sourceSize, sourceTime);
        if (!picture.isNull()) {
            ++m_cacheHits;
            m_pictures.insert(key, picture);
            return picture;
        }
    }
    picture = decode(resolved, hasTransparent, transparent, problem, counted);
    if (picture.isNull()) {
        return picture;
    }
    m_pictures.insert(key, picture);
    if (cacheable && picture.size() == *announced) {
        m_pendingWrites.push_back({cached, picture, sourceSize, sourceTime});
        if (!m_writesScheduled) {
            // After the event that asked for the picture, typically the first frame's paint.
            m_writesScheduled = true;
            QTimer::singleShot(0, &writer(), [this] { startCacheWrites(); });
        }
    }
    return picture;
}

QImage tcPictureStore::decode(const QString &path, bool hasTransparent, QRgb transparent,
                              QString *problem, bool counted)
{
    QString error;
    std::unique_ptr<QFile> file = tcOpenRegularFile(path, MaxFileSize, &error);
    if (!file) {
        *problem = error;
        return {};
    }
    QImageReader reader(file.get());
    const QSize announced = reader.size();
    const auto tooLarge = [&](QSize size) {
        *problem = QStringLiteral("is too large (%1 x %2)").arg(size.width()).arg(size.height());
    };
    if (announced.isValid() && qint64(announced.width()) * announced.height() > MaxPicturePixels) {
        tooLarge(announced);
        return {};
    }
    if (!counted && announced.isValid() &&
        !withinBudget(qint64(announced.width()) * announced.height(), problem)) {
        return {};
    }
    // Decoded straight into the picture's final memory when the reader's format is one of the
    // two drawn directly or their unpremultiplied form: the reader then fills the given picture
    // instead of making its own, and the conversion below happens in place.
    QImage picture;
    const QImage::Format native = reader.imageFormat();
    if (announced.isValid() && (native == QImage::Format_RGB32 || native == QImage::Format_ARGB32 ||
                                native == QImage::Format_ARGB32_Premultiplied)) {
        picture = pictureMemory().allocate(announced, native);
    }
    if (!reader.read(&picture) || picture.width() <= 0 || picture.height() <= 0) {
        return {};
    }
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels > MaxPicturePixels) {
        tooLarge(picture.size());
        return {};
    }
    if (!counted && !withinBudget(pixels, problem)) {
        return {};
    }
    if (hasTransparent) {
        if (picture.format() == QImage::Format_RGB32) {
            // Its alpha bytes are all 255 already.
            picture.reinterpretAsFormat(QImage::Format_ARGB32);
        } else {
            picture.convertTo(QImage::Format_ARGB32);
        }
        const QRgb key = transparent & 0x00FFFFFF;
        for (int row = 0; row < picture.height(); ++row) {
            auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(row));
            for (int column = 0; column < picture.width(); ++column) {
                if ((pixel[column] & 0x00FFFFFF) == key) {
                    pixel[column] = 0;
                }
            }
        }
    }
    // The raster engine draws these two formats without converting on every paint; converted in
    // place, so that a large picture is not held twice while it is converted. A picture with an
    // alpha channel but no transparent pixel (a background saved with alpha) is drawn as an
    // opaque one: copied rather than blended, at start-up and under every meter repaint.
    if (picture.format() == QImage::Format_ARGB32) {
        // Premultiplied here: QImage converts only the pixels it allocated itself in place.
        premultiply(picture);
    } else {
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
    }
    if (picture.format() == QImage::Format_ARGB32_Premultiplied && isOpaque(picture)) {
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    }
    if (!counted) {
        m_used += pixels;
    }
    return picture;
}

void tcPictureStore::clear()
{
    m_pendingWrites.clear();
    m_pictures.clear();
    // The pictures still in use keep their blocks; a new skin starts a block of its own.
    pictureMemory().release();
    m_announced.clear();
    m_used = 0;
    m_overBudget = false;
}
