/*
 * Draws a picture file, either whole or as one frame of a strip of m_frameCount equal frames laid
 * side by side or stacked. postLoad() only asks the picture store for the size, and decodes the
 * file only when the size cannot be told any other way. The 1x picture and the @2x variant are
 * decoded on first use by picture() and picture2x() and then kept. Every drawing call goes through
 * drawSource(), which prefers an accepted @2x picture, falls back to the 1x one, and draws a white
 * box with a red cross when neither exists.
 */
#include "tcGuiImage.h"

#include "tcBench.h"
#include "tcPictureStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

// Sizes stay MissingSize until postLoad() finds the picture's size.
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

// Uses the bench's picture store, or a store made for this one call when there is no bench.
// Problems are reported only when a bench exists to show them.
QImage tcGuiImage::readPicture(const QString &file) const
{
    tcPictureStore own;
    tcPictureStore &store = m_bench ? m_bench->pictures() : own;
    QString problem;
    QImage picture = store.picture(file, m_hasTransparent, m_transparent, &problem);
    if (!problem.isEmpty() && m_bench) {
        m_bench->message("ERROR: Image file \"%s\" %s", file.toLocal8Bit().constData(),
                         problem.toLocal8Bit().constData());
    }
    return picture;
}

// Asks the store for the size without decoding. refused is true when the store reported a problem,
// which tells postLoad() not to try a full decode.
QSize tcGuiImage::readSize(const QString &file, bool *refused) const
{
    tcPictureStore own;
    tcPictureStore &store = m_bench ? m_bench->pictures() : own;
    QString problem;
    const QSize size = store.announce(file, m_hasTransparent, m_transparent, &problem);
    if (refused) {
        *refused = !problem.isEmpty();
    }
    if (!problem.isEmpty() && m_bench) {
        m_bench->message("ERROR: Image file \"%s\" %s", file.toLocal8Bit().constData(),
                         problem.toLocal8Bit().constData());
    }
    return size;
}

// Decoded at most once, even when decoding fails. Without a valid size from postLoad(), nothing is
// read and the picture stays null.
const QImage &tcGuiImage::picture() const
{
    if (!m_decoded) {
        m_decoded = true;
        if (m_size.isValid()) {
            m_picture = readPicture(m_file);
        }
    }
    return m_picture;
}

bool tcGuiImage::isDrawable() const
{
    return !isNull() && (!picture2x().isNull() || !picture().isNull());
}

const QImage &tcGuiImage::picture2x() const
{
    if (!m_decoded2x) {
        m_decoded2x = true;
        if (m_has2x) {
            m_picture2x = readPicture(doubleSizeFile(m_file));
            // A @2x file whose decoded size is not exactly twice the announced size is dropped, so
            // drawSource() falls back to the 1x picture.
            if (m_picture2x.size() != m_size * 2) {
                m_picture2x = QImage();
            }
        }
    }
    return m_picture2x;
}

