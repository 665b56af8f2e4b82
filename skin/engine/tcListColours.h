#pragma once

#include <QRgb>

// The nine colours of combos and list boxes, in the order of their skin attributes "fg", "bg",
// "fg_list", "bg_list", "fg_select", "bg_select", "fg_hilite", "bg_hilite", "bg_rail".
struct tcListColours
{
    enum Index : int {
        Fg,
        Bg,
        FgList,
        BgList,
        FgSelect,
        BgSelect,
        FgHilite,
        BgHilite,
        BgRail,
        Count,
    };

    QRgb value[Count] = {0xFFC0C0C0, 0xFF000000, 0xFF808080, 0xFF000000, 0xFFC0C0C0,
                         0xFF000080, 0xFFC08080, 0xFF000000, 0xFF202020};
};
