/*
 * Turns skin descriptions into drawing handles; the functions share no state.
 */
#include "skinner/draw/skin_handles.h"

namespace skinner {

Picture make_picture(const std::wstring& skin_path, const SkinPicture& part) {
    // Returning here leaves an unset part with a default picture, before any name or geometry is
    // applied.
    if (!part.is_set())
        return Picture();
    Picture picture(skin_path, part.name, part.stretch, part.scale);
    picture.set_origin({part.origin.x, part.origin.y});
    picture.set_border_min({part.border_min.x, part.border_min.y});
    picture.set_border_max({part.border_max.x, part.border_max.y});
    picture.set_end({part.end.x, part.end.y});
    return picture;
}

Font make_font(const SkinFont& font) {
    // The scale is passed even for an unset font; the description alone is conditional.
    Font handle(font.scale);
    if (font.is_set())
        handle.set_spec(font.description);
    return handle;
}

device::Colour gdi_colour(const SkinColor& colour) {
    return device::rgb(colour.red, colour.green, colour.blue);
}

}  // namespace skinner