// Example: a skin scaled 1.5 across and 1.2 down on a screen with device pixel ratio 2 gives 1.5 ×
// 2 = 3. Without a scaled bench or a running application, the matching factor is 1.
double tcGuiImage::effectiveScale(const tcBench *bench)
{
    const double skin =
        bench && bench->isScaled() ? std::max(bench->scaleFactorX(), bench->scaleFactorY()) : 1.0;
    return skin * (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QString tcGuiImage::doubleSizeFile(const QString &file)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral("@2x") +
                               (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

// Runs once: later calls return at once because m_loadTried stays set.
void tcGuiImage::postLoad()
{
    if (m_loadTried) {
        return;
    }
    m_loadTried = true;
    bool refused = false;
    m_size = readSize(m_file, &refused);
    if (!m_size.isValid() && !refused) {
        // A format that does not tell its size without decoding, or no picture at all.
        m_decoded = true;
        m_picture = readPicture(m_file);
        m_size = m_picture.isNull() ? QSize() : m_picture.size();
    }
    if (!m_size.isValid()) {
        m_width = MissingSize;
        m_height = MissingSize;
    } else {
        m_width = m_size.width();
        m_height = m_size.height();
        // Scaled up, the double-size picture drawn at the 1x size stays sharp; one that is not
        // exactly twice the size would misplace every frame of a strip, so it is not used.
        m_has2x = effectiveScale(m_bench) > 1.0 && readSize(doubleSizeFile(m_file)) == m_size * 2;
    }
    // Called last, so the base class sees the size found here.
    tcGuiObject::postLoad();
}

void tcGuiImage::drawSource(QPainter &painter, const QRectF &target, const QRect &source) const
{
    // Only an accepted @2x picture is ever decoded; otherwise m_picture2x is never filled and
    // stays null.
    const QImage &twice = m_has2x ? picture2x() : m_picture2x;
    if (twice.isNull()) {
        const QImage &once = picture();
        if (once.isNull()) {
            drawMissingMark(painter, target.toAlignedRect());
            return;
        }
        painter.drawImage(target, once, source);
        return;
    }
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source coordinates are in 1x pixels and are doubled for the @2x picture: a frame at (30, 0,
    // 30, 20) is read from (60, 0, 60, 40).
    painter.drawImage(
        target, twice,
        QRectF(source.x() * 2, source.y() * 2, source.width() * 2, source.height() * 2));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// The picture is drawn at its own size from m_x, m_y, and the focus mark is drawn on top in either
// case.
void tcGuiImage::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    if (isNull()) {
        drawMissingMark(painter, QRect(m_x, m_y, m_width, m_height));
    } else {
        drawSource(painter, QRectF(QPointF(m_x, m_y), m_size), QRect(QPoint(), m_size));
    }
    drawFocusMark(painter);
}

int tcGuiImage::frameWidth() const
{
    if (isNull()) {
        return m_width;
    }
    // Horizontal strips split the width and vertical ones the height; for example, 300 pixels wide
    // with 10 frames gives frames 30 wide. A frame count below 1 makes the whole picture one
    // frame, and any remainder of the division is never drawn.
    return m_vertical || m_frameCount < 1 ? m_size.width() : m_size.width() / m_frameCount;
}

int tcGuiImage::frameHeight() const
{
    if (isNull()) {
        return m_height;
    }
    return !m_vertical || m_frameCount < 1 ? m_size.height() : m_size.height() / m_frameCount;
}

bool tcGuiImage::hasFrame(int index) const
{
    return !isNull() && index >= 0 && index < m_frameCount;
}

QRect tcGuiImage::frameSource(int index) const
{
    if (!hasFrame(index)) {
        return {};
    }
    const int w = frameWidth();
    const int h = frameHeight();
    // The index picks the offset along the strip: in a vertical strip with frames 20 high, frame 2
    // starts at y 40.
    return m_vertical ? QRect(0, index * h, w, h) : QRect(index * w, 0, w, h);
}

void tcGuiImage::drawFrame(QPainter &painter, int index, int x, int y) const
{
    if (!hasFrame(index)) {
        drawMissingMark(painter, QRect(x, y, frameWidth(), frameHeight()));
        return;
    }
    const QRect source = frameSource(index);
    // Drawn at the frame's own size; drawFrameScaled() stretches it to a target instead.
    drawSource(painter, QRectF(x, y, source.width(), source.height()), source);
}

void tcGuiImage::drawFrameScaled(QPainter &painter, int index, const QRect &target) const
{
    if (!hasFrame(index)) {
        drawMissingMark(painter, target);
        return;
    }
    drawSource(painter, target, frameSource(index));
}

void tcGuiImage::drawScaled(QPainter &painter, const QRect &target) const
{
    if (isNull()) {
        drawMissingMark(painter, target);
        return;
    }
    drawSource(painter, target, QRect(QPoint(), m_size));
}

// Draws only the part of frame 0, placed at the object's position, that falls inside area, and
// moves that overlap back into frame coordinates. Example: at (100, 50) with frame 0 at (0, 0, 30,
// 20) and area (110, 40, 50, 50), target is (110, 50, 20, 20) and source is (10, 0, 20, 20).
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
    drawSource(painter, target, target.translated(source.x() - m_x, source.y() - m_y));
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
    // Shrunk by one on the right and bottom so the 1-pixel outline and cross stay inside target.
    const QRect inner = target.adjusted(0, 0, -1, -1);
    painter.drawRect(inner);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.bottomLeft(), inner.topRight());
    painter.restore();
}
