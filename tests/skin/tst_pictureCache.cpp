/*
 * Tests a picture store that keeps decoded pictures as files in a ".decoded" folder of the pack,
 * and a memory allocator for pictures. init() gives every test a fresh temporary folder with two
 * generated PNGs. load() runs a whole new store through announce, picture and finishCacheWrites,
 * so that a second call sees only what the first left on disk. The tests compare cached pictures
 * with a reference built by QImage, damage the cached file in many ways and expect a plain decode,
 * check that pictures from outside the pack are not cached, and check that allocated pictures
 * outlive their allocator.
 */
#include "tcPictureMemory.h"
#include "tcPictureStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// The decoded pictures of an unpacked pack kept as files: a later start reads them instead of
// decoding, and never trusts a file that is not exactly what was written.
class tst_PictureCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cachedPictureEqualsDecoded_data();
    void cachedPictureEqualsDecoded();
    void badFileIsIgnoredAndRebuilt_data();
    void badFileIsIgnoredAndRebuilt();
    void pictureOutsideThePackIsNotCached();
    void picturesShareBlocksAndOutliveThem();

private:
    // Result of one load(): the picture, and how many times the store used the cache instead of
    // decoding.
    struct Load
    {
        QImage picture;
        // Read from cacheHits() right after picture(), so 1 means the cached file was used and 0
        // means the picture was decoded.
        qsizetype hits = 0;
    };
    // A picture through a fresh store, as a new start of the program reads it.
    Load load(const QString &file, bool hasTransparent = false, QRgb transparent = 0,
              bool finish = true) const;
    // Cached files are named after their picture inside this folder, for example
    // "alpha.png.pixels".
    QString cacheFolder() const { return m_dir->filePath(QStringLiteral(".decoded")); }

    // Replaced in init() before every test, so no test sees another test's cache or damaged files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Pixels of every kind a skin picture has: a gradient, half-transparent ones, and a key colour.
QImage testPicture(bool alpha)
{
    QImage image(37, 11, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha picture's alpha cycles through (x*7 + y*13) % 256, so most pixels are
            // partly transparent: x=1, y=1 gives 20. Colour channels stay within 0..255, at most
            // 216, 200 and 230.
            const int a = alpha ? (x * 7 + y * 13) % 256 : 255;
            image.setPixel(x, y, qRgba(x * 6, y * 20, (x + y) * 5, a));
        }
    }
    // Two neighbouring magenta pixels, the key colour the tests pass as transparent.
    // cachedPictureEqualsDecoded checks that (3,3) comes back cleared.
    image.setPixel(3, 3, qRgb(255, 0, 255));
    image.setPixel(4, 3, qRgb(255, 0, 255));
    return image;
}

