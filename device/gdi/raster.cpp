/*
 * Draws into pixel buffers: block copies, stretches, colour-keyed copies, tiles, fills and lines.
 * The block operations cut the destination rectangle to the clip and leave the buffer untouched
 * when nothing remains, then work row by row. An equal-sized stretch and each tile go through
 * blit, while scaled copies look up their source pixels in maps built once per axis. Coordinates
 * are checked against the clip and not against the size of `dst`, so the caller must pass a clip
 * that lies inside the buffer.
 */
#include "device/gdi/raster.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace device::raster {
namespace {

template <typename Op>
void combine_row(Pixel* d, const Pixel* s, int count, Op op) {
    for (int i = 0; i < count; ++i)
        d[i] = op(d[i], s[i]);
}

// The operation is chosen once per row, which keeps the switch out of the pixel loop.
void apply_row(Pixel* d, const Pixel* s, int count, Rop rop) {
    switch (rop) {
        case Rop::SrcCopy:
            std::copy(s, s + count, d);
            break;
        case Rop::SrcPaint:
            combine_row(d, s, count, [](Pixel a, Pixel b) { return a | b; });
            break;
        case Rop::SrcAnd:
            combine_row(d, s, count, [](Pixel a, Pixel b) { return a & b; });
            break;
        case Rop::SrcInvert:
            combine_row(d, s, count, [](Pixel a, Pixel b) { return a ^ b; });
            break;
    }
}

// The single-pixel form of apply_row, for stretch, where neighbouring destination pixels need not
// have neighbouring sources.
Pixel apply_one(Pixel d, Pixel s, Rop rop) {
    switch (rop) {
        case Rop::SrcCopy:
            return s;
        case Rop::SrcPaint:
            return d | s;
        case Rop::SrcAnd:
            return d & s;
        case Rop::SrcInvert:
            return d ^ s;
    }
    return s;
}

// For each destination coordinate of [lo, hi) inside a stretch from `from_lo`+`from_len` to
// `to_lo`+`to_len`: the source coordinate, or -1 where it falls outside [0, limit).
std::vector<int> map_axis(int lo, int hi, int to_lo, int to_len, int from_lo, int from_len, int limit) {
    std::vector<int> map(size_t(std::max(0, hi - lo)));
    for (int d = lo; d < hi; ++d) {
        // Stretching 4 source pixels from 0 over 8 at 0, d = 5 reads 5 * 4 / 8 = 2. The distance
        // is taken from `to_lo` and not from `lo`, so clipping does not shift the sampling. The
        // product is 64-bit because two large ints could overflow, and `to_len` must not be 0.
        const int64_t s = from_lo + (int64_t(d - to_lo) * from_len) / to_len;
        map[size_t(d - lo)] = (s >= 0 && s < limit) ? int(s) : -1;
    }
    return map;
}

}  // namespace

void blit(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, int sx, int sy,
          Rop rop) {
    if (to.is_empty())
        return;
    // The part of the block whose source lies inside the source buffer, in destination coordinates.
    const Rect readable{to.left - sx, to.top - sy, to.left - sx + src.width(), to.top - sy + src.height()};
    // With to.left 10, sx 3 and a source 5 wide, the readable columns are 7 to 11, so drawing
    // starts at 10 and stops after 11. Those two read source columns 3 and 4.
    const Rect area = to.intersect(clip).intersect(readable);
    if (area.is_empty())
        return;
    const int count = area.width();
    for (int y = area.top; y < area.bottom; ++y) {
        const Pixel* s = src.row(y - to.top + sy) + (area.left - to.left + sx);
        apply_row(dst.row(y) + area.left, s, count, rop);
    }
}

void stretch(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
             Rop rop) {
    if (to.is_empty() || from.is_empty())
        return;
    // Equal sizes map one to one, so blit gives the same pixels without the maps.
    if (to.width() == from.width() && to.height() == from.height()) {
        blit(dst, clip, to, src, from.left, from.top, rop);
        return;
    }
    const Rect area = to.intersect(clip);
    if (area.is_empty())
        return;
    const auto xs =
        map_axis(area.left, area.right, to.left, to.width(), from.left, from.width(), src.width());
    const auto ys =
        map_axis(area.top, area.bottom, to.top, to.height(), from.top, from.height(), src.height());
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = ys[size_t(y - area.top)];
        // The row has no source, so the destination keeps what it had.
        if (sy < 0)
            continue;
        const Pixel* s = src.row(sy);
        Pixel* d = dst.row(y) + area.left;
        for (size_t i = 0; i < xs.size(); ++i) {
            if (xs[i] >= 0)
                d[i] = apply_one(d[i], s[xs[i]], rop);
        }
    }
}

