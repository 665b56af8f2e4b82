#pragma once

#include "tcGuiObject.h"

#include <QImage>
#include <QString>

// A picture of the skin, drawn whole where it stands and used as an image strip by other
// objects: frame i of a strip with n frames is the i-th of n equal slices, side by side or
// stacked. The decoded pixels come from the bench's picture store, which shares them between the
// images of one file and keeps the skin within its budget. Loading reads only the picture's size;
// the pixels are decoded when the picture is first drawn or asked for, and only the picture of
// the effective scale is decoded.
class tcGuiImage : public tcGuiObject
{
public:
    static constexpr int MissingSize = 20;

    tcGuiImage(tcBench *bench, const tcString &name);

    // Reads the picture's size once (decoding it only when its format does not tell the size);
    // later calls do nothing.
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool takesLeft() const override;
    bool showsText() const override;

    void setFile(const QString &path) { m_file = path; }
    const QString &file() const { return m_file; }
    void setFrameCount(int n) { m_frameCount = n; }
    int frameCount() const { return m_frameCount; }
    void setVertical(bool on) { m_vertical = on; }
    bool isVertical() const { return m_vertical; }
    void setTransparentColour(QRgb colour)
    {
        m_transparent = colour;
        m_hasTransparent = true;
    }
    bool hasTransparentColour() const { return m_hasTransparent; }
    QRgb transparentColour() const { return m_transparent; }
    // Set when another object names this image (strips, focus marks, decorations).
    void setReferenced(bool on) { m_referenced = on; }
    bool isReferenced() const { return m_referenced; }

    // No picture: the file is missing, unreadable or refused.
    bool isNull() const { return !m_size.isValid(); }
    // Whether the picture it draws decodes (a file can be cut short after its header); decodes
    // it now when it was not yet.
    bool isDrawable() const;
    // The 1x picture, decoded on first use.
    const QImage &picture() const;

    // Size of one frame: the picture's size divided along the strip; the missing-image size
    // when there is no picture.
    int frameWidth() const;
    int frameHeight() const;
    // Area of frame i inside the picture; empty outside 0 .. n - 1.
    QRect frameSource(int index) const;
    bool hasFrame(int index) const;

    // Frame i at its own size with its top left corner at (x, y).
    void drawFrame(QPainter &painter, int index, int x, int y) const;
    // Frame i scaled into target.
    void drawFrameScaled(QPainter &painter, int index, const QRect &target) const;
    // The whole picture scaled into target.
    void drawScaled(QPainter &painter, const QRect &target) const;
    // The part of frame 0 that lies under area, drawn at the same place, with the picture's
    // top left corner at the object's position.
    void drawUnder(QPainter &painter, const QRect &area) const;

    // Draws source (pixels of the 1x picture) into target, from the @2x picture when loaded.
    void drawSource(QPainter &painter, const QRectF &target, const QRect &source) const;

    static void drawMissingMark(QPainter &painter, const QRect &target);

    // The "name@2x" picture beside the file for scaled or high-density drawing, decoded on first
    // use; null when the effective scale is 1 or the skin has none of the right size.
    const QImage &picture2x() const;
    // Skin scale times the screen's device pixel ratio; above 1 the @2x picture is used.
    static double effectiveScale(const tcBench *bench);
    static QString doubleSizeFile(const QString &file);

private:
    QImage readPicture(const QString &file) const;
    // The picture's size without decoding it; refused tells a picture that was refused (and
    // said why) from one whose size is unknown until decoded.
    QSize readSize(const QString &file, bool *refused = nullptr) const;

    QString m_file;
    int m_frameCount = 1;
    bool m_vertical = false;
    QRgb m_transparent = 0;
    bool m_hasTransparent = false;
    bool m_loadTried = false;
    bool m_referenced = false;
    QSize m_size;         // of the 1x picture; invalid without one
    bool m_has2x = false; // a "name@2x" picture of twice the size is drawn instead
    mutable bool m_decoded = false;
    mutable bool m_decoded2x = false;
    mutable QImage m_picture;
    mutable QImage m_picture2x;
};
