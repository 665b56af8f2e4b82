#pragma once

#include <QHash>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QThreadPool;

// The decoded pictures of one bench. A file is decoded once for each transparent colour that
// names it, however many image elements use it; every picture must lie inside the allowed
// folders, be a regular file and stay within a size in pixels, and all pictures together within
// the bench's budget of decoded pixels.
class tcPictureStore
{
public:
    tcPictureStore();
    ~tcPictureStore();
    tcPictureStore(const tcPictureStore &) = delete;
    tcPictureStore &operator=(const tcPictureStore &) = delete;

    // One picture, counted in pixels rather than by its sides, so that long strips are fine.
    static constexpr qint64 MaxPicturePixels = 4096LL * 4096LL;
    // All decoded pictures of a bench: 64 Mpixels, 256 MB at four bytes a pixel.
    static constexpr qint64 DefaultBudget = 64LL * 1024 * 1024;
    static constexpr qint64 MaxFileSize = 64LL * 1024 * 1024;

    // Pictures are read only from inside these folders (links resolved); none allows any folder.
    void setFolders(const QStringList &folders) { m_folders = folders; }
    const QStringList &folders() const { return m_folders; }
    void setBudget(qint64 pixels) { m_budget = pixels; }
    qint64 budget() const { return m_budget; }

    // The picture of the file, in a format the raster engine draws directly, with the pixels of
    // the transparent colour (when given) cleared. A null picture when there is none; problem
    // then says why when it is more than a missing or unreadable file.
    QImage picture(const QString &path, bool hasTransparent, QRgb transparent, QString *problem);
    // The size of the file's picture as its header gives it, without decoding the pixels, so
    // that a skin can lay itself out at load and decode each picture when it is first drawn.
    // The same checks as picture() apply, and the pixels are counted against the budget now:
    // a skin beyond its budget is refused at load, not half-drawn later. An invalid size when
    // there is no picture (problem then as for picture()), or when the format does not tell its
    // size without decoding: picture() then decodes at once.
    QSize announce(const QString &path, bool hasTransparent, QRgb transparent, QString *problem);

    // Keeps the decoded pixels of the pictures that lie in pictureFolder (an unpacked pack, whose
    // files do not change) as files in cacheFolder, so that a later start reads them instead of
    // decoding them again. A picture decoded here is written there after the current event
    // (the frame being painted) is done, on a worker thread and without waiting for the disk.
    // A cached file is used only when it is a plain file with a sane header of the picture's
    // announced size, made from the same source file, and of exactly the right length;
    // anything else is ignored and written anew. An empty cacheFolder keeps no cache.
    void setCache(const QString &pictureFolder, const QString &cacheFolder);
    // Waits until the cached files of the pictures decoded so far are written.
    void finishCacheWrites();
    // Pictures read from the cache rather than decoded.
    qsizetype cacheHits() const { return m_cacheHits; }

    // The name of the cached file of a picture file (a plain name in the picture folder).
    static QString cacheFileName(const QString &fileName, bool hasTransparent, QRgb transparent);
    // Reads a cached picture: null unless the file is sane and holds a picture of size made from
    // a source of sourceSize bytes last changed at sourceTime (nanoseconds).
    static QImage readCached(const QString &path, QSize size, qint64 sourceSize, qint64 sourceTime);
    // Writes a picture as a cached file (replacing a link or a file under its name, never writing
    // through it); false when it could not be written.
    static bool writeCached(const QString &path, const QImage &picture, qint64 sourceSize,
                            qint64 sourceTime);

    qint64 pixelsUsed() const { return m_used; }
    // Pictures decoded so far (each file once per transparent colour).
    qsizetype decodedCount() const { return m_pictures.size(); }
    // Set once a picture was refused because the budget was spent.
    bool overBudget() const { return m_overBudget; }
    void clear();

private:
    QImage decode(const QString &path, bool hasTransparent, QRgb transparent, QString *problem,
                  bool counted);
    // The resolved path when it may be read; empty (problem set when it is not merely missing)
    // otherwise.
    QString resolve(const QString &path, QString *problem) const;
    bool withinBudget(qint64 pixels, QString *problem);
    // The cached file for a resolved picture path, empty when it is not kept in the cache.
    QString cachePath(const QString &resolved, bool hasTransparent, QRgb transparent) const;
    void startCacheWrites();
    QThreadPool &writer();

    struct PendingWrite
    {
        QString path;
        QImage picture;
        qint64 sourceSize = 0;
        qint64 sourceTime = 0;
    };

    QStringList m_folders;
    qint64 m_budget = DefaultBudget;
    qint64 m_used = 0;
    bool m_overBudget = false;
    QHash<QString, QImage> m_pictures; // by resolved path and transparent colour
    QHash<QString, QSize> m_announced; // counted against the budget before being decoded
    QString m_pictureFolder;           // resolved
    QString m_cacheFolder;
    std::vector<PendingWrite> m_pendingWrites;
    bool m_writesScheduled = false;
    qsizetype m_cacheHits = 0;
    std::unique_ptr<QThreadPool> m_writer;
};
