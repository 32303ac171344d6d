/*
 * Looks up pictures, fonts and colours in the skin through a control, and turns alignment names
 * into numbers and enum values. A style built on a base hands the base's values to the lookups as
 * fallbacks, which is how the button states share what the Normal one has. Alignments travel as 0,
 * 1 or 2 from the name tables to the enum converters, and -1 says that no name matched.
 */
#include "skinner/controls/style.h"

#include "skinner/draw/skin_handles.h"
#include "skinner/forms/control.h"

namespace skinner {

Style::Style(const Control& control, const std::wstring& name, const Style* base) {
    picture = control.get_picture_property(name, base != nullptr ? base->picture : Picture{});
    font = control.get_font_property(name, base != nullptr ? base->font : Font{});
    colour = control.get_color_property(name, base != nullptr ? base->colour : SkinColor{});
}

device::Colour Style::text_colour() const {
    return gdi_colour(colour);
}

ButtonStyles::ButtonStyles(const Control& control, const std::wstring& prefix) {
    // Normal must be built first: the other three take their fallbacks from it and would otherwise
    // copy an empty style.
    states[Normal] = Style(control, prefix + L"Normal");
    states[Pressed] = Style(control, prefix + L"Pressed", &states[Normal]);
    states[Highlighted] = Style(control, prefix + L"Highlighted", &states[Normal]);
    states[Disabled] = Style(control, prefix + L"Disabled", &states[Normal]);
}

int alignment_from_name(const std::wstring& name, bool vertical) {
    static const wchar_t* const horizontal_names[] = {L"LEFT", L"CENTER", L"RIGHT"};
    static const wchar_t* const vertical_names[] = {L"TOP", L"VCENTER", L"BOTTOM"};
    const wchar_t* const* names = vertical ? vertical_names : horizontal_names;
    for (int i = 0; i < 3; ++i) {
        if (name == names[i]) {
            return i;
        }
    }
    return -1;
}

int read_alignment(const Control& control, const std::wstring& property, bool vertical, int current) {
    // With `current` 2 and the horizontal table, "CENTER" gives 1, while "center" matches nothing
    // and leaves 2.
    const int value = alignment_from_name(control.get_string_property(property, L""), vertical);
    return value < 0 ? current : value;
}

HAlignment to_h_alignment(int value) {
    // Any value but 0 and 2 ends up centred, -1 included.
    return value == 0 ? HAlignment::Left : value == 2 ? HAlignment::Right : HAlignment::Center;
}

VAlignment to_v_alignment(int value) {
    return value == 0 ? VAlignment::Top : value == 2 ? VAlignment::Bottom : VAlignment::VCenter;
}

}  // namespace skinner
