/*
 * Writes a test skin folder: the skin description is copied in and every image the skin uses is
 * drawn with QPainter and saved beside it. strip renders a horizontal film strip of equal frames,
 * calling the draw function once per frame with that frame's rectangle, and write builds each
 * named image through it. A running success flag is kept so that any failed save yields an empty
 * result while the remaining images are still written.
 */
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <functional>

// The test panel skin: its "skin.xml" from the test data and plain images drawn here, written
// into a skins folder ("<skins>/panel"). Returns the skin folder, or an empty text on failure.
namespace tcPanelSkinArt {

// Frame f starts at x = f * frameWidth: the 16-frame, 32-pixel knob strip is 512 by 32, and frame
// 5 begins at x = 160. The image starts transparent, so pixels a frame leaves undrawn stay
// see-through.
inline bool strip(const QString &path, int frameWidth, int frameHeight, int frames,
                  const std::function<void(QPainter &, int frame, QRect area)> &draw)
{
    QImage image(frameWidth * frames, frameHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        draw(painter, f, QRect(f * frameWidth, 0, frameWidth, frameHeight));
    }
    // The painter is ended before saving, so all drawing is finished in the image.
    painter.end();
    return image.save(path);
}

inline QString write(const QString &skinsFolder, const QString &sourceXml)
{
    const QString folder = QDir(skinsFolder).filePath(QStringLiteral("panel"));
    QDir().mkpath(folder);
    const QDir dir(folder);
    // An old skin.xml is removed first because QFile::copy does not overwrite an existing file; a
    // failed copy returns before any image is drawn.
    QFile::remove(dir.filePath(QStringLiteral("skin.xml")));
    if (!QFile::copy(sourceXml, dir.filePath(QStringLiteral("skin.xml")))) {
        return {};
    }
    bool ok = true;
    {
        QImage background(960, 560, QImage::Format_ARGB32);
        background.fill(QColor(0x1c, 0x22, 0x2a));
        QPainter p(&background);
        p.setPen(QColor(0x30, 0x38, 0x44));
        // Lines fall every 80 pixels from y = 60: 60, 140 and so on up to 540.
        for (int y = 60; y < 560; y += 80) {
            p.drawLine(0, y, 960, y);
        }
        p.end();
        // The save comes before "&& ok", so it still runs after an earlier failure; the same order
        // holds for every image below.
        ok = background.save(dir.filePath(QStringLiteral("bkgrnd.png"))) && ok;
    }
    ok = strip(dir.filePath(QStringLiteral("knob.png")), 32, 32, 16,
               [](QPainter &p, int f, QRect r) {
                   p.setPen(QPen(QColor(0x90, 0xa0, 0xb0), 2));
                   p.setBrush(QColor(0x34, 0x3c, 0x48));
                   p.drawEllipse(r.adjusted(3, 3, -3, -3));
                   // The pointer turns from 225 degrees at frame 0 to -45 at frame 15 in 18-degree
                   // steps; the sine is negated because screen y grows downward.
                   const double angle = (225.0 - f * 270.0 / 15.0) * M_PI / 180.0;
                   const QPointF c = QRectF(r).center();
                   p.setPen(QPen(QColor(0xf0, 0xa0, 0x20), 3));
                   p.drawLine(c, c + QPointF(std::cos(angle) * 11, -std::sin(angle) * 11));
               }) && ok;
    ok = strip(dir.filePath(QStringLiteral("box.png")), 14, 14, 6,
               [](QPainter &p, int f, QRect r) {
                   p.setPen(QColor(0x90, 0xa0, 0xb0));
                   // Frames 3 to 5 are filled green, frames 0 to 2 dark.
                   p.setBrush(f >= 3 ? QColor(0x20, 0xc0, 0x60) : QColor(0x20, 0x26, 0x2e));
                   p.drawRect(r.adjusted(1, 1, -2, -2));
               }) && ok;
    ok = strip(dir.filePath(QStringLiteral("button.png")), 56, 18, 3,
               [](QPainter &p, int f, QRect r) {
                   p.setPen(QColor(0x90, 0xa0, 0xb0));
                   // Only frame 2 gets the lighter fill.
                   p.setBrush(f == 2 ? QColor(0x50, 0x60, 0x70) : QColor(0x2c, 0x34, 0x40));
                   p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
               }) && ok;
    ok = strip(dir.filePath(QStringLiteral("lamp.png")), 14, 14, 2,
               [](QPainter &p, int f, QRect r) {
                   p.setPen(Qt::NoPen);
                   p.setBrush(f ? QColor(0xff, 0x30, 0x30) : QColor(0x40, 0x18, 0x18));
                   p.drawEllipse(r.adjusted(1, 1, -1, -1));
               }) && ok;
    ok = strip(dir.filePath(QStringLiteral("radio.png")), 14, 14, 2,
               [](QPainter &p, int f, QRect r) {
                   p.setPen(QColor(0x90, 0xa0, 0xb0));
                   p.setBrush(f ? QColor(0xf0, 0xa0, 0x20) : QColor(0x20, 0x26, 0x2e));
                   p.drawEllipse(r.adjusted(1, 1, -2, -2));
               }) && ok;
    // Meter bars: lit and unlit frames for the level laws (0, 1 and 2, 3) and the
    // gain-reduction laws (4, 5).
    ok = strip(dir.filePath(QStringLiteral("bar.png")), 8, 160, 6,
               [](QPainter &p, int f, QRect r) {
                   // Even frames are lit and odd ones unlit; frame 4 is solid orange, while frames
                   // 0 and 2 are green with a red band over their top 24 pixels.
                   const bool lit = f % 2 == 0;
                   if (!lit) {
                       p.fillRect(r, QColor(0x14, 0x18, 0x1c));
                   } else if (f == 4) {
                       p.fillRect(r, QColor(0xf0, 0x90, 0x20));
                   } else {
                       p.fillRect(r, QColor(0x30, 0xd0, 0x60));
                       p.fillRect(QRect(r.x(), r.y(), r.width(), 24), QColor(0xff, 0x40, 0x30));
                   }
               }) && ok;
    ok = strip(dir.filePath(QStringLiteral("ovr.png")), 8, 6, 6,
               [](QPainter &p, int f, QRect r) {
                   // Even frames are bright red, odd frames dark.
                   p.fillRect(r, f % 2 == 0 ? QColor(0xff, 0x30, 0x30) : QColor(0x40, 0x18, 0x18));
               }) && ok;
    // The folder is returned only if every image saved.
    return ok ? folder : QString();
}

} // namespace tcPanelSkinArt
