/*
 * Keeps bitmaps and device contexts as records behind handles and runs every drawing call against
 * them. A call takes the state's mutex, looks up its handles, and for drawing asks State::target()
 * for the pixels, the combined clip and the origin, which it passes on to the raster functions.
 * Bitmap and DC records refer to each other: the DC holds the bitmap's id and the bitmap holds the
 * DC it is selected in. select_bitmap(), delete_bitmap() and delete_dc() must keep those two sides
 * in step.
 */
#include "device/gdi/gdi.h"

#include <utility>
#include <vector>

#include "device/base/diagnostics.h"
#include "device/gdi/gdi_state.h"

namespace device {
namespace gdi_detail {

// Built on first use and never destroyed, so handles still resolve during static destruction at
// exit. The stock bitmap is added first because the screen DC, like every memory DC, starts out
// holding its id.
State& state() {
    static State* s = [] {
        auto* fresh = new State;
        auto stock = std::make_unique<BitmapRecord>();
        stock->pixels = PixelBuffer(1, 1);
        stock->stock = true;
        fresh->stock_bitmap = BitmapId{fresh->bitmaps.add(std::move(stock))};
        auto screen = std::make_unique<DcRecord>();
        screen->bitmap = fresh->stock_bitmap;
        screen->screen = true;
        fresh->screen = DcId{fresh->dcs.add(std::move(screen))};
        return fresh;
    }();
    return *s;
}

void log_failure(const char* what) {
    diagnostic(std::string("gdi: ") + what);
}

// Answers nothing for a stale DC and also for one that still holds the stock bitmap, so callers
// that must tell these apart check the DC first. The clip starts as the whole bitmap and only
// shrinks. The result points into the bitmap's record, and no lock is taken here, so the caller
// holds the mutex until it has finished with it.
std::optional<Target> State::target(DcId id) {
    DcRecord* d = dc(id);
    if (d == nullptr)
        return std::nullopt;
    BitmapRecord* b = bitmap(d->bitmap);
    if (b == nullptr || b->stock)
        return std::nullopt;
    Target t{&b->pixels, Rect{0, 0, b->pixels.width(), b->pixels.height()}, d->origin};
    if (d->system_clip)
        t.clip = t.clip.intersect(*d->system_clip);
    // The application clip is stored without the origin and shifted at each use, so it follows
    // later origin changes; the system clip is applied as it stands. With origin (0, 26), an
    // application clip of 10, 10, 50, 50 becomes 10, 36, 50, 76.
    if (d->app_clip) {
        const Rect& a = *d->app_clip;
        t.clip = t.clip.intersect(
            Rect{a.left + d->origin.x, a.top + d->origin.y, a.right + d->origin.x, a.bottom + d->origin.y});
    }
    return t;
}

}  // namespace gdi_detail

using namespace gdi_detail;

namespace {

// The upper limit also keeps width x height within an int: 16384 x 16384 is 268,435,456.
bool valid_size(int width, int height) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

Rect moved(const Rect& r, Point by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

BitmapId add_bitmap(State& s, PixelBuffer pixels, int bits_per_pixel) {
    auto record = std::make_unique<BitmapRecord>();
    record->pixels = std::move(pixels);
    record->bits_per_pixel = bits_per_pixel;
    return BitmapId{s.bitmaps.add(std::move(record))};
}

}  // namespace

BitmapId create_bitmap(int width, int height) {
    if (!valid_size(width, height)) {
        log_failure("create_bitmap: bad size");
        return {};
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    return add_bitmap(s, PixelBuffer(width, height), 32);
}

BitmapId create_dib_section(int width, int height, Pixel** bits) {
    const RowOrder order = height < 0 ? RowOrder::TopDown : RowOrder::BottomUp;
    // INT32_MIN has no positive counterpart in an int, so it becomes 0 rows and is refused by the
    // size check; -320 becomes 320 rows.
    const int rows = height == INT32_MIN ? 0 : (height < 0 ? -height : height);
    if (!valid_size(width, rows)) {
        log_failure("create_dib_section: bad size");
        if (bits != nullptr)
            *bits = nullptr;
        return {};
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    const BitmapId id = add_bitmap(s, PixelBuffer(width, rows, order), 32);
    // The lookup finds the record just added, since the lock has been held throughout.
    if (bits != nullptr)
        *bits = s.bitmap(id)->pixels.bits();
    return id;
}

BitmapId create_bitmap_over(Pixel* first_row, int width, int height, ptrdiff_t stride,
                            std::shared_ptr<void> owner) {
    // The stride counts pixels, not bytes, so a surface 240 wide needs at least 240.
    if (first_row == nullptr || !valid_size(width, height) || stride < width) {
        log_failure("create_bitmap_over: bad memory");
        return {};
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    const BitmapId id = add_bitmap(s, PixelBuffer::view(first_row, width, height, stride), 32);
    s.bitmap(id)->owner = std::move(owner);
    return id;
}

BitmapId create_bitmap_from(PixelBuffer pixels, int bits_per_pixel) {
    if (!valid_size(pixels.width(), pixels.height())) {
        log_failure("create_bitmap_from: bad size");
        return {};
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    return add_bitmap(s, std::move(pixels), bits_per_pixel);
}

bool delete_bitmap(BitmapId bitmap) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    BitmapRecord* b = s.bitmap(bitmap);
    // The stock bitmap is refused without a log entry: select_bitmap() hands its id out as the
    // previous one, so callers can end up passing it here.
    if (b == nullptr || b->stock)
        return false;
    // Erasing it now would leave that DC holding a dead id. Selecting another bitmap or deleting
    // the DC releases it first.
    if (b->selected_in) {
        log_failure("delete_bitmap: still selected into a DC");
        return false;
    }
    return s.bitmaps.erase(bitmap.value);
}

std::optional<BitmapInfo> get_bitmap_info(BitmapId bitmap) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    BitmapRecord* b = s.bitmap(bitmap);
    if (b == nullptr)
        return std::nullopt;
    return BitmapInfo{b->pixels.width(), b->pixels.height(), b->bits_per_pixel, b->pixels.row_order()};
}

PixelBuffer* bitmap_pixels(BitmapId bitmap) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    BitmapRecord* b = s.bitmap(bitmap);
    // The pointer is used after this lock is released, so the lock does not cover what the caller
    // reads or writes through it.
    return b == nullptr || b->stock ? nullptr : &b->pixels;
}

DcId create_compatible_dc(DcId) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto record = std::make_unique<DcRecord>();
    record->bitmap = s.stock_bitmap;
    return DcId{s.dcs.add(std::move(record))};
}

bool delete_dc(DcId dc) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    if (d == nullptr || d->screen)
        return false;
    // Releases the bitmap, which would otherwise count as selected into a DC that no longer exists
    // and could be neither deleted nor selected elsewhere.
    if (BitmapRecord* b = s.bitmap(d->bitmap); b != nullptr && !b->stock)
        b->selected_in = {};
    return s.dcs.erase(dc.value);
}

// Takes no lock: the id is filled in before state() first returns.
DcId screen_dc() {
    return state().screen;
}

BitmapId select_bitmap(DcId dc, BitmapId bitmap) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    BitmapRecord* b = s.bitmap(bitmap);
    if (d == nullptr || b == nullptr || d->screen) {
        log_failure("select_bitmap: stale handle");
        return {};
    }
    // Selecting a bitmap again into the DC that already has it is allowed. The stock bitmap is
    // exempt because many DCs hold it at once, and for that reason its selected_in is never set
    // here.
    if (!b->stock && b->selected_in && !(b->selected_in == dc)) {
        log_failure("select_bitmap: bitmap is selected into another DC");
        return {};
    }
    const BitmapId previous = d->bitmap;
    // The old bitmap is released before the new one is marked. When both are the same bitmap, the
    // reverse order would wipe the mark just made, and delete_bitmap() would then accept a bitmap
    // still in use.
    if (BitmapRecord* old = s.bitmap(previous); old != nullptr && !old->stock)
        old->selected_in = {};
    d->bitmap = bitmap;
    if (!b->stock)
        b->selected_in = dc;
    return previous;
}

