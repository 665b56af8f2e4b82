#pragma once

#include "tcString.h"

// How a display or a combo takes typed input: whether it can be edited at all, whether a double
// click starts the editing, the units shown after the number, and the pattern a typed value must
// match.
struct tcEditOptions
{
    bool editable = false;
    bool doubleClickable = false;
    tcString units;
    tcString pattern{"-?\\d*\\.\\d+"};
};
