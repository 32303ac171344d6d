#pragma once
// The records that grid-like controls hand with item clicks, header clicks, context menus and the end
// of an in-place edit.
#include "skinner/draw/point.h"

namespace skinner {

struct GridCellEvent {
    int column = -1;
    int row = -1;
    Point cell_point;  // the pen relative to the cell's top-left corner
    Point point;       // the pen in form coordinates
    bool double_tap = false;
};

struct GridHeaderEvent {
    int column = -1;
    Point cell_point;
    Point point;
    bool double_tap = false;
};

struct InplaceEditEvent {
    int column = -1;
    int row = -1;
    bool commit = false;  // Enter, focus loss or a tap outside; not Escape or disabling
};
using GridInplaceEditEvent = InplaceEditEvent;

}  // namespace skinner