BitmapId selected_bitmap(DcId dc) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    return d == nullptr ? BitmapId{} : d->bitmap;
}

namespace {

// Runs `change` on the DC's record under the lock; false for a stale DC.
template <typename Change>
bool change_dc(DcId dc, Change change) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    if (d == nullptr)
        return false;
    // Runs under the lock, so a setter's read of the old value and its write of the new one cannot
    // be split by another thread.
    change(*d);
    return true;
}

}  // namespace

bool set_origin(DcId dc, Point origin) {
    return change_dc(dc, [&](DcRecord& d) { d.origin = origin; });
}
bool set_system_clip(DcId dc, std::optional<Rect> clip) {
    return change_dc(dc, [&](DcRecord& d) { d.system_clip = clip; });
}
bool remove_clip(DcId dc) {
    return change_dc(dc, [](DcRecord& d) { d.app_clip.reset(); });
}
bool intersect_clip_rect(DcId dc, const Rect& rect) {
    // No application clip means no limit, so the first rectangle is taken whole and later ones can
    // only narrow it until remove_clip() clears it.
    return change_dc(dc, [&](DcRecord& d) { d.app_clip = d.app_clip ? d.app_clip->intersect(rect) : rect; });
}

std::optional<Rect> get_clip_box(DcId dc) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Also nullopt for a DC without a bitmap of its own, such as the screen DC. Otherwise the
    // origin is taken off again: with origin (0, 26), a clip top of 36 in the bitmap is answered
    // as 10.
    const auto t = s.target(dc);
    if (!t)
        return std::nullopt;
    return Rect{t->clip.left - t->origin.x, t->clip.top - t->origin.y, t->clip.right - t->origin.x,
                t->clip.bottom - t->origin.y};
}

