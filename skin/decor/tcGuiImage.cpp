#include "tcGuiImage.h"

#include "tcBench.h"

#include <QImageReader>
#include <QPainter>

tcGuiImage::tcGuiImage(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Image)
{
    m_width = MissingSize;
    m_height = MissingSize;
}

bool tcGuiImage::takesLeft() const
{
    return false;
}

bool tcGuiImage::showsText() const
{
    return false;
}

QImage tcGuiImage::readPicture() const
{
    if (m_file.isEmpty()) {
        return {};
    }
    QImageReader reader(m_file);
    const QSize announced = reader.size();
    if (announced.isValid() && (announced.width() > MaxSide || announced.height() > MaxSide ||
                                qint64(announced.width()) * announced.height() > MaxPixels)) {
        if (m_bench) {
            m_bench->message("ERROR: Image file \"%s\" is too large (%d x %d)",
                             m_file.toLocal8Bit().constData(), announced.width(),
                             announced.height());
        }
        return {};
    }
    QImage picture;
    if (!reader.read(&picture)) {
        return {};
    }
    if (picture.width() > MaxSide || picture.height() > MaxSide ||
        qint64(picture.width()) * picture.height() > MaxPixels) {
        return {};
    }
    return picture;
}

void tcGuiImage::postLoad()
{
    if (m_loadTried) {
        return;
    }
    m_loadTried = true;
    QImage picture = readPicture();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0) {
        m_picture = QImage();
        m_width = MissingSize;
        m_height = MissingSize;
    } else {
        if (m_hasTransparent) {
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = m_transparent & 0x00FFFFFF;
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
        m_picture = picture.convertToFormat(
            picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        m_width = m_picture.width();
        m_height = m_picture.height();
    }
    tcGuiObject::postLoad();
}

void tcGuiImage::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (m_picture.isNull()) {
        drawMissingMark(painter, QRect(m_x, m_y, m_width, m_height));
    } else {
        painter.drawImage(QPoint(m_x, m_y), m_picture);
    }
    drawFocusMark(painter);
}

int tcGuiImage::frameWidth() const
{
    if (m_picture.isNull()) {
        return m_width;
    }
    return m_vertical || m_frameCount < 1 ? m_picture.width() : m_picture.width() / m_frameCount;
}

int tcGuiImage::frameHeight() const
{
    if (m_picture.isNull()) {
        return m_height;
    }
    return !m_vertical || m_frameCount < 1 ? m_picture.height() : m_picture.height() / m_frameCount;
}

bool tcGuiImage::hasFrame(int index) const
{
    return !m_picture.isNull() && index >= 0 && index < m_frameCount;
}

QRect tcGuiImage::frameSource(int index) const
{
    if (!hasFrame(index)) {
        return {};
    }
    const int w = frameWidth();
    const int h = frameHeight();
    return m_vertical ? QRect(0, index * h, w, h) : QRect(index * w, 0, w, h);
}

void tcGuiImage::drawFrame(QPainter &painter, int index, int x, int y) const
{
    if (!hasFrame(index)) {
        drawMissingMark(painter, QRect(x, y, frameWidth(), frameHeight()));
        return;
    }
    painter.drawImage(QPoint(x, y), m_picture, frameSource(index));
}

void tcGuiImage::drawFrameScaled(QPainter &painter, int index, const QRect &target) const
{
    if (!hasFrame(index)) {
        drawMissingMark(painter, target);
        return;
    }
    painter.drawImage(target, m_picture, frameSource(index));
}

void tcGuiImage::drawScaled(QPainter &painter, const QRect &target) const
{
    if (m_picture.isNull()) {
        drawMissingMark(painter, target);
        return;
    }
    painter.drawImage(target, m_picture, m_picture.rect());
}

void tcGuiImage::drawUnder(QPainter &painter, const QRect &area) const
{
    if (!hasFrame(0)) {
        // The painter is clipped to the area, so the mark stays whole across partial repaints.
        drawMissingMark(painter, QRect(m_x, m_y, m_width, m_height));
        return;
    }
    const QRect source = frameSource(0);
    const QRect placed = source.translated(m_x - source.x(), m_y - source.y());
    const QRect target = placed & area;
    if (target.isEmpty()) {
        return;
    }
    painter.drawImage(target.topLeft(), m_picture,
                      target.translated(source.x() - m_x, source.y() - m_y));
}

void tcGuiImage::drawMissingMark(QPainter &painter, const QRect &target)
{
    if (target.width() <= 0 || target.height() <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(target, QColor(0xFF, 0xFF, 0xFF));
    painter.setPen(QPen(QColor(0xE0, 0x00, 0x00), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect inner = target.adjusted(0, 0, -1, -1);
    painter.drawRect(inner);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.bottomLeft(), inner.topRight());
    painter.restore();
}
