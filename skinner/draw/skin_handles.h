#pragma once
// Turning what skin lookups describe (a picture part, a font description, a colour) into the handles
// that draw. The skin properties hand out descriptions; paint code draws with these.
#include <string>

#include "device/gdi/colour.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/skin/skin_values.h"

namespace skinner {

// The picture of the skin file at `skin_path` with the part's geometry (already scaled) and stretch flag;
// an empty handle for a part that is not set.
Picture make_picture(const std::wstring& skin_path, const SkinPicture& part);
// A font at the description's scale; an empty handle for a font that is not set.
Font make_font(const SkinFont& font);
// red | green << 8 | blue << 16; the fourth byte is ignored.
device::Colour gdi_colour(const SkinColor& colour);

}  // namespace skinner
