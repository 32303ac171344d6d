#pragma once
// Drawing for the program: bitmaps, device contexts over them, and the raster operations the program
// uses. A device context (DC) draws into the bitmap selected into it, through its clip, in its current
// text colour and font. Fonts and text are in font.h, picture decoding and PNG files in picture_codec.h.
//
// Failures answer as the handheld did (false, an empty handle, kInvalidColour) and are told to the
// device diagnostics (device/base/diagnostics.h).
// The calls are safe from any thread (one lock); the program draws from its UI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "device/base/geometry.h"
#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"
#include "device/gdi/pixel_buffer.h"
#include "device/gdi/raster.h"

namespace device {

struct BitmapInfo {
    int width = 0;
    int height = 0;
    // The depth the bitmap was made from (a 24-bit file, an 8-bit palette): storage is always 32-bit.
    int bits_per_pixel = 32;
    RowOrder row_order = RowOrder::TopDown;
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// --- bitmaps ---
// A bitmap compatible with the screen: 32-bit, all pixels 0. Sizes of 0 or less, or above 16384 on
// either side, give an empty handle.
BitmapId create_bitmap(int width, int height);
// A DIB section: 32-bit pixels the caller may write directly through `*bits`. A negative height makes a
// top-down bitmap of -height rows, a positive one a bottom-up bitmap.
BitmapId create_dib_section(int width, int height, Pixel** bits);
// A bitmap over 32-bit pixels that someone else owns (a window surface), top-down with rows `stride`
// pixels apart. `owner` is kept alive with the bitmap; the memory must not move meanwhile.
BitmapId create_bitmap_over(Pixel* first_row, int width, int height, ptrdiff_t stride,
                            std::shared_ptr<void> owner);
// Takes over decoded or generated pixels; `bits_per_pixel` is what get_bitmap_info reports.
BitmapId create_bitmap_from(PixelBuffer pixels, int bits_per_pixel = 32);
// Fails (false) for a bitmap still selected into a DC.
bool delete_bitmap(BitmapId bitmap);
std::optional<BitmapInfo> get_bitmap_info(BitmapId bitmap);
// Direct access to the pixels; valid until the bitmap is deleted. Null for a stale handle.
PixelBuffer* bitmap_pixels(BitmapId bitmap);

// --- device contexts ---
// A memory DC with no bitmap of its own yet (drawing does nothing until one is selected). The argument
// is accepted for the handheld's shape: every DC here is compatible with every other.
DcId create_compatible_dc(DcId like = {});
bool delete_dc(DcId dc);
// The screen DC: for measuring text and reading the device's capabilities. Never deleted.
DcId screen_dc();
// Selects a bitmap; answers the one selected before (a DC starts with a 1 x 1 stock bitmap). A bitmap
// can be selected into one DC at a time: selecting it into a second one fails with an empty handle.
BitmapId select_bitmap(DcId dc, BitmapId bitmap);
BitmapId selected_bitmap(DcId dc);

// Every coordinate given to the DC is moved by this offset (a window's place in its surface).
bool set_origin(DcId dc, Point origin);
// The system clip (what the window may draw into, in DC coordinates before the origin offset) and the
// application clip (SelectClipRgn/IntersectClipRect). Drawing goes through both and the bitmap.
bool set_system_clip(DcId dc, std::optional<Rect> clip);
bool remove_clip(DcId dc);
bool intersect_clip_rect(DcId dc, const Rect& rect);
// The effective clip in DC coordinates, or nullopt for a stale DC.
std::optional<Rect> get_clip_box(DcId dc);

Colour set_text_colour(DcId dc, Colour colour);
Colour set_background_colour(DcId dc, Colour colour);
BackgroundMode set_background_mode(DcId dc, BackgroundMode mode);

// --- raster operations ---
bool bit_blt(DcId dst, int x, int y, int width, int height, DcId src, int sx, int sy, Rop rop);
// Nearest-neighbour stretch; extents of 0 or less draw nothing and succeed.
bool stretch_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Rop rop);
// Tiles `from` over `to` (see raster::tile); extents of 0 or less draw nothing and succeed.
bool tile_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Rop rop);
// A stretching copy that leaves out source pixels of the colour `key`.
bool transparent_blt(DcId dst, const Rect& to, DcId src, const Rect& from, Colour key);
// Right and bottom edges exclusive.
bool fill_rect(DcId dc, const Rect& rect, Colour colour);
// One-pixel solid pen; the last point is not drawn.
bool polyline(DcId dc, std::span<const Point> points, Colour colour);
// The pixel's colour (top byte dropped), or kInvalidColour outside the bitmap or the clip.
Colour get_pixel(DcId dc, int x, int y);
bool set_pixel(DcId dc, int x, int y, Colour colour);

// --- device capabilities (GetDeviceCaps) ---
enum class DeviceCap { BitsPerPixel, LogPixelsY, HorzRes, VertRes };
int get_device_caps(DcId dc, DeviceCap cap);
// The screen's pixels per inch (96, or 192 on VGA profiles) and size, set by the screen backend.
void set_screen_profile(Size size, int pixels_per_inch);

}  // namespace device