// lstat does not follow links, so a link reports its own size. Returns -1 when the path is
// missing.
qint64 fileSize(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

// True only when the path itself is a symbolic link, since lstat does not follow it.
bool isLink(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Overwrites bytes in place and keeps the file's length. A failed check returns from this helper
// only, but it still marks the test failed.
void patch(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Header fields are patched as 4-byte little-endian values.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

void tst_PictureCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(testPicture(false).save(m_dir->filePath(QStringLiteral("opaque.png"))));
    QVERIFY(testPicture(true).save(m_dir->filePath(QStringLiteral("alpha.png"))));
}

tst_PictureCache::Load tst_PictureCache::load(const QString &file, bool hasTransparent,
                                              QRgb transparent, bool finish) const
{
    tcPictureStore store;
    store.setFolders({m_dir->path()});
    store.setCache(m_dir->path(), cacheFolder());
    const QString path = m_dir->filePath(file);
    QString problem;
    // announce reports the size before any decoding. The picture must match it, whether it was
    // decoded or read from the cache.
    const QSize size = store.announce(path, hasTransparent, transparent, &problem);
    Load result;
    result.picture = store.picture(path, hasTransparent, transparent, &problem);
    result.hits = store.cacheHits();
    // QCOMPARE returns on failure, which needs a void function. The lambda gives it one, since
    // load returns a Load.
    [&] { QCOMPARE(result.picture.size(), size); }();
    if (finish) {
        // Waits for pending cache writes, so the next fresh store finds the file complete.
        store.finishCacheWrites();
    }
    return result;
}

void tst_PictureCache::cachedPictureEqualsDecoded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hasTransparent");
    QTest::addColumn<QString>("cached");
    // The cache name is the file name plus ".pixels". With a transparent colour, the key's RGB in
    // hex is inserted: qRgb(255,0,255) gives "-ff00ff".
    QTest::newRow("opaque") << "opaque.png" << false << "opaque.png.pixels";
    QTest::newRow("alpha") << "alpha.png" << false << "alpha.png.pixels";
    QTest::newRow("transparent colour") << "opaque.png" << true << "opaque.png-ff00ff.pixels";
}

void tst_PictureCache::cachedPictureEqualsDecoded()
{
    QFETCH(QString, file);
    QFETCH(bool, hasTransparent);
    QFETCH(QString, cached);
    const QRgb key = qRgb(255, 0, 255);
    const QString cachedPath = QDir(cacheFolder()).filePath(cached);

    // What QImage itself makes of the file, converted to the formats the raster engine draws.
    QImage reference(m_dir->filePath(file));
    if (hasTransparent) {
        reference.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                // Only the RGB bits are compared, so a key pixel matches whatever its alpha is,
                // and it becomes fully transparent 0.
                if ((reference.pixel(x, y) & 0x00FFFFFF) == (key & 0x00FFFFFF)) {
                    reference.setPixel(x, y, 0);
                }
            }
        }
    }
    // A picture with cleared pixels has alpha and becomes premultiplied. The opaque picture
    // without a key stays RGB32.
    reference.convertTo(reference.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);

    // Without a cache: what the program decodes.
    tcPictureStore plain;
    QString problem;
    const QString path = m_dir->filePath(file);
    plain.announce(path, hasTransparent, key, &problem);
    const QImage decoded = plain.picture(path, hasTransparent, key, &problem);
    // The format is checked on its own, so a picture with equal pixels in another format still
    // fails.
    QCOMPARE(decoded.format(), reference.format());
    QCOMPARE(decoded, reference);

    {
        // The first start decodes, and writes only once the event that drew the picture is over.
        tcPictureStore store;
        store.setCache(m_dir->path(), cacheFolder());
        store.announce(path, hasTransparent, key, &problem);
        QCOMPARE(store.picture(path, hasTransparent, key, &problem), decoded);
        QCOMPARE(store.cacheHits(), 0);
        // The file is not written during picture(). QTRY_VERIFY runs the event loop until the
        // write has happened or the wait times out.
        QVERIFY(!QFile::exists(cachedPath));
        QTRY_VERIFY(QFile::exists(cachedPath));
        store.finishCacheWrites();
    }
    const Load later = load(file, hasTransparent, key);
    QCOMPARE(later.hits, 1);
    QCOMPARE(later.picture.format(), decoded.format());
    QCOMPARE(later.picture, decoded);
    // The pixels of a transparent colour are cleared before the picture is cached.
    if (hasTransparent) {
        // 0 is fully transparent black, the value given to key pixels before caching.
        QCOMPARE(later.picture.pixel(3, 3), 0u);
    }
}

void tst_PictureCache::badFileIsIgnoredAndRebuilt_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("empty") << "empty" << true;
    QTest::newRow("truncated") << "truncated" << true;
    QTest::newRow("header only") << "header only" << true;
    QTest::newRow("one byte more") << "one byte more" << true;
    QTest::newRow("wrong magic") << "wrong magic" << true;
    QTest::newRow("newer version") << "newer version" << true;
    QTest::newRow("absurd size") << "absurd size" << true;
    QTest::newRow("other size") << "other size" << true;
    QTest::newRow("unknown format") << "unknown format" << true;
    QTest::newRow("source changed") << "source changed" << true;
    QTest::newRow("link in place of file") << "link" << true;
    QTest::newRow("link in place of folder") << "folder link" << true;
    // A folder cannot be replaced by the cache file, so even the third load is expected to decode
    // again.
    QTest::newRow("folder in place of file") << "folder" << false;
}

