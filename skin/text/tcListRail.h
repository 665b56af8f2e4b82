#pragma once

#include "tcListColours.h"

#include <QRect>

class QPainter;
class tcGuiImage;

// The scroll rail of a pop-up list or a list box: a strip along the right edge with a thumb one
// row high, drawn from frame 5 of the image (frame 6 while it is dragged).
struct tcListRail
{
    static constexpr int ThumbFrame = 5;
    static constexpr int ThumbDraggedFrame = 6;

    // Thumb offset (0 ... rowHeight * (rows - 1)) for the first shown item, and the reverse.
    static int thumbOf(int first, int count, int rows, int rowHeight);
    static int firstOf(int thumb, int count, int rows, int rowHeight);

    static void paint(QPainter &painter, const QRect &rail, const tcListColours &colours,
                      const tcGuiImage *image, int thumb, int rowHeight, bool dragging);
};
