#pragma once

#include <QHash>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

// The decoded pictures of one bench. A file is decoded once for each transparent colour that
// names it, however many image elements use it; every picture must lie inside the allowed
// folders, be a regular file and stay within a size in pixels, and all pictures together within
// the bench's budget of decoded pixels.
class tcPictureStore
{
public:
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

    QStringList m_folders;
    qint64 m_budget = DefaultBudget;
    qint64 m_used = 0;
    bool m_overBudget = false;
    QHash<QString, QImage> m_pictures; // by resolved path and transparent colour
    QHash<QString, QSize> m_announced; // counted against the budget before being decoded
};