void tst_PictureCache::badFileIsIgnoredAndRebuilt()
{
    QFETCH(QString, damage);
    QFETCH(bool, rebuilt);
    const QString file = QStringLiteral("alpha.png");
    const QString cached = QDir(cacheFolder()).filePath(QStringLiteral("alpha.png.pixels"));
    const QImage decoded = load(file).picture;
    QVERIFY(!decoded.isNull());
    QVERIFY(QFile::exists(cached));
    const qint64 whole = fileSize(cached);
    // Header length is the file size minus the pixel bytes. The patches below write into this
    // header: 0 for the magic, 8 for the version, 12 onward for the sizes, 24 for the format.
    const qint64 header = whole - decoded.sizeInBytes();
    QVERIFY(header > 0);

    // A good cached file elsewhere, which a link must not lead to.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    QVERIFY(QFile::copy(cached, target));

    if (damage == QLatin1String("empty")) {
        QVERIFY(::truncate(QFile::encodeName(cached).constData(), 0) == 0);
    } else if (damage == QLatin1String("truncated")) {
        // Five bytes short of the whole file, so the pixel data is incomplete.
        QVERIFY(::truncate(QFile::encodeName(cached).constData(), whole - 5) == 0);
    } else if (damage == QLatin1String("header only")) {
        // Keeps exactly the header and no pixels.
        QVERIFY(::truncate(QFile::encodeName(cached).constData(), header) == 0);
    } else if (damage == QLatin1String("one byte more")) {
        QFile out(cached);
        QVERIFY(out.open(QIODevice::Append));
        out.write("x", 1);
    } else if (damage == QLatin1String("wrong magic")) {
        patch(cached, 0, "PNG");
    } else if (damage == QLatin1String("newer version")) {
        patch(cached, 8, le32(2));
    } else if (damage == QLatin1String("absurd size")) {
        // Three 32-bit fields from offset 12, the first two being width and height, set to values
        // that cannot match the file's length.
        patch(cached, 12, le32(0x7FFFFFFF) + le32(0x7FFFFFFF) + le32(0xFFFFFFFC));
    } else if (damage == QLatin1String("other size")) {
        // Width and height swapped: the same number of bytes, not the announced picture.
        patch(cached, 12, le32(quint32(decoded.height())) + le32(quint32(decoded.width())));
    } else if (damage == QLatin1String("unknown format")) {
        // The format field names a format the cache does not hold.
        patch(cached, 24, le32(QImage::Format_Mono));
    } else if (damage == QLatin1String("source changed")) {
        const QByteArray source = QFile::encodeName(m_dir->filePath(file));
        // Sets the source's access and modification times to a fixed old time, so the picture file
        // is now older than its cached copy.
        struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
        QVERIFY(::utimes(source.constData(), times) == 0);
    } else if (damage == QLatin1String("link")) {
        QVERIFY(QFile::remove(cached));
        // The cache file becomes a link to the valid copy. The store must not read through it or
        // write through it.
        QVERIFY(QFile::link(target, cached));
    } else if (damage == QLatin1String("folder link")) {
        QVERIFY(QDir(cacheFolder()).removeRecursively());
        // The whole cache folder becomes a link to a folder that holds a valid file under the
        // expected name.
        QVERIFY(QFile::link(elsewhere.path(), cacheFolder()));
        QVERIFY(QFile::copy(target, elsewhere.filePath(QStringLiteral("alpha.png.pixels"))));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QFile::remove(cached));
        QVERIFY(QDir().mkpath(cached));
    }
    // Snapshot of the target, to prove later that nothing was written through a link.
    const QByteArray targetBefore = [&] {
        QFile in(target);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();

    const Load again = load(file);
    // Every damaged case must decode once and never count as a hit.
    QCOMPARE(again.hits, 0);
    QCOMPARE(again.picture, decoded);
    // Links are replaced by a real file and a real folder, not followed.
    QVERIFY(!isLink(cached));
    QVERIFY(!isLink(cacheFolder()));
    QFile in(target);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), targetBefore);

    const Load later = load(file);
    // The third start reads the file rebuilt by the second, except when a folder blocks it.
    QCOMPARE(later.hits, rebuilt ? 1 : 0);
    QCOMPARE(later.picture, decoded);
}

void tst_PictureCache::pictureOutsideThePackIsNotCached()
{
    // Pictures of a shared folder beside the pack may change under the same name.
    QTemporaryDir shared;
    const QString path = shared.filePath(QStringLiteral("shared.png"));
    QVERIFY(testPicture(false).save(path));
    tcPictureStore store;
    // No setFolders call is made here, and the picture lies outside m_dir.
    store.setCache(m_dir->path(), cacheFolder());
    QString problem;
    store.announce(path, false, 0, &problem);
    QVERIFY(!store.picture(path, false, 0, &problem).isNull());
    store.finishCacheWrites();
    // Not even the cache folder is created for such a picture.
    QVERIFY(!QFile::exists(cacheFolder()));
}

void tst_PictureCache::picturesShareBlocksAndOutliveThem()
{
    // Pictures of every size class: a full block, several to a block, one larger than a block,
    // and small ones from the heap.
    const QList<QSize> sizes{QSize(512, 1024), QSize(300, 200), QSize(64, 64),
                             QSize(900, 700),  QSize(10, 10),   QSize(128, 128)};
    std::vector<QImage> pictures;
    {
        // The allocator is destroyed at the end of this block, while copies of its pictures remain
        // in the vector.
        tcPictureMemory memory;
        for (int i = 0; i < sizes.size(); ++i) {
            QImage picture = memory.allocate(sizes[i], QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(picture.size(), sizes[i]);
            QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
            // A distinct colour per index. It is checked after the allocator is gone, so the
            // memory must still be valid.
            picture.fill(qRgba(i, 2 * i, 3 * i, 255));
            pictures.push_back(picture);
        }
    }
    for (int i = 0; i < int(pictures.size()); ++i) {
        const QImage &picture = pictures[size_t(i)];
        const QRgb colour = qRgba(i, 2 * i, 3 * i, 255);
        QCOMPARE(picture.pixel(0, 0), colour);
        // The first and last pixels span the whole allocation of each size.
        QCOMPARE(picture.pixel(picture.width() - 1, picture.height() - 1), colour);
    }
    // The last picture of a block may go on another thread, as the cache writer's copies do.
    std::thread elsewhere([moved = std::move(pictures)]() mutable { moved.clear(); });
    elsewhere.join();
}

QTEST_GUILESS_MAIN(tst_PictureCache)
#include "tst_pictureCache.moc"