void transparent(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
                 Colour key) {
    if (to.is_empty() || from.is_empty())
        return;
    const Rect area = to.intersect(clip);
    if (area.is_empty())
        return;
    // The key is compared on the low 24 bits alone, so the top byte of a source pixel cannot stop
    // a match. Pixels that are copied keep their top byte.
    const Pixel key_pixel = pixel_from_colour(key) & 0x00FFFFFF;
    const auto xs =
        map_axis(area.left, area.right, to.left, to.width(), from.left, from.width(), src.width());
    const auto ys =
        map_axis(area.top, area.bottom, to.top, to.height(), from.top, from.height(), src.height());
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = ys[size_t(y - area.top)];
        if (sy < 0)
            continue;
        const Pixel* s = src.row(sy);
        Pixel* d = dst.row(y) + area.left;
        for (size_t i = 0; i < xs.size(); ++i) {
            if (xs[i] >= 0 && (s[xs[i]] & 0x00FFFFFF) != key_pixel)
                d[i] = s[xs[i]];
        }
    }
}

void tile(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
          Rop rop) {
    if (to.is_empty() || from.is_empty())
        return;
    const Rect area = to.intersect(clip);
    if (area.is_empty())
        return;
    // Only the tiles that meet the clip: start at the first tile row and column inside it.
    const int first_y = to.top + ((area.top - to.top) / from.height()) * from.height();
    // With to.left 0, tiles 16 wide and area.left 40, this gives 40 / 16 * 16 = 32. Counting from
    // to.left keeps the pattern in place whatever the clip is.
    const int first_x = to.left + ((area.left - to.left) / from.width()) * from.width();
    for (int y = first_y; y < area.bottom; y += from.height()) {
        const int h = std::min(from.height(), to.bottom - y);
        for (int x = first_x; x < area.right; x += from.width()) {
            // Cuts the last tile at the edge of `to`: at x 96 with to.right 100, a tile 16 wide
            // draws 4 columns. The edge of the clip is left to blit.
            const int w = std::min(from.width(), to.right - x);
            blit(dst, clip, Rect::from_size(x, y, w, h), src, from.left, from.top, rop);
        }
    }
}

void fill(PixelBuffer& dst, const Rect& clip, const Rect& area, Pixel value) {
    const Rect r = area.intersect(clip);
    if (r.is_empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(dst.row(y) + r.left, dst.row(y) + r.right, value);
}

namespace {

// Bresenham from a to b, b itself left out.
void segment(PixelBuffer& dst, const Rect& clip, Point a, Point b, Pixel value) {
    // `dy` is kept negative, so `error` balances both axes in one number. From (0, 0) to (3, 1) it
    // starts at 3 - 1 = 2 and the pixels are (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int step_x = a.x < b.x ? 1 : -1;
    const int step_y = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    int x = a.x;
    int y = a.y;
    while (x != b.x || y != b.y) {
        // Testing each pixel instead of shortening the line keeps its path the same under every
        // clip.
        if (clip.contains({x, y}))
            dst.row(y)[x] = value;
        // Taken once, so both tests see the error from before either step; when both pass, the
        // move is diagonal.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

// Lines are walked pixel by pixel, so coordinates far beyond any screen would take a long walk (and
// their differences could overflow). Such segments are not drawn.
constexpr int kMaxLineCoordinate = 1 << 20;

// Within these bounds a difference is at most 2^21, so the doubled error in segment fits an int.
bool is_drawable(Point p) {
    return p.x >= -kMaxLineCoordinate && p.x <= kMaxLineCoordinate && p.y >= -kMaxLineCoordinate &&
           p.y <= kMaxLineCoordinate;
}

}  // namespace

// Each segment leaves out its end and the next one starts there, so joints are not drawn twice and
// the last point stays undrawn. Fewer than two points draw nothing, and a skipped segment does not
// stop the later ones.
void polyline(PixelBuffer& dst, const Rect& clip, std::span<const Point> points, Pixel value) {
    for (size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        if (!is_drawable(a) || !is_drawable(b))
            continue;
        // Segments wholly beside the clip cannot touch it.
        if (std::max(a.x, b.x) < clip.left || std::min(a.x, b.x) >= clip.right ||
            std::max(a.y, b.y) < clip.top || std::min(a.y, b.y) >= clip.bottom) {
            continue;
        }
        segment(dst, clip, a, b, value);
    }
}

}  // namespace device::raster
