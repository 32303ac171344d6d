#pragma once
// The menu bar's image strips: resources/toolbar.png (115: 17 images of 16 pixels) and
// resources/toolbar_x2.png (125: the same at 32) in the application folder, each with its grey "_8"
// mask (white where the glyph is). They are read once per application folder, when first asked for,
// and kept; a strip that is missing, broken or of the wrong size stays unloaded, and its images are
// not drawn.
#include <optional>

#include "device/base/geometry.h"
#include "device/gdi/colour.h"
#include "device/gdi/pixel_buffer.h"

namespace device {

struct ToolbarStrip {
    PixelBuffer colour;  // the glyphs' colours
    PixelBuffer mask;    // grey: 0 leaves the background, 255 is the glyph
    int image_size = 0;
    int image_count() const { return image_size > 0 ? colour.width() / image_size : 0; }
};

// The strip of resource 115 or 125; nullptr for another id or a strip that did not load.
const ToolbarStrip* toolbar_strip(int resource_id);

// Image `index` of the strip laid over `background`: the glyph where the mask says so, a glyph of its
// own `ink` instead of its colours when one is given (a pressed button's light text), at `opacity`
// (0-255; a disabled button's faded glyph). Empty when the index is outside the strip.
PixelBuffer toolbar_image(const ToolbarStrip& strip, int index, Colour background,
                          std::optional<Colour> ink = std::nullopt, int opacity = 255);

}  // namespace device
