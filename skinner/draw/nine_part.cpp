/*
 * Paints a source bitmap into a box as nine parts and maps box coordinates back to source pixels.
 * draw_nine_part fixes the corner sizes first, derives the edges and centre from what is left, and
 * hands each part to a copy, stretch, tile or one-colour helper. The Blitter passed along holds
 * the DCs and decides how a helper writes: mask then image, a plain raster operation, or pixels in
 * an alpha buffer. Drawing and mapping share shrink_fixed_parts, so both place the part boundaries
 * alike in a box that is too small.
 */
#include "skinner/draw/nine_part.h"

#include <algorithm>
#include <array>

#include "device/gdi/gdi.h"
#include "skinner/draw/alpha_buffer.h"
#include "skinner/draw/picture.h"

namespace skinner {

using device::Rect;

NinePartGeometry geometry_of(const Picture& p) {
    return {p.origin(), p.border_min(), p.border_max(), p.end(), p.is_stretch()};
}

void shrink_fixed_parts(int& low, int& high, int box) {
    const int excess = low + high - box;
    if (excess > 0) {
        // The odd pixel of an excess comes off the high side, so the sum meets the box exactly: 5
        // and 5 in a box of 7 become 4 and 3.
        low -= excess / 2;
        high -= (excess + 1) / 2;
    }
    // Halving can push the smaller part below zero: 2 and 10 in a box of 4 give -2 and 6, which
    // this turns into 0 and 4.
    if (low < 0) {
        high += low;
        low = 0;
    }
    if (high < 0) {
        low += high;
        high = 0;
    }
}

int map_to_source(int a, int b, int c, int d, int e, int f, int g, bool stretch) {
    if (a < b || a >= c)
        return -1;
    const int off = a - b;
    const int size = c - b;
    int low = e - d;
    int high = g - f;
    shrink_fixed_parts(low, high, size);
    if (off < low)
        return d + off;
    // Counted back from the source end, so a shrunk part keeps its outermost pixels.
    if (off >= size - high)
        return (g - high) + (off - (size - high));
    // At least 1 here, since off is neither below low nor within the last high pixels, so the
    // division cannot hit zero.
    const int middle = size - low - high;
    if (f == e)
        return e;
    // With a source middle of 3 to 5 and 4 box pixels to cover, offset 2 maps to 4 when stretched
    // (3 + 2 x 2 / 4) and to 3 when tiled (3 + 2 % 2). The product is 64-bit because it can exceed
    // an int.
    if (stretch)
        return e + int((int64_t(off - low) * (f - e)) / middle);
    return e + (off - low) % (f - e);
}

void masked_copy(const Blitter& b, const Rect& to, int sx, int sy) {
    if (to.is_empty())
        return;
    // Mask before image: OR makes the destination white where the mask is white, and AND then
    // leaves the image's colour there. Where the mask is black, the destination survives if the
    // image is white at that pixel.
    if (b.mask) {
        device::bit_blt(b.dest, to.left, to.top, to.width(), to.height(), b.mask, sx, sy,
                        device::Rop::SrcPaint);
        device::bit_blt(b.dest, to.left, to.top, to.width(), to.height(), b.image, sx, sy,
                        device::Rop::SrcAnd);
    } else {
        device::bit_blt(b.dest, to.left, to.top, to.width(), to.height(), b.image, sx, sy, b.rop);
    }
}

void masked_stretch(const Blitter& b, const Rect& to, const Rect& from) {
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return;
    if (b.mask) {
        device::stretch_blt(b.dest, to, b.mask, from, device::Rop::SrcPaint);
        device::stretch_blt(b.dest, to, b.image, from, device::Rop::SrcAnd);
    } else {
        device::stretch_blt(b.dest, to, b.image, from, b.rop);
    }
}

void tile(const Blitter& b, const Rect& to, const Rect& from) {
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return;
    // The tiles do not overlap, so the mask over all of them and then the image over all of them is
    // the same as tile after tile, in two calls instead of two per tile.
    if (b.mask) {
        device::tile_blt(b.dest, to, b.mask, from, device::Rop::SrcPaint);
        device::tile_blt(b.dest, to, b.image, from, device::Rop::SrcAnd);
    } else {
        device::tile_blt(b.dest, to, b.image, from, b.rop);
    }
}

namespace {

// A grey mask pixel blocks too. In the alpha pass the mask is none, so this passes and the level
// goes into the alpha byte instead.
bool mask_allows(const Blitter& b, int sx, int sy) {
    return !b.mask || device::get_pixel(b.mask, sx, sy) == 0xFFFFFF;
}

// The colour pass of an alpha picture: the image's colour with the mask's level as alpha.
void write_alpha_rect(const Blitter& b, const Rect& to, int sx, int sy) {
    const device::Colour colour = device::get_pixel(b.image, sx, sy);
    const device::Colour level = device::get_pixel(b.alpha_mask, sx, sy);
    if (colour == device::kInvalidColour || level == device::kInvalidColour)
        return;
    const device::Pixel value = device::pixel_from_colour(colour) | (((level >> 16) & 0xFF) << 24);
    b.alpha->fill(to, value);
}

}  // namespace

void solid_column(const Blitter& b, int x, int y, int length, int sx, int sy) {
    if (length <= 0 || !mask_allows(b, sx, sy))
        return;
    if (b.alpha != nullptr) {
        write_alpha_rect(b, Rect::from_size(x, y, 1, length), sx, sy);
        return;
    }
    const device::Colour colour = device::get_pixel(b.image, sx, sy);
    if (colour == device::kInvalidColour)
        return;
    const std::array<device::Point, 2> line{device::Point{x, y}, device::Point{x, y + length}};
    device::polyline(b.dest, line, colour);
}

void solid_rect(const Blitter& b, const Rect& to, int sx, int sy) {
    if (to.is_empty() || !mask_allows(b, sx, sy))
        return;
    if (b.alpha != nullptr) {
        write_alpha_rect(b, to, sx, sy);
        return;
    }
    const device::Colour colour = device::get_pixel(b.image, sx, sy);
    if (colour != device::kInvalidColour)
        device::fill_rect(b.dest, to, colour);
}

void draw_nine_part(const Blitter& b, Point p, Point q, const NinePartGeometry& g, int s) {
    const Point o = g.origin;
    const Point e = g.end;
    int left = g.border_min.x - o.x;
    int right = e.x - g.border_max.x;
    int top = g.border_min.y - o.y;
    int bottom = e.y - g.border_max.y;
    shrink_fixed_parts(left, right, q.x - p.x);
    shrink_fixed_parts(top, bottom, q.y - p.y);

    if (left > 0 && top > 0)
        masked_copy(b, Rect::from_size(p.x, p.y, left, top), o.x, o.y);
    if (right > 0 && top > 0)
        masked_copy(b, Rect::from_size(q.x - right, p.y, right, top), e.x - right, o.y);
    if (left > 0 && bottom > 0)
        masked_copy(b, Rect::from_size(p.x, q.y - bottom, left, bottom), o.x, e.y - bottom);
    if (right > 0 && bottom > 0) {
        masked_copy(b, Rect::from_size(q.x - right, q.y - bottom, right, bottom), e.x - right, e.y - bottom);
    }

    // Once a pair of fixed parts has been shrunk, its gap is 0 and the helpers skip the edges
    // across it. A shortened left or top therefore never shifts the start of an edge strip that is
    // drawn.
    const int w = q.x - p.x - left - right;
    const int h = q.y - p.y - top - bottom;
    const int mw = g.border_max.x - g.border_min.x;
    const int mh = g.border_max.y - g.border_min.y;
    const auto fill = [&](const Rect& to, const Rect& from) {
        if (g.stretch) {
            masked_stretch(b, to, from);
        } else {
            tile(b, to, from);
        }
    };
    // Left and right edges.
    if (left == s && mh == s) {
        for (int i = 0; i < s; ++i)
            solid_column(b, p.x + i, p.y + top, h, o.x, o.y + top);
    } else {
        fill(Rect::from_size(p.x, p.y + top, left, h), Rect::from_size(o.x, o.y + top, left, mh));
    }
    if (right == s && mh == s) {
        for (int i = 0; i < s; ++i)
            solid_column(b, q.x - right + i, p.y + top, h, e.x - right, o.y + top);
    } else {
        fill(Rect::from_size(q.x - right, p.y + top, right, h),
             Rect::from_size(e.x - right, o.y + top, right, mh));
    }
    // Top and bottom edges.
    if (mw == s && top == s) {
        for (int i = 0; i < s; ++i)
            solid_rect(b, Rect::from_size(p.x + left, p.y + i, w, 1), o.x + left, o.y);
    } else {
        fill(Rect::from_size(p.x + left, p.y, w, top), Rect::from_size(o.x + left, o.y, mw, top));
    }
    if (mw == s && bottom == s) {
        for (int i = 0; i < s; ++i) {
            solid_rect(b, Rect::from_size(p.x + left, q.y - bottom + i, w, 1), o.x + left, e.y - bottom);
        }
    } else {
        fill(Rect::from_size(p.x + left, q.y - bottom, w, bottom),
             Rect::from_size(o.x + left, e.y - bottom, mw, bottom));
    }
    // Centre.
    if (mw == s && mh == s) {
        solid_rect(b, Rect::from_size(p.x + left, p.y + top, w, h), g.border_min.x, g.border_min.y);
    } else {
        fill(Rect::from_size(p.x + left, p.y + top, w, h),
             Rect::from_size(g.border_min.x, g.border_min.y, mw, mh));
    }
}

}  // namespace skinner
