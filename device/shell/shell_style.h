#pragma once
// How the shell's own windows look: one plain style for the title strip, the menu bar, popup menus and
// message boxes, sized from the screen (the strips are as tall as the work area's margin).
#include <string_view>

#include "device/base/geometry.h"
#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"
#include "device/window/paint.h"

namespace device::shell_style {

// The height of the title strip and of the menu bar: the work area's margin for the platform
// (platform.h), the Pocket PC's where a Smartphone screen has none.
int strip_height();
// One row of a popup menu or one line of a message box.
int row_height();
// The shell's font (a sans face, em half a strip high); made once, never deleted.
FontId font();
int text_width(std::wstring_view text);

inline constexpr Colour kFace = rgb(212, 208, 200);
inline constexpr Colour kText = rgb(0, 0, 0);
inline constexpr Colour kGrayText = rgb(128, 128, 128);
inline constexpr Colour kHighlight = rgb(10, 36, 106);
inline constexpr Colour kHighlightText = rgb(255, 255, 255);
inline constexpr Colour kWindow = rgb(255, 255, 255);
inline constexpr Colour kFrame = rgb(64, 64, 64);

// A paint cycle of a shell window with a device context over its surface; fills nothing.
class ShellPaint {
  public:
    explicit ShellPaint(WindowId window);
    ~ShellPaint();
    ShellPaint(const ShellPaint&) = delete;
    ShellPaint& operator=(const ShellPaint&) = delete;
    DcId dc() const { return m_dc; }
    Size size() const { return m_size; }
    // Text in a box, single line, with the shell font.
    void text(std::wstring_view text, const Rect& box, Colour colour, uint32_t format);
    void frame(const Rect& box, Colour colour);

  private:
    WindowId m_window;
    PaintInfo m_info;
    DcId m_dc;
    Size m_size;
};

}  // namespace device::shell_style
