#include "tcPictureStore.h"

#include "tcRegularFile.h"

#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace {
QString keyOf(const QString &path, bool hasTransparent, QRgb transparent)
{
    return hasTransparent ? path + QLatin1Char('\n') + QString::number(transparent & 0x00FFFFFF, 16)
                          : path;
}
} // namespace

QImage tcPictureStore::picture(const QString &path, bool hasTransparent, QRgb transparent,
                               QString *problem)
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
    const QString key = keyOf(resolved, hasTransparent, transparent);
    const auto known = m_pictures.constFind(key);
    if (known != m_pictures.constEnd()) {
        return *known;
    }
    QImage picture = decode(resolved, hasTransparent, transparent, problem);
    if (!picture.isNull()) {
        m_pictures.insert(key, picture);
    }
    return picture;
}

QImage tcPictureStore::decode(const QString &path, bool hasTransparent, QRgb transparent,
                              QString *problem)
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
    if (announced.isValid() &&
        m_used + qint64(announced.width()) * announced.height() > m_budget) {
        *problem = QStringLiteral("is beyond the skin's budget of %1 pixels").arg(m_budget);
        m_overBudget = true;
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
    if (m_used + pixels > m_budget) {
        *problem = QStringLiteral("is beyond the skin's budget of %1 pixels").arg(m_budget);
        m_overBudget = true;
        return {};
    }
    if (hasTransparent) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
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
    // The raster engine draws these two formats without converting on every paint.
    picture = picture.convertToFormat(picture.hasAlphaChannel()
                                          ? QImage::Format_ARGB32_Premultiplied
                                          : QImage::Format_RGB32);
    m_used += pixels;
    return picture;
}

void tcPictureStore::clear()
{
    m_pictures.clear();
    m_used = 0;
    m_overBudget = false;
}
