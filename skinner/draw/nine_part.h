#pragma once
// The nine-part grid of a picture: four corners at their own size, four edges and the centre stretched or
// tiled to fill the box. One-pixel strips of the scale-1 picture (s pixels at scale s) are drawn as lines
// and fills of the strip's colour instead of copies. Every part goes through the picture's mask when it
// has one: the mask with OR, then the image with AND, so transparent pixels keep the background.
#include "device/base/geometry.h"
#include "device/gdi/gdi_ids.h"
#include "device/gdi/raster.h"
#include "skinner/draw/point.h"

namespace skinner {

class AlphaBuffer;
class Picture;

// The state of one drawing pass. In the colour pass of an alpha picture (`alpha` set) the one-colour
// parts are written straight into the buffer's pixels with the mask's level as alpha, since a line or
// fill would clear the alpha byte.
struct Blitter {
    Blitter(device::DcId dest_dc, device::DcId image_dc, device::DcId mask_dc, device::Rop unmasked_rop)
        : dest(dest_dc), image(image_dc), mask(mask_dc), rop(unmasked_rop) {}

    device::DcId dest;
    device::DcId image;
    device::DcId mask;  // none: unmasked copies with `rop`
    device::Rop rop = device::Rop::SrcCopy;
    AlphaBuffer* alpha = nullptr;
    device::DcId alpha_mask;
};

struct NinePartGeometry {
    Point origin;
    Point border_min;
    Point border_max;
    Point end;
    bool stretch = false;
};
NinePartGeometry geometry_of(const Picture& picture);

// Shrinks the fixed parts of one axis when they do not fit the box: the excess is taken half from each
// side, and a negative side moves onto the other.
void shrink_fixed_parts(int& low, int& high, int box);

// Maps coordinate a of a box from b to c back to the source (origin d, border minimum e, border maximum
// f, end g), with the same shrinking of the fixed parts as the drawing; -1 outside the box.
int map_to_source(int a, int b, int c, int d, int e, int f, int g, bool stretch);

void masked_copy(const Blitter& b, const device::Rect& to, int sx, int sy);
// Nothing when any extent is 0 or less.
void masked_stretch(const Blitter& b, const device::Rect& to, const device::Rect& from);
// Masked copies of the source in columns left to right and rows top to bottom from the top-left corner,
// the last column and row cut to what is left.
void tile(const Blitter& b, const device::Rect& to, const device::Rect& from);
// In the colour of the image's pixel at (sx, sy); nothing when the mask's pixel there is not white.
void solid_column(const Blitter& b, int x, int y, int length, int sx, int sy);
void solid_rect(const Blitter& b, const device::Rect& to, int sx, int sy);

// Draws the grid into the box from `top_left` to `bottom_right`; `scale` is the picture's scale.
void draw_nine_part(const Blitter& b, Point top_left, Point bottom_right, const NinePartGeometry& g,
                    int scale);

}  // namespace skinner
