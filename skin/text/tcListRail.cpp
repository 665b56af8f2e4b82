/*
 * Maps the first shown item of a scrolled list to the thumb's pixel offset on its rail, maps it
 * back, and draws the rail. thumbOf and firstOf are linear inverses over the same travel of
 * rowHeight*(rows-1) pixels. Both work in 64-bit arithmetic and both return 0 when no item is
 * hidden.
 */
#include "tcListRail.h"

#include "tcGuiImage.h"

#include <QPainter>

int tcListRail::thumbOf(int first, int count, int rows, int rowHeight)
{
    const long long hidden = (long long)count - rows;
    if (hidden <= 0 || rows <= 1) {
        return 0;
    }
    // Example: 20 items and 5 rows of 10 pixels give 15 hidden items and a travel of 40, so first
    // 6 gives 6*40/15 = 16.
    return int((long long)first * rowHeight * (rows - 1) / hidden);
}

int tcListRail::firstOf(int thumb, int count, int rows, int rowHeight)
{
    const long long travel = (long long)rowHeight * (rows - 1);
    if (count <= rows || travel <= 0) {
        return 0;
    }
    // The same case in reverse: thumb 16 gives 15*16/40 = 6. Integer division rounds thumbs
    // between rows down.
    return int(((long long)count - rows) * thumb / travel);
}

void tcListRail::paint(QPainter &painter, const QRect &rail, const tcListColours &colours,
                       const tcGuiImage *image, int thumb, int rowHeight, bool dragging)
{
    painter.fillRect(rail, QColor::fromRgba(colours.value[tcListColours::BgList]));
    // The inner groove is drawn only when the rail is wider than 10 pixels, inset about 5 pixels
    // on each side.
    if (rail.width() > 10) {
        painter.fillRect(
            QRect(QPoint(rail.left() + 5, rail.top()), QPoint(rail.right() - 6, rail.bottom())),
            QColor::fromRgba(colours.value[tcListColours::BgRail]));
    }
    const QRect thumbArea(rail.left(), rail.top() + thumb, rail.width(), rowHeight);
    // Without an image, the thumb is a solid block in the list text colour.
    if (image) {
        image->drawFrameScaled(painter, dragging ? ThumbDraggedFrame : ThumbFrame, thumbArea);
    } else {
        painter.fillRect(thumbArea, QColor::fromRgba(colours.value[tcListColours::FgList]));
    }
}
