/*
 * Derives the shell's measurements from the screen width and wraps painting for its windows. Strip
 * height is the base: row height and font size are fractions of it, so a change there moves
 * everything. ShellPaint opens a paint cycle, prepares the context with the shared font, and
 * closes both in its destructor.
 */
#include "device/shell/shell_style.h"

#include "device/base/platform.h"
#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/gdi/paint_dc.h"
#include "device/window/window.h"

namespace device::shell_style {

int strip_height() {
    const int width = get_screen_size().width;
    const int margin = workarea_margin(width, get_platform());
    // A Smartphone screen without margins still shows its strips, over the edges of the forms.
    return margin > 0 ? margin : workarea_margin(width, Platform::PocketPc);
}

int row_height() {
    return strip_height() * 3 / 4;
}

// A changed strip height deletes the old font, so callers should fetch the id anew each time. A
// strip of 24 gives an em height of 10.
FontId font() {
    // One font per strip height: screens change size only between tests or on rotation.
    static int made_for = 0;
    static FontId made;
    if (made_for != strip_height()) {
        if (made) {
            delete_font(made);
        }
        made = create_font({-(strip_height() * 7 / 16), 400, false, false, L"Tahoma"});
        made_for = strip_height();
    }
    return made;
}

int text_width(std::wstring_view text) {
    const DcId dc = screen_dc();
    const FontId old = select_font(dc, font());
    const int width = get_text_extent(dc, text).width;
    // Restored so the screen context does not keep a font that may be deleted later.
    select_font(dc, old);
    return width;
}

ShellPaint::ShellPaint(WindowId window)
    : m_window(window), m_info(begin_paint(window)), m_size(get_client_rect(window).size()) {
    m_dc = create_paint_dc(m_info);
    if (m_dc) {
        select_font(m_dc, font());
        set_background_mode(m_dc, BackgroundMode::Transparent);
    }
}

// The context is released before the cycle ends, and the cycle ends even when no context was made.
ShellPaint::~ShellPaint() {
    if (m_dc) {
        release_paint_dc(m_dc);
    }
    end_paint(m_window, m_info);
}

void ShellPaint::text(std::wstring_view text, const Rect& box, Colour colour, uint32_t format) {
    Rect r = box;
    set_text_colour(m_dc, colour);
    draw_text(m_dc, text, r, format | text_format::SingleLine | text_format::NoPrefix);
}

// Right and bottom are exclusive, so all four one-pixel edges lie inside the box.
void ShellPaint::frame(const Rect& box, Colour colour) {
    fill_rect(m_dc, {box.left, box.top, box.right, box.top + 1}, colour);
    fill_rect(m_dc, {box.left, box.bottom - 1, box.right, box.bottom}, colour);
    fill_rect(m_dc, {box.left, box.top, box.left + 1, box.bottom}, colour);
    fill_rect(m_dc, {box.right - 1, box.top, box.right, box.bottom}, colour);
}

}  // namespace device::shell_style