Colour set_text_colour(DcId dc, Colour colour) {
    Colour previous = kInvalidColour;
    // For a stale DC the change never runs, and the initial kInvalidColour is what the caller
    // gets. The top byte is dropped before storing, so a later call answers the masked colour, not
    // the one passed in.
    change_dc(dc, [&](DcRecord& d) { previous = std::exchange(d.text_colour, colour & 0xFFFFFF); });
    return previous;
}
Colour set_background_colour(DcId dc, Colour colour) {
    Colour previous = kInvalidColour;
    change_dc(dc, [&](DcRecord& d) { previous = std::exchange(d.background_colour, colour & 0xFFFFFF); });
    return previous;
}
BackgroundMode set_background_mode(DcId dc, BackgroundMode mode) {
    // A stale DC answers Opaque, which the caller cannot tell from a real previous mode.
    BackgroundMode previous = BackgroundMode::Opaque;
    change_dc(dc, [&](DcRecord& d) { previous = std::exchange(d.background_mode, mode); });
    return previous;
}

namespace {

// Looks up destination and source under the lock and runs `draw(dst, src)`; a DC without a bitmap of its
// own draws nothing and succeeds, a stale DC fails.
template <typename Draw>
bool two_dc_op(DcId dst, DcId src, Draw draw) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The DCs are checked apart from their targets because a missing target has two causes: a
    // stale DC is an error, a DC without its own bitmap is not.
    if (s.dc(dst) == nullptr || s.dc(src) == nullptr) {
        log_failure("blit: stale DC");
        return false;
    }
    const auto d = s.target(dst);
    const auto from = s.target(src);
    if (d && from)
        draw(*d, *from);
    return true;
}

template <typename Draw>
bool one_dc_op(DcId dc, Draw draw) {
    // The single-DC form of two_dc_op(), with the same rule for a DC without a bitmap, but a stale
    // DC fails without a log entry.
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dc(dc) == nullptr)
        return false;
    if (const auto t = s.target(dc))
        draw(*t);
    return true;
}

}  // namespace

