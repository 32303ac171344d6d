#pragma once
// The cell record that grid-like controls hand with item clicks and context menus.
#include "skinner/draw/point.h"

namespace skinner {

struct GridCellEvent {
    int column = -1;
    int row = -1;
    Point cell_point;  // the pen relative to the cell's top-left corner
    Point point;       // the pen in form coordinates
    bool double_tap = false;
};

}  // namespace skinner
