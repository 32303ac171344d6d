// Text with a skin font: measuring, single-line drawing with the skin's alignments, and the two ways of
// shortening a text that does not fit.
#include <string>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/font.h"

namespace skinner {
namespace {

constexpr wchar_t kEllipsis = L'\u2026';

uint32_t format_of(HAlignment h, VAlignment v) {
    static const uint32_t kH[] = {device::text_format::Left, device::text_format::Center,
                                  device::text_format::Right};
    static const uint32_t kV[] = {device::text_format::Top, device::text_format::VCenter,
                                  device::text_format::Bottom};
    const int hi = int(h) >= 0 && int(h) <= 2 ? int(h) : 0;
    const int vi = int(v) >= 0 && int(v) <= 2 ? int(v) : 0;
    return kH[hi] | kV[vi];
}

// Binary search over the candidate lengths [0, length]: `too_wide(n)` says whether n characters plus the
// margin reach the box width. Answers the final (lo, hi) pair.
template <typename TooWide>
std::pair<size_t, size_t> search_fit(size_t length, TooWide too_wide) {
    size_t lo = 0;
    size_t hi = length;
    for (;;) {
        const size_t mid = (lo + hi) / 2;
        if (too_wide(mid)) {
            if (hi == mid)
                break;
            hi = mid;
        } else {
            if (lo == mid)
                break;
            lo = mid;
        }
    }
    return {lo, hi};
}

}  // namespace

Point Font::get_text_extent(std::wstring_view text) const {
    const FontRep* rep = get_rep();
    if (rep == nullptr)
        return {0, 0};
    const device::DcId screen = device::screen_dc();
    // A rep without a font measures with the screen DC's own font.
    const device::FontId previous = rep->font() ? device::select_font(screen, rep->font()) : device::FontId{};
    device::Rect rect{0, 0, 1, 1};
    const int height = device::draw_text(
        screen, text, rect,
        device::text_format::CalcRect | device::text_format::NoPrefix | device::text_format::VCenter);
    if (rep->font())
        device::select_font(screen, previous);
    return {text.empty() ? 0 : rect.right, height};
}

void Font::draw_text(Canvas& canvas, device::Colour colour, std::wstring_view text, Point origin, Point size,
                     HAlignment h, VAlignment v) const {
    const FontRep* rep = get_rep();
    if (rep == nullptr)
        return;
    const device::DcId dc = canvas.dc();
    // A rep without a font draws with whatever font the DC has.
    const device::FontId previous_font =
        rep->font() ? device::select_font(dc, rep->font()) : device::FontId{};
    const device::Colour previous_colour = device::set_text_colour(dc, colour);
    const device::BackgroundMode previous_mode =
        device::set_background_mode(dc, device::BackgroundMode::Transparent);
    device::Rect rect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    device::draw_text(dc, text, rect,
                      format_of(h, v) | device::text_format::NoPrefix | device::text_format::SingleLine);
    if (rep->font())
        device::select_font(dc, previous_font);
    device::set_background_mode(dc, previous_mode);
    device::set_text_colour(dc, previous_colour);
}

std::wstring Font::fit_end(std::wstring_view text, int width) const {
    if (text.empty() || get_text_extent(text).x < width)
        return std::wstring(text);
    const int e = get_text_extent(std::wstring(1, kEllipsis)).x;
    const size_t lo = search_fit(text.size(), [&](size_t n) {
                          return get_text_extent(text.substr(0, n)).x + e >= width;
                      }).first;
    return std::wstring(text.substr(0, lo)) + kEllipsis;
}

// The lower bound with a margin of one ellipsis, so the drawn text always fits the box.
std::wstring Font::fit_start(std::wstring_view text, int width) const {
    if (text.empty() || get_text_extent(text).x < width)
        return std::wstring(text);
    const int e = get_text_extent(std::wstring(1, kEllipsis)).x;
    const size_t lo = search_fit(text.size(), [&](size_t n) {
                          return get_text_extent(text.substr(text.size() - n)).x + e >= width;
                      }).first;
    return kEllipsis + std::wstring(text.substr(text.size() - lo));
}

void Font::draw_text_ellipsis_end(Canvas& canvas, device::Colour colour, std::wstring_view text, Point origin,
                                  Point size, HAlignment h, VAlignment v) const {
    if (get_rep() == nullptr)
        return;
    draw_text(canvas, colour, fit_end(text, size.x), origin, size, h, v);
}

void Font::draw_text_ellipsis_start(Canvas& canvas, device::Colour colour, std::wstring_view text,
                                    Point origin, Point size, HAlignment h, VAlignment v) const {
    if (get_rep() == nullptr)
        return;
    draw_text(canvas, colour, fit_start(text, size.x), origin, size, h, v);
}

}  // namespace skinner