bool bit_blt(DcId dst, int x, int y, int width, int height, DcId src, int sx, int sy, Rop rop) {
    return two_dc_op(dst, src, [&](const Target& d, const Target& s) {
        // Each side is moved by its own DC's origin. Only the destination's clip is passed on; the
        // source DC's clip plays no part in this or the other copies below.
        raster::blit(*d.pixels, d.clip, moved(Rect::from_size(x, y, width, height), d.origin), *s.pixels,
                     sx + s.origin.x, sy + s.origin.y, rop);
    });
}

bool stretch_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Rop rop) {
    return two_dc_op(dst, src, [&](const Target& d, const Target& s) {
        raster::stretch(*d.pixels, d.clip, moved(to, d.origin), *s.pixels, moved(from, s.origin), rop);
    });
}

bool tile_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Rop rop) {
    return two_dc_op(dst, src, [&](const Target& d, const Target& s) {
        raster::tile(*d.pixels, d.clip, moved(to, d.origin), *s.pixels, moved(from, s.origin), rop);
    });
}

bool transparent_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Colour key) {
    return two_dc_op(dst, src, [&](const Target& d, const Target& s) {
        raster::transparent(*d.pixels, d.clip, moved(to, d.origin), *s.pixels, moved(from, s.origin), key);
    });
}

bool fill_rect(DcId dc, const Rect& rect, Colour colour) {
    return one_dc_op(dc, [&](const Target& t) {
        // The mask stores drawn pixels with a zero top byte, as polyline() and set_pixel() do too.
        raster::fill(*t.pixels, t.clip, moved(rect, t.origin), pixel_from_colour(colour) & 0x00FFFFFF);
    });
}

bool polyline(DcId dc, std::span<const Point> points, Colour colour) {
    return one_dc_op(dc, [&](const Target& t) {
        // The caller's points are read-only, so the origin is added to a copy.
        std::vector<Point> shifted(points.begin(), points.end());
        for (Point& p : shifted)
            p = {p.x + t.origin.x, p.y + t.origin.y};
        raster::polyline(*t.pixels, t.clip, shifted, pixel_from_colour(colour) & 0x00FFFFFF);
    });
}

Colour get_pixel(DcId dc, int x, int y) {
    Colour result = kInvalidColour;
    one_dc_op(dc, [&](const Target& t) {
        const int px = x + t.origin.x;
        const int py = y + t.origin.y;
        // The clip never reaches beyond the bitmap, so this one test also keeps at() within the
        // pixels.
        if (t.clip.contains({px, py}))
            result = colour_from_pixel(t.pixels->at(px, py)) & 0xFFFFFF;
    });
    return result;
}

bool set_pixel(DcId dc, int x, int y, Colour colour) {
    // Starts false because one_dc_op() succeeds even when nothing is drawn. Unlike fill_rect(),
    // this call therefore answers false for a point outside the clip or a DC without a bitmap.
    bool drawn = false;
    one_dc_op(dc, [&](const Target& t) {
        const int px = x + t.origin.x;
        const int py = y + t.origin.y;
        if (!t.clip.contains({px, py}))
            return;
        t.pixels->set(px, py, pixel_from_colour(colour) & 0x00FFFFFF);
        drawn = true;
    });
    return drawn;
}

int get_device_caps(DcId dc, DeviceCap cap) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The DC only has to be live; the values below are the same for every DC and come from
    // set_screen_profile().
    if (s.dc(dc) == nullptr)
        return 0;
    switch (cap) {
        case DeviceCap::BitsPerPixel:
            return 32;
        case DeviceCap::LogPixelsY:
            return s.pixels_per_inch;
        case DeviceCap::HorzRes:
            return s.screen_size.width;
        case DeviceCap::VertRes:
            return s.screen_size.height;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

void set_screen_profile(Size size, int pixels_per_inch) {
    State& s = state();
    // Size and density change under one lock, so no get_device_caps() call runs between the two
    // writes.
    std::lock_guard lock(s.mutex);
    s.screen_size = size;
    s.pixels_per_inch = pixels_per_inch;
}

}  // namespace device
