#include "tcPictureStore.h"

#include "tcRegularFile.h"

#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace {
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

QString keyOf(const QString &path, bool hasTransparent, QRgb transparent)
{
    return hasTransparent ? path + QLatin1Char('\n') + QString::number(transparent & 0x00FFFFFF, 16)
                          : path;
}
} // namespace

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
    const bool counted = m_announced.contains(key);
    QImage picture = decode(resolved, hasTransparent, transparent, problem, counted);
    if (!picture.isNull()) {
        m_pictures.insert(key, picture);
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
    QImage picture;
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
        picture.convertTo(QImage::Format_ARGB32);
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
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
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
    m_pictures.clear();
    m_announced.clear();
    m_used = 0;
    m_overBudget = false;
}
